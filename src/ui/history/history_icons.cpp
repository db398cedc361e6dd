#include "ui/history/history_icons.h"

#include "base/arithmetic.h"
#include "base/ascii.h"

namespace tova {
namespace {

constexpr i32 kVoiceIconPriority = -4871;
constexpr i32 kButtonPriority = -4866;

// Voice files are named "vo", two digits for the speaker, and a running number.
std::optional<std::string> face_icon_name(std::string_view voice) {
  if (!starts_with_ignoring_case(voice, "vo")) return std::nullopt;
  const bool numbered =
      voice.size() >= 4 && is_ascii_digit(voice[2]) && static_cast<u8>(voice[3]) < 0x80;
  return "IC" + std::string(numbered ? voice.substr(2, 2) : "99");
}

}  // namespace

std::vector<HistoryIconSpec> wanted_history_icons(const HistoryIconSettings& icons,
                                                  HistoryWindow& window, HistorySources sources,
                                                  const ButtonState& buttons, i32 priority_cursor) {
  const VisibleHistory visible = rebuild_history_layout(window, sources);
  const HistoryLayoutCache& layout = *window.layout_cache;
  std::vector<HistoryIconSpec> wanted;

  for (size_t line = visible.end; line-- > visible.first;) {
    // Places an icon whose position is still relative to its line.
    const auto add = [&](HistoryIconSpec icon) {
      const bool has_group =
          is_standard_group(icon.group) && buttons.button_groups.contains(icon.group);
      if (icon.name.empty() || (icon.animated && !has_group)) return;
      icon.index = static_cast<i32>(visible.end - line - 1);
      icon.x = saturating_add(icon.x, window.rect.left);
      icon.y = saturate<i32>(i64{icon.y} + window.rect.top + visible.top_of(line));
      icon.priority = saturating_sub(
          icon.animated ? kButtonPriority + icon.index : kVoiceIconPriority, priority_cursor);
      wanted.push_back(std::move(icon));
    };

    const HistoryLayoutEntry& entry = layout.entries[line];
    const HistoryIconEntry marks = sources.backlog.icon_entries[line];
    const bool spoken = icons.voice_icon_set && entry.name && entry.has_voice;
    if (spoken) add({.name = icons.voice_icon_name, .x = window.icon_x, .y = window.icon_y});
    if (spoken && icons.face_enabled && marks.face) {
      const std::string voice = history_query(sources.backlog, line, sources.operands).voice;
      add({.name = face_icon_name(voice).value_or(""),
           .x = icons.face_x,
           .y = saturate<i32>(i64{icons.face_y} + layout.name_height),
           .group = icons.face_group,
           .click_point = icons.face_click_point,
           .animated = true});
    }
    if (icons.secondary_enabled && marks.checkpoint_id != kNoCheckpoint) {
      add({.name = icons.secondary_name,
           .x = icons.secondary_x,
           .y = icons.secondary_y,
           .group = icons.secondary_group,
           .click_point = icons.secondary_click_point,
           .hover_point = icons.secondary_hover_point,
           .animated = true});
    }
  }
  return wanted;
}

}  // namespace tova
