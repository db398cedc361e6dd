// A group's hover and click sounds. The script hears of a click only once its sound has ended, so
// that a screen which the click tears down does not cut the sound off.
#pragma once

#include "script/string_operands.h"
#include "ui/buttons/button_context.h"

namespace tova {

// Loads the sounds of the groups that have none yet and frees those of groups that have gone. A
// sound that cannot be loaded is warned of, with the names looked for or the file and the reason,
// and done without.
void update_button_sounds(const ButtonContext& context, const AssetResolver& resolver,
                          HoldBudget& budget, StringOperands strings);

// Frees the sounds that `retire_group_sounds` has set aside.
void release_button_sounds(const ButtonContext& context);

// Makes the click pending, in place of any other of its group, and starts its sound.
void start_button_click(const ButtonContext& context, ButtonKey key);

// The index of the group's pending click, once it is due and if its button is still there.
std::optional<i32> take_hit_target(const ButtonContext& context, i32 group);

// Sounds when the cursor has come to another button of the group.
void step_hover_sound(const ButtonContext& context, i32 group, std::optional<i32> hovered);

}  // namespace tova
