/*
 * Renames sprite handles in place throughout the banks, the backup and the offset maps. One
 * `HandleRemap` carries the names and the rule for unknown handles to each container.
 */
#include "stage/action_state.h"

#include "base/lookup.h"

namespace tova {
namespace {

struct HandleRemap {
  std::optional<SpriteHandle> find(SpriteHandle handle) const {
    if (const auto* renamed = find_in(names, handle)) return *renamed;
    return drop_unknown ? std::nullopt : std::optional(handle);
  }

  template <typename Handles>
  void apply(Handles& handles) const {
    // The container is emptied before it is refilled, so each old handle is looked up once and a
    // swap such as 1 to 2 and 2 to 1 works.
    for (const SpriteHandle handle : std::exchange(handles, {})) {
      if (const auto renamed = find(handle)) handles.insert(handles.end(), *renamed);
    }
  }

  void apply(DeltaMap& deltas) const {
    for (const auto& [handle, delta] : std::exchange(deltas, {})) {
      // If two old handles get the same new name, the later one's delta replaces the earlier.
      if (const auto renamed = find(handle)) deltas[*renamed] = delta;
    }
  }

  void apply(ActionBank& bank) const {
    for (auto& [id, line] : bank.lines) {
      if (line.running) apply(line.running->targets);
    }
  }

  const std::map<SpriteHandle, SpriteHandle>& names;
  bool drop_unknown;
};

}  // namespace

void collect_action_entries(ActionState& state, const std::map<SpriteHandle, SpriteHandle>& remap,
                            bool drop_unknown) {
  const HandleRemap handles{remap, drop_unknown};
  for (ActionBank& bank : state.banks) handles.apply(bank);
  if (state.backup) handles.apply(state.backup->bank);
  handles.apply(state.pending);
  handles.apply(state.last_frame);
  handles.apply(state.touched);
}

}  // namespace tova
