/*
 * Turns a call id from a script into a run of its handler, picked by routes that were fixed for
 * the world's dialect at construction. Before the handler runs, the id's effect may note the
 * call's position for text or drop the result destination, and the record of taken arguments is
 * emptied. The handler then works through a `CallContext` built over the world and the script's
 * context. The free functions at the end answer questions about names and arguments without a
 * running world.
 */
#include "calls/dispatcher.h"

#include "base/debug_text.h"
#include "base/log.h"
#include "calls/call_routes.h"
#include "calls/call_tables.h"
#include "runtime/run_slice.h"

namespace tova {

Dispatcher::Dispatcher(World& world)
    : world_(world), routes_(CallRoutes::of_dialect(world.assets.newer_dialect)) {}

ExtcallOutcome Dispatcher::dispatch_system_call(CallId id, ScriptContext& context) {
  switch (routes_.effect(id)) {
    case Effect::None: break;
    case Effect::ShowsLine:
      // Taking the call's length off `pc` gives the position to remember: with `pc` 120 and
      // `call_len` 6, it is 114.
      world_.runtime.vm.text_call_pc = context.pc - context.call_len;
      world_.runtime.vm.text_call_seen = true;
      break;
    case Effect::NoResult: context.ext_dst = kNoDestination; break;
  }
  // Emptied for each call, so that arguments taken by an earlier call are not counted as this
  // one's.
  context.taken.clear();
  CallContext call(world_, context);
  // A call that finds no memory fails alone, answering 0, and the game goes on: what it was
  // making goes with it. Each size that a call allocates is bounded, but the machine may have less.
  try {
    return routes_.handler(id)(call);
  } catch (const std::bad_alloc&) {
    TOVA_WARN(log::kRuntime, "{} {} failed: there is not enough memory for it", id,
              routes_.name(id));
    return Value{0};
  }
}

std::string_view Dispatcher::system_call_name(CallId id) const { return routes_.name(id); }

void Dispatcher::reset_adv() { tova::reset_adv(world_.runtime.text); }

void Dispatcher::end_history_skip(ScriptContext& context) {
  arrive_from_history_skip(world_, context);
}

void CallContext::trace_popped(size_t requested, std::span<const i32> popped) const {
  // Tested before anything else, so the argument text is built only for positions that are being
  // traced.
  if (!vm.tracer.covers(script.pc)) return;
  vm.tracer.trace_vm(fmt::format("  ext_args requested={} available={} popped={} stack_len={}",
                                 requested, popped.size(), debug_text(popped),
                                 script.value_stack.size()));
}

std::optional<CallId> find_call_named(std::string_view name) {
  for (const CallTable* table : kCallTables) {
    const auto row =
        std::ranges::find(table->calls, name, [](const CallRow& call) { return call.name.view(); });
    if (row != table->calls.end()) return CallId{table->group, row->index};
  }
  return std::nullopt;
}

std::optional<Takes> call_takes(CallId id, bool newer_dialect) {
  return CallRoutes::of_dialect(newer_dialect).takes(id);
}

}  // namespace tova
