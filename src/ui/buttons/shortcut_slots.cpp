/*
 * Finds the system button that fires in this frame. The bindings are walked in slot order, and
 * each is checked against the wheel, or against the input bits that its slot stands for. The
 * search changes no state; it only reports the slot, its point and the kind of trigger.
 */
#include "ui/buttons/shortcut_slots.h"

namespace tova {
namespace {

enum Slot : i32 {
  kRightButton = 0,
  kWheelUp = 1,
  kWheelDown = 2,
  kLeftButton = 3,
  kF1 = 4,  // F2 to F12 follow
  kEscape = 16,
  kCursorUp = 17,      // down, left and right follow
  kFirstUnbound = 21,  // these need no input: they fire whenever they can
  kSlotCount = 32,
};

// Function and cursor keys are shifted up from the first of their run, so slot 6 is F3. The wheel
// and unbound slots have no bits here, and `has_input` must deal with them first.
u32 slot_bits(i32 slot, bool newer_dialect) {
  if (slot == kRightButton) return key_bit::kMouseRight;
  if (slot == kLeftButton) return key_bit::kMouseLeft | (newer_dialect ? key_bit::kC : 0);
  if (slot < kEscape) return key_bit::kF1 << (slot - kF1);
  return slot == kEscape ? key_bit::kEscape : key_bit::kUp << (slot - kCursorUp);
}

FiredShortcut::Trigger trigger_of(const ButtonContext& context, i32 slot) {
  using enum FiredShortcut::Trigger;
  // Keys and the wheel ignore release mode.
  if (slot != kRightButton && slot != kLeftButton) return Other;
  return context.state.release_mode && context.assets.modern_profile() ? MouseRelease : MousePush;
}

bool has_input(const ButtonContext& context, const InputState& input, i32 slot, u32 repeat_bits) {
  if (slot == kWheelUp) return input.wheel_up();
  if (slot == kWheelDown) return input.wheel_down();
  if (slot >= kFirstUnbound) return true;
  const u32 bits = slot_bits(slot, context.assets.newer_dialect);
  const bool on_release = trigger_of(context, slot) == FiredShortcut::Trigger::MouseRelease;
  return input.triggered(bits, on_release) || input.repeated(bits & repeat_bits);
}

}  // namespace

std::optional<FiredShortcut> find_shortcut_slot(const ButtonContext& context,
                                                const InputState& input, bool pressed_on_button) {
  // Under the newer dialect a held cursor key does not block the slots.
  if (input.is_on(context.assets.newer_dialect ? ~key_bit::kCursorKeys : ~0U)) return std::nullopt;
  for (const auto& [slot, binding] : context.state.system_buttons) {
    if (slot < 0 || slot >= kSlotCount || !binding.enabled) continue;
    if (slot == kLeftButton && pressed_on_button) continue;
    if (!has_input(context, input, slot, binding.mode)) continue;
    // Ends the whole search: a left click on slot 3 with point 0 also keeps slot 21 from firing.
    if (binding.point == 0) break;
    return FiredShortcut{slot, binding.point, trigger_of(context, slot)};
  }
  return std::nullopt;
}

}  // namespace tova
