// What a snapshot of a context gives back of the calls that wait by running again.
#include "script/script_context.h"

#include <gmock/gmock.h>

namespace tova::test {
namespace {

using testing::ElementsAreArray;

constexpr CallId kWaitingCall{0x11, 4};
constexpr u32 kCallPc = 0x100;

RepeatedCall waiting_at(size_t depth, size_t place, std::initializer_list<u32> taken_top_first,
                        u32 pc = kCallPc) {
  RepeatedCall call{.call = kWaitingCall, .pc = pc, .depth = depth, .place = place};
  for (const u32 value : taken_top_first) call.taken.add(value);
  return call;
}

// The script stands at the call, or in a callback that it let in and that returns to it, with
// values of its own on the stack; a record that the script will not come back to gives nothing.
TEST(ScriptContext, AWaitingCallGivesBackWhatItTookAtItsPlace) {
  struct Case {
    const char* what;
    Words return_stack;
    u32 pc;
    std::vector<RepeatedCall> calls;
    Words stack;
    Words before;
  };
  const Case kCases[] = {
      {"at the call", {}, kCallPc, {waiting_at(0, 1, {2, 1})}, {55}, {55, 1, 2}},
      {"under a callback", {kCallPc}, 0x400, {waiting_at(0, 1, {2, 1})}, {55, 7}, {55, 1, 2, 7}},
      {"two at once",
       {kCallPc},
       0x200,
       {waiting_at(0, 1, {2}), waiting_at(1, 2, {3}, 0x200)},
       {55, 7},
       {55, 2, 7, 3}},
      {"left by a jump", {}, 0x300, {waiting_at(0, 1, {2})}, {55, 7}, {55, 7}},
      {"left by a return", {}, kCallPc, {waiting_at(1, 1, {2})}, {55, 7}, {55, 7}},
      {"under a callback that took from beneath it",
       {kCallPc},
       0x400,
       {waiting_at(0, 3, {2})},
       {55, 7},
       {55, 7, 2}},
  };
  for (const Case& given : kCases) {
    SCOPED_TRACE(given.what);
    ScriptContext context;
    context.return_stack = given.return_stack;
    context.pc = given.pc;
    context.repeated_calls = given.calls;
    context.value_stack = given.stack;
    EXPECT_THAT(context.stack_before_repeated_calls(), ElementsAreArray(given.before));
  }
}

}  // namespace
}  // namespace tova::test
