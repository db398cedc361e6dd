#include "ui/input/input_control.h"

namespace tova {
namespace {

void apply_masks(const InputControl& control, bool clear_all, InputState& input) {
  consume_frame_input(input, clear_all ? ~0U : control.effective_key_mask());
  if (clear_all) input.last_push = 0;
  if (control.effective_extended_mask() & kHideWheel) input.wheel = 0;
}

}  // namespace

void mask_input_state(InputControl& control, InputState& input) {
  apply_masks(control, std::exchange(control.clear_next_frame, false), input);
  input.key_mask_in_force = control.key_mask;
  input.extended_mask_in_force = control.extended_mask;
  control.key_mask_acc = control.extended_mask_acc = 0;
}

InputState masked_view(const InputControl& control, InputState input) {
  apply_masks(control, control.clear_queries, input);
  input.key_mask_in_force = control.effective_key_mask();
  input.extended_mask_in_force = control.effective_extended_mask();
  return input;
}

i32 skip_bits_of_input(const SkipState& skip, const InputState& input, bool release_mode) {
  return (skip.text_skip_enabled ? skip_bit::kSkipMode : 0) |
         (input.advances(release_mode) ? skip_bit::kAdvance : 0) |
         (input.is_on(key_bit::kCtrl) ? skip_bit::kCtrlHeld : 0);
}

}  // namespace tova
