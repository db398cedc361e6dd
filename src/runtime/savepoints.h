// When snapshots are taken, and what happens when the game returns to one.
#pragma once

#include <string>

#include "save/save_snapshot.h"
#include "save/slot_file.h"
#include "save/system_files.h"

namespace tova {

struct World;

SystemData system_data(World& world);

// The game's slot files, through the one door to them.
SlotFiles slot_files(World& world);

// Writes the settings, the system memory and the lines read; a failure is told to the player when
// the trouble begins, and what could not be written is held until the game ends. Gives whether they
// were written.
bool write_system_data(World& world);

// The header of the slot file of `snapshot`, which the call at `message_pc` showed the line of.
NativeSaveHeader slot_file_header(const World& world, i32 slot, const SaveSnapshot& snapshot,
                                  u32 message_pc);

// Writes the save of `slot`, or holds it in memory when its file cannot be written, telling the
// player once when saves begin to fail.
void write_or_hold_save(World& world, i32 slot, SaveSnapshot snapshot, u32 message_pc);

// For when the game ends: tries once more to write the system files and each save that are held in
// memory, within about a second once one has failed, and tells the player which are lost. Fails
// when any is.
[[nodiscard]] Result<> write_held_saves(World& world);

// The speaker and the line on show, without markup; empty when neither is a text.
std::string current_line_title(const World& world);

// Makes the visible sprites the thumbnail of the saves to come.
void capture_save_thumbnail(World& world);

// From now on a save stores this moment.
void arm_savepoint(World& world);

// For a line that begins to `wait` for its click. Does nothing without an armed savepoint.
void take_pending_snapshot(World& world, WaitRequest wait);

// Whether the script can go on from it. Resuming outside the script could only fault, and would
// take the running game with it, so a file that says so is as good as damaged.
bool resumes_in_script(const World& world, const SaveSnapshot& snapshot);

// Replaces the running game. The script goes on from the snapshot with no wait pending, and gives
// the click wait that it is to begin where it resumes, if the snapshot was taken in one; the waits
// that it was parked in beneath are taken up as it comes back to them.
std::optional<WaitRequest> restore_snapshot(World& world, const SaveSnapshot& snapshot);

// Only under the newer dialect, while the backlog offers a way back.
void record_history_checkpoint(World& world);

// Once a frame.
void write_history_checkpoint(World& world);

}  // namespace tova
