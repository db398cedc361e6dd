/*
 * Reads a script's words without running them: it looks up opcodes, finds the system call that an
 * instruction makes and prints operands. Core opcodes index one table by position, while direct
 * calls are searched for by number in the table of their dialect. No state is kept between calls.
 */
#include "script/instruction.h"

#include <span>

#include "base/byte_io.h"

namespace tova {
namespace {

// From opcode 1 on.
constexpr OpcodeInfo kCoreOpcodes[] = {
    {"mov", 2},         {"add", 2},       {"sub", 2},       {"mul", 2},       {"div", 2},
    {"bitand", 2},      {"bitor", 2},     {"bitxor", 2},    {"jmp_point", 1}, {"jf_point", 2},
    {"gosub_point", 1}, {"eq", 2},        {"ne", 2},        {"le", 2},        {"ge", 2},
    {"lt", 2},          {"gt", 2},        {"lor", 2},       {"land", 2},      {"lnot_slot", 1},
    {"end", 0},         {"nop", 0},       {"extcall", 2},   {"ret", 0},       {"reset_adv", 0},
    {"mod", 2},         {"shl", 2},       {"shr", 2},       {"neg_slot", 1},  {"pop", 1},
    {"push", 1},        {"pack_args", 1}, {"drop_args", 1},
};
static_assert(std::size(kCoreOpcodes) == static_cast<size_t>(Opcode::DropArgs));

// The family gives opcodes 35 to 262 to system calls, differently in each dialect. These are the
// ones whose meaning is known.
constexpr DirectCall kStandardDirectCalls[] = {
    {252, {call_group::kWait, 0}, 2},  // wait
    {253, {call_group::kWait, 1}, 1},  // wait_click
};
// Empty, so in the newer dialect only `extcall` is recognised as a system call.
constexpr std::span<const DirectCall> kNewerDirectCalls;

}  // namespace

std::optional<OpcodeInfo> opcode_info(u16 opcode) {
  // Zero has to be refused before the subtraction below, which would otherwise index before the
  // table.
  if (opcode < 1 || opcode > std::size(kCoreOpcodes)) return std::nullopt;
  return kCoreOpcodes[opcode - 1];
}

const DirectCall* syscall_id_for_opcode(u16 opcode, bool newer_dialect) {
  const std::span<const DirectCall> table =
      newer_dialect ? kNewerDirectCalls : kStandardDirectCalls;
  const auto found = std::ranges::find(table, opcode, &DirectCall::opcode);
  // The pointer is into a constant table, so it stays valid and the caller doesn't own it.
  return found == table.end() ? nullptr : &*found;
}

std::optional<CallId> system_call_at(ByteSpan script, u32 pc, bool newer_dialect) {
  constexpr u32 kWordBytes = 4;
  const auto word_at = [&](u64 at) -> std::optional<u32> {
    // `at` has 64 bits, so a `pc` near the top of the 32-bit range can't wrap round and pass. A
    // partial word at the script's end is refused too.
    if (at + kWordBytes > script.size()) return std::nullopt;
    return load_le<u32>(&script[at]);
  };
  const std::optional<u32> word = word_at(pc);
  // Taking away the low half leaves the high half to compare: 0x00010017 leaves 0x00010000 and
  // passes as opcode 23, `extcall`, while 0x00020017 fails.
  if (!word || *word - static_cast<u16>(*word) != kOpcodeMark) return std::nullopt;
  const auto opcode = static_cast<u16>(*word);
  if (opcode == static_cast<u16>(Opcode::Extcall)) {
    // The call's id is the first operand word; if the script ends before it, there is no call to
    // report.
    const std::optional<u32> id = word_at(u64{pc} + kWordBytes);
    return id ? std::optional(CallId::from_word(*id)) : std::nullopt;
  }
  if (const DirectCall* call = syscall_id_for_opcode(opcode, newer_dialect)) return call->id;
  return std::nullopt;
}

std::string to_string(Operand operand) {
  // By kind. {0} is the whole word, {1} its low 16 bits, {2} the 12 bits above them.
  constexpr std::string_view kForms[] = {
      "imm({0})",
      "mem_user[var[{1}]] raw=0x{0:08X}",
      "mem_system[var[{1}]] raw=0x{0:08X}",
      "stack[{1}]",
      "var[{1}]",
      "mem_temp[var[{1}]+base+{2}] raw=0x{0:08X}",
      "memdat[var[{1}]+{2}] raw=0x{0:08X}",
      "memdat_indirect[var[{1}]+ptr@0x{2:X}] raw=0x{0:08X}",
      "arg_stack[-{1}] raw=0x{0:08X}",
      "arg_base raw=0x{0:08X}",
      "literal_slot(0x{0:08X})",
  };
  // `kind()` caps the top four bits at `LiteralSlot`, so the index stays inside the table.
  // 0x50030007 prints as "mem_temp[var[7]+base+3] raw=0x50030007".
  return fmt::format(fmt::runtime(kForms[static_cast<size_t>(operand.kind())]), operand.raw,
                     operand.lo16(), operand.hi12());
}

}  // namespace tova
