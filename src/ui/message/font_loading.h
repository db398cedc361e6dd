// Loads a game's fonts as its SYSTEM.INI names them. Whatever is missing or damaged is logged and
// done without.
#pragma once

#include "assets/core_assets.h"
#include "assets/ini_document.h"
#include "ui/message/text_layer.h"

namespace tova {

inline constexpr std::string_view kNativeFontSuffixes[] = {"", ".dat"};
inline constexpr std::string_view kExtendedFontSuffixes[] = {"", ".tga", ".vrx"};

// The keys def_font_effect and def_font_type.
void apply_font_settings(FontRegistry& fonts, const IniDocument& ini);

void load_native_font(FontRegistry& fonts, const AssetResolver& resolver, const IniDocument& ini);

// `font_file`, or the face of the game's own that suits the language.
void load_game_face(FontRegistry& fonts, const AssetResolver& resolver,
                    const std::optional<Path>& font_file, TextLanguage language, bool text_utf16);

// The strip of symbols, which is the sheet of wait marks too. It is tried only once.
void load_extended_font(FontRegistry& fonts, TextLayer& text, const AssetResolver& resolver,
                        const IniDocument& ini);

}  // namespace tova
