// Reading and writing through an operand. For the executor only: a fault is thrown as a `VmFault`,
// which the executor catches, so the path without one tests nothing twice.
#pragma once

#include "script/fault.h"
#include "script/instruction.h"
#include "script/vm.h"

namespace tova {

[[noreturn, gnu::cold]] void raise_fault(VmFault::Kind kind, i64 first = 0, i64 second = 0);

// For the kinds that address a memory or a stack.
u32 eval_memory_operand(Vm& vm, ScriptContext& script, Operand operand);
void write_memory_operand(Vm& vm, ScriptContext& script, Operand operand, u32 value);

inline u32 eval_operand(Vm& vm, ScriptContext& script, Operand operand) {
  if (operand.kind() == OperandKind::Var) return script.vars[operand.lo16()];
  if (operand.kind() == OperandKind::Imm) return operand.raw;
  return eval_memory_operand(vm, script, operand);
}

inline void write_operand(Vm& vm, ScriptContext& script, Operand operand, u32 value) {
  if (operand.kind() == OperandKind::Var) {
    script.vars[operand.lo16()] = value;
  } else {
    write_memory_operand(vm, script, operand, value);
  }
}

}  // namespace tova
