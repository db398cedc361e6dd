/*
 * Takes the points queued in the ring, resolves each to a script target and enters the targets as
 * nested calls; a point that is invalid or empty is logged and passed over.
 */
#include "runtime/callbacks.h"

#include <algorithm>

#include "assets/script_image.h"
#include "base/log.h"

namespace tova {

bool dispatch_button_callbacks(ScriptContext& main, CallbackRing& ring,
                               std::span<const u32> point_table) {
  constexpr std::string_view kLogTarget = "qel_vm::runtime::buttons";
  std::vector<u32> targets;
  for (const u32 point_id : ring.points()) {
    const auto target = resolve_point(point_table, point_id);
    if (!target) {
      TOVA_WARN(kLogTarget, "button callback point[{}] is invalid: {}", point_id, target.error());
    } else if (!*target) {
      TOVA_DEBUG(kLogTarget, "button callback point[{}] is empty", point_id);
    } else {
      targets.push_back(**target);
    }
  }
  ring.clear();

  // Entered last to first, so that each returns into the next.
  bool entered = false;
  // Targets A, B and C are entered C, B, A, so A runs first and returns into B.
  std::ranges::reverse(targets);
  for (const u32 target : targets) entered |= main.enter_nested_call(target);
  return entered;
}

}  // namespace tova
