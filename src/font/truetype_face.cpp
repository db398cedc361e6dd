/*
 * Opens an outline font with FreeType and turns characters into metrics and coverage bitmaps.
 * State owns the library, the face and two caches, one of unscaled outlines by character and one
 * of finished bitmaps. A request looks up the outline, works out its pixel box and then draws into
 * it; a line repeats this for each character and stamps the glyphs into one bitmap. A face made
 * with a finder hands its requests to the face found. Const methods still change the outline cache
 * and FreeType's single glyph slot, and only the finding is synchronised, so callers must not use
 * one face from several threads at once.
 */
#include "font/truetype_face.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/arithmetic.h"
#include "base/log.h"
#include "base/utf8.h"
#include "font/built_in_face.h"
#include "font/freetype_library.h"
#include "font/glyph_cache.h"

namespace tova {
namespace {

// The rasteriser's unit, and so the finest pen position that makes a difference.
constexpr u32 kSubpixels = 64;

// In a line, a glyph taller than this share of the size is pulled down towards the baseline...
constexpr float kTallGlyph = 0.45f;
// ...by at most this share.
constexpr float kMaxDrop = 0.1f;

// In font units.
struct Outline {
  FT_UInt id = 0;
  float advance = 0;
  std::optional<FT_BBox> box;  // absent when there is nothing to draw
};

struct Placement {
  u32 pixel_size = 0;
  bool in_line = false;  // on the line's fractional baseline instead of a whole pixel
  // In 1/64 of a pixel, 0 to 63; the cache key leaves it 6 bits.
  u32 subpixel_x = 0;
};

u8 to_coverage(u8 alpha, bool in_line) {
  // In a line, a quarter of the alpha rounded up: 255 gives 258 >> 2 = 64, and 1 still gives 1.
  // Elsewhere 255 maps to full coverage, and the 127 rounds to the nearest step.
  return static_cast<u8>(in_line ? (alpha + 3) >> 2 : (alpha * kFullCoverage + 127) / 255);
}

}  // namespace

struct TrueTypeFace::State {
  State() = default;
  // A copy would release the same library twice.
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (library) FT_Done_FreeType(library);  // takes the face with it
  }

  // FreeType reads `file` in place, so the bytes must neither move nor go before this State does.
  // After a failure the destructor releases what was opened.
  bool open(ByteSpan file) {
    if (const Result<> loaded = load_freetype(); !loaded) {
      TOVA_ERROR(kFontLog, "{}", loaded.error());
      return false;
    }
    // Each step needs the one before it. The last test keeps the divisor in `scale` above zero.
    return FT_Init_FreeType(&library) == 0 &&
           FT_New_Memory_Face(library, file.data(), saturate<FT_Long>(file.size()), 0, &face) ==
               0 &&
           FT_IS_SFNT(face) && FT_IS_SCALABLE(face) && face->ascender > face->descender;
  }

  // A line is cut off at the descender. Japanese faces put that at the foot of the kanji, above the
  // tails of g, j and y; how deep those reach is stated apart, as the depth to clip at.
  void make_room_for_latin_tails() {
    if (const auto* metrics = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
      // The descender is negative below the baseline while the clipping depth is positive, hence
      // the sign: -120 and a depth of 288 give -288. The larger span makes every glyph a little
      // smaller at the same pixel size.
      face->descender = std::min(face->descender, saturate<FT_Short>(-i32{metrics->usWinDescent}));
    }
  }

  float scale(u32 pixel_size) const {
    // With an ascender of 880 and a descender of -120, size 20 gives 20 / 1000 = 0.02 pixels per
    // unit.
    return static_cast<float>(pixel_size) / static_cast<float>(face->ascender - face->descender);
  }

  float ascent(u32 pixel_size) const {
    return static_cast<float>(face->ascender) * scale(pixel_size);
  }

  // How far the pen is from the pixel corner that the glyph's origin is measured from.
  std::pair<float, float> pen_fraction(Placement place) const {
    const float baseline = place.in_line ? ascent(place.pixel_size) : 0;
    // An ascent of 17.6 leaves 0.6 here; the caller adds the whole 17 when it places the bitmap.
    return {static_cast<float>(place.subpixel_x) / kSubpixels, baseline - std::trunc(baseline)};
  }

