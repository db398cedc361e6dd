// Routes each system call to its handler. All routing, that by name included, is worked out once
// per dialect, so a call costs one table lookup.
#pragma once

#include <optional>
#include <string_view>

#include "calls/call.h"
#include "runtime/world.h"
#include "script/executor.h"

namespace tova {

class CallRoutes;

class Dispatcher final : public ScriptHost {
 public:
  explicit Dispatcher(World& world);

  // A pair that nothing handles answers `Skip`.
  ExtcallOutcome dispatch_system_call(CallId id, ScriptContext& context) override;
  std::string_view system_call_name(CallId id) const override;
  void reset_adv() override;
  void end_history_skip(ScriptContext& context) override;

 private:
  World& world_;
  const CallRoutes& routes_;
};

// The pair of the first row with this name, for tools that write scripts.
std::optional<CallId> find_call_named(std::string_view name);

// What the call that a pair reaches takes under a dialect; nothing where that is not known.
std::optional<Takes> call_takes(CallId id, bool newer_dialect);

}  // namespace tova
