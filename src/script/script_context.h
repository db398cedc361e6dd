// What one script, the main one or the thread, has of its own: its place, its stacks and variables,
// its status, and the calls of it that wait by running again. The memories that both share are the
// `Vm`'s. A system call is handed the context that it runs in, and acts on that one alone.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "base/types.h"
#include "script/call_id.h"
#include "script/status.h"
#include "script/words.h"

namespace tova {

inline constexpr size_t kBankWords = 65536;
inline constexpr size_t kMaxStackDepth = 65536;

// The destination of a call that writes no result.
inline constexpr u32 kNoDestination = UINT32_MAX;

// The most values that one call takes off the value stack.
inline constexpr size_t kMostTaken = 13;

// Values that a call has taken off the value stack, the top first.
struct TakenValues {
  bool operator==(const TakenValues&) const = default;

  void clear() { count = 0; }
  void add(u32 value) {
    if (count < words.size()) words[count++] = value;
  }

  std::array<u32, kMostTaken> words{};
  u8 count = 0;
};

// A call that waits by running again, and what its first run kept for the later ones: the value
// that it took off the stack, such as a movie's slot or a bank of actions. What that run took, and
// where, goes with it, so that a save can give them back: the call then runs as if for the first
// time when the save is loaded.
struct RepeatedCall {
  bool operator==(const RepeatedCall&) const = default;

  CallId call;       // as the script named it
  u32 pc = 0;        // of the call
  size_t depth = 0;  // of the return stack when it was made
  i32 kept = 0;
  TakenValues taken;
  size_t place = 0;  // how many values lay under those that it took
};

struct ScriptContext {
  // The call that is executing makes itself run again once its wait is over, keeping `kept` for
  // that run alone.
  void repeat_call(CallId call, i32 kept);
  // The same, keeping nothing.
  void rewind_call() { pc -= std::min(pc, call_len); }

  // What the last run of the executing call kept, when this run is one of its repeats. Records that
  // a jump or a return has left behind go with it.
  std::optional<i32> take_repeated_call();

  // Whether the script comes back to the call of `repeated`, at its depth, and so runs it again.
  bool returns_to(const RepeatedCall& repeated) const;

  // The value stack as it stood before the first run of each call that the script will run again:
  // with what those runs took given back, each at its place.
  Words stack_before_repeated_calls() const;

  // Calls `target` from the current address. False, with nothing changed, when the return stack is
  // full. A nested call finds no repeated call of its own.
  bool enter_nested_call(u32 target);

  u32 pc = 0;
  u32 arg_base = 0;
  Words vars = Words(kBankWords);  // always this long
  Words value_stack;
  Words arg_stack;
  Words return_stack;
  RuntimeStatus status;

  // Of the system call that is executing.
  u32 ext_dst = 0;
  u32 call_len = 12;
  // What it has taken off the value stack; in a repeat, what its first run took.
  TakenValues taken;

  std::vector<RepeatedCall> repeated_calls;  // at most one a depth, the innermost last
};

}  // namespace tova
