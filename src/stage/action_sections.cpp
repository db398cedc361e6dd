/*
 * Starting a section turns its first argument into sprite handles and keeps them with the start
 * time in a `RunningSection`. Ending it uses those same handles, so a sprite that took the slot
 * meanwhile is not touched. The final offsets gather in the state's `pending` map, which the start
 * of a move-to reads back, so one section must end before the next on its line starts. Arguments
 * are indexed without a check, so `is_complete` has to hold first.
 */
#include "stage/action_sections.h"

#include "gfx/sprite_ops.h"
#include "stage/action_offsets.h"

namespace tova {
namespace {

constexpr i32 kMessageWindowTarget = 255;

std::vector<SpriteHandle> resolve_targets(const ActionContext& context, i32 value) {
  std::vector<SpriteHandle> targets;
  const auto add = [&](std::optional<SpriteHandle> handle) {
    if (handle) targets.push_back(*handle);
  };
  if (value == kMessageWindowTarget || value == -kMessageWindowTarget) {
    add(context.find_target({SpriteTarget::Kind::MessageText}));
    add(context.find_target({SpriteTarget::Kind::MessageName}));
    return targets;
  }
  if (const auto button = SpriteTarget::button_in(value)) add(context.find_target(*button));
  const auto slot = LayeredIndex::from_value(value);
  // A value that reads as a button still falls back to the slot when that button has no sprite.
  if (targets.empty() && slot) add(context.stage.slot_sprite(slot->index));
  return targets;
}

// How far the sprite is from a column of the grid, once the pending offsets are in.
float distance_to_column(const ActionContext& context, SpriteHandle handle, i32 column) {
  const Sprite* sprite = find_sprite(context.sprites, handle);
  if (!sprite) return 0;
  const PixelSize space = context.action_space();
  // In a space 1280 wide, column 10 and a cell 200 wide give 640 - 100 = 540. A sprite drawn at
  // 200 there with 40 pending has 300 left to go.
  const i32 goal = grid_position({column, 0}, sprite->cell_size, space).x;
  const float drawn_x = sprite->pos.x * sprite->native_projection.value_or(Vec2f{1, 1}).x;
  const float pending = value_in(context.actions().pending, handle).value_or(ActionDelta{}).dx;
  return static_cast<float>(goal) - rescale({drawn_x, 0, 0}, context.screen, space).x - pending;
}

// Only two kinds of section change the part of the picture that shows.
void crop_target(SpriteStore& sprites, SpriteHandle target, const ActionSection& section) {
  const std::vector<i32>& args = section.args;
  if (section.kind == ActionKind::RectPosition) {
    select_sprite_cell(sprites, target, args[1], args[2]);
  } else if (section.kind == ActionKind::SourceRect) {
    // The arguments give a size but the rectangle wants edges: x 100 and width 50 make a right
    // edge of 150. Saturating keeps huge arguments from overflowing.
    set_sprite_source_rect(sprites, target,
                           PixelRect{args[1], args[2], saturating_add(args[1], args[3]),
                                     saturating_add(args[2], args[4])});
  }
}

ActionSoundRequest sound_request(const ActionSection& section, bool hd_build) {
  const i32 fade = section.args[2];
  // With `hd_build`, a nonzero fade just switches fading on: fade 1 in a section of 800 ms fades
  // for 800 ms, otherwise for 1 ms.
  const i32 fade_ms = hd_build && fade != 0 ? static_cast<i32>(section.duration_ms) : fade;
  return {section.args[0], section.args[1] != 0, fade_ms};
}

}  // namespace

bool is_complete(const ActionSection& section) {
  return section.args.size() >= action_argument_count(section.kind);
}

RunningSection start_action_section(const ActionContext& context, const ActionSection& section) {
  RunningSection running{{}, context.now_ms, context.now_ms};
  if (section.kind == ActionKind::Sound) {
    context.stage.action_sounds.push_back(sound_request(section, context.actions().hd_build));
  } else if (section.kind != ActionKind::LineWait) {
    // A line wait has no arguments, so `args[0]` must not be read for it.
    running.targets = resolve_targets(context, section.args[0]);
  }

  if (section.kind == ActionKind::MoveTo && !running.targets.empty()) {
    // Measured once, from the first target; the others share its distance.
    running.move_distance = distance_to_column(context, running.targets.front(), section.args[1]);
  }
  for (const SpriteHandle target : running.targets) crop_target(context.sprites, target, section);
  return running;
}

void end_action_section(const ActionContext& context, const ActionSection& section,
                        const RunningSection& running) {
  if (!has_final_offset(section.kind)) return;
  const ActionDelta offset = final_offset(section, running);
  for (const SpriteHandle target : running.targets) {
    // Indexing `pending` creates an entry, so a sprite that is gone must be skipped first.
    if (find_sprite(context.sprites, target)) add_delta(context.actions().pending[target], offset);
  }
}

}  // namespace tova
