// The outline face that draws whatever no bitmap font can. Glyphs are neither hinted nor kerned,
// and a pixel size is the distance from descender to ascender, not the em.
#pragma once

#include <memory>
#include <mutex>
#include <string_view>

#include "base/result.h"
#include "font/glyph.h"

namespace tova {

class TrueTypeFace {
 public:
  // Face 0 of a TrueType or OpenType file or collection; null when the bytes hold no usable one.
  static std::shared_ptr<const TrueTypeFace> parse(Bytes bytes);

  // The face that the program carries, so that text shows on a machine without fonts.
  static std::shared_ptr<const TrueTypeFace> built_in();

  // A face that `find` gives when one is first needed, and never before: a game that draws no
  // text reads and parses none.
  using Finder = std::shared_ptr<const TrueTypeFace> (*)();
  static std::shared_ptr<const TrueTypeFace> on_first_use(Finder find);

  struct State;
  explicit TrueTypeFace(std::unique_ptr<State> state);
  explicit TrueTypeFace(Finder find);
  ~TrueTypeFace();

  float ascent(u32 pixel_size) const;
  float advance(char32_t character, u32 pixel_size) const;

  // The glyph with its pen on a whole pixel. A character that the face lacks gets its glyph 0.
  Result<GlyphMetrics> glyph_metrics(char32_t character, u32 pixel_size) const;
  Result<SharedGlyph> rasterize_outline_native(char32_t character, u32 pixel_size) const;

  // One line as a single bitmap of its measured size, each glyph at its fractional position. The
  // caller has checked that the line fits a surface.
  GlyphBitmap render_ttf_text(std::string_view line, u32 pixel_size) const;

  // The line's width; its height is the pixel size.
  u32 measure_ttf_text(std::string_view line, u32 pixel_size) const;

 private:
  State& state() const;

  std::unique_ptr<State> state_;  // null in a face found on first use, which is `found_face_`
  Finder find_ = nullptr;
  mutable std::once_flag found_;
  mutable std::shared_ptr<const TrueTypeFace> found_face_;
};

}  // namespace tova
