// The state of the script machine that both scripts share. Everything that a script can make grow
// has a limit.
#pragma once

#include <vector>

#include "base/types.h"
#include "script/instruction_forms.h"
#include "script/script_context.h"
#include "script/status.h"
#include "script/string_bank.h"
#include "script/tracer.h"

namespace tova {

inline constexpr size_t kMaxMemoryWords = size_t{1} << 22;

// Mem.dat keeps its 16-byte header in memory: the script's word 0 is word 4 of the image.
inline constexpr u32 kMemDatHeaderWords = 4;

// What the main script and the script thread share: the memories, the string bank, the tracer, and
// the marks of the line and of the history skip. Each script's own place is a `ScriptContext`.
struct Vm {
  // Both grow their memory with zeros to reach the index. A write past `kMaxMemoryWords` is dropped
  // with a warning. `write_memdat` counts from the start of the image; `pc` is the writer's, for
  // its trace.
  void write_temp(u32 index, u32 value);
  void write_memdat(u32 index, u32 value, u32 pc);

  Words user_mem = Words(kBankWords);
  Words system_mem = Words(kBankWords);
  Words temp_mem = Words(kBankWords);
  Words memdat;
  StringBank string_bank;

  u32 entry_pc = 0;
  Tracer tracer;
  std::vector<RuntimeEvent> event_log;

  // The last `text` call, and whether there has been one since the last wait.
  u32 text_call_pc = 0;
  bool text_call_seen = false;

  // After a jump back through the history, everything is skipped until the script is here again.
  bool history_skip_armed = false;
  u32 history_skip_target = 0;

  InstructionForms instruction_forms;
};

// The little-endian words of a file; one to three bytes left over are ignored.
Words words_from_bytes(ByteSpan bytes);

}  // namespace tova
