// The words that a script is made of: an opcode word, then the operand words that its opcode takes.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "base/types.h"
#include "script/call_id.h"

namespace tova {

// The high half of every opcode word; the low half is the opcode.
inline constexpr u32 kOpcodeMark = 0x00010000;

enum class Opcode : u16 {
  Mov = 1,
  Add,
  Sub,
  Mul,
  Div,
  BitAnd,
  BitOr,
  BitXor,
  JmpPoint,
  JfPoint,
  GosubPoint,
  Eq,
  Ne,
  Le,
  Ge,
  Lt,
  Gt,
  Lor,
  Land,
  LnotSlot,
  End,
  Nop,
  Extcall,
  Ret,
  ResetAdv,
  Mod,
  Shl,
  Shr,
  NegSlot,
  Pop,
  Push,
  PackArgs,
  DropArgs,
};

struct OpcodeInfo {
  std::string_view name;
  u8 operand_count = 0;
};

std::optional<OpcodeInfo> opcode_info(u16 opcode);

// An opcode above the core ones, which stands for a system call and has no operands.
struct DirectCall {
  u16 opcode;
  CallId id;
  u8 required_arguments;
};

// Null for an opcode that the dialect's table does not map.
const DirectCall* syscall_id_for_opcode(u16 opcode, bool newer_dialect);

// The system call that the instruction at `pc` makes, as `extcall` or directly; nothing for any
// other instruction, or for an address outside the script.
std::optional<CallId> system_call_at(ByteSpan script, u32 pc, bool newer_dialect);

enum class OperandKind : u8 {
  Imm,
  MemUser,
  MemSystem,
  Stack,
  Var,
  MemTemp,
  MemDat,
  MemDatIndirect,
  ArgStack,
  ArgBase,
  LiteralSlot,
};

struct Operand {
  static constexpr Operand of(OperandKind kind, u16 lo16, u16 hi12 = 0) {
    return {static_cast<u32>(kind) << 28 | u32{hi12} << 16 | lo16};
  }

  constexpr OperandKind kind() const {
    return std::min(static_cast<OperandKind>(raw >> 28), OperandKind::LiteralSlot);
  }
  constexpr u32 lo16() const { return raw & 0xFFFF; }
  constexpr u32 hi12() const { return raw >> 16 & 0xFFF; }

  u32 raw = 0;
};

std::string to_string(Operand operand);

}  // namespace tova

template <>
struct fmt::formatter<tova::Operand> : fmt::formatter<std::string_view> {
  auto format(tova::Operand operand, format_context& context) const {
    return formatter<std::string_view>::format(tova::to_string(operand), context);
  }
};
