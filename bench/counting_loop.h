// The script machine's yardstick: a counting loop of five instructions a round, 10 million rounds,
// and the same loop in Lua 5.4.
#pragma once

#include "gamekit/script_builder.h"

namespace tova::bench {

inline constexpr u32 kRounds = 10'000'000;
// With the first move, and the last test that leaves for the end.
inline constexpr u64 kLoopInstructions = 5 * u64{kRounds} + 3;

// The test, a move, a mask, the count and the jump back; the script ends after the last round, with
// 1 in variable 2.
inline void write_counting_loop(gamekit::ScriptBuilder& script) {
  using gamekit::var;
  script.mov(var(1), kRounds);
  const gamekit::Point done = script.point();
  const gamekit::Point top = script.here();
  script.jump_unless(var(1), done);
  script.mov(var(2), var(1));
  script.op(Opcode::BitAnd, var(2), 0xFFFFFF);
  script.op(Opcode::Sub, var(1), 1);
  script.jump(top);
  script.place(done);
  script.end();
}

// `a` and `b` are local to the function, as the machine's variables are to its script.
inline constexpr const char* kLuaLoop = R"(
function count(n)
  local a, b = n, 0
  while a ~= 0 do b = a; b = b & 0xFFFFFF; a = a - 1 end
  return b
end
)";

}  // namespace tova::bench
