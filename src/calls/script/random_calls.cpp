// The script's random numbers.
#include "calls/call_tables.h"

namespace tova {
namespace {

ExtcallOutcome random(CallContext& call) {
  const auto args = call.pop_all_or_none<2>();
  if (!args) return Block{};
  const auto [a, b] = *args;
  return Value{call.runtime.random.next_between(a, b)};
}

using enum Dialect;
using enum Reach;

constexpr Call kRows[] = {{0, "random", random, Both, ByName}};

}  // namespace

const CallTable kRandomCalls{call_group::kRandom, kRows};

}  // namespace tova
