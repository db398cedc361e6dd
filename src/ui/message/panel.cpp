/*
 * Builds the panel behind a line and composes the pictures that show the line on it.
 * `lay_out_panel` fixes the panel's pixels, its place on the screen and the text's offset within
 * it; composing then adds the text and the wait mark that a key asks for. `compose_panel` keeps
 * its last two pictures in the layout and repaints only the differing rectangles of the older one
 * where it can. `compose_panel_afresh` starts from the bare panel each time and leaves the layout
 * as it was. Both must agree on the order of panel, text and mark, because blending depends on it.
 */
#include "ui/message/panel.h"

#include <cstring>

#include "base/arithmetic.h"
#include "base/byte_io.h"
#include "font/blend.h"
#include "gfx/geometry.h"

namespace tova {
namespace {

// Where the script gives no position of its own.
constexpr i32 kDefaultPanelX = 72;
constexpr i32 kSideMargin = 24;
constexpr i32 kTopMargin = 18;

constexpr i64 kMinPanelWidth = 760;
constexpr i64 kMinPanelHeight = 88;
constexpr u32 kPanelPixel = 0x141010;  // blue, green, red
constexpr i32 kDefaultPanelAlpha = 184;

constexpr u32 kTriangleSide = 14;
constexpr i64 kWaitMarkDrop = 4;

// Zero stands for a value not given, so a position of exactly 0 cannot be asked for through this.
constexpr i32 or_default(i32 value, i32 fallback) { return value != 0 ? value : fallback; }

// Scales the alpha bytes alone, and 127 is added to round to the nearest: a pixel of 200 under a
// window alpha of 128 gives 25727 / 255 = 100. A negative window alpha makes the base fully
// transparent.
RgbaImage faded_base(RgbaImage base, i32 window_alpha) {
  if (window_alpha >= 255) return base;
  const i32 opacity = std::max(window_alpha, 0);
  const std::span<u8> pixels = base.pixels.edit();
  for (size_t at = 3; at < pixels.size(); at += kBytesPerPixel) {
    pixels[at] = static_cast<u8>((pixels[at] * opacity + 127) / 255);
  }
  return base;
}

// Text 700 wide and 60 high asks for 748 by 96; the width is raised to 760, or to the wrap width
// if that is larger, and the height stays at 96.
RgbaImage dark_panel(const TextLayer& text, TextExtent measured) {
  const i64 width = std::max(
      {i64{measured.width} + 2 * kSideMargin, i64{text.init_params.wrap_width}, kMinPanelWidth});
  const i64 height = std::max(i64{measured.height} + 2 * kTopMargin, kMinPanelHeight);
  RgbaImage panel = text_surface_or_blank(width, height);
  // A size out of range gives back the surface as it came, without filling it.
  if (!is_valid_image_size(width, height)) return panel;
  // Unlike on a base image, a window alpha of 0 does not hide this panel but selects the default
  // opacity.
  const i32 alpha = text.window_alpha > 0 ? std::min(text.window_alpha, 255) : kDefaultPanelAlpha;
  const std::span<u8> pixels = panel.pixels.edit();
  for (size_t at = 0; at < pixels.size(); at += kBytesPerPixel) {
    // Stored with the low byte first, the alpha in the top byte lands behind blue, green and red.
    store_le(&pixels[at], kPanelPixel | static_cast<u32>(alpha) << 24);
  }
  return panel;
}

// The columns of a line that a composition for `key` shows.
u32 shown_width(const CompositionKey& key, size_t line, u32 text_width) {
  if (!key.line_reveal || line < key.line_reveal->line) return text_width;
  return line == key.line_reveal->line ? key.line_reveal->width : 0;
}

// What of a line lies on the picture: its first `columns` columns, from row `top` of the block
// down to `bottom`.
struct LineExtent {
  u32 columns = 0;
  u32 top = 0;
  u32 bottom = 0;

