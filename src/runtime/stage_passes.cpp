/*
 * Wraps the world in the contexts that the stage layer works on and forwards the steps of a frame
 * to it. Several functions share their name with a stage function and differ only in the
 * parameter, so the context passed inside selects the other overload and there is no recursion.
 * What the stage cannot see for itself, such as message sprites, buttons and sounds, is looked up
 * here.
 */
#include "runtime/stage_passes.h"

#include "base/log.h"
#include "runtime/sound_passes.h"
#include "stage/action_banks.h"
#include "stage/action_commit.h"
#include "stage/effect_timing.h"
#include "stage/slot_alpha.h"
#include "stage/slot_clearing.h"
#include "stage/slot_position.h"
#include "stage/sprite_links.h"
#include "ui/buttons/child_buttons.h"
#include "ui/message/window_buttons.h"

namespace tova {
namespace {

constexpr i32 kFittedAspectMode = 3;

}  // namespace

StageContext stage_context(World& world) {
  Runtime& runtime = world.runtime;
  const PixelSize screen =
      PixelSize{world.logical_size.width, world.logical_size.height}.at_least_one();

  // The presenters fit the whole picture to the window, so all of the screen is content.
  const WindowSettings& window = runtime.system.window;
  std::optional<PixelRect> content;
  if (window.aspect_mode == kFittedAspectMode && window.aspect_position != 0) {
    content = PixelRect::whole(screen);
  }
  return {runtime.stage, world.sprites, world.tasks,      runtime.movies.store,
          world.budget,  screen,        runtime.clock_ms, content};
}

ActionContext action_context(World& world) {
  // The target is looked up when the stage asks, not when the context is built, so a sprite
  // replaced in between is found under its new handle.
  return {stage_context(world), world.runtime.random, world.skip_word(),
          [&world](SpriteTarget target) { return find_target_sprite(world.runtime, target); }};
}

std::optional<SpriteHandle> find_target_sprite(const Runtime& runtime, SpriteTarget target) {
  switch (target.kind) {
    case SpriteTarget::Kind::Slot: return runtime.stage.slot_sprite(target.key_lo);
    case SpriteTarget::Kind::MessageText: return runtime.text.sprite;
    case SpriteTarget::Kind::MessageName: return runtime.text.name_sprite;
    case SpriteTarget::Kind::Button:
      // A slot is named by key_lo alone, a button by both halves. An unknown button falls through
      // to the empty result. This declaration has no braces, so it has to stay in the last case.
      const Button* button =
          find_in(runtime.buttons.buttons, ButtonKey{target.key_lo, target.key_hi});
      if (button) return button->handle;
  }
  return std::nullopt;
}

void update_timed_sprites(World& world) { update_timed_sprites(stage_context(world)); }

void action_position_commit(World& world) {
  const StageContext context = stage_context(world);
  // Deltas are committed before links and child buttons are updated, so whatever follows another
  // sprite works from this frame's values.
  commit_alpha_deltas(context);
  commit_position_deltas(context);
  update_sprite_links(context);
  update_child_buttons(world.runtime.buttons, world.sprites);
}

void run_actions(World& world) {
  // Comes first so that a loaded action state is bound before the actions take their step.
  apply_restored_sprite_states(world);
  run_actions(action_context(world));
}

void drain_action_queue(World& world) {
  // The queue is emptied before the loop, so a request added meanwhile waits for the next drain. A
  // slot without a sound is passed over silently, and a failed play is logged without stopping the
  // rest.
  for (const ActionSoundRequest& request : std::exchange(world.runtime.stage.action_sounds, {})) {
    const auto sound = sound_context(world).sound_of({SoundCategory::Se, request.slot});
    if (!sound) continue;
    const auto played =
        world.audio.play_handle(*sound, request.loop, saturate<u32>(request.fade_ms));
    if (played) continue;
    TOVA_WARN("qel_vm::runtime::actions", "action sound slot {}: {}", request.slot, played.error());
  }
}

void expire_screen_effects(World& world) {
  expire_screen_effects(world.runtime.stage, world.runtime.clock_ms);
}

void finish_actions(World& world) { finish_actions(action_context(world)); }

void apply_restored_sprite_states(World& world) {
  const Runtime& runtime = world.runtime;
  // run_actions comes through here each time, so the button search is spared when nothing waits to
  // be restored.
  if (runtime.stage.actions.restore_queue.empty()) return;
  const bool has_voice_button = find_voice_button(runtime.text, runtime.buttons).has_value();
  apply_restored_sprite_states(action_context(world), has_voice_button);
}

}  // namespace tova
