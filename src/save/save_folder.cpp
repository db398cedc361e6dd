/*
 * Tests whether paths stay in the game folder, and keeps the total size of the slot files so that
 * saves can be held to a bound. The first `admit` scans the folder. Admission itself adds nothing
 * to the total; `wrote` and `removed` do that.
 */
#include "save/save_folder.h"

#include "assets/file_index.h"
#include "base/arithmetic.h"
#include "base/ascii.h"
#include "base/lookup.h"
#include "save/slot_file.h"

namespace tova {
namespace {

// The slot whose file is called `name`, for the slots that a save writes.
std::optional<i32> slot_named(std::string_view name) {
  constexpr std::string_view kStart = "save";
  constexpr std::string_view kEnd = ".dat";
  // At least one character must stand between the two parts, so "save.dat" is refused.
  if (name.size() <= kStart.size() + kEnd.size() || !name.starts_with(kStart) ||
      !name.ends_with(kEnd)) {
    return std::nullopt;
  }
  const auto slot =
      parse_integer<i32>(name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size()));
  // Comparing with the name built from the number refuses any other spelling of the same slot.
  if (!slot || !is_save_slot(*slot) || save_slot_file_name(*slot) != name) return std::nullopt;
  return slot;
}

}  // namespace

Result<> check_stays_in(const Path& game_root, const Path& path, std::string_view action) {
  const Path relative = path.lexically_relative(game_root);
  // Empty when no relative path exists, as between two drives.
  if (relative.empty() || *relative.begin() == "..") {
    return fail("cannot {} {}: it is not in the game folder", action, path_to_utf8(path));
  }
  if (const auto link = first_link_out(game_root, relative)) {
    return fail("cannot {} {}: {} leads out of the game folder", action, path_to_utf8(path),
                path_to_utf8(*link));
  }
  return {};
}

Result<> SaveFolder::admit(const Path& game_root, i32 slot, u64 bytes, HoldBudget& budget) {
  if (!std::exchange(scanned_, true)) scan(game_root);
  // The slot's old size is taken off first: with 500 bytes in all, a slot that goes from 100 to
  // 150 asks for 550.
  const u64 after = saturating_add(bytes_ - value_in(slot_bytes_, slot).value_or(0), bytes);
  auto admitted = budget.try_admit(HoldBound::SaveFolderBytes, after);
  if (!admitted) budget.warn_refused(HoldBound::SaveFolderBytes, "a save file", admitted.error());
  return admitted;
}

void SaveFolder::wrote(i32 slot, u64 bytes) {
  // Keeps a slot that is written or scanned again from counting twice.
  removed(slot);
  slot_bytes_[slot] = bytes;
  bytes_ = saturating_add(bytes_, bytes);
}

void SaveFolder::removed(i32 slot) {
  if (const auto found = slot_bytes_.find(slot); found != slot_bytes_.end()) {
    // A total that has saturated may be less than its parts, so this stops at 0.
    bytes_ -= std::min(bytes_, found->second);
    slot_bytes_.erase(found);
  }
}

// Only what the engine may change counts: the slot files that a save writes, as they are there.
void SaveFolder::scan(const Path& game_root) {
  files::visit_folder(join_save_dir(game_root), [&](const files::FolderEntry& entry) {
    const auto slot = slot_named(path_to_utf8(entry.path.filename()));
    if (slot && entry.is_file && !entry.is_link)
      wrote(*slot, files::file_size(entry.path).value_or(0));
    return true;
  });
}

}  // namespace tova