  // A line that starts below the picture has its bottom above its top, so the rows must be
  // compared before they are subtracted.
  bool empty() const { return columns == 0 || bottom <= top; }
};

// Cuts the line to the block and to the room right of and below the text's offset: a picture 760
// wide with the text at 24 leaves 736 columns. An offset beyond the edge leaves 0 instead of
// wrapping round.
LineExtent line_extent(const RgbaImage& picture, const TextLayout& layout,
                       const TextBlockLine& line, u32 width) {
  const TextBlock& block = layout.text;
  return {std::min({width, block.width, saturating_sub(picture.width, layout.text_left)}), line.top,
          std::min({saturating_add(line.top, line.height), block.height,
                    saturating_sub(picture.height, layout.text_top)})};
}

// A rectangle given in any range, kept to the picture.
PixelRect on_picture(const RgbaImage& picture, i64 left, i64 top, i64 right, i64 bottom) {
  // Clamped while still 64 bits wide, so a far-off coordinate cannot wrap in the narrowing; a
  // rectangle wholly outside collapses to an empty one.
  const auto x = [&](i64 value) {
    return static_cast<i32>(std::clamp<i64>(value, 0, picture.width));
  };
  const auto y = [&](i64 value) {
    return static_cast<i32>(std::clamp<i64>(value, 0, picture.height));
  };
  return {x(left), y(top), x(right), y(bottom)};
}

// The plain way, which defines the pixels: every pixel of the line tested and blended alone.
void draw_line_afresh(RgbaImage& picture, const TextLayout& layout, const TextBlockLine& line,
                      u32 width, std::optional<u32> order_progress) {
  const TextBlock& block = layout.text;
  const LineExtent extent = line_extent(picture, layout, line, width);
  if (extent.columns == 0) return;
  u8* const pixels = picture.pixels.edit().data();
  for (size_t row = extent.top; row < extent.bottom; ++row) {
    const u8* from = block.pixel(0, row);
    u8* to =
        pixels + (row + layout.text_top) * picture.stride() + layout.text_left * kBytesPerPixel;
    for (size_t column = 0; column < extent.columns; ++column) {
      u32 alpha = from[3];
      if (alpha != 0 && order_progress) {
        // The reveal order is indexed by the pixel's place in the text block, not in the picture;
        // `draw_text` has to count in the same way to match.
        alpha =
            layout.reveal_order->revealed_alpha(row * block.width + column, alpha, *order_progress);
      }
      blend_pixel_over(to, from, alpha);
      from += kBytesPerPixel;
      to += kBytesPerPixel;
    }
  }
}

// The text that `key` shows, drawn within `area` of the picture. Without a reveal order a row's
// run is blended at once.
void draw_text(RgbaImage& picture, const TextLayout& layout, const CompositionKey& key,
               PixelRect area) {
  const TextBlock& block = layout.text;
  u8* pixels = nullptr;
  for (size_t index = 0; index < block.lines.size(); ++index) {
    const LineExtent extent =
        line_extent(picture, layout, block.lines[index], shown_width(key, index, block.width));
    if (extent.empty()) continue;
    const PixelRect drawn =
        on_picture(picture, layout.text_left, i64{layout.text_top} + extent.top,
                   i64{layout.text_left} + extent.columns, i64{layout.text_top} + extent.bottom)
            .within(area);
    if (drawn.empty()) continue;
    // Put off until something is to be drawn, so a call without visible text does not ask for
    // writable pixels.
    if (pixels == nullptr) pixels = picture.pixels.edit().data();
    // `drawn` is in picture coordinates and the block has its own: with the text at 24, an area
    // that begins at 100 starts at column 76. The extent begins at the text's offset, so the
    // difference is not negative.
    const auto first_column = static_cast<size_t>(drawn.left) - layout.text_left;
    const auto count = static_cast<size_t>(drawn.width());
    for (auto y = static_cast<size_t>(drawn.top); y < static_cast<size_t>(drawn.bottom); ++y) {
      const size_t row = y - layout.text_top;
      const u8* from = block.pixel(first_column, row);
      u8* to = pixels + y * picture.stride() + static_cast<size_t>(drawn.left) * kBytesPerPixel;
      if (!key.order_progress) {
        blend_row_over(to, from, count);
        continue;
      }
      for (size_t column = first_column; column < first_column + count; ++column) {
        u32 alpha = from[3];
        if (alpha != 0) {
          alpha = layout.reveal_order->revealed_alpha(row * block.width + column, alpha,
                                                      *key.order_progress);
        }
        blend_pixel_over(to, from, alpha);
        from += kBytesPerPixel;
        to += kBytesPerPixel;
      }
    }
  }
}

// A picture in one colour, as opaque as `coverage(x, y)` says, from 0 to 255.
template <typename Coverage>
RgbaImage stencil(u32 width, u32 height, u32 colour, Coverage coverage) {
  // The colour's top byte is an opacity that scales the coverage: 128 under an opacity of 128
  // gives 64. The loops go by the size of the surface that came back, which keeps the writes
  // within it.
  RgbaImage mark = text_surface_or_blank(width, height);
  u8* pixel = mark.pixels.edit().data();
  for (u32 y = 0; y < mark.height; ++y) {
    for (u32 x = 0; x < mark.width; ++x) {
      *pixel++ = static_cast<u8>(colour >> 16);
      *pixel++ = static_cast<u8>(colour >> 8);
      *pixel++ = static_cast<u8>(colour);
      *pixel++ = static_cast<u8>(coverage(x, y) * (colour >> 24) / 255);
    }
  }
  return mark;
}

// A sheet is a row of square frames; one of any other shape is a single frame.
RgbaImage wait_mark(const TextLayer& text, u32 frame) {
  if (!text.wait_mark_sheet) {
    return stencil(kTriangleSide, kTriangleSide, text.text_color, [](u32 x, u32 y) {
      // A triangle with its point up: row 0 is empty, row 2 covers columns 6 and 7, and row 13
      // covers columns 1 to 12.
      return x + y / 2 >= kTriangleSide / 2 && x < kTriangleSide / 2 + y / 2 ? 255u : 0u;
    });
  }
  const RgbaImage& sheet = *text.wait_mark_sheet;
  // A sheet of 192 by 24 has 8 frames, one of 100 by 24 a single frame 100 wide. Neither side may
  // be 0, as both serve as divisors.
  const u32 frames = sheet.width % sheet.height == 0 ? sheet.width / sheet.height : 1;
  const u32 width = sheet.width / frames;
  return stencil(width, sheet.height, text.text_color, [&](u32 x, u32 y) {
    // Frame numbers wrap round, so frame 9 of 8 is frame 1. The brightest channel becomes the
    // coverage: the sheet gives only the shape, and the colour is the text's.
    const u8* const pixel = sheet.pixel(frame % frames * width + x, y);
    return u32{std::max({pixel[0], pixel[1], pixel[2]})};
  });
}

std::optional<PlacedMark> placed_mark(const TextLayer& text, const TextLayout& layout,
                                      const CompositionKey& key) {
  if (!key.wait_mark_frame) return std::nullopt;
  const auto& lines = layout.text.lines;
  // Trailing lines without units are passed over, so the mark follows the last line that has text.
  // If there is none, it stands at the text's origin.
  const auto last = std::find_if(lines.rbegin(), lines.rend(),
                                 [](const TextBlockLine& line) { return line.unit_count > 0; });
  const i64 x = last != lines.rend() ? last->unit_offsets.back() : 0;
  const i64 y = last != lines.rend() ? last->top : 0;
  return PlacedMark{wait_mark(text, *key.wait_mark_frame), x + layout.text_left,
                    y + layout.text_top + kWaitMarkDrop};
}

// No mark gives an empty rectangle, which `redraw` ignores.
PixelRect area_of(const RgbaImage& picture, const std::optional<PlacedMark>& mark) {
  if (!mark) return {};
  return on_picture(picture, mark->x, mark->y, mark->x + mark->picture.width,
                    mark->y + mark->picture.height);
}

// An empty rectangle must not take part in the minimum, or its zeros would stretch the result to
// the picture's corner.
PixelRect joined(PixelRect a, PixelRect b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Where the text of a picture composed for `before` can differ from one for `after`: while a
// reveal order moves, all of it; otherwise the columns of each line that one shows and the other
// does not, all within one rectangle.
PixelRect changed_text(const RgbaImage& picture, const TextLayout& layout,
                       const CompositionKey& before, const CompositionKey& after) {
  const TextBlock& block = layout.text;
  if (before.order_progress != after.order_progress) {
    return on_picture(picture, layout.text_left, layout.text_top,
                      i64{layout.text_left} + block.width, i64{layout.text_top} + block.height);
  }
  PixelRect changed;
  for (size_t index = 0; index < block.lines.size(); ++index) {
    const TextBlockLine& line = block.lines[index];
    const LineExtent was =
        line_extent(picture, layout, line, shown_width(before, index, block.width));
    const LineExtent is =
        line_extent(picture, layout, line, shown_width(after, index, block.width));
    // The width has no bearing on an extent's rows, so testing those of one is enough. A reveal
    // that moves from column 30 to 45 marks just the columns between.
    if (was.columns == is.columns || is.bottom <= is.top) continue;
    changed = joined(changed,
                     on_picture(picture, i64{layout.text_left} + std::min(was.columns, is.columns),
                                i64{layout.text_top} + is.top,
                                i64{layout.text_left} + std::max(was.columns, is.columns),
                                i64{layout.text_top} + is.bottom));
  }
  return changed;
}

// Composes `area` of the picture afresh: the panel's pixels, the text and the mark.
void redraw(RgbaImage& picture, const TextLayout& layout, const CompositionKey& key,
            const std::optional<PlacedMark>& mark, PixelRect area) {
  if (area.empty()) return;
  u8* const pixels = picture.pixels.edit().data();
  const size_t stride = picture.stride();
  const size_t left = static_cast<size_t>(area.left) * kBytesPerPixel;
  for (auto y = static_cast<size_t>(area.top); y < static_cast<size_t>(area.bottom); ++y) {
    // The panel's own pixels come first to wipe out the old text and mark; blending onto what is
    // already blended would make edges heavier. Panel and picture must be of one size, since they
    // share the stride and offsets.
    std::memcpy(pixels + y * stride + left, layout.panel.pixels.data() + y * stride + left,
                static_cast<size_t>(area.width()) * kBytesPerPixel);
  }
  draw_text(picture, layout, key, area);
  if (mark) {
    // Kept to the area, because the mark's pixels outside it have not been wiped and would be
    // blended twice.
    blend_rgba_over(picture, mark->picture, mark->x, mark->y,
                    {area.left, area.top, area.right, area.bottom});
  }
}

}  // namespace

TextLayout lay_out_panel(const TextLayer& text, TextBlock block, const FontRegistry& fonts,
                         u32 screen_width) {
  const TextInitParams& init = text.init_params;
  const std::optional<RgbaImage>& base = text.base_image_cache;
  TextLayout layout;
  // `block.measured` has to be read before the block is moved away below.
  layout.panel = base ? faded_base(*base, text.window_alpha) : dark_panel(text, block.measured);
  layout.text = std::move(block);

  // On a base as wide as the screen `text_x` moves the text; otherwise it moves the panel.
  const bool wide = base && base->width >= screen_width;
  const i32 novel_x = or_default(text.visual_novel_params.panel_x, kDefaultPanelX);
  layout.panel_x = wide ? 0 : or_default(init.text_x, novel_x);
  layout.text_left = static_cast<u32>(wide && init.text_x > 0 ? init.text_x : kSideMargin);

  const i32 text_y =
      or_default(init.text_y, saturating_add(text.visual_novel_params.text_top, kTopMargin));
  // Without a base the panel is placed around the text: a `text_y` of 500 puts it at 482. With
  // one, `window_y` places the panel and `text_y` still counts from the screen's top.
  layout.panel_y = base ? init.window_y : saturating_sub(text_y, kTopMargin);
  // Text not drawn in the native font sits a quarter of its size lower, by at least 1.
  const i32 leading = fonts.native_enabled ? 0 : std::max(text.font_size() / 4, 1);
  const i32 top = saturating_add(std::max(saturating_sub(text_y, layout.panel_y), 0), leading);
  // With `text_y` at 500, `window_y` at 460 and size 24 outside the native font, the text starts
  // at 40 + 6 = 46. A sum of 0 takes the top margin instead.
  layout.text_top = static_cast<u32>(or_default(top, kTopMargin));
  return layout;
}

RgbaImage compose_panel(const TextLayer& text, TextLayout& layout, const CompositionKey& key) {
  std::optional<PlacedMark> mark = placed_mark(text, layout, key);
  const RgbaImage& panel = layout.panel;
  ComposedPanel next;
  const std::optional<ComposedPanel>& spare = layout.spare;
  // A spare whose pixels are still shared, or whose size no longer fits, is not painted on; a full
  // composition takes its place.
  if (spare && !spare->picture.pixels.is_shared() && spare->picture.width == panel.width &&
      spare->picture.height == panel.height) {
    next = std::move(*layout.spare);
    // The spare is older than the picture on show, so the difference is taken from the spare's own
    // key, which must not be overwritten before this.
    redraw(next.picture, layout, key, mark, changed_text(next.picture, layout, next.key, key));
    if (next.mark != mark) {
      // The old mark's area is repaired first, then the new one's. Both passes draw the new mark
      // within their area, so overlapping places come out right too.
      redraw(next.picture, layout, key, mark, area_of(next.picture, next.mark));
      redraw(next.picture, layout, key, mark, area_of(next.picture, mark));
    }
  } else {
    next.picture = panel;
    draw_text(next.picture, layout, key, PixelRect::whole({panel.width, panel.height}));
    if (mark) blend_rgba_over(next.picture, mark->picture, mark->x, mark->y);
  }
  next.key = key;
  next.mark = std::move(mark);
  // The picture on show becomes the spare, and the new one takes its place.
  layout.spare = std::exchange(layout.shown, std::move(next));
  return layout.shown->picture;
}

// Needs no earlier composition and leaves `shown` and `spare` alone, so its result depends on its
// arguments only.
RgbaImage compose_panel_afresh(const TextLayer& text, const TextLayout& layout,
                               const CompositionKey& key) {
  RgbaImage picture = layout.panel;
  const auto& lines = layout.text.lines;
  const size_t whole_lines = key.line_reveal ? key.line_reveal->line : lines.size();
  for (size_t index = 0; index < whole_lines; ++index) {
    draw_line_afresh(picture, layout, lines[index], layout.text.width, key.order_progress);
  }
  if (key.line_reveal) {
    // The line under reveal is indexed without a check, so the key must name a line that the block
    // has; the lines after it are not drawn.
    draw_line_afresh(picture, layout, lines[whole_lines], key.line_reveal->width,
                     key.order_progress);
  }
  if (const auto mark = placed_mark(text, layout, key)) {
    blend_rgba_over(picture, mark->picture, mark->x, mark->y);
  }
  return picture;
}

}  // namespace tova
