#include "ui/message/panel.h"

#include "base/arithmetic.h"
#include "base/byte_io.h"
#include "font/blend.h"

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

constexpr i32 or_default(i32 value, i32 fallback) { return value != 0 ? value : fallback; }

RgbaImage faded_base(RgbaImage base, i32 window_alpha) {
  if (window_alpha >= 255) return base;
  const i32 opacity = std::max(window_alpha, 0);
  const std::span<u8> pixels = base.pixels.edit();
  for (size_t at = 3; at < pixels.size(); at += kBytesPerPixel) {
    pixels[at] = static_cast<u8>((pixels[at] * opacity + 127) / 255);
  }
  return base;
}

RgbaImage dark_panel(const TextLayer& text, TextExtent measured) {
  const i64 width = std::max(
      {i64{measured.width} + 2 * kSideMargin, i64{text.init_params.wrap_width}, kMinPanelWidth});
  const i64 height = std::max(i64{measured.height} + 2 * kTopMargin, kMinPanelHeight);
  RgbaImage panel = text_surface_or_blank(width, height);
  if (!is_valid_image_size(width, height)) return panel;
  const i32 alpha = text.window_alpha > 0 ? std::min(text.window_alpha, 255) : kDefaultPanelAlpha;
  const std::span<u8> pixels = panel.pixels.edit();
  for (size_t at = 0; at < pixels.size(); at += kBytesPerPixel) {
    store_le(&pixels[at], kPanelPixel | static_cast<u32>(alpha) << 24);
  }
  return panel;
}

void draw_line(RgbaImage& picture, const TextLayout& layout, const TextBlockLine& line, u32 width,
               std::optional<u32> order_progress) {
  const TextBlock& block = layout.text;
  const u32 columns =
      std::min({width, block.width, saturating_sub(picture.width, layout.text_left)});
  const u32 bottom = std::min({saturating_add(line.top, line.height), block.height,
                               saturating_sub(picture.height, layout.text_top)});
  if (columns == 0) return;
  u8* const pixels = picture.pixels.edit().data();
  for (size_t row = line.top; row < bottom; ++row) {
    const u8* from = block.pixel(0, row);
    u8* to =
        pixels + (row + layout.text_top) * picture.stride() + layout.text_left * kBytesPerPixel;
    for (size_t column = 0; column < columns; ++column) {
      u32 alpha = from[3];
      if (alpha != 0 && order_progress) {
        alpha =
            layout.reveal_order->revealed_alpha(row * block.width + column, alpha, *order_progress);
      }
      blend_pixel_over(to, from, alpha);
      from += kBytesPerPixel;
      to += kBytesPerPixel;
    }
  }
}

// A picture in one colour, as opaque as `coverage(x, y)` says, from 0 to 255.
template <typename Coverage>
RgbaImage stencil(u32 width, u32 height, u32 colour, Coverage coverage) {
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
      return x + y / 2 >= kTriangleSide / 2 && x < kTriangleSide / 2 + y / 2 ? 255u : 0u;
    });
  }
  const RgbaImage& sheet = *text.wait_mark_sheet;
  const u32 frames = sheet.width % sheet.height == 0 ? sheet.width / sheet.height : 1;
  const u32 width = sheet.width / frames;
  return stencil(width, sheet.height, text.text_color, [&](u32 x, u32 y) {
    const u8* const pixel = sheet.pixel(frame % frames * width + x, y);
    return u32{std::max({pixel[0], pixel[1], pixel[2]})};
  });
}

void draw_wait_mark(RgbaImage& picture, const TextLayout& layout, const RgbaImage& mark) {
  const auto& lines = layout.text.lines;
  const auto last = std::find_if(lines.rbegin(), lines.rend(),
                                 [](const TextBlockLine& line) { return line.unit_count > 0; });
  const i64 x = last != lines.rend() ? last->unit_offsets.back() : 0;
  const i64 y = last != lines.rend() ? last->top : 0;
  blend_rgba_over(picture, mark, x + layout.text_left, y + layout.text_top + kWaitMarkDrop);
}

}  // namespace

TextLayout lay_out_panel(const TextLayer& text, TextBlock block, const FontRegistry& fonts,
                         u32 screen_width) {
  const TextInitParams& init = text.init_params;
  const std::optional<RgbaImage>& base = text.base_image_cache;
  TextLayout layout;
  layout.panel = base ? faded_base(*base, text.window_alpha) : dark_panel(text, block.measured);
  layout.text = std::move(block);

  // On a base as wide as the screen `text_x` moves the text; otherwise it moves the panel.
  const bool wide = base && base->width >= screen_width;
  const i32 novel_x = or_default(text.visual_novel_params.panel_x, kDefaultPanelX);
  layout.panel_x = wide ? 0 : or_default(init.text_x, novel_x);
  layout.text_left = static_cast<u32>(wide && init.text_x > 0 ? init.text_x : kSideMargin);

  const i32 text_y =
      or_default(init.text_y, saturating_add(text.visual_novel_params.text_top, kTopMargin));
  layout.panel_y = base ? init.window_y : saturating_sub(text_y, kTopMargin);
  const i32 leading = fonts.native_enabled ? 0 : std::max(text.font_size() / 4, 1);
  const i32 top = saturating_add(std::max(saturating_sub(text_y, layout.panel_y), 0), leading);
  layout.text_top = static_cast<u32>(or_default(top, kTopMargin));
  return layout;
}

RgbaImage compose_panel(const TextLayer& text, const TextLayout& layout,
                        const CompositionKey& key) {
  RgbaImage picture = layout.panel;
  const auto& lines = layout.text.lines;
  const size_t whole_lines = key.line_reveal ? key.line_reveal->line : lines.size();
  for (size_t index = 0; index < whole_lines; ++index) {
    draw_line(picture, layout, lines[index], layout.text.width, key.order_progress);
  }
  if (key.line_reveal) {
    draw_line(picture, layout, lines[whole_lines], key.line_reveal->width, key.order_progress);
  }
  if (key.wait_mark_frame) draw_wait_mark(picture, layout, wait_mark(text, *key.wait_mark_frame));
  return picture;
}

}  // namespace tova
