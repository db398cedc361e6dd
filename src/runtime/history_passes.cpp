/*
 * Records shown lines in the history's backlog and keeps the icons of the open history window up
 * to date. Each frame the wanted icons are worked out anew and compared with those built last; a
 * difference, or a button that is gone or replaced, leads to a full clear and rebuild. Animated
 * icons become buttons in the runtime's shared button state, the others plain sprites, and the
 * history keeps the handles of both so that it can remove them later.
 */
#include "runtime/history_passes.h"

#include "assets/script_image.h"
#include "gfx/sprite_ops.h"
#include "stage/coordinates.h"
#include "stage/named_animation.h"
#include "stage/sprite_style.h"
#include "ui/buttons/button_definition.h"
#include "ui/buttons/button_ops.h"
#include "ui/history/history_view.h"
#include "ui/message/display_text.h"

namespace tova {
namespace {

void build_icon_sprite(World& world, const HistoryIconSpec& icon) {
  auto asset = load_image_asset(world.resolver, icon.name);
  // An icon without a loadable image is left out, yet the set still counts as built, so it is not
  // tried again until the icons are rebuilt for another reason.
  if (!asset) return;
  const auto sprite =
      create_rgba_sprite_with_placement(world.sprites, std::move(asset->image),
                                        to_vec3f(icon.x, icon.y, 0), icon.priority, icon.name);
  if (sprite) world.runtime.history.icons.icon_sprites.push_back(*sprite);
}

void style_icon_button(World& world, Button& button, const GraphicEntry& entry, i32 priority) {
  SpriteInit style;
  // The icon's priority goes in before the override, so that the graphic entry can still replace
  // it.
  style.priority_base = priority;
  apply_sprite_style_override(style, entry);
  button.sprite_offset = {entry.dx, entry.dy};
  set_sprite_priority_base(world.sprites, button.handle, style.priority_base);
  set_sprite_scale(world.sprites, button.handle, style.scale);
  find_sprite(world.sprites, button.handle)->color = style.color;
}

void animate_icon_button(World& world, const Button& button, const GraphicEntry& entry) {
  const std::string name = graphic_entry_file_name(entry.animation_file).value_or("");
  if (const auto file = find_named_animation(world.resolver, name)) {
    apply_named_animation_property(world.sprites, button.handle, file->bytes);
  }
}

void build_icon_button(World& world, const HistoryIconSpec& icon) {
  Runtime& runtime = world.runtime;
  const GraphicEntry* const entry = find_graphic_entry(world.assets.graphics, icon.name);
  const ButtonDefinition definition{.key = {icon.group, icon.index},
                                    .name = indexed_image_name(entry, icon.name),
                                    .gosub_point = static_cast<i32>(icon.click_point),
                                    .onmouse_point = static_cast<i32>(icon.hover_point),
                                    .entry_flag = button_flag::kOnPush};
  if (!define_button(runtime.buttons, world.sprites, world.resolver, runtime.stage.priority_cursor,
                     definition)) {
    return;
  }
  Button& button = runtime.buttons.buttons.at(definition.key);
  // The position, and the entry's sprite offset where there is one, are set before `place_button`,
  // which is handed the button and must find both in it.
  button.pos = {icon.x, icon.y};
  if (entry) style_icon_button(world, button, *entry, icon.priority);
  place_button(world.sprites, button);
  if (entry) animate_icon_button(world, button, *entry);
  runtime.history.icons.icon_buttons[definition.key] = button.handle;
}

// The script may have removed the button since, or made one of its own under the same key.
bool is_icon_button(const ButtonState& state, ButtonKey key, SpriteHandle sprite) {
  const Button* const button = find_in(state.buttons, key);
  return button && button->handle == sprite;
}

}  // namespace

HistorySources history_sources(World& world) {
  const Runtime& runtime = world.runtime;
  return {runtime.history.backlog, runtime.text, runtime.fonts, world.charged_strings()};
}

void append_history_record(World& world, const LineArgs& line) {
  const Runtime& runtime = world.runtime;
  History& history = world.runtime.history;
  if (!history.backlog.recording_enabled || names_nothing(line.text_id)) return;

  // `saved_pc` counts from the end of the script's header: a pc 40 bytes past the header is kept
  // as 40, and one inside the header as 0.
  const HistoryRecord record{.line = line,
                             .saved_pc = saturating_sub<u32>(runtime.main.pc, kScriptHeaderBytes),
                             .icon_mode = runtime.text.icon_mode,
                             .base_resource = runtime.text.base_resource,
                             .text_mode = runtime.text.text_mode,
                             .time_ms = runtime.clock_ms};
  // The checkpoint id is the one that `record_history_checkpoint` set under the same switch; with
  // the switch off the record names no checkpoint.
  const HistoryIconEntry icons{
      history.icons.secondary_enabled ? history.current_checkpoint_id : kNoCheckpoint,
      history.icons.face_shown};
  history.backlog.append(record, resolve_history_strings(world.strings(), line), icons);
}

void rasterize_history_text(World& world) {
  Runtime& runtime = world.runtime;
  show_history_window(runtime.history.window, history_sources(world), world.sprites,
                      runtime.stage.priority_cursor);
}

void update_history_icons(World& world) {
  Runtime& runtime = world.runtime;
  HistoryIconState& icons = runtime.history.icons;
  std::vector<HistoryIconSpec> wanted;
  // With the window closed or an older dialect `wanted` stays empty, so the comparison below
  // removes leftover icons without a case of its own.
  if (runtime.history.window.open && world.assets.newer_dialect) {
    wanted = wanted_history_icons(icons, runtime.history.window, history_sources(world),
                                  runtime.buttons, runtime.stage.priority_cursor);
  }
  // Buttons alone are checked, as they share their state with the script's own; with no icon
  // buttons this holds at once.
  const bool intact = std::ranges::all_of(icons.icon_buttons, [&](const auto& icon) {
    return is_icon_button(runtime.buttons, icon.first, icon.second);
  });
  if (icons.built && intact && wanted == icons.built_icons) return;

  clear_history_icons(world);
  for (const HistoryIconSpec& icon : wanted) {
    (icon.animated ? build_icon_button : build_icon_sprite)(world, icon);
  }
  // Both fields are set after the clearing above, which resets them; set earlier, they would be
  // lost and the icons rebuilt in every frame.
  icons.built_icons = std::move(wanted);
  icons.built = true;
}

void clear_history_icons(World& world) {
  HistoryIconState& icons = world.runtime.history.icons;
  ButtonState& buttons = world.runtime.buttons;
  // The map is emptied first, so a button that the script has put under an icon's key is left
  // standing and is no longer taken for the history's.
  for (const auto& [key, sprite] : std::exchange(icons.icon_buttons, {})) {
    if (is_icon_button(buttons, key, sprite)) remove_button(buttons, world.sprites, key);
  }
  for (const SpriteHandle sprite : std::exchange(icons.icon_sprites, {})) {
    remove_sprite(world.sprites, sprite);
  }
  icons.built_icons.clear();
  icons.built = false;
}

}  // namespace tova
