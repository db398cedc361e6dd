// The script's random numbers.
#include "calls/call_tables.h"

namespace tova {
namespace {

// Hands the script's two operands, in their given order, to the runtime's shared random source and
// answers with the number it draws.
ExtcallOutcome random(CallContext& call, Args<2> args) {
  const auto [a, b] = args;
  return Value{call.runtime.random.next_between(a, b)};
}

using enum Dialect;
using enum Reach;

constexpr Call kRows[] = {{0, "random", pops_all<2, random>, Both, ByName}};

}  // namespace

const CallTable kRandomCalls = table_of<call_group::kRandom, kRows>;

}  // namespace tova
