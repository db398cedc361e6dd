// The state of the script machine: registers, stacks and memories. Everything that a script can
// make grow has a limit.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "base/types.h"
#include "script/status.h"
#include "script/string_bank.h"
#include "script/tracer.h"

namespace tova {

using Words = std::vector<u32>;

inline constexpr size_t kBankWords = 65536;
inline constexpr size_t kMaxStackDepth = 65536;
inline constexpr size_t kMaxMemoryWords = size_t{1} << 22;

// Mem.dat keeps its 16-byte header in memory: the script's word 0 is word 4 of the image.
inline constexpr u32 kMemDatHeaderWords = 4;

// A call that waits by running again, and the argument that its first run took off the stack.
struct RepeatedCall {
  u32 pc = 0;
  size_t depth = 0;  // of the return stack
  i32 argument = 0;
};

// What the main script and the script thread each have of their own.
struct ScriptContext {
  u32 pc = 0;
  u32 arg_base = 0;
  Words vars = Words(kBankWords);  // always this long
  Words value_stack;
  Words arg_stack;
  Words return_stack;
  std::vector<RepeatedCall> repeated_calls;  // at most one a depth, the innermost last
};

// The base is the context that is running now: the main script's, or the thread's during its turn.
struct Vm : ScriptContext {
  // The running context and `other` change places, their lists moved and not copied.
  void swap_context(ScriptContext& other) { std::swap(static_cast<ScriptContext&>(*this), other); }

  // Takes up to `out.size()` values off the value stack, the top first, and gives how many it took.
  size_t pop_args(std::span<i32> out) {
    const size_t count = std::min(out.size(), value_stack.size());
    for (i32& value : out.first(count)) {
      value = static_cast<i32>(value_stack.back());
      value_stack.pop_back();
    }
    if (tracer.is_on()) [[unlikely]]
      trace_popped(out.size(), out.first(count));
    return count;
  }

  // Both grow their memory with zeros to reach the index. A write past `kMaxMemoryWords` is dropped
  // with a warning. `write_memdat` counts from the start of the image.
  void write_temp(u32 index, u32 value);
  void write_memdat(u32 index, u32 value);

  // Calls `target` from the current address. False, with nothing changed, when the return stack is
  // full.
  bool enter_nested_call(u32 target);

  // Makes the system call that is executing run again, keeping an argument for that run alone.
  void repeat_call(std::optional<i32> argument = std::nullopt);
  // The argument that the call's last run kept, when this run is one of its repeats.
  std::optional<i32> take_repeated_argument();

  Words user_mem = Words(kBankWords);
  Words system_mem = Words(kBankWords);
  Words temp_mem = Words(kBankWords);
  Words memdat;
  StringBank string_bank;

  u32 entry_pc = 0;
  RuntimeStatus status;
  Tracer tracer;
  std::vector<RuntimeEvent> event_log;

  // Of the system call that is executing.
  u32 ext_dst = 0;
  u32 call_len = 12;

  // The last `text` call, and whether there has been one since the last wait.
  u32 text_call_pc = 0;
  bool text_call_seen = false;

  // After a jump back through the history, everything is skipped until the script is here again.
  bool history_skip_armed = false;
  u32 history_skip_target = 0;

 private:
  void trace_popped(size_t requested, std::span<const i32> popped) const;
};

// The little-endian words of a file; one to three bytes left over are ignored.
Words words_from_bytes(ByteSpan bytes);

}  // namespace tova
