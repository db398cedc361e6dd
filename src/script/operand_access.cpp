/*
 * Resolves operands that name a memory or a stack, for the inline functions that deal with
 * variables themselves. One switch reads and one writes, and both locate a word by the same index
 * rules, so that a value written through an operand is found again by a read. The two stacks fault
 * on a missing slot, while a bank read out of range gives 0. A fault leaves by exception, so the
 * helpers that return a reference need no failure value.
 */
#include "script/operand_access.h"

#include "base/log.h"

namespace tova {
namespace {

// An operand's low 16 bits index the variables unchecked.
static_assert(kBankWords > UINT16_MAX);

constexpr bool is_negative(u32 index) { return static_cast<i32>(index) < 0; }

// Null for an index out of range, which is no fault: it reads 0 and drops writes.
u32* check_memory_index(std::string_view name, Words& memory, u32 index) {
  // The comparison is unsigned, so a variable holding -1 counts as 4294967295 and fails the same
  // test as an index past the end.
  if (index < memory.size()) return &memory[index];
  TOVA_TRACE("[trace-vm] {} {}index {} out of range (len={}); returning zero / ignoring write",
             name, is_negative(index) ? "signed " : "", static_cast<i32>(index), memory.size());
  return nullptr;
}

u32* bank_word(Vm& vm, ScriptContext& script, Operand operand) {
  const u32 index = script.vars[operand.lo16()];
  return operand.kind() == OperandKind::MemUser
             ? check_memory_index("user_mem", vm.user_mem, index)
             : check_memory_index("system_mem", vm.system_mem, index);
}

// Counts from the bottom, so slot 0 is the oldest value. The reference holds only until the stack
// next changes size.
u32& stack_word(ScriptContext& script, Operand operand) {
  const size_t depth = script.value_stack.size();
  if (operand.lo16() >= depth) raise_fault(VmFault::StackSlot, operand.lo16(), depth);
  return script.value_stack[operand.lo16()];
}

// Counts from the top, starting at 1: with five arguments, slot 2 is arg_stack[3]. Slot 0 must
// fault, since it would index one past the end.
u32& argument_word(ScriptContext& script, Operand operand) {
  const size_t depth = script.arg_stack.size();
  const u32 from_top = operand.lo16();
  if (from_top == 0 || from_top > depth) raise_fault(VmFault::ArgumentSlot, from_top, depth);
  return script.arg_stack[depth - from_top];
}

// The argument base counts only when the high field is nonzero: with a variable of 2 and an
// arg_base of 10, a field of 3 gives 15 but a field of 0 gives 2.
u32 temp_index(const ScriptContext& script, Operand operand) {
  return script.vars[operand.lo16()] + (operand.hi12() == 0 ? 0 : operand.hi12() + script.arg_base);
}

u32 read_memdat(const Vm& vm, u32 index) { return index < vm.memdat.size() ? vm.memdat[index] : 0; }

u32 memdat_index(const Vm& vm, const ScriptContext& script, Operand operand) {
  u32 base = operand.hi12();
  // Only the high field of the word found replaces the base; the variable still comes from the
  // original operand.
  if (operand.kind() == OperandKind::MemDatIndirect) {
    // The word found there is itself a Mem.dat operand.
    base = Operand{read_memdat(vm, base + kMemDatHeaderWords)}.hi12();
  }
  // The sum wraps at 32 bits, so a negative variable steps back from the base.
  const u32 index = base + kMemDatHeaderWords + script.vars[operand.lo16()];
  // A negative index faults for reads and writes alike; one past the end goes on to the caller,
  // where a read gives 0.
  if (is_negative(index)) raise_fault(VmFault::MemDatRead, 0, vm.memdat.size() * sizeof(u32));
  return index;
}

u32 read_temp(const Vm& vm, const ScriptContext& script, Operand operand) {
  const u32 index = temp_index(script, operand);
  if (index < vm.temp_mem.size()) return vm.temp_mem[index];
  TOVA_TRACE("TempMemoryViaVar read out of range: idx={} bank={} var={}", static_cast<i32>(index),
             operand.hi12(), static_cast<i32>(script.vars[operand.lo16()]));
  return 0;
}

void write_temp(Vm& vm, ScriptContext& script, Operand operand, u32 value) {
  const u32 index = temp_index(script, operand);
  if (is_negative(index)) {
    TOVA_TRACE("[trace-vm] temp_mem signed index {} out of range; ignoring write",
               static_cast<i32>(index));
  } else {
    vm.write_temp(index, value);
  }
}

}  // namespace

void raise_fault(VmFault::Kind kind, i64 first, i64 second) { throw VmFault{kind, first, second}; }

u32 eval_memory_operand(Vm& vm, ScriptContext& script, Operand operand) {
  using enum OperandKind;
  switch (operand.kind()) {
    case MemUser:
    case MemSystem: {
      const u32* const word = bank_word(vm, script, operand);
      return word != nullptr ? *word : 0;
    }
    case Stack: return stack_word(script, operand);
    case MemTemp: return read_temp(vm, script, operand);
    case MemDat:
    case MemDatIndirect: return read_memdat(vm, memdat_index(vm, script, operand));
    case ArgStack: return argument_word(script, operand);
    case ArgBase: return script.arg_base;
    // A Var operand would end here too and give its raw bits, so eval_operand must take those out
    // first.
    default: return operand.raw;
  }
}

void write_memory_operand(Vm& vm, ScriptContext& script, Operand operand, u32 value) {
  using enum OperandKind;
  switch (operand.kind()) {
    case MemUser:
    case MemSystem:
      if (u32* const word = bank_word(vm, script, operand)) *word = value;
      break;
    case Stack: stack_word(script, operand) = value; break;
    case MemTemp: write_temp(vm, script, operand, value); break;
    case MemDat:
    case MemDatIndirect:
      vm.write_memdat(memdat_index(vm, script, operand), value, script.pc);
      break;
    case ArgStack: argument_word(script, operand) = value; break;
    case ArgBase: script.arg_base = value; break;
    default: break;  // constants take no writes
  }
}

}  // namespace tova
