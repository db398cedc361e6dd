// The error of a failed instruction. A fault ends the script for good.
#pragma once

#include <string>
#include <string_view>

#include "base/types.h"

namespace tova {

struct VmFault {
  enum Kind : u8 {
    ScriptParse,
    ReadOutOfBounds,
    InvalidInstructionWord,
    PointResolve,
    DivideByZero,
    ReturnStackUnderflow,
    StackUnderflow,
    StackOverflow,
    ArgumentStackUnderflow,
    NegativeCount,
    VariableSlot,
    StackSlot,
    ArgumentSlot,
    MemDatRead,
    IndexOutOfRange,
    UnsupportedOperandRead,
    UnsupportedOperandWrite,
    InternalOpcode,
    ArithmeticOverflow,
  };

  // The numbers and the text are the kind's fields, in the order in which its message shows them.
  Kind kind;
  i64 first = 0;
  i64 second = 0;
  std::string text;
};

std::string vm_fault_to_string(const VmFault& fault);

}  // namespace tova
