#include "calls/dispatcher.h"

#include "calls/call_routes.h"
#include "calls/call_tables.h"
#include "runtime/run_slice.h"

namespace tova {

Dispatcher::Dispatcher(World& world)
    : world_(world), routes_(CallRoutes::of_dialect(world.assets.newer_dialect)) {}

ExtcallOutcome Dispatcher::dispatch_system_call(CallId id) {
  CallContext call(world_);
  return routes_[id].handler(call);
}

std::string_view Dispatcher::system_call_name(CallId id) const { return routes_[id].name; }

void Dispatcher::reset_adv() { tova::reset_adv(world_.runtime.text); }

void Dispatcher::end_history_skip() { arrive_from_history_skip(world_); }

std::optional<CallId> find_call_named(std::string_view name) {
  for (const CallTable* table : kCallTables) {
    const auto row = std::ranges::find(table->calls, name, &Call::name);
    if (row != table->calls.end()) return CallId{table->group, row->index};
  }
  return std::nullopt;
}

std::optional<Takes> call_takes(CallId id, bool newer_dialect) {
  return CallRoutes::of_dialect(newer_dialect)[id].takes;
}

}  // namespace tova
