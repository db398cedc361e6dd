#include "script/vm.h"

#include "base/byte_io.h"
#include "base/debug_text.h"
#include "base/log.h"

namespace tova {
namespace {

bool grow_to_hold(Words& memory, u32 index, std::string_view name) {
  if (index < memory.size()) return true;
  if (index >= kMaxMemoryWords) {
    TOVA_WARN(log::kRuntime, "{} index {} is beyond the limit of {} words; ignoring write", name,
              index, kMaxMemoryWords);
    return false;
  }
  memory.resize(size_t{index} + 1);
  return true;
}

}  // namespace

void Vm::write_temp(u32 index, u32 value) {
  if (grow_to_hold(temp_mem, index, "temp_mem")) temp_mem[index] = value;
}

void Vm::write_memdat(u32 index, u32 value) {
  if (!grow_to_hold(memdat, index, "memdat")) return;
  if (tracer.memdat_writes && memdat[index] != value) {
    TOVA_TRACE("[trace-memdat] write word[{}] (memdat[{}]) {:08X} -> {:08X} pc=0x{:08X}", index,
               i64{index} - kMemDatHeaderWords, memdat[index], value, pc);
  }
  memdat[index] = value;
}

bool Vm::enter_nested_call(u32 target) {
  if (return_stack.size() >= kMaxStackDepth) return false;
  return_stack.push_back(std::exchange(pc, target));
  return true;
}

void Vm::repeat_call(std::optional<i32> argument) {
  // Records left at this depth or deeper give way to the new one.
  if (argument) take_repeated_argument();
  pc -= std::min(pc, call_len);
  if (argument) repeated_calls.push_back({pc, return_stack.size(), *argument});
}

std::optional<i32> Vm::take_repeated_argument() {
  std::optional<i32> argument;
  // Any other call at this depth or deeper was left by a jump, and will not run again.
  while (!repeated_calls.empty() && repeated_calls.back().depth >= return_stack.size()) {
    const RepeatedCall& last = repeated_calls.back();
    if (last.depth == return_stack.size() && last.pc + call_len == pc) argument = last.argument;
    repeated_calls.pop_back();
  }
  return argument;
}

void Vm::trace_popped(size_t requested, std::span<const i32> popped) const {
  if (!tracer.covers(pc)) return;
  tracer.trace_vm(fmt::format("  ext_args requested={} available={} popped={} stack_len={}",
                              requested, popped.size(), debug_text(popped), value_stack.size()));
}

Words words_from_bytes(ByteSpan bytes) {
  Words words(bytes.size() / sizeof(u32));
  for (size_t i = 0; i < words.size(); ++i) words[i] = load_le<u32>(&bytes[i * sizeof(u32)]);
  return words;
}

}  // namespace tova
