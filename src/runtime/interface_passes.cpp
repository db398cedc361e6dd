#include "runtime/interface_passes.h"

#include "runtime/world.h"
#include "ui/buttons/button_sounds.h"

namespace tova {

void begin_frame_input(World& world) {
  update_frame_geometry(world.input, world.logical_size.width, world.logical_size.height);
  update_repeat(world.input, world.runtime.clock_ms);
  mask_input_state(world.runtime.input_control, world.input);
}

void begin_slice_input(World& world) {
  InputControl& control = world.runtime.input_control;
  control.clear_queries = false;
  control.key_mask_acc = control.key_mask;
  control.extended_mask_acc = control.extended_mask;
  renew_skip_key_word(world);
}

InputState masked_view(const World& world) {
  const Runtime& runtime = world.runtime;
  return masked_view(runtime.input_control, runtime.waits.missed_input.added_to(world.input));
}

namespace {

// The input's part of the skip word, as this input would make it.
i32 skip_key_word_for(const World& world, const InputState& input) {
  const Runtime& runtime = world.runtime;
  return skip_key_word_from_input(
      runtime.skip, runtime.vm.history_skip_armed, world.assets.newer_dialect,
      skip_bits_of_input(runtime.skip, input, runtime.buttons.release_mode));
}

}  // namespace

void renew_skip_key_word(World& world) {
  // Without the missed input: a click that has cut one effect short must not cut the next too.
  const InputState input = masked_view(world.runtime.input_control, world.input);
  world.runtime.skip.skip_key_word = skip_key_word_for(world, input);
}

OptionContext option_context(World& world) {
  Runtime& runtime = world.runtime;
  return {.sprites = world.sprites,
          .resolver = world.resolver,
          .images = runtime.buttons.last_image,
          .fonts = runtime.fonts,
          .screen = {world.logical_size.width, world.logical_size.height},
          .priority_cursor = runtime.stage.priority_cursor};
}

ButtonContext button_context(World& world) {
  Runtime& runtime = world.runtime;
  return {runtime.buttons, world.sprites, runtime.callback_ring,
          world.audio,     world.assets,  runtime.clock_ms};
}

void update_button_sounds(World& world) {
  update_button_sounds(button_context(world), world.resolver, world.budget, world.strings());
}

ButtonPassResult update_buttons(World& world) {
  const Runtime& runtime = world.runtime;
  // Buttons under a movie would still sound at the cursor, and heap up points for the held script.
  if (runtime.movies.holds_script()) return {};
  const bool skipping = skip_key_word_for(world, world.input) != 0;
  const ButtonPassResult result =
      update_buttons_input(button_context(world), world.input, skipping);
  if (!runtime.buttons.hit_targets.empty()) consume_frame_input(world.input);
  return result;
}

}  // namespace tova
