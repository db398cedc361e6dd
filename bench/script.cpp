// The script machine through `run_slice`, with the tracer off.
#include <benchmark/benchmark.h>

#include "allocations.h"
#include "calls/dispatcher.h"
#include "harness/test_game.h"
#include "runtime/run_slice.h"

namespace tova {
namespace {

using gamekit::var;

constexpr u64 kBudget = 16384;

void run_slices(benchmark::State& state, test::TestGame& game, u64 items_per_slice) {
  World& world = game.world();
  Dispatcher dispatcher(world);
  const auto slice = [&] { benchmark::DoNotOptimize(run_slice(world, dispatcher, kBudget)); };
  slice();
  const size_t before = bench::allocations();
  for (auto _ : state) slice();
  const size_t made = bench::allocations() - before;
  state.counters["allocations"] = static_cast<double>(made);
  state.SetItemsProcessed(static_cast<i64>(state.iterations() * items_per_slice));
}

void arithmetic_instructions(benchmark::State& state) {
  test::TestGame game;
  game.script.forever([&] {
    game.script.op(Opcode::Add, var(1), 3);
    game.script.op(Opcode::BitXor, var(2), var(1));
    game.script.op(Opcode::Mul, var(2), 7);
    game.script.op(Opcode::Shr, var(2), 1);
  });
  run_slices(state, game, kBudget);
}
BENCHMARK(arithmetic_instructions);

void trivial_calls(benchmark::State& state) {
  test::TestGame game;
  game.script.forever([&] {
    for (int i = 0; i < 15; ++i) game.script.call("skip_is");
  });
  run_slices(state, game, kBudget * 15 / 16);
}
BENCHMARK(trivial_calls);

}  // namespace
}  // namespace tova
