// The script's own bookkeeping: its work process, the access set and its debug output.
#include "base/debug_text.h"
#include "base/log.h"
#include "base/utf8.h"
#include "calls/call_tables.h"
#include "script/text_format.h"

namespace tova {
namespace {

// Launches nothing: a game's script is not trusted with other programs.
ExtcallOutcome app_exec(CallContext& call, Args<1> args) {
  const auto [path] = args;
  TOVA_TRACE("[trace-system] app_exec path={} portable_no_launch=true",
             in_quotes(call.text_or_name(path)));
  return Value{1};
}

// Nothing is stored: the number goes to the trace and the script gets 1. set_last_process works
// the same way.
ExtcallOutcome process_checkpoint_set(CallContext&, Args<1> args) {
  const auto [id] = args;
  TOVA_TRACE("[trace-script] ext_0012_000D.process_checkpoint_set checkpoint_id={}", id);
  return Value{1};
}

ExtcallOutcome set_last_process(CallContext&, Args<1> args) {
  const auto [point_id] = args;
  TOVA_TRACE("[trace-script] ext_0012_0023.set_last_process point_id={}", point_id);
  return Value{1};
}

// Adds one key to the access set. The key is the entry's text or name, and when that is empty the
// number itself in decimal, so entry 42 without a text is stored as "42".
ExtcallOutcome update_access(CallContext& call, Args<1> args) {
  constexpr size_t kMaxKeyBytes = 256;
  const auto [entry] = args;
  std::string key = call.text_or_name(entry);
  if (key.empty()) key = std::to_string(entry);
  TOVA_TRACE("[trace-system] update_access key={}", in_quotes(key));
  auto& access_set = call.runtime.system.access_set;
  // Once the set holds kMaxListLength keys a new one is dropped without a warning, and the script
  // still gets 1. Keys that are equal after the cut to 256 bytes share one entry.
  if (access_set.size() < kMaxListLength) access_set.emplace(cut_to_bytes(key, kMaxKeyBytes));
  return Value{1};
}

// Without an entry there is nothing to clear.
ExtcallOutcome access_clear(CallContext& call) {
  if (const auto entry = call.pop_one())
    call.runtime.system.access_set.erase(std::to_string(*entry));
  return Value{1};
}

// Marks the work process active whatever the value is, 0 included, and hands that value back to
// the script.
ExtcallOutcome work_process_value(CallContext& call, Args<1> args) {
  const auto [value] = args;
  call.runtime.system.work_process_active = true;
  TOVA_TRACE("[trace-system] work_process_value arg={0} -> {0}", value);
  return Value{value};
}

// One body serves attach and detach, which differ in the template argument alone. Of the calls in
// this table, detach is the one that clears the flag.
template <bool Active>
ExtcallOutcome set_work_process(CallContext& call) {
  call.runtime.system.work_process_active = Active;
  TOVA_TRACE("[trace-system] attach_work_process active={}", Active);
  return Value{1};
}

// The first of the eight operands names the format text and the other seven are its arguments.
// Unlike its neighbours it gives Continue and no value.
ExtcallOutcome registered_system(CallContext& call, Args<8> args) {
  TOVA_DEBUG(
      "qel_vm::runtime::registered_system", "[qel-script] {}",
      format_script_text(call.text(args.front()), std::span(args).subspan(1), call.strings()));
  return Continue{};
}

// A row with takes_itself names a body that pops its own operand, which lets access_clear tell a
// missing entry from a 0. The other operand-taking bodies receive theirs ready in args.
constexpr Call kRows[] = {
    {1, "app_exec", pops<1, app_exec>},
    {13, "process_checkpoint_set", pops_or<process_checkpoint_set, 0>},
    {14, "update_access", pops<1, update_access>},
    {15, "system_task_value", answer<1>},
    {17, "work_process_value", pops<1, work_process_value>},
    {28, "attach_work_process", set_work_process<true>},
    {29, "detach_work_process", set_work_process<false>},
    {35, "set_last_process", pops_or<set_last_process, 0>},
    {40, "access_clear", takes_itself<1, access_clear>},
    {90, "debug_output_level_zero", pops<8, registered_system>, Dialect::Newer},
};

}  // namespace

const CallTable kProcessCalls = table_of<call_group::kService, kRows>;

}  // namespace tova
