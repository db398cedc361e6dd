#include "ui/history/history_window.h"

#include "base/arithmetic.h"
#include "base/utf8.h"
#include "font/markup.h"
#include "font/text_block.h"
#include "font/text_render.h"

namespace tova {
namespace {

u32 at_least_one(i64 value) { return std::max(saturate<u32>(value), 1U); }

std::string plain_text(std::string_view text) {
  return std::string(trim(strip_text_markup(text).text));
}

HistoryLayoutEntry lay_out_entry(const HistoryStrings& texts, const FontRegistry& fonts,
                                 HistoryMetrics metrics, const HistoryLayoutCache& layout) {
  HistoryLayoutEntry entry{.has_voice = !texts.voice.empty()};
  if (std::string name = plain_text(texts.name); !name.empty()) entry.name = std::move(name);
  if (const std::string body = plain_text(texts.body); !body.empty()) {
    entry.lines = layout_text_lines(fonts, metrics.font_size, body, metrics.wrap_width);
  }
  entry.body_height = saturate<u32>(u64{metrics.line_height} * entry.lines.size());
  if (entry.name || entry.body_height != 0) {
    entry.entry_height =
        saturate<u32>(u64{entry.body_height} + layout.body_offset(entry) + layout.entry_gap);
  }
  return entry;
}

u64 layout_work(const HistoryStrings& texts) {
  return u64{texts.name.size() + texts.body.size()} * kLayoutWorkPerByte;
}

// Stacks entries up from the window's bottom edge, `end - 1` first, while they fit whole.
VisibleHistory stack_entries(const HistoryLayoutCache& layout, size_t end) {
  VisibleHistory visible{.first = end, .end = end};
  i64 room = layout.rect.height();
  for (; visible.first > 0; --visible.first) {
    room -= layout.entries[visible.first - 1].entry_height;
    if (room < 0) break;
    visible.offsets.push_back(static_cast<i32>(room));
  }
  std::ranges::reverse(visible.offsets);
  return visible;
}

// What depends on the rectangle's height.
void stack_in(HistoryLayoutCache& layout, const HistoryRect& rect) {
  layout.rect = rect;
  layout.page_count = stack_entries(layout, layout.entries.size()).offsets.size();
  layout.max_position = layout.entries.size() - layout.page_count;
}

HistoryLayoutCache lay_out(const HistoryWindow& window, HistorySources sources,
                           HistoryMetrics metrics) {
  const TextStyle style{metrics.font_size, 0xFF202020, sources.fonts.style.effect_colour};
  HistoryLayoutCache layout{
      .generation = sources.backlog.generation,
      .metrics = metrics,
      .rect = window.rect,
      .glyph_height = at_least_one(rasterize_text_or_blank(sources.fonts, style, "あ").height),
      .line_height = metrics.line_height,
      .name_height = saturate<u32>(window.name_height),
      .entry_gap = saturate<u32>(window.entry_gap),
      .right_margin = saturate<u32>(window.right_margin),
      .left_margin = saturate<u32>(window.left_margin),
  };
  i64 height = 0;
  for (size_t index = 0; index < sources.backlog.size(); ++index) {
    const HistoryStrings texts = history_query(sources.backlog, index, sources.operands);
    if (sources.operands.work) sources.operands.work->charge(layout_work(texts));
    layout.entries.push_back(lay_out_entry(texts, sources.fonts, metrics, layout));
    height += layout.entries.back().entry_height;
  }
  layout.content_height = saturate<u32>(i64{saturate<i32>(height)} - layout.entry_gap);
  stack_in(layout, window.rect);
  return layout;
}

}  // namespace

i32 HistoryRect::width() const { return std::max(saturating_sub(right, left), 1); }
i32 HistoryRect::height() const { return std::max(saturating_sub(bottom, top), 1); }

HistoryMetrics history_metrics(const HistoryWindow& window, const TextLayer& text) {
  if (!text.initialized) {
    const i64 margins = i64{std::max(window.left_margin, 0)} + std::max(window.right_margin, 0);
    return {24, 26, at_least_one(window.rect.width() - margins)};
  }
  const TextInitParams& params = text.init_params;
  const auto font_size = static_cast<u16>(std::max(params.font_size, 1));
  const i64 line_gap = params.mode == 0 ? 2 : params.mode;
  return {font_size, at_least_one(line_gap + font_size), at_least_one(params.wrap_width)};
}

const HistoryLayoutCache& layout_history_entries(HistoryWindow& window, HistorySources sources) {
  auto& cache = window.layout_cache;
  const HistoryMetrics metrics = history_metrics(window, sources.text);
  if (!cache || cache->generation != sources.backlog.generation || cache->metrics != metrics) {
    cache = lay_out(window, sources, metrics);
    window.content_height = cache->content_height;
  } else if (cache->rect != window.rect) {
    stack_in(*cache, window.rect);
  }
  return *cache;
}

VisibleHistory rebuild_history_layout(HistoryWindow& window, HistorySources sources) {
  const HistoryLayoutCache& layout = layout_history_entries(window, sources);
  const u64 position = std::min<u64>(window.position, layout.max_position);
  return stack_entries(layout, layout.entries.size() - position);
}

std::optional<size_t> find_voiced_entry(HistoryWindow& window, HistorySources sources,
                                        Vec2i point) {
  if (!window.rect.contains(point)) return std::nullopt;
  const VisibleHistory visible = rebuild_history_layout(window, sources);
  const HistoryLayoutCache& layout = *window.layout_cache;
  for (size_t index = visible.first; index < visible.end; ++index) {
    const HistoryLayoutEntry& entry = layout.entries[index];
    const i64 y =
        i64{point.y} - window.rect.top - visible.top_of(index) - layout.body_offset(entry);
    if (entry.has_voice && y >= 0 && y < entry.body_height) return index;
  }
  return std::nullopt;
}

}  // namespace tova
