// The part that input, buttons, selections and the history play in every frame.
#pragma once

#include "ui/buttons/button_pass.h"
#include "ui/input/input_state.h"
#include "ui/select/select_options.h"

namespace tova {

struct World;

// Opens the frame, once the clock is set: geometry, auto-repeat, then the script's masks.
void begin_frame_input(World& world);

// Opens the run slice: forgets `input_clear`, restarts the masks and renews the skip word.
void begin_slice_input(World& world);

// The input as system calls see it.
InputState masked_view(const World& world);

// Recomputes `skip_key_word` from the input under the masks now in force.
void renew_skip_key_word(World& world);

ButtonContext button_context(World& world);

// What the options of a choice are built with.
OptionContext option_context(World& world);

void update_button_sounds(World& world);

// The buttons' input pass. While a click waits for its sound, the rest of the frame sees no keys.
ButtonPassResult update_buttons(World& world);

}  // namespace tova
