#include "save/history_checkpoints.h"

#include <algorithm>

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

}  // namespace

i32 HistoryCheckpoints::take_id(const Path& game_root) {
  if (!std::exchange(folder_scanned_, true)) scan_folder(game_root);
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
  if (const auto written = write_files(game_root, budget); !written) {
    warn_of(written.error());
    write_failure_.failed(written.error(),
                          "the backlog's checkpoints are kept only until the game ends");
  } else {
    write_failure_.succeeded();
  }
  std::erase_if(snapshots_, [&](const auto& entry) {
    const auto& lines = history.backlog.icon_entries;
    const i32 id = entry.first;
    return id != history.current_checkpoint_id && !pending_writes_.contains(id) &&
           std::ranges::find(lines, id, &HistoryIconEntry::checkpoint_id) == lines.end();
  });
  std::erase_if(unfiled_, [&](i32 id) { return !snapshots_.contains(id); });
}

void HistoryCheckpoints::scan_folder(const Path& game_root) {
  const Path folder = history_checkpoint_dir(game_root);
  if (!check_stays_in(game_root, folder, "read")) return;
  files::visit_folder(folder, [&](const files::FolderEntry& entry) {
    const auto id = id_in_file_name(path_to_utf8(entry.path.filename()));
    if (!id) return true;
    reserve_id(static_cast<i32>(*id));
    folder_.files += 1;
    const Result<u64> size = files::file_size(entry.path);
    if (size) folder_.bytes += *size;
    return size.has_value();
  });
}

bool HistoryCheckpoints::fits_in_folder(HoldBudget& budget, FolderUse use) {
  return budget.admits(HoldBound::CheckpointFiles, use.files, "a new history checkpoint file") &&
         budget.admits(HoldBound::CheckpointBytes, use.bytes, "a new history checkpoint file");
}

Result<> HistoryCheckpoints::write_files(const Path& game_root, HoldBudget& budget) {
  while (!pending_writes_.empty()) {
    const i32 id = *pending_writes_.begin();
    if (const auto file = write_portable_save(*snapshots_[id])) {
      // The game's files are never deleted, so a folder that is full stays so: the checkpoint
      // is then held only while the backlog names it.
      const Path path = checkpoint_path(game_root, id);
      if (auto inside = check_stays_in(game_root, path, "write"); !inside) {
        // As a full folder is: held only while the backlog names it.
        unfiled_.insert(id);
        pending_writes_.erase(id);
        return inside;
      }
      const auto replaced = files::file_size(path);
      const FolderUse after{
          folder_.files + (replaced ? 0 : 1),
          folder_.bytes - std::min(folder_.bytes, replaced.value_or(0)) + file->size()};
      if (!fits_in_folder(budget, after)) {
        unfiled_.insert(id);
        pending_writes_.erase(id);
        continue;
      }
      TOVA_TRY(replace_file(path, *file));
      folder_ = after;
    } else {
      warn_of(file.error());  // it would fail the same way every time
    }
    pending_writes_.erase(id);
  }
  return {};
}

}  // namespace tova
