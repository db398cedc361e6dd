// Changes to buttons that the script's calls, the input pass, the history and loading share. A
// `pattern` or a `group` below 0 stands for all.
#pragma once

#include "gfx/sprite_store.h"
#include "script/callback_ring.h"
#include "ui/buttons/button_state.h"

namespace tova {

void show_buttons(ButtonState& state, SpriteStore& sprites, ButtonKey pattern, bool shown);
void enable_buttons(ButtonState& state, ButtonKey pattern, bool enabled);
void move_buttons(ButtonState& state, SpriteStore& sprites, ButtonKey pattern, Vec2i pos);

// Puts the sprite at the button's position plus its offset, ending any movement.
void place_button(SpriteStore& sprites, const Button& button);

// Makes `row` the idle row of their sheets, and shows it.
void set_idle_row(ButtonState& state, SpriteStore& sprites, ButtonKey pattern, i32 row);

// Both act on the group's record, if it has one, and on its buttons.
void lock_button_group(ButtonState& state, i32 group, u32 now_ms, u32 duration_ms);
void unlock_button_group(ButtonState& state, i32 group);

// Forgets which button of exactly this group the cursor is on, and queues that one's leave point.
// True when a point was queued.
bool leave_hovered_button(ButtonState& state, CallbackRing& callbacks, i32 group);

// Removes buttons with their sprites and pending clicks. The groups and the attachments stay.
void release_buttons(ButtonState& state, SpriteStore& sprites, CallbackRing& callbacks,
                     ButtonKey pattern);

// Removes one button with its sprite and every mark that names it. No leave point runs.
void remove_button(ButtonState& state, SpriteStore& sprites, ButtonKey key);

// Removes everything of the group. No leave point runs.
void clear_button_group(ButtonState& state, SpriteStore& sprites, i32 group);
void clear_all_buttons(ButtonState& state, SpriteStore& sprites);

// Hands the group's sounds to `released_button_sounds`, which the next frame empties.
void retire_group_sounds(ButtonState& state, i32 group);

}  // namespace tova
