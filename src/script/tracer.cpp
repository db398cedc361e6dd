/*
 * Fills a tracer from the environment and sends each line to one of two outputs; standard output
 * wins when both switches are on.
 */
#include "script/tracer.h"

#include <cstdio>

#include "base/environment.h"
#include "base/log.h"

namespace tova {

Tracer Tracer::from_environment(bool trace_flag) {
  // Without bounds the range covers every address, so `covers` then depends on the switches alone.
  return {
      .trace_flag = trace_flag,
      .debug_vm_enabled = env_flag("DEBUG_VM"),
      .memdat_writes = env_flag("DEBUG_MEMDAT_WRITE"),
      .first_pc = env_u32("DEBUG_VM_PC_START").value_or(0),
      .last_pc = env_u32("DEBUG_VM_PC_END").value_or(UINT32_MAX),
  };
}

void Tracer::trace_vm(std::string_view message) const {
  if (debug_vm_enabled) {
    std::puts(fmt::format("[DEBUG_VM] {}", message).c_str());
  } else {
    TOVA_TRACE("{}", message);
  }
}

}  // namespace tova
