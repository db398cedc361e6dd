#include "ui/history/history_view.h"

#include "base/arithmetic.h"
#include "font/blend.h"
#include "font/text_render.h"
#include "gfx/sprite_ops.h"

namespace tova {
namespace {

constexpr i32 kPriority = -4911;
constexpr i64 kBandOverhang = 8;
constexpr std::array<u8, kBytesPerPixel> kBandColour = {78, 78, 78, 255};

void fill_band(RgbaImage& surface, i64 left, i64 top, i64 right, i64 bottom) {
  const std::span<u8> pixels = surface.pixels.edit();
  for (i64 y = top; y < std::min<i64>(bottom, surface.height); ++y) {
    for (i64 x = left; x < std::min<i64>(right, surface.width); ++x) {
      std::ranges::copy(kBandColour, &pixels[(y * surface.width + x) * kBytesPerPixel]);
    }
  }
}

RgbaImage draw_window(HistoryWindow& window, HistorySources sources, HistoryMetrics metrics) {
  RgbaImage surface = text_surface_or_blank(window.rect.width(), window.rect.height());
  const VisibleHistory visible = rebuild_history_layout(window, sources);
  const HistoryLayoutCache& layout = *window.layout_cache;
  const i64 body_x = layout.right_margin;

  for (size_t index = visible.first; index < visible.end; ++index) {
    const HistoryLayoutEntry& entry = layout.entries[index];
    const bool hovered = window.hover == index && entry.has_voice;
    const TextStyle style{metrics.font_size, hovered ? window.hover_color : window.normal_color, 0};
    const auto draw = [&](std::string_view text, i64 x, i64 y) {
      blend_rgba_over(surface, rasterize_text_or_blank(sources.fonts, style, text), x, y);
    };

    i64 y = i64{visible.top_of(index)} + layout.body_offset(entry);
    if (hovered) {
      fill_band(surface, std::max<i64>(body_x - kBandOverhang, 0), y,
                body_x + metrics.wrap_width + metrics.font_size, y + entry.body_height);
    }
    if (entry.name) draw(*entry.name, layout.left_margin, visible.top_of(index));
    for (const std::string& line : entry.lines) {
      if (y >= surface.height) break;
      if (!line.empty()) draw(line, body_x, y);
      y += metrics.line_height;
    }
  }
  return surface;
}

}  // namespace

void show_history_window(HistoryWindow& window, HistorySources sources, SpriteStore& sprites,
                         i32 priority_cursor) {
  std::optional<SpriteHandle>& sprite = window.history_sprite;
  if (sprite && !set_sprite_visible(sprites, *sprite, window.open)) sprite.reset();
  if (!window.open) return;

  const HistoryPicture picture{sources.backlog.generation, window.rect, window.position,
                               window.hover, history_metrics(window, sources.text)};
  const Vec3f pos{static_cast<float>(window.rect.left), static_cast<float>(window.rect.top), 0};
  const i32 priority = saturating_sub(kPriority, priority_cursor);
  const auto& drawn = window.drawn;
  if (!sprite || !drawn || drawn->first != picture || drawn->second != sources.fonts) {
    RgbaImage surface = draw_window(window, sources, picture.metrics);
    window.drawn = {picture, sources.fonts};
    if (!sprite) {
      sprite = create_rgba_sprite_with_placement(sprites, std::move(surface), pos, priority,
                                                 "history:text");
      return;
    }
    replace_sprite_surface(sprites, *sprite, std::move(surface), "history:text");
  }
  set_pos(sprites, *sprite, pos);
  set_sprite_priority_base(sprites, *sprite, priority);
}

}  // namespace tova
