// The system group's calls on the window and the cursor. Requests reach the shell after the frame.
#include "base/arithmetic.h"
#include "calls/call_tables.h"

namespace tova {
namespace {

// Lets the script read and change the window's settings and ask where the cursor is. Plain integer
// settings go through the get and store templates, while settings with a rule of their own have
// written-out bodies. Window mode, aspect mode and size are not applied at once but left in
// requests, which all of these bodies reach through window().
WindowSettings& window(CallContext& call) { return call.runtime.system.window; }

template <i32 WindowSettings::*Setting>
ExtcallOutcome get(CallContext& call) {
  return Value{window(call).*Setting};
}

template <i32 WindowSettings::*Setting>
ExtcallOutcome store(CallContext& call, Args<1> value) {
  window(call).*Setting = value[0];
  return Value{1};
}

// Makes a table entry from store. Default goes on to pops_or, so aspect_position has 0 there and
// window_change_enabled has 1.
template <i32 WindowSettings::*Setting, i32 Default>
inline constexpr Body set = pops_or<store<Setting>, Default>;

// There is room for one mode, so a second call before the requests are taken replaces the first.
ExtcallOutcome queue_window_mode(CallContext& call, Args<1> given) {
  window(call).requests.window_mode = given[0];
  return Value{1};
}

// Writes the request and not the aspect_mode setting, which is the one that get_aspect_mode reads.
ExtcallOutcome change_aspect_mode(CallContext& call, Args<1> given) {
  window(call).requests.aspect_mode = given[0];
  return Value{1};
}

// Without a height the game's own proportions decide.
ExtcallOutcome change_window_size(CallContext& call, Args<2> args) {
  const LogicalSize game = call.world.logical_size;
  // The width is at least 1, and it is held in 64 bits so that the product with the game's height
  // below cannot overflow.
  const i64 width = std::max(args[0], 1);
  // In a game of 1280 by 720, a width of 1000 without a height gives 1000 * 720 / 1280 = 562,
  // rounded down. The lower bound of 1 matters for tiny widths: a width of 1 would come out as a
  // height of 0.
  const i64 height = args[1] > 0 ? args[1] : std::max<i64>(width * game.height / game.width, 1);
  window(call).requests.size = {saturate<u32>(width), saturate<u32>(height)};
  return Value{1};
}

ExtcallOutcome get_cursor_position(CallContext& call, Args<2> args) {
  const auto [index_x, index_y] = args;
  // A negative index means that this coordinate is not wanted. Each axis is tested on its own, so
  // a script can ask for one of them.
  if (index_x >= 0) call.vm.write_temp(index_x, call.world.input.cursor_x);
  if (index_y >= 0) call.vm.write_temp(index_y, call.world.input.cursor_y);
  return Value{1};
}

// The operand does not matter: a 0 sets the flag too.
ExtcallOutcome set_cursor_null(CallContext& call, Args<1> /*unused*/) {
  window(call).cursor_null = true;
  return Value{1};
}

ExtcallOutcome set_hide_cursor_time(CallContext& call, Args<1> given) {
  // A negative time is stored as 0, so get_hide_cursor_time does not hand back a negative one set
  // here.
  window(call).hide_cursor_ms = std::max(given[0], 0);
  return Value{1};
}

constexpr Call kRows[] = {
    {6, "", pops_or<queue_window_mode, 0>},
    {12, "", pops_all<2, get_cursor_position>},
    {36, "change_window_size", pops_all<2, change_window_size>},
    {37, "change_aspect_mode", pops_or<change_aspect_mode, 0>},
    {38, "aspect_position_enable", set<&WindowSettings::aspect_position, 0>},
    {39, "", get<&WindowSettings::aspect_mode>},
    {40, "get_aspect_mode", get<&WindowSettings::aspect_mode>},
    {41, "get_monitor_size", answer<1, 2>},
    {42, "", answer<0, 1>},
    {43, "get_system_metrics", answer<0, 1>},
    {46, "enable_window_change", set<&WindowSettings::window_change_enabled, 1>},
    {47, "is_enable_window_change", get<&WindowSettings::window_change_enabled>},
    {48, "set_cursor_null", pops_or<set_cursor_null, 0>},
    {49, "set_hide_cursor_time", pops_or<set_hide_cursor_time, 0>},
    {50, "get_hide_cursor_time", get<&WindowSettings::hide_cursor_ms>},
    {63, "is_active", answer<1>, Dialect::Newer},  // games go on in the background
};

}  // namespace

const CallTable kWindowCalls = table_of<call_group::kSystem, kRows>;

}  // namespace tova
