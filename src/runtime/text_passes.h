// The message window's, the fonts' and the tips' part in loading a game and in every frame.
#pragma once

#include <optional>

#include "runtime/world.h"

namespace tova {

struct SceneFrame;

// Stores the document and takes its font keys. The logical size is the caller's to set.
void apply_system_ini(World& world, IniDocument ini);

// Sets the font mode and loads the game's bitmap font, TrueType face and extended strip. Whatever
// is missing or damaged is logged and done without.
void load_bitmap_fonts(World& world, const std::optional<Path>& font_file);

// Brings the window's sprites, and the buttons that follow them, up to date.
void sync_text_window(World& world);
void sync_text_window_buttons(World& world);

// The skip state's questions about the line on show, asked of this world (see skip_state.h):
// whether the line passes without its click, and whether its reveal ends at once, which holding
// Ctrl does too.
bool skips_line_by_mode(const World& world);
bool line_is_hurried(const World& world);

void complete_reveal_by_skip(World& world);

// True when this frame's click or wheel step was spent on completing the reveal.
bool reveal_completed_by_click(World& world);

// Queues the tips' interaction point on the callback ring while a line with tips waits for its
// click. The caller has checked that the VM is in a click wait and that no modal flow is open.
bool check_thread_point(World& world);

// For when a line's click wait has ended and no nested call is pending.
void finish_tips_line(Runtime& runtime);

void trace_text_baseline_state(const World& world, u64 frame_number, const SceneFrame& frame);

}  // namespace tova