  // Valid until the next call; null for a glyph that is damaged.
  FT_Outline* load(FT_UInt id) {
    // Unscaled points are in font units and unhinted, so the cached outline serves every pixel
    // size.
    const bool loaded = FT_Load_Glyph(face, id, FT_LOAD_NO_SCALE) == 0 &&
                        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
    return loaded ? &face->glyph->outline : nullptr;
  }

  const Outline& outline_of(char32_t character);
  Result<GlyphMetrics> metrics(const Outline& outline, Placement place) const;
  void draw(FT_UInt id, Placement place, GlyphBitmap& bitmap);
  Result<SharedGlyph> rasterize(const Outline& outline, Placement place);

  // The file that `face` reads from, empty for the built-in face. The destructor's body runs
  // before members are destroyed, so the bytes outlast the face.
  Bytes bytes;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // References into this map survive later insertions, which lets `outline_of` return one.
  std::unordered_map<char32_t, Outline> outlines;
  GlyphCache glyphs;
};

const Outline& TrueTypeFace::State::outline_of(char32_t character) {
  const auto [known, is_new] = outlines.try_emplace(character);
  Outline& outline = known->second;
  // A damaged glyph is remembered as well, with no advance and no box, and is not loaded again.
  if (!is_new) return outline;
  outline.id = FT_Get_Char_Index(face, character);
  if (const FT_Outline* const points = load(outline.id)) {
    outline.advance = saturate<u16>(face->glyph->metrics.horiAdvance);
    // This box encloses the control points, so it can be larger than the shape but not smaller. A
    // space has no points and keeps only its advance.
    if (points->n_points > 0) FT_Outline_Get_CBox(points, &outline.box.emplace());
  }
  return outline;
}

Result<GlyphMetrics> TrueTypeFace::State::metrics(const Outline& outline, Placement place) const {
  const float factor = scale(place.pixel_size);
  // Whole pixels, cut off: 512 units at 0.02 are 10.24 and give 10. `advance` keeps the fraction.
  GlyphMetrics glyph{.advance_x = trunc_sat<i16>(factor * outline.advance)};
  if (!outline.box) return glyph;

  const auto pixels = [factor](FT_Pos units) { return static_cast<float>(units) * factor; };
  const auto [pen_x, pen_y] = pen_fraction(place);
  // The edges are rounded outwards so that partly covered pixels are kept, and y is turned to grow
  // downwards. At 0.02 with no pen fraction, a yMax of 730 and a yMin of -30 give a top of -15 and
  // a bottom of 1, so `origin_y` is 15 and the height 16.
  const float left = std::floor(pen_x + pixels(outline.box->xMin));
  const float top = std::floor(pen_y - pixels(outline.box->yMax));
  glyph.origin_x = trunc_sat(left);
  glyph.origin_y = trunc_sat(-top);
  glyph.width = trunc_sat<u32>(std::ceil(pen_x + pixels(outline.box->xMax)) - left);
  glyph.height = trunc_sat<u32>(std::ceil(pen_y - pixels(outline.box->yMin)) - top);

  const u64 stride = round_up_to_4(glyph.width);
  if (!std::in_range<u32>(stride)) return fail("fallback font width overflow");
  // Both factors fit 32 bits by now, so the 64-bit product cannot overflow.
  const u64 size = stride * glyph.height;
  if (!std::in_range<u32>(size)) return fail("fallback font size overflow");
  if (size > kMaxCoverageBytes) return fail("fallback font exceeds the coverage limit");
  glyph.coverage_size = static_cast<u32>(size);
  return glyph;
}

