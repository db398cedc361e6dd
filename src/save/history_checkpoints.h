// Snapshots taken at choices, to which the backlog can lead back. One stays in memory while a line
// refers to it, and each is written once to a file, so that loaded saves can still reach it.
//
// Another run of the game may share the folder, and the script and the saves keep a checkpoint's
// number, so a number is made the run's own when it is given out: its file is made then, empty,
// where no file has that name, and the checkpoint replaces only a file that this run made.
#pragma once

#include <set>

#include "base/files.h"
#include "base/hold_budget.h"
#include "save/memory_saves.h"
#include "save/write_failure_notice.h"
#include "ui/history/history.h"

namespace tova {

class HistoryCheckpoints {
 public:
  // An id that neither this run nor a file has used, whose file this run makes where it can, within
  // the folder's bound.
  i32 take_id(const Path& game_root, HoldBudget& budget);

  // For the checkpoint that a loaded save names, whose file may be gone.
  void reserve_id(i32 id);

  // Holds `snapshot` under `id` until its file is written, and while the backlog names it,
  // unless the checkpoints in memory would then pass the budget of what is held in memory, which
  // they share with `also_held`. Those whose files are written give way first, as they can be
  // read again; a checkpoint that still does not fit is not kept, and the others stay. The
  // refusal is warned of once until the bound next grants one.
  Result<> add(HoldBudget& budget, i32 id, SharedSnapshot snapshot, HeldSnapshots also_held,
               const std::set<const u8*>& scene);

  // The checkpoints that are in memory only, but that of `but`.
  HeldSnapshots unwritten(std::optional<i32> but = std::nullopt) const;

  bool exists(const Path& game_root, i32 id) const;
  SharedSnapshot find(const Path& game_root, i32 id) const;  // null when it cannot be read

  // Writes those that have no file yet, and forgets the written ones that `history` does not name.
  // A failure is a warning, and the player is told when the disk begins to fail. A write that the
  // disk refused is tried again the next time; a snapshot that no file can hold, or that the
  // folder's bound refuses, stays in memory while the backlog names it.
  void write_pending(const Path& game_root, const History& history, HoldBudget& budget);

  // For when the game ends: removes the empty files made for checkpoints that were never written.
  void give_back_unwritten(const Path& game_root);

 private:
  // The checkpoint files of the folder, which the budget bounds.
  struct FolderUse {
    u64 files = 0;
    u64 bytes = 0;
  };

  // What one pass of writes did: a failure is retried at the next.
  struct Written {
    bool any = false;
    std::optional<Error> failure;
  };

  void scan_folder(const Path& game_root);
  static bool fits_in_folder(HoldBudget& budget, FolderUse use);
  Result<bool> claim(const Path& game_root, i32 id);
  void give_back(const Path& game_root, i32 id);
  void give_up(const Path& game_root, i32 id);
  Result<bool> write_file(const Path& game_root, HoldBudget& budget, i32 id);  // whether it did
  Written write_files(const Path& game_root, HoldBudget& budget);
  bool has_file(i32 id) const;  // written, or never to be

  u32 next_checkpoint_id_ = 0;  // the last one given out
  std::map<i32, SharedSnapshot> snapshots_;
  std::set<i32> pending_writes_;
  std::set<i32> unfiled_;  // refused by the folder's bound, and held only in memory
  std::set<i32> claimed_;  // their files made, empty, by this run
  std::set<i32> failed_;   // of the pending writes, those that the disk refused
  i32 last_retried_ = 0;
  FolderUse folder_;
  bool folder_scanned_ = false;
  WriteFailureNotice write_failure_;
};

}  // namespace tova
