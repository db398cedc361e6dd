// The opcode tracer. DEBUG_VM sends its lines to standard output, the script-trace switch to the
// debug log; DEBUG_VM_PC_START and DEBUG_VM_PC_END narrow it to a range of addresses.
#pragma once

#include <string_view>

#include "base/types.h"

namespace tova {

struct Tracer {
  static Tracer from_environment(bool trace_flag);

  bool is_on() const { return trace_flag || debug_vm_enabled; }
  bool covers(u32 pc) const { return is_on() && pc >= first_pc && pc <= last_pc; }

  // Writes a line for an address that the tracer `covers`.
  void trace_vm(std::string_view message) const;

  bool trace_flag = false;
  bool debug_vm_enabled = false;
  bool memdat_writes = false;  // DEBUG_MEMDAT_WRITE
  u32 first_pc = 0;
  u32 last_pc = UINT32_MAX;
};

}  // namespace tova
