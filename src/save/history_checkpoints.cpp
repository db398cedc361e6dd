#include "save/history_checkpoints.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "base/ascii.h"
#include "base/log.h"
#include "base/lookup.h"
#include "save/portable_save.h"
#include "save/save_folder.h"
#include "save/slot_file.h"

namespace tova {
namespace {

Path history_checkpoint_dir(const Path& game_root) { return tova_data_dir(game_root) / "history"; }

Path checkpoint_path(const Path& game_root, i32 id) {
  return history_checkpoint_dir(game_root) / fmt::format("hist{:08x}.dat", static_cast<u32>(id));
}

std::optional<u32> id_in_file_name(std::string_view name) {
  if (name.size() != 16 || !name.starts_with("hist") || !name.ends_with(".dat"))
    return std::nullopt;
  return parse_integer<u32>(name.substr(4, 8), 16);
}

void warn_of(const Error& error) {
  TOVA_WARN("qel_vm::runtime::history_navigation", "history checkpoint write failed: {}", error);
}

// Names that others took, one after another, before a number is given out without a file of its
// own: its write then makes one, or fails as the folder does.
constexpr int kMostNamesTaken = 64;

}  // namespace

i32 HistoryCheckpoints::take_id(const Path& game_root, HoldBudget& budget) {
  if (!std::exchange(folder_scanned_, true)) scan_folder(game_root);
  for (int taken = 0; taken < kMostNamesTaken; ++taken) {
    const auto id = static_cast<i32>(++next_checkpoint_id_);
    // A full folder gets no file, and one that cannot be written now gets it when it is written.
    if (folder_.files >= budget.limit(HoldBound::CheckpointFiles)) return id;
    const Result<bool> claimed = claim(game_root, id);
    if (!claimed || *claimed) return id;
  }
  return static_cast<i32>(++next_checkpoint_id_);
}

void HistoryCheckpoints::reserve_id(i32 id) {
  if (id != kNoCheckpoint)
    next_checkpoint_id_ = std::max(next_checkpoint_id_, static_cast<u32>(id));
}

Result<> HistoryCheckpoints::add(HoldBudget& budget, i32 id, SharedSnapshot snapshot,
                                 HeldSnapshots also_held, const std::set<const u8*>& scene) {
  const auto fits = [&] {
    HeldSnapshots held = also_held;
    for (const auto& [other, kept] : snapshots_) {
      if (other != id) held.push_back(kept.get());
    }
    return check_memory_budget(budget, *snapshot, held, scene);
  };
  // Those whose files are written can be read from them again, so they give way first.
  Result<> fitted = fits();
  for (auto kept = snapshots_.begin(); !fitted && kept != snapshots_.end();) {
    if (kept->first == id || !has_file(kept->first)) {
      ++kept;
    } else {
      kept = snapshots_.erase(kept);
      fitted = fits();
    }
  }
  if (!fitted) {
    budget.warn_refused(HoldBound::HeldSaves,
                        fmt::format("keeping history checkpoint {} in memory", id), fitted.error());
    return fitted;
  }
  snapshots_[id] = std::move(snapshot);
  pending_writes_.insert(id);
  return {};
}

HeldSnapshots HistoryCheckpoints::unwritten(std::optional<i32> but) const {
  HeldSnapshots held;
  for (const auto& [id, snapshot] : snapshots_) {
    if (id != but && !has_file(id)) held.push_back(snapshot.get());
  }
  return held;
}

bool HistoryCheckpoints::exists(const Path& game_root, i32 id) const {
  const Path path = checkpoint_path(game_root, id);
  return snapshots_.contains(id) ||
         (files::is_regular_file(path) && check_stays_in(game_root, path, "read"));
}

SharedSnapshot HistoryCheckpoints::find(const Path& game_root, i32 id) const {
  if (const auto held = value_in(snapshots_, id)) return *held;
  const Path path = checkpoint_path(game_root, id);
  if (!check_stays_in(game_root, path, "read")) return nullptr;
  auto read = open_save_file(path);
  return read ? share(std::move(*read)) : nullptr;
}

bool HistoryCheckpoints::has_file(i32 id) const {
  return !pending_writes_.contains(id) && !unfiled_.contains(id);
}

void HistoryCheckpoints::write_pending(const Path& game_root, const History& history,
                                       HoldBudget& budget) {
  // A pass that wrote nothing, as one that had nothing to write, says nothing of the disk.
  if (const Written written = write_files(game_root, budget); written.failure) {
    warn_of(*written.failure);
    write_failure_.failed(*written.failure,
                          "the backlog's checkpoints are kept only until the game ends");
  } else if (written.any) {
    write_failure_.succeeded();
  }
  std::erase_if(snapshots_, [&](const auto& entry) {
    const auto& lines = history.backlog.icon_entries;
    const i32 id = entry.first;
    return id != history.current_checkpoint_id && !pending_writes_.contains(id) &&
           std::ranges::find(lines, id, &HistoryIconEntry::checkpoint_id) == lines.end();
  });
  std::erase_if(unfiled_, [&](i32 id) { return !snapshots_.contains(id); });
  std::erase_if(failed_, [&](i32 id) { return !pending_writes_.contains(id); });
}

void HistoryCheckpoints::give_back_unwritten(const Path& game_root) {
  while (!claimed_.empty()) give_back(game_root, *claimed_.begin());
}

void HistoryCheckpoints::scan_folder(const Path& game_root) {
  const Path folder = history_checkpoint_dir(game_root);
  if (!check_stays_in(game_root, folder, "read")) return;
  files::visit_folder(folder, [&](const files::FolderEntry& entry) {
    const auto id = id_in_file_name(path_to_utf8(entry.path.filename()));
    if (!id) return true;
    // Whatever holds the name, the number is taken, and counts in the folder.
    reserve_id(static_cast<i32>(*id));
    folder_.files += 1;
    folder_.bytes += files::file_size(entry.path).value_or(0);
    return true;
  });
}

bool HistoryCheckpoints::fits_in_folder(HoldBudget& budget, FolderUse use) {
  return budget.admits(HoldBound::CheckpointFiles, use.files, "a new history checkpoint file") &&
         budget.admits(HoldBound::CheckpointBytes, use.bytes, "a new history checkpoint file");
}

Result<bool> HistoryCheckpoints::claim(const Path& game_root, i32 id) {
  const Path path = checkpoint_path(game_root, id);
  TOVA_TRY(check_stays_in(game_root, path, "write"));
  const bool made = TOVA_TRY(create_new_file(path));
  if (made) {
    claimed_.insert(id);
    folder_.files += 1;
  }
  return made;
}

// The file stays when it is no longer the empty one that was made, as then it is not this run's.
void HistoryCheckpoints::give_back(const Path& game_root, i32 id) {
  if (!claimed_.erase(id)) return;
  const Path path = checkpoint_path(game_root, id);
  std::error_code ignored;
  if (files::file_size(path).value_or(1) == 0 && std::filesystem::remove(path, ignored))
    folder_.files -= std::min<u64>(folder_.files, 1);
}

// As a full folder is: held only while the backlog names it.
void HistoryCheckpoints::give_up(const Path& game_root, i32 id) {
  unfiled_.insert(id);
  pending_writes_.erase(id);
  give_back(game_root, id);
}

Result<bool> HistoryCheckpoints::write_file(const Path& game_root, HoldBudget& budget, i32 id) {
  const auto file = write_portable_save(*snapshots_[id]);
  if (!file) {
    warn_of(file.error());  // it would fail the same way every time
    pending_writes_.erase(id);
    give_back(game_root, id);
    return false;
  }
  const Path path = checkpoint_path(game_root, id);
  if (auto inside = check_stays_in(game_root, path, "write"); !inside) {
    give_up(game_root, id);
    return tl::unexpected(inside.error());
  }
  // The game's files are never deleted, so a folder that is full stays so.
  const bool claimed = claimed_.contains(id);
  if (!fits_in_folder(budget, {folder_.files + (claimed ? 0 : 1), folder_.bytes + file->size()})) {
    give_up(game_root, id);
    return false;
  }
  if (!claimed && !TOVA_TRY(claim(game_root, id))) {
    give_up(game_root, id);
    return fail("cannot write {}: something else has its name", path_to_utf8(path));
  }
  TOVA_TRY(replace_file(path, *file));
  folder_.bytes += file->size();
  claimed_.erase(id);
  pending_writes_.erase(id);
  return true;
}

// Each checkpoint is tried once as it comes, and of those that failed one more a pass, so that one
// that cannot be written does not hold up the others, nor a failing disk make a pass try them all.
HistoryCheckpoints::Written HistoryCheckpoints::write_files(const Path& game_root,
                                                            HoldBudget& budget) {
  Written written;
  std::vector<i32> tries;
  std::ranges::copy_if(pending_writes_, std::back_inserter(tries),
                       [&](i32 id) { return !failed_.contains(id); });
  if (!failed_.empty()) {
    const auto next = failed_.upper_bound(last_retried_);
    last_retried_ = next == failed_.end() ? *failed_.begin() : *next;
    tries.push_back(last_retried_);
  }
  for (const i32 id : tries) {
    const Result<bool> wrote = write_file(game_root, budget, id);
    if (!wrote) {
      written.failure = wrote.error();
      if (pending_writes_.contains(id)) failed_.insert(id);
    } else {
      written.any = written.any || *wrote;
    }
    if (!pending_writes_.contains(id)) failed_.erase(id);
  }
  return written;
}

}  // namespace tova
