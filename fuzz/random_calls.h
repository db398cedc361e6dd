// System calls with arguments taken from the fuzzer's input, and a game played with them.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include "calls/call_tables.h"
#include "calls/dispatcher.h"
#include "harness/test_game.h"

namespace tova {

struct RandomCall {
  CallId id;
  std::vector<gamekit::Argument> arguments;
};

// Arguments are mostly small numbers or name something that exists, or few calls would get far.
inline gamekit::Argument random_argument(FuzzedDataProvider& input,
                                         std::span<const gamekit::Argument> names) {
  constexpr i32 kEdges[] = {-1,           INT32_MIN,      INT32_MAX,          255,    1000,
                            kEmptyString, kBankHandleBit, kBankHandleBit | 1, 0x10000};
  const u8 kind = input.ConsumeIntegral<u8>();
  if (kind < 144) return kind % 4;
  if (kind < 192) return names[kind % names.size()];
  if (kind < 220) return kEdges[kind % std::size(kEdges)];
  if (kind < 250) return input.ConsumeIntegral<i8>();
  return input.ConsumeIntegral<i32>();
}

// Any row of any table, so every group is reached. Mostly with as many arguments as the call that
// the pair reaches takes, or any number up to that where it works with what it gets, so that calls
// get past their checks of a short stack; otherwise with any.
inline RandomCall random_call(FuzzedDataProvider& input, std::span<const gamekit::Argument> names,
                              bool newer_dialect) {
  const CallTable& table = *kCallTables.begin()[input.ConsumeIntegral<u8>() % kCallTables.size()];
  const CallRow& row = table.calls[input.ConsumeIntegral<u8>() % table.calls.size()];
  RandomCall picked{{table.group, row.index}, {}};
  const std::optional<Takes> takes = call_takes(picked.id, newer_dialect);
  int arguments = 0;
  if (!takes || input.ConsumeIntegral<u8>() >= 192) {
    arguments = input.ConsumeIntegralInRange(0, 12);
  } else if (takes->taker == Taker::Itself || takes->when_short == WhenShort::Defaults) {
    arguments = input.ConsumeIntegralInRange<int>(0, takes->count);
  } else {
    arguments = takes->count;
  }
  for (int count = arguments; count > 0; --count) {
    picked.arguments.push_back(random_argument(input, names));
  }
  return picked;
}

// Frames, clicks, keys and calls between frames, as a handler that re-enters would make them.
inline void play_at_random(test::TestGame& game, FuzzedDataProvider& input,
                           std::span<const gamekit::Argument> names, int steps, Vec2i screen) {
  for (; steps > 0 && input.remaining_bytes() > 0; --steps) {
    switch (input.ConsumeIntegral<u8>() % 16) {
      case 0:
      case 1: game.step(input.ConsumeIntegralInRange(1, 8)); break;
      case 2:
        game.click(input.ConsumeIntegralInRange(0, screen.x - 1),
                   input.ConsumeIntegralInRange(0, screen.y - 1));
        break;
      case 3: game.press(input.PickValueInArray({"Enter", "ArrowDown", "Escape", "F5"})); break;
      default: {
        const RandomCall picked = random_call(input, names, game.world().assets.newer_dialect);
        game.call(picked.id, picked.arguments);
      }
    }
  }
  game.step(2);
  game.picture();
}

}  // namespace tova
