/*
 * Fills the font registry and the text layer's wait mark sheet from the INI keys and the game's
 * assets. The loaders return nothing: a failed step is logged and ends that loader, except that a
 * rejected extended font still leaves its image in use. The INI's effect and type are applied once
 * a native font has been parsed.
 */
#include "ui/message/font_loading.h"

#include "base/log.h"
#include "codec/image/decode_image.h"

namespace tova {

void apply_font_settings(FontRegistry& fonts, const IniDocument& ini) {
  if (const auto effect = ini_get_int(ini, "def_font_effect")) {
    // A negative effect counts as 0.
    fonts.effect = static_cast<u16>(std::max<i64>(*effect, 0));
  }
  if (const auto type = ini_get_int(ini, "def_font_type")) set_font_type(fonts, *type);
}

void load_native_font(FontRegistry& fonts, const AssetResolver& resolver, const IniDocument& ini) {
  const std::string name = ini_get_str(ini, "add_fontname").value_or("default_font");
  auto asset = resolver.resolve_asset_name(name, kNativeFontSuffixes);
  if (!asset) {
    return TOVA_TRACE("[trace-text] QEL bitmap font {} unavailable: {}", name, asset.error());
  }
  const auto parsed = parse_native_font(fonts, name, std::move(asset->bytes), resolver.encoding());
  if (!parsed) {
    return TOVA_WARN(log::kRuntime, "[trace-text] QEL bitmap font {} is invalid: {}", name,
                     parsed.error());
  }
  apply_font_settings(fonts, ini);  // the native type can be taken now
  TOVA_TRACE("[trace-text] loaded QEL bitmap font {}", name);
}

void load_game_face(FontRegistry& fonts, const AssetResolver& resolver,
                    const std::optional<Path>& font_file, TextLanguage language, bool text_utf16) {
  fonts.font_candidates = collect_font_faces(resolver, font_file);
  const auto face = choose_fallback_face(fonts.font_candidates, language, FaceStyle::Any);
  // The load stands first in the condition, so the face is loaded whatever the encoding; it turns
  // the native font off only for UTF-16 text.
  if (load_external_font(fonts, face) && text_utf16) {
    fonts.native_enabled = false;
    fonts.several_faces = fonts.font_candidates.size() > 1;
  }
}

void load_extended_font(FontRegistry& fonts, TextLayer& text, const AssetResolver& resolver,
                        const IniDocument& ini) {
  // The attempt is marked before its outcome is known, so a missing sheet is not looked up again
  // at every layout.
  if (text.wait_mark_sheet || std::exchange(text.wait_mark_attempted, true)) return;
  const std::string name = ini_get_str(ini, "ex_fontname").value_or("font_ex");
  const auto asset = resolver.resolve_asset_name(name, kExtendedFontSuffixes, largest_image_file);
  if (!asset) {
    return TOVA_TRACE("[trace-text] wait mark sheet {} open failed: {}", name, asset.error());
  }
  auto image = decode_image(asset->bytes);
  if (!image) {
    return TOVA_WARN(log::kRuntime, "[trace-text] wait mark sheet {} decode failed: {}", name,
                     image.error());
  }
  // A rejected parse costs only the extended font: the decoded image still becomes the wait mark
  // sheet below.
  if (const auto parsed = parse_extended_font(fonts, asset->bytes); !parsed) {
    TOVA_WARN(log::kRuntime, "[trace-text] native extended font {} rejected: {}", name,
              parsed.error());
  }
  TOVA_TRACE("[trace-text] wait mark sheet {} {}x{}", name, image->width, image->height);
  text.wait_mark_sheet = std::move(*image);
}

}  // namespace tova
