// Sliders. A knob is a button that the script drags along one axis; there are two generations of
// them, which measure its offset from different places.
#pragma once

#include "base/hold_budget.h"
#include "gfx/sprite_store.h"
#include "ui/buttons/button_state.h"
#include "ui/input/input_state.h"

namespace tova {

struct Slider {
  ButtonKey knob;
  i32 travel = 0;  // in pixels
  bool vertical = false;
};

// A slide that is begun while the left button is not held has ended already. The group's record
// is a key of a map that the script names, held within the budget's bound.
void begin_slide(ButtonState& state, HoldBudget& budget, i32 group, const InputState& input);

// For every frame: a script that waits between its polls would miss the frame of the release, and
// the knob would stick to the cursor.
void end_released_slides(ButtonState& state, const InputState& input);

// The older form measures from a track: whichever of the knob's neighbours in its group lies where
// the knob's offset says that one should. Both give the knob's new offset.
i32 set_tracked_slider(ButtonState& state, SpriteStore& sprites, Slider slider, i32 percent);
i32 drag_tracked_slider(ButtonState& state, SpriteStore& sprites, Slider slider, Vec2i cursor,
                        bool snap);

// The variant measures from the knob's own position. Only a vertical knob snaps, and the offset
// that is given back never does; nothing is given without the knob.
void slider_set_variant(ButtonState& state, SpriteStore& sprites, Slider slider, i32 percent);
std::optional<i32> slider_get_variant(ButtonState& state, SpriteStore& sprites, Slider slider,
                                      Vec2i cursor, bool snap);

}  // namespace tova