void TrueTypeFace::State::draw(FT_UInt id, Placement place, GlyphBitmap& bitmap) {
  // Loaded afresh, because the points are overwritten below.
  FT_Outline* const outline = load(id);
  if (outline == nullptr) return;

  // The rasteriser's origin is the bitmap's bottom left corner, and its y grows upwards.
  const auto [pen_x, pen_y] = pen_fraction(place);
  const double left = static_cast<double>(pen_x) - bitmap.origin_x;
  // In the case of height 16 and `origin_y` 15, the baseline lies 1 pixel above the bottom edge.
  // The pen fractions must be those that `metrics` used, or the shape would leave its box.
  const double bottom = static_cast<double>(bitmap.height) - bitmap.origin_y - pen_y;
  const double factor = scale(place.pixel_size);
  const auto place_at = [factor](FT_Pos units, double shift) {
    return trunc_sat(std::round((static_cast<double>(units) * factor + shift) * kSubpixels));
  };
  for (FT_Vector& point : std::span(outline->points, static_cast<size_t>(outline->n_points))) {
    point = {place_at(point.x, left), place_at(point.y, bottom)};
  }

  FT_Bitmap target{};
  target.rows = bitmap.height;
  target.width = bitmap.width;
  // A positive pitch makes the first row in memory the top one.
  target.pitch = static_cast<int>(bitmap.stride);
  target.buffer = bitmap.coverage.data();
  target.num_grays = 256;
  target.pixel_mode = FT_PIXEL_MODE_GRAY;
  FT_Outline_Get_Bitmap(library, outline, &target);  // an outline that it refuses stays blank
  // This also passes over the padding at the row ends, where 0 stays 0.
  for (u8& value : bitmap.coverage) value = to_coverage(value, place.in_line);
}

Result<SharedGlyph> TrueTypeFace::State::rasterize(const Outline& outline, Placement place) {
  // The size takes the upper half, the glyph the bits from 8, the subpixel bits 1 to 6 and the
  // line flag bit 0: glyph 5 at subpixel 16 in a line has the lower half 1280 + 32 + 1 = 1313.
  // Whatever alters the pixels has to be part of the key.
  const u64 key = u64{place.pixel_size} << 32 | u64{outline.id} << 8 | place.subpixel_x << 1 |
                  u64{place.in_line};
  if (SharedGlyph known = glyphs.find(key)) return known;
  const GlyphMetrics box = TOVA_TRY(metrics(outline, place));
  GlyphBitmap bitmap{box, static_cast<u32>(round_up_to_4(box.width)), Bytes(box.coverage_size)};
  // A blank glyph is not drawn but is still stored, for its advance.
  if (!bitmap.coverage.empty()) draw(outline.id, place, bitmap);
  return glyphs.store(key, std::move(bitmap));
}

TrueTypeFace::TrueTypeFace(std::unique_ptr<State> state) : state_(std::move(state)) {}
TrueTypeFace::TrueTypeFace(Finder find) : find_(find) {}
// Defined here because destroying the unique_ptr needs the complete State.
TrueTypeFace::~TrueTypeFace() = default;

std::shared_ptr<const TrueTypeFace> TrueTypeFace::parse(Bytes bytes) {
  auto state = std::make_unique<State>();
  // Moved in before opening, as FreeType keeps a pointer to these bytes.
  state->bytes = std::move(bytes);
  if (!state->open(state->bytes)) return nullptr;
  return std::make_shared<const TrueTypeFace>(std::move(state));
}

std::shared_ptr<const TrueTypeFace> TrueTypeFace::built_in() {
  auto state = std::make_unique<State>();
  // These bytes are not copied, so they have to last as long as the face.
  if (!state->open(built_in_face_bytes())) {
    // Only a faulty build gets here.
    TOVA_ERROR(kFontLog, "default.ttf embedded in qel-vm is not a valid TrueType font");
    std::exit(EXIT_FAILURE);
  }
  // Must precede any use of the face, since it changes the scale that cached bitmaps are drawn at.
  state->make_room_for_latin_tails();
  return std::make_shared<const TrueTypeFace>(std::move(state));
}

std::shared_ptr<const TrueTypeFace> TrueTypeFace::on_first_use(Finder find) {
  return std::make_shared<const TrueTypeFace>(find);
}

TrueTypeFace::State& TrueTypeFace::state() const {
  if (state_) return *state_;
  // Runs once even if several threads arrive together. The finder must give a face, as the result
  // is used unchecked; that face may itself be one found on first use.
  std::call_once(found_, [this] { found_face_ = find_(); });
  return found_face_->state();
}

