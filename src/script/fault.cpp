/*
 * Turns a fault into its message: the kind picks a format string by position, and the fault's
 * numbers and text fill it in.
 */
#include "script/fault.h"

#include <fmt/format.h>

#include <iterator>

namespace tova {
namespace {

// By kind. {0} and {1} are the fault's numbers, {2} its text.
constexpr std::string_view kMessages[] = {
    "failed to parse Script.src: {2}",
    "script read out of bounds at pc=0x{0:08X}, len=0x{1:X}",
    "invalid instruction word at pc=0x{0:08X}: 0x{1:08X}",
    "failed to resolve point id {0}: {2}",
    "script divide by zero at pc=0x{0:08X}",
    "script return stack underflow at pc=0x{0:08X}",
    "script stack underflow at pc=0x{0:08X}",
    "script stack overflow at pc=0x{0:08X}, limit={1}",
    "script argument stack underflow at pc=0x{0:08X}",
    "negative count {0} at pc=0x{1:08X}",
    "variable slot {0} is out of range",
    "stack slot {0} is out of range for depth {1}",
    "argument stack reverse slot {0} is out of range for depth {1}",
    "Mem.dat read out of range at offset=0x{0:X}, len=0x{1:X}",
    "{2} index {0} out of range (len={1})",
    "unsupported operand read kind={2} raw=0x{0:08X}",
    "unsupported operand write kind={2} raw=0x{0:08X}",
    "internal opcode {0} is unsupported at pc=0x{1:08X}",
    "arithmetic overflow near pc=0x{0:08X}",
};
// The messages must stand in the order of `VmFault::Kind`. Only their count is checked here, so
// two swapped messages would still compile.
static_assert(std::size(kMessages) == VmFault::ArithmeticOverflow + 1);

}  // namespace

std::string vm_fault_to_string(const VmFault& fault) {
  // All three fields are passed whatever the kind, as fmt ignores arguments that a message doesn't
  // name. `DivideByZero` with `first` 64 gives "script divide by zero at pc=0x00000040".
  return fmt::format(fmt::runtime(kMessages[fault.kind]), fault.first, fault.second, fault.text);
}

}  // namespace tova
