// Binding keys, mouse buttons and the wheel to jump points; ui/buttons/shortcut_slots.h fires them.
#include "base/log.h"
#include "calls/call_tables.h"

namespace tova {
namespace {

// Keeps the table of system button bindings, from slot number to jump point, mode and enabled
// flag. Setting a slot replaces its whole binding and enables it, and releasing erases it. Slot
// 0xFFFF stands for all slots when releasing or enabling, but not when setting.
constexpr i32 kAllSlots = 0xFFFF;

ExtcallOutcome system_btn_set(CallContext& call, Args<3> args) {
  const auto [slot, point, mode] = args;
  // The budget may refuse a new entry. The binding is then dropped, yet the script still gets 1.
  if (SystemButton* const binding =
          call.world.budget.entry(call.runtime.buttons.system_buttons, slot, "system_btn_set")) {
    *binding = {point, static_cast<u32>(mode), true};
  }
  TOVA_TRACE("[trace-system-button] set slot={} image={} state={}", slot, point, mode);
  return Value{1};
}

ExtcallOutcome system_btn_release(CallContext& call, Args<1> args) {
  const auto [slot] = args;
  auto& bindings = call.runtime.buttons.system_buttons;
  // The erase that follows then finds an empty map and does nothing.
  if (slot == kAllSlots) bindings.clear();
  bindings.erase(slot);
  TOVA_TRACE("[trace-system-button] release slot={}", slot);
  return Value{1};
}

ExtcallOutcome system_btn_enable(CallContext& call, Args<2> args) {
  const auto [slot, enabled] = args;
  auto& bindings = call.runtime.buttons.system_buttons;
  if (slot == kAllSlots) {
    // Changes existing bindings only. The single-slot branch goes through the budget's entry
    // instead, so it can also add a record for a slot that had none.
    for (auto& [number, binding] : bindings) binding.enabled = enabled != 0;
  } else if (SystemButton* const binding =
                 call.world.budget.entry(bindings, slot, "system_btn_enable")) {
    binding->enabled = enabled != 0;
  }
  TOVA_TRACE("[trace-system-button] enable slot={} enabled={} affected={}", slot, enabled != 0,
             slot == kAllSlots ? bindings.size() : 1);
  return Value{1};
}

constexpr Call kRows[] = {
    {0, "system_btn_set", pops<3, system_btn_set>},
    {1, "system_btn_release", pops_or<system_btn_release, kAllSlots>},
    {2, "system_btn_enable", pops<2, system_btn_enable>},
};

}  // namespace

const CallTable kSystemButtonCalls = table_of<call_group::kSystemButton, kRows>;

}  // namespace tova
