// A save slot on disk, laid out as the games' own save screens expect: a header of 548 bytes, the
// thumbnail, and then the portable save, where the older engine put its memory image.
#pragma once

#include <optional>
#include <string>

#include "base/files.h"
#include "base/hold_budget.h"
#include "base/text_encoding.h"
#include "save/save_folder.h"
#include "save/save_snapshot.h"

namespace tova {

inline constexpr i32 kContinueSlot = -1;
inline constexpr i32 kSlotCount = 1000;

// The slots that a game can save into, and those that also have a lock word.
constexpr bool is_save_slot(i32 slot) { return slot >= 0 && slot < kSlotCount; }
constexpr bool is_lockable_slot(i32 slot) { return slot == kContinueSlot || is_save_slot(slot); }

// A save holds the pictures of a scene, which the surface budget bounds, and far less than this
// of anything else. No larger slot file is written, read or copied.
inline constexpr u64 kMaxSlotFileBytes = hold_limit(HoldBound::Pictures).limit + (u64{1} << 28);

struct NativeSaveHeader {
  static constexpr size_t kBytes = 548;

  size_t payload_offset() const { return kBytes + thumbnail.pixels.size(); }

  u32 lock_word = 0;
  std::string title;  // in the game's code page
  bool mosaic_flag = false;
  u32 message_pc = 0;  // the older engine resumes there
  Thumbnail thumbnail;
};

// Nothing for a bare portable save, or when the thumbnail is not what the header says.
std::optional<NativeSaveHeader> parse_native_save_header(ByteSpan file);

// The header's bytes and the thumbnail's.
Bytes build_native_save_header(const NativeSaveHeader& header);

// A title's bytes in the code page, cut between characters to fit the header. One that cannot be
// encoded keeps its bytes.
std::string encode_slot_title(std::string_view title, TextEncoding encoding);

std::string save_slot_file_name(i32 slot);

// Where slots are written, and where the program keeps its own files.
Path save_slot_path(const Path& game_root, i32 slot);
Path tova_data_dir(const Path& game_root);

// The slot's file, in the first folder that has it of those in which games keep their saves. A
// file reached through a link that leads out of the game's folder is passed over.
std::optional<Path> find_slot_file(const Path& game_root, i32 slot);

// Also counts a copy in the data folder.
bool slot_has_file(const Path& game_root, i32 slot);

// Gives the path written. After a failure the slot's old file is as it was. The folder's bound is
// charged in `budget`.
Result<Path> write_slot_file(const Path& game_root, i32 slot, const NativeSaveHeader& header,
                             SaveSnapshot snapshot, SaveFolder& folder, HoldBudget& budget);

// Of a slot file, or of a bare portable save.
Result<SaveSnapshot> open_save_file(const Path& path);

// From the slot's file, else from its copy in the data folder.
Result<SaveSnapshot> find_and_open_slot_save(const Path& game_root, i32 slot);

// Reads no more of the file than the header and the thumbnail.
Result<NativeSaveHeader> read_slot_header(const Path& game_root, i32 slot);

// A bare portable save has no lock word: it reads as 0 and cannot be written.
Result<u32> read_slot_lock(const Path& path);
Result<> write_slot_lock(const Path& path, u32 lock);

// Copies the slot file at `source` to the one of `dest_slot`.
Result<> copy_slot_file(const Path& game_root, const Path& source, i32 dest_slot,
                        SaveFolder& folder, HoldBudget& budget);

// Deletes `path`, the file of `slot` that `find_slot_file` gave, and whether it could.
bool delete_slot_file(const Path& game_root, const Path& path, i32 slot, SaveFolder& folder);

}  // namespace tova
