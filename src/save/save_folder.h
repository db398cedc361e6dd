// The game's `save` folder, where the engine keeps what outlasts a run: the slot files, and its own
// data folder with the system files and the history checkpoints.
//
// Games ship links, and a name of this folder must not reach another game's saves, or the rest of
// the machine, through one. So nothing here is read, written, locked, copied or deleted through a
// link that leads out of the game's folder, at any part of the way: the rule by which the game's
// own names are read. A `save` folder that is such a link is passed over whole, and what would be
// written there is kept in memory, as for a folder that cannot be written.
//
// The slot files together are bounded, as the checkpoint folder is, so that a script that saves
// large scenes into slot after slot cannot fill the disk: a save past the bound is kept in memory.
#pragma once

#include <map>
#include <string_view>

#include "base/files.h"
#include "base/hold_budget.h"

namespace tova {

// Fails, naming the link, when `path`, a path below `game_root`, reaches out of the game's folder
// through a link on its way, its own name included. The failure reads "cannot {action} {path}:
// ...".
Result<> check_stays_in(const Path& game_root, const Path& path, std::string_view action);

// The slot files of the `save` folder, by their slots, and what they hold together. The folder is
// read at the first change, and then followed through the engine's own writes, copies and
// deletions.
class SaveFolder {
 public:
  // Whether the file of `slot` in the folder may hold `bytes` from now on. A refusal is warned of
  // once until the bound next grants, and gives the failure to keep the save in memory by.
  Result<> admit(const Path& game_root, i32 slot, u64 bytes, HoldBudget& budget);

  void wrote(i32 slot, u64 bytes);
  void removed(i32 slot);

 private:
  void scan(const Path& game_root);

  bool scanned_ = false;
  std::map<i32, u64> slot_bytes_;
  u64 bytes_ = 0;
};

}  // namespace tova
