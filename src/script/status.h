// How the VM reports on itself: its one status value, and the events of a slice.
#pragma once

#include <string>
#include <string_view>

#include "script/call_id.h"
#include "script/outcome.h"

namespace tova {

struct RuntimeStatus {
  enum Kind : u8 {
    NotBooted,
    Running,
    WaitFrame,
    WaitClick,
    // The script never runs again after these.
    Halted,
    UnsupportedCommand,
    UnsupportedExtcall,
    Faulted,
  };

  // `WaitClick` or `WaitFrame`, as suits the request.
  static RuntimeStatus waiting(WaitRequest request, u32 pc) {
    return {request.waits_for_click() ? WaitClick : WaitFrame, pc};
  }

  bool is_waiting() const { return kind == WaitFrame || kind == WaitClick; }
  bool is_terminal() const { return kind >= Halted; }

  Kind kind = NotBooted;
  u32 pc = 0;
  u16 opcode = 0;    // of an unsupported command
  CallId call;       // of an unsupported call,
  u32 dst_slot = 0;  // with its destination
  std::string text;  // the fault's message, or the name of what is unsupported when it has one
};

std::string to_string(const RuntimeStatus& status);

struct RuntimeEvent {
  enum Kind : u8 { SkippedCall, Waited, UnsupportedCommand, UnsupportedCall };

  Kind kind = Waited;
  u32 pc = 0;
  CallId call;
  u16 opcode = 0;
  std::string_view name;  // static; empty when there is none
  WaitRequest request;
};

// The event as a line of the debug dump.
std::string to_string(const RuntimeEvent& event);

}  // namespace tova

template <>
struct fmt::formatter<tova::RuntimeStatus> : fmt::formatter<std::string_view> {
  auto format(const tova::RuntimeStatus& status, format_context& context) const {
    return formatter<std::string_view>::format(tova::to_string(status), context);
  }
};
