/*
 * Turns font bytes into the shared objects that a `FontRegistry` holds, and picks among them. Each
 * loader builds its font, strip or face in full before it touches the registry, so a failure
 * leaves the former one in place. `set_font_type` records which kind is wanted;
 * `active_native_font` weighs that wish against the mode and the fonts present whenever it is
 * asked.
 */
#include "font/font_registry.h"

#include <algorithm>

#include "base/byte_io.h"
#include "base/log.h"
#include "font/native_font.h"
#include "font/truetype_face.h"

namespace tova {
namespace {

// The strip is an 8-bit greyscale TGA file, bottom row first.
constexpr size_t kStripWidthOffset = 12;
constexpr size_t kStripHeightOffset = 14;
constexpr size_t kStripHeaderBytes = 18;
constexpr size_t kStripTrailerBytes = 26;

}  // namespace

Result<> parse_native_font(FontRegistry& registry, std::string name, Bytes bytes,
                           TextEncoding encoding) {
  const bool keeps_others = registry.font_mode == FontMode::MultiSize;
  // A name already held counts as success and changes nothing, not even the encoding.
  if (keeps_others && std::ranges::count(registry.fonts, name, &NativeFont::name) > 0) return {};
  NativeFont font = TOVA_TRY(NativeFont::parse(std::move(name), std::move(bytes), encoding));
  // Only once the parse has succeeded: cleared earlier, a bad file would cost the registry its
  // current font.
  if (!keeps_others) unload_fonts(registry);
  registry.fonts.push_back(std::make_shared<const NativeFont>(std::move(font)));
  registry.encoding = encoding;
  return {};
}

Result<> parse_extended_font(FontRegistry& registry, ByteSpan bytes) {
  // Having these 44 bytes also keeps the subtraction in the extent check below from wrapping.
  if (bytes.size() < kStripHeaderBytes + kStripTrailerBytes) {
    return fail("extended font has no complete native header/footer");
  }
  const u32 width = load_le<u16>(&bytes[kStripWidthOffset]);
  const u32 height = load_le<u16>(&bytes[kStripHeightOffset]);
  const size_t size = size_t{width} * height;
  if (size == 0) return fail("extended font has zero dimensions");
  if (size > bytes.size() - kStripHeaderBytes - kStripTrailerBytes || size > kMaxCoverageBytes) {
    return fail("extended font pixels exceed the native allocation extent");
  }
  ExtendedStrip strip{width, height, Bytes(size)};
  for (size_t row = 0; row < height; ++row) {
    // Row 0 of the strip comes from the last row of the file. Grey 0 to 255 becomes coverage 0 to
    // 64: 255 gives 256 >> 2 = 64, which is `kFullCoverage`, and 127 gives 32.
    std::ranges::transform(bytes.subspan(kStripHeaderBytes + (height - 1 - row) * width, width),
                           &strip.coverage[row * width],
                           [](u8 grey) { return static_cast<u8>((grey + 1) >> 2); });
  }
  registry.strip = std::make_shared<const ExtendedStrip>(std::move(strip));
  return {};
}

// Replaces the face alone; `external_face_path` is left to `load_external_font`.
bool parse_external_font(FontRegistry& registry, Bytes bytes) {
  auto face = TrueTypeFace::parse(std::move(bytes));
  if (!face) return false;
  registry.face = std::move(face);
  return true;
}

bool load_external_font(FontRegistry& registry, const std::optional<Path>& path) {
  if (!path) return false;
  const std::string name = path_to_utf8(*path);
  auto bytes = read_whole_file(*path);
  if (!bytes) {
    TOVA_WARN(log::kRuntime, "[trace-text] external font {} is unreadable: {}", name,
              bytes.error().with_causes());
    return false;
  }
  if (!parse_external_font(registry, std::move(*bytes))) {
    TOVA_WARN(log::kRuntime, "[trace-text] external font {} is not a usable TrueType face", name);
    return false;
  }
  // Set last, so that a file that fails leaves the former path beside the former face.
  registry.external_face_path = path;
  TOVA_TRACE("[trace-text] loaded external font {}", name);
  return true;
}

void set_font_type(FontRegistry& registry, i64 type) {
  // Localized games get TrueType when they ask for the native type. In the other modes that
  // request, made with no bitmap font loaded, leaves the type as it was.
  if (type == FontRegistry::kNativeFontType && registry.font_mode == FontMode::Localized) {
    registry.font_type = FontRegistry::kTrueTypeFontType;
  } else if (type != FontRegistry::kNativeFontType || !registry.fonts.empty()) {
    registry.font_type = static_cast<u16>(type);
  }
}

// In MultiSize an exact cell height wins, a size below all of them takes the smallest, and any
// other takes the largest: with cells of 16, 24 and 32, size 12 gets 16, but 20 and 40 both get
// 32. The registry's shared pointer owns the result, so it lasts only while the font is held.
const NativeFont* select_font_entry(const FontRegistry& registry, u16 size) {
  const auto& fonts = registry.fonts;
  if (fonts.empty()) return nullptr;
  if (registry.font_mode != FontMode::MultiSize) return fonts.back().get();
  const auto exact = std::ranges::find(fonts, i32{size}, &NativeFont::cell_height);
  if (exact != fonts.end()) return exact->get();
  const NativeFont* smallest = std::ranges::min_element(fonts, {}, &NativeFont::cell_height)->get();
  if (size < smallest->cell_height()) return smallest;
  return std::ranges::max_element(fonts, {}, &NativeFont::cell_height)->get();
}

const NativeFont* active_native_font(const FontRegistry& registry, u16 size) {
  const bool wanted = registry.font_type == FontRegistry::kNativeFontType &&
                      registry.native_enabled && registry.font_mode != FontMode::Localized;
  return wanted ? select_font_entry(registry, size) : nullptr;
}

}  // namespace tova
