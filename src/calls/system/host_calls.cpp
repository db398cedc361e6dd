// The calls that ask about the computer and its clock.
#include "calls/call_tables.h"

namespace tova {
namespace {

// Passes the script's questions about memory, disk, system and network to the host, reading a
// query without an answer as 0. Memory and disk figures can be wider than 32 bits, so both end in
// answer_wide, which also hands over the high half. The touch call just sets a flag in the window
// settings, and several rows give a fixed answer.
constexpr i32 kMemoryLoadSelector = 0;

// Rounds down: 3,000,000 bytes give 2.
constexpr u64 mebibytes(u64 bytes) { return bytes >> 20; }

// The low half is the answer; the high half goes to the temporary memory, if it has that word.
ExtcallOutcome answer_wide(Vm& vm, u64 value, i32 high_temp_slot) {
  // The test for a negative slot is needed on its own, because cmp_less finds -1 smaller than any
  // size. A slot out of range loses the high half, but the answer is still given.
  if (high_temp_slot >= 0 && std::cmp_less(high_temp_slot, vm.temp_mem.size())) {
    vm.temp_mem[high_temp_slot] = static_cast<u32>(value >> 32);
  }
  return Value{value};
}

ExtcallOutcome memory_status(CallContext& call, Args<2> args) {
  const auto [selector, high_temp_slot] = args;
  const u64 value = call.world.host->memory_status_query(static_cast<u32>(selector)).value_or(0);
  // Selector 0 is answered as it stands; the result of every other selector is taken as bytes and
  // scaled, so 8,589,934,592 becomes 8192 with a high half of 0.
  return answer_wide(call.vm, selector == kMemoryLoadSelector ? value : mebibytes(value),
                     high_temp_slot);
}

ExtcallOutcome disk_status(CallContext& call, Args<2> args) {
  const auto [selector, high_temp_slot] = args;
  const auto bytes =
      call.world.host->disk_free_query(static_cast<u32>(selector), call.world.resolver.game_root());
  return answer_wide(call.vm, mebibytes(bytes.value_or(0)), high_temp_slot);
}

ExtcallOutcome os_version(CallContext& call, Args<1> args) {
  const auto [selector] = args;
  return Value{call.world.host->query_system_info(static_cast<u32>(selector)).value_or(0)};
}

ExtcallOutcome is_network(CallContext& call) {
  return Value{call.world.host->network_alive_query().value_or(0)};
}

ExtcallOutcome touch_enable(CallContext& call, Args<1> args) {
  const auto [enabled] = args;
  call.runtime.system.window.touch_enabled = enabled != 0;
  return Value{1};
}

ExtcallOutcome qel_time_ms(CallContext& call) { return Value{call.now()}; }

constexpr Call kRows[] = {
    {88, "is_network", is_network, Dialect::Newer},
    {89, "is_touch", answer<0>, Dialect::Newer},
    {91, "touch_enable", pops<1, touch_enable>, Dialect::Newer},
    {96, "is_3d", answer<0>, Dialect::Newer},
    {97, "memory_status", pops<2, memory_status>, Dialect::Newer},
    {98, "disk_status", pops<2, disk_status>, Dialect::Newer},
    {99, "os_version", pops<1, os_version>, Dialect::Newer},
    {121, "qel_time_ms", qel_time_ms},
    {127, "get_change_window_mode_time", answer<0>, Dialect::Newer},
};

}  // namespace

const CallTable kHostCalls = table_of<call_group::kService, kRows>;

}  // namespace tova
