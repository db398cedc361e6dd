// Everything that decides what a text looks like. Fonts, face and strip are shared and never
// change, so a registry is cheap to copy and to compare: a cache of drawn text can keep a copy and
// is good for as long as the two are equal.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/text_encoding.h"
#include "font/face_files.h"
#include "font/glyph.h"

namespace tova {

class NativeFont;

// What a caller picks for one text. Colours are 0xAARRGGBB; the top byte is ORed into a glyph's
// alpha, so 0 gives smooth edges and 0xFF hard ones.
struct TextStyle {
  u16 size = 28;
  u32 text_colour = 0xFF000000;
  u32 effect_colour = 0xFFFFFFFF;

  bool operator==(const TextStyle&) const = default;
};

// Any other effect draws nothing.
namespace text_effect {
inline constexpr u16 kNone = 0;
inline constexpr u16 kOutline = 1;
inline constexpr u16 kShadow = 2;
inline constexpr u16 kThickOutline = 3;
}  // namespace text_effect

// A row of square symbols, which texts call up with "%".
struct ExtendedStrip {
  u32 width = 0;
  u32 height = 0;
  Bytes coverage;
};

struct FontRegistry {
  static constexpr u16 kTrueTypeFontType = 1;
  static constexpr u16 kNativeFontType = 4;

  std::vector<std::shared_ptr<const NativeFont>> fonts;  // the last is the current one
  std::shared_ptr<const TrueTypeFace> face = load_default_font();
  std::shared_ptr<const ExtendedStrip> strip;

  TextStyle style;  // the script's own choice
  u16 font_type = kTrueTypeFontType;
  u16 effect = text_effect::kNone;
  bool native_enabled = true;
  FontMode font_mode = FontMode::Standard;
  TextEncoding encoding = TextEncoding::ShiftJis;

  std::vector<Path> font_candidates;
  std::optional<Path> external_face_path;
  bool several_faces = false;  // the script may switch between the candidates

  bool operator==(const FontRegistry&) const = default;
};

// These leave the registry as it was when they fail.
Result<> parse_native_font(FontRegistry& registry, std::string name, Bytes bytes,
                           TextEncoding encoding);
Result<> parse_extended_font(FontRegistry& registry, ByteSpan bytes);
bool parse_external_font(FontRegistry& registry, Bytes bytes);
bool load_external_font(FontRegistry& registry, const std::optional<Path>& path);

inline void unload_fonts(FontRegistry& registry) { registry.fonts.clear(); }
inline void clear_extended_font(FontRegistry& registry) { registry.strip.reset(); }

// The native type is only taken when there is a bitmap font to draw with.
void set_font_type(FontRegistry& registry, i64 type);

// The bitmap font that serves a size, or null.
const NativeFont* select_font_entry(const FontRegistry& registry, u16 size);

// The same, but null too while the registry's settings rule bitmap fonts out.
const NativeFont* active_native_font(const FontRegistry& registry, u16 size);

}  // namespace tova