float TrueTypeFace::ascent(u32 pixel_size) const { return state().ascent(pixel_size); }

float TrueTypeFace::advance(char32_t character, u32 pixel_size) const {
  return state().scale(pixel_size) * state().outline_of(character).advance;
}

Result<GlyphMetrics> TrueTypeFace::glyph_metrics(char32_t character, u32 pixel_size) const {
  return state().metrics(state().outline_of(character), {pixel_size});
}

Result<SharedGlyph> TrueTypeFace::rasterize_outline_native(char32_t character,
                                                           u32 pixel_size) const {
  return state().rasterize(state().outline_of(character), {pixel_size});
}

u32 TrueTypeFace::measure_ttf_text(std::string_view line, u32 pixel_size) const {
  float width = 0;
  while (!line.empty()) width += advance(pop_character(line), pixel_size);
  // Rounded up only at the end: three advances of 10.24 make 30.72 and so 31, where whole-pixel
  // advances would make 30.
  return trunc_sat<u32>(std::ceil(width));
}

namespace {

// The whole box is overwritten, its empty pixels too.
void stamp(GlyphBitmap& line, const GlyphBitmap& glyph, i64 x, i64 y) {
  const i64 left = std::max<i64>(x, 0);
  const i64 right = std::min<i64>(x + glyph.width, line.width);
  const i64 bottom = std::min<i64>(y + glyph.height, line.height);
  for (i64 row = std::max<i64>(y, 0); row < bottom && left < right; ++row) {
    // A glyph hanging over the left edge loses its first columns: at x = -2 and width 10, 8 bytes
    // are copied from column 2 on.
    std::copy_n(glyph.coverage.begin() + (row - y) * glyph.stride + (left - x), right - left,
                line.coverage.begin() + row * line.stride + left);
  }
}

}  // namespace

GlyphBitmap TrueTypeFace::render_ttf_text(std::string_view line, u32 pixel_size) const {
  GlyphBitmap result;
  // At least 1 by 1, so that an empty line still gives a bitmap.
  result.stride = result.width = std::max(measure_ttf_text(line, pixel_size), 1u);
  result.height = std::max(pixel_size, 1u);
  result.coverage.resize(size_t{result.stride} * result.height);

  const float size = static_cast<float>(pixel_size);
  // Only the whole part, since the glyph's own bitmap already holds the baseline's fraction. An
  // ascent of 17.6 gives 17 here and 18 for `baseline`.
  const i64 pen_row = trunc_sat(ascent(pixel_size));
  const i64 baseline = trunc_sat(std::ceil(ascent(pixel_size)));
  const i64 max_drop = trunc_sat(std::ceil(kMaxDrop * size));
  State& face = state();
  for (float pen = 0; !line.empty();) {
    const Outline& outline = face.outline_of(pop_character(line));
    // A pen at 10.24 gives 0.24 * 64 = 15.36, cut to 15.
    const u32 subpixel = trunc_sat<u32>((pen - std::trunc(pen)) * kSubpixels);
    if (const auto found = face.rasterize(outline, {pixel_size, true, subpixel})) {
      const GlyphBitmap& glyph = **found;
      i64 top = pen_row - glyph.origin_y;
      if (static_cast<float>(glyph.height) > kTallGlyph * size) {
        // Moves the glyph down by the gap between its foot and the baseline, within the limit: at
        // size 20, a top of 2 and a height of 13 end at 15, 3 above 18, and the limit of 2 puts
        // the top at 4. One that reaches below the baseline has a negative gap and stays.
        top += std::clamp<i64>(baseline - (top + glyph.height), 0, max_drop);
      }
      stamp(result, glyph, i64{trunc_sat(pen)} + glyph.origin_x, top);
    }
    // Outside the test above, so a glyph that failed still leaves its space. The sum is the one
    // `measure_ttf_text` makes, which keeps the pen within the measured width.
    pen += face.scale(pixel_size) * outline.advance;
  }
  return result;
}

}  // namespace tova
