// The script machine through `run_slice`, with the tracer off, and a counting loop beside the same
// loop in Lua 5.4, the yardstick of the machine's speed.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "allocations.h"
#include "app/close_watch.h"
#include "calls/dispatcher.h"
#include "counting_loop.h"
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

// The same under the watch that a window keeps on its frames, which is asked after every call
// whether the game is to end and looks at the window every 50 ms: here at one never closed.
void trivial_calls_in_a_window(benchmark::State& state) {
  test::TestGame game;
  game.script.forever([&] {
    for (int i = 0; i < 15; ++i) game.script.call("skip_is");
  });
  const CloseRequests closing;
  u64 looks = 0;
  const CloseWatch watch(game.engine(), closing, [&looks] {
    ++looks;
    return false;
  });
  run_slices(state, game, kBudget * 15 / 16);
  state.counters["looks"] = static_cast<double>(looks);
}
BENCHMARK(trivial_calls_in_a_window);

using bench::kLoopInstructions;
using bench::kRounds;

class ScriptLoop {
 public:
  ScriptLoop() {
    bench::write_counting_loop(game_.script);
    entry_ = game_.world().runtime.main.pc;
    dispatcher_ = std::make_unique<Dispatcher>(game_.world());
  }

  // The whole loop in one slice, from the start to the end.
  u64 run() {
    ScriptContext& main = game_.world().runtime.main;
    main.pc = entry_;
    main.status = RuntimeStatus{.kind = RuntimeStatus::Running, .pc = entry_};
    const auto slice = run_slice(game_.world(), *dispatcher_, 2 * kLoopInstructions);
    if (!slice || main.status.kind != RuntimeStatus::Halted || main.vars[2] != 1) return 0;
    return slice->steps;
  }

 private:
  test::TestGame game_;
  std::unique_ptr<Dispatcher> dispatcher_;  // once the script is written
  u32 entry_ = 0;
};

class LuaLoop {
 public:
  LuaLoop() : lua_(luaL_newstate(), lua_close) {
    luaL_openlibs(lua_.get());
    loaded_ = luaL_dostring(lua_.get(), bench::kLuaLoop) == LUA_OK;
  }

  lua_Integer run() {
    lua_State* lua = lua_.get();
    if (!loaded_) return 0;
    lua_getglobal(lua, "count");
    lua_pushinteger(lua, kRounds);
    if (lua_pcall(lua, 1, 1, 0) != LUA_OK) return 0;
    const lua_Integer result = lua_tointeger(lua, -1);
    lua_pop(lua, 1);
    return result;
  }

 private:
  std::unique_ptr<lua_State, decltype(&lua_close)> lua_;
  bool loaded_ = false;
};

void counting_loop(benchmark::State& state) {
  ScriptLoop loop;
  for (auto _ : state) {
    if (loop.run() != kLoopInstructions) state.SkipWithError("the loop did not run through");
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations() * kLoopInstructions));
}
BENCHMARK(counting_loop)->Unit(benchmark::kMillisecond);

void counting_loop_lua(benchmark::State& state) {
  LuaLoop loop;
  for (auto _ : state) {
    if (loop.run() != 1) state.SkipWithError("the Lua loop did not run through");
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations() * kLoopInstructions));
}
BENCHMARK(counting_loop_lua)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values.empty() ? 0 : values[values.size() / 2];
}

// Each iteration runs the script's loop and then Lua's, so that both meet the same load of a
// shared machine; the medians of the two and their ratio are the figures to read.
void counting_loop_against_lua(benchmark::State& state) {
  ScriptLoop script;
  LuaLoop lua;
  std::vector<double> script_ms;
  std::vector<double> lua_ms;
  const auto timed = [](auto&& run, std::vector<double>& into) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(run());
    into.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  };
  for (auto _ : state) {
    timed([&] { return script.run(); }, script_ms);
    timed([&] { return lua.run(); }, lua_ms);
  }
  const double ours = median(script_ms);
  const double theirs = median(lua_ms);
  state.counters["script_ms"] = ours;
  state.counters["lua_ms"] = theirs;
  state.counters["times_lua"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(counting_loop_against_lua)->Unit(benchmark::kMillisecond)->Iterations(21);

}  // namespace
}  // namespace tova
