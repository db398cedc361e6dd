// Executes a script's instructions. Whatever the words are, it stays in bounds and returns.
#pragma once

#include <optional>
#include <string_view>

#include "assets/core_assets.h"
#include "script/fault.h"
#include "script/outcome.h"
#include "script/vm.h"

namespace tova {

// All that the executor needs of the rest of the engine.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;

  // The call runs in `context`, the main script's or the thread's: its values come off that
  // context's stack, and it may give up its destination there (`kNoDestination`).
  virtual ExtcallOutcome dispatch_system_call(CallId id, ScriptContext& context) = 0;

  // Static; empty when the call has no name.
  virtual std::string_view system_call_name(CallId id) const = 0;

  virtual void reset_adv() = 0;

  // The script that runs in `context` has come to the end of a history skip.
  virtual void end_history_skip(ScriptContext& context) = 0;
};

struct StepResult {
  enum Kind : u8 {
    Continue,  // the script can go on
    Wait,      // it waits for `request`
    Stop,      // it is done for this frame, or for good: see the status
    Fault,     // the status is left to the caller
  };

  Kind kind = Continue;
  u64 steps = 0;  // the instructions begun, the last one included
  WaitRequest request;
  std::optional<VmFault> fault;
};

// Executes at most `max_steps` instructions of the script whose context is `context`, over the
// memories of `vm`. It also returns after each system call, the only kind of instruction that
// changes anything outside the VM.
StepResult run_instructions(Vm& vm, ScriptContext& context, const CoreAssets& assets,
                            ScriptHost& host, u64 max_steps);

// The same, decoding and checking every instruction on its own, as the tracer does. The quick
// path of `run_instructions` must give what this gives, to the last word of the machine.
StepResult run_instructions_one_by_one(Vm& vm, ScriptContext& context, const CoreAssets& assets,
                                       ScriptHost& host, u64 max_steps);

}  // namespace tova
