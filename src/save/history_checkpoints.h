// Snapshots taken at choices, to which the backlog can lead back. One stays in memory while a line
// refers to it, and each is written once to a file, so that loaded saves can still reach it.
#pragma once

#include <set>

#include "base/files.h"
#include "save/memory_saves.h"
#include "save/write_failure_notice.h"
#include "ui/history/history.h"

namespace tova {

class HistoryCheckpoints {
 public:
  // An id that neither this run nor a file has used.
  i32 take_id(const Path& game_root);

  // For the checkpoint that a loaded save names, whose file may be gone.
  void reserve_id(i32 id);

  // Holds `snapshot` under `id` until its file is written, unless the checkpoints still to be
  // written would then pass the budget of what is held in memory, which they share with
  // `also_held`. A checkpoint refused is not kept, and the others stay as they were.
  Result<> add(i32 id, SharedSnapshot snapshot, HeldSnapshots also_held,
               const std::set<const u8*>& scene);

  // The checkpoints whose files are still to be written, but that of `but`.
  HeldSnapshots unwritten(std::optional<i32> but = std::nullopt) const;

  bool exists(const Path& game_root, i32 id) const;
  SharedSnapshot find(const Path& game_root, i32 id) const;  // null when it cannot be read

  // Writes those that have no file yet, and forgets the written ones that `history` does not name.
  // A failure is a warning, and the player is told when the disk begins to fail. A write that the
  // disk refused is tried again the next time; a snapshot that no file can hold stays in memory.
  void write_pending(const Path& game_root, const History& history);

 private:
  void scan_folder(const Path& game_root);
  Result<> write_files(const Path& game_root);

  u32 next_checkpoint_id_ = 0;  // the last one given out
  std::map<i32, SharedSnapshot> snapshots_;
  std::set<i32> pending_writes_;
  bool folder_scanned_ = false;
  WriteFailureNotice write_failure_;
};

}  // namespace tova
