// What a system-call handler is given, and the rows that tell the dispatcher about it.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/inline_text.h"
#include "runtime/world.h"
#include "script/call_id.h"
#include "script/outcome.h"

namespace tova {

// What a call is handed: the game, and the context of the script that makes it, the main script's
// or the thread's. Its values come off that context's stack, top first: the first named is the
// one pushed last.
struct CallContext {
  CallContext(World& game, ScriptContext& caller)
      : world(game), runtime(game.runtime), vm(game.runtime.vm), script(caller) {}

  // Takes up to `out.size()` values off the value stack, the top first, and gives how many it took.
  size_t pop_args(std::span<i32> out) {
    Words& stack = script.value_stack;
    const size_t count = std::min(out.size(), stack.size());
    for (i32& value : out.first(count)) {
      value = static_cast<i32>(stack.back());
      script.taken.add(stack.back());
      stack.pop_back();
    }
    if (vm.tracer.is_on()) [[unlikely]]
      trace_popped(out.size(), out.first(count));
    return count;
  }

  // N values; nothing when fewer were there, though those are taken all the same.
  template <size_t N>
  std::optional<std::array<i32, N>> pop() {
    std::array<i32, N> args{};
    if (pop_args(args) < N) return std::nullopt;
    return args;
  }

  // As many values as there are defaults, which stand in for those that are not there.
  template <std::integral... Defaults>
  std::array<i32, sizeof...(Defaults)> pop_or(Defaults... defaults) {
    std::array<i32, sizeof...(Defaults)> args{static_cast<i32>(defaults)...};
    pop_args(args);
    return args;
  }

  std::optional<i32> pop_one() {
    const auto args = pop<1>();
    return args ? std::optional(args->front()) : std::nullopt;
  }

  size_t depth() const { return script.value_stack.size(); }

  // What the script's texts resolve to, each charged to the frame's work.
  StringOperands strings() const { return world.charged_strings(); }

  // A string operand as a text or as a resource name; empty when it names nothing.
  std::string text(i32 operand) const {
    return strings().resolve_string(static_cast<u32>(operand)).value_or("");
  }
  std::string resource_name(i32 operand) const {
    return strings().resolve_resource_name(static_cast<u32>(operand)).value_or("");
  }
  std::string text_or_name(i32 operand) const {
    return strings().resolve_string_or_name(static_cast<u32>(operand)).value_or("");
  }

  u32 now() const { return runtime.clock_ms; }

  World& world;
  Runtime& runtime;
  Vm& vm;                 // shared by both scripts
  ScriptContext& script;  // the caller's own

 private:
  void trace_popped(size_t requested, std::span<const i32> popped) const;
};

using Handler = ExtcallOutcome (*)(CallContext&);

// What a call takes off the value stack, top first, and what it makes of a stack that is short.
enum class WhenShort : u8 {
  Blocks,           // `Block`; the values that were there are taken all the same
  BlocksUntouched,  // `Block`, and the stack is left as it was
  Defaults,         // the row's defaults stand in for the values that are not there
};

// In which order a handler is handed its values.
enum class Order : u8 {
  TopFirst,  // the value pushed last first
  AsPushed,  // the order in which they were pushed; those not there come last
};

// Who takes a call's values off the stack.
enum class Taker : u8 {
  Dispatcher,  // before the handler runs, which is handed them
  Itself,      // the handler itself, as how many it takes turns on what it finds first
};

struct Takes {
  u8 count = 0;  // the most that a handler that takes its own values takes
  WhenShort when_short = WhenShort::Blocks;
  std::array<i32, kMostTaken> defaults{};
  Taker taker = Taker::Dispatcher;
  Order order = Order::TopFirst;
};

// Takes a call's values into `values`, as many as `takes` counts; false when that blocks the call.
inline bool take_values(CallContext& call, const Takes& takes, std::span<i32> values) {
  const std::span<i32> wanted = values.first(takes.count);
  switch (takes.when_short) {
    case WhenShort::BlocksUntouched:
      if (call.depth() < takes.count) return false;
      [[fallthrough]];
    case WhenShort::Blocks: return call.pop_args(wanted) == takes.count;
    case WhenShort::Defaults: {
      std::copy_n(takes.defaults.begin(), takes.count, wanted.begin());
      const size_t taken = call.pop_args(wanted);
      if (takes.order == Order::AsPushed) std::ranges::reverse(wanted.first(taken));
      return true;
    }
  }
  return false;
}

// The values of a call that its row takes for it.
template <size_t N>
using Args = std::array<i32, N>;

// The handler that the dispatcher runs for a row that takes its call's values.
template <Takes T, auto Act>
ExtcallOutcome taking(CallContext& call) {
  Args<T.count> values{};
  if (!take_values(call, T, values)) return Block{};
  return Act(call, values);
}

// What the dispatcher does for a call besides running its handler.
enum class Effect : u8 {
  None,
  ShowsLine,  // marks the line, so that the click wait after it takes the savepoint of it
  NoResult,   // leaves its destination as it was, whatever it answers
};

// What a row runs, and what it takes; unknown only for a call that nothing implements.
struct Body {
  constexpr Body(Handler bare) : handler(bare), takes(Takes{}) {}  // NOLINT: takes nothing
  constexpr Body(Handler run, std::optional<Takes> given, Effect also = Effect::None)
      : handler(run), takes(given), effect(also) {}

  Handler handler;
  std::optional<Takes> takes;
  Effect effect = Effect::None;
};

// N values; `Block` when fewer are there, though those are taken all the same.
template <u8 N, ExtcallOutcome (*Act)(CallContext&, Args<N>)>
inline constexpr Body pops{taking<Takes{N}, Act>, Takes{N}};

// N values; `Block`, and the stack untouched, when fewer are there.
template <u8 N, ExtcallOutcome (*Act)(CallContext&, Args<N>)>
inline constexpr Body pops_all{taking<Takes{N, WhenShort::BlocksUntouched}, Act>,
                               Takes{N, WhenShort::BlocksUntouched}};

// As many values as there are defaults, which stand in for those that are not there.
template <auto Act, i32... Defaults>
inline constexpr Body pops_or{
    taking<Takes{sizeof...(Defaults), WhenShort::Defaults, {Defaults...}}, Act>,
    Takes{sizeof...(Defaults), WhenShort::Defaults, {Defaults...}}};

// Up to N values, in the order in which they were pushed; those that are not there read as 0.
template <u8 N, ExtcallOutcome (*Act)(CallContext&, Args<N>)>
inline constexpr Body pops_as_pushed{
    taking<Takes{N, WhenShort::Defaults, {}, Taker::Dispatcher, Order::AsPushed}, Act>,
    Takes{N, WhenShort::Defaults, {}, Taker::Dispatcher, Order::AsPushed}};

// A handler that takes its own values, because how many turns on what it finds first (a flag of
// the game, or the values themselves): the row says the most that it takes, and what a short stack
// does.
template <u8 Most, Handler Own, WhenShort Short = WhenShort::Defaults>
inline constexpr Body takes_itself{Own, Takes{Most, Short, {}, Taker::Itself}};

// A call that waits by running again each frame with the one value that it kept, and takes nothing
// then: `First` is what its first run takes and does, `Again` what each run after it does. It
// answers `Wait` with `RunAgain` for as long as it waits. What it keeps belongs to the place of the
// call in the script that makes it, so a callback or the thread in between has calls of its own.
template <const Body& First, ExtcallOutcome (*Again)(CallContext&, i32)>
ExtcallOutcome run_or_resume(CallContext& call) {
  static_assert(First.takes && First.takes->count <= kMostTaken, "a save gives back all it takes");
  const auto kept = call.script.take_repeated_call();
  return kept ? Again(call, *kept) : First.handler(call);
}

template <const Body& First, ExtcallOutcome (*Again)(CallContext&, i32)>
inline constexpr Body repeats{run_or_resume<First, Again>, First.takes, First.effect};

// A call that shows a line of the story.
template <const Body& Of>
inline constexpr Body shows_line{Of.handler, Of.takes, Effect::ShowsLine};

// A call whose answer does not go into its destination.
template <const Body& Of>
inline constexpr Body without_result{Of.handler, Of.takes, Effect::NoResult};

// Which dialect a row serves. Under the newer dialect a `Newer` row wins over a `Both` row.
enum class Dialect : u8 { Both, Newer };

// Which pairs reach a row. The family's names form one flat list, in which a group's indexes run on
// into the next group's names, and scripts of other generations of the engine call by those pairs:
// a `ByName` row answers every pair that the list gives its name, besides its own.
enum class Reach : u8 { OwnPair, ByName };

// A call's row as a group's file gives it. Its table is kept as `CallRow`s with their handlers
// apart (`table_of`); this form is only read as the program compiles.
struct Call {
  u16 index;
  std::string_view name;  // empty when the family's tables give the call none
  Body body;
  Dialect dialect = Dialect::Both;
  Reach reach = Reach::OwnPair;
  std::optional<CallId> same_as;  // instead of a handler: the pair whose call this one is
};

// The row of a call that its group answers as another group answers one of its own.
constexpr Call same_as(u16 index, CallId other) {
  return {.index = index, .name = {}, .body = {nullptr, std::nullopt}, .same_as = other};
}

// The longest name that a row holds.
inline constexpr size_t kLongestCallName = 37;

// A row as the program keeps it: a `Call` less its handler, with nothing in it that points
// elsewhere. The loader writes every pointer in the program's constant data at each start, as the
// program's address is random, and copies each page that holds one: rows with their name and
// handler in them were 16 pages of the start's faults, where these stay unread until a game's first
// call, and the handlers stand together.
struct CallRow {
  u16 index = 0;
  InlineText<kLongestCallName> name;
  std::optional<Takes> takes;  // unknown only for a call that nothing implements
  Effect effect = Effect::None;
  Dialect dialect = Dialect::Both;
  Reach reach = Reach::OwnPair;
  std::optional<CallId> same_as;
};

// Some rows of one group. A group's rows can lie in several tables.
struct CallTable {
  u16 group;
  std::span<const CallRow> calls;
  std::span<const Handler> handlers;  // `handlers[i]` runs `calls[i]`; none for a `same_as` row
};

template <const auto& Rows>
inline constexpr auto kept_rows = [] {
  static_assert(std::size(Rows) <= 0xFF, "a call's route names its row by a byte");
  std::array<CallRow, std::size(Rows)> kept{};
  for (size_t i = 0; const Call& call : Rows) {
    kept[i++] = {call.index,   call.name,  call.body.takes, call.body.effect,
                 call.dialect, call.reach, call.same_as};
  }
  return kept;
}();

template <const auto& Rows>
inline constexpr auto kept_handlers = [] {
  std::array<Handler, std::size(Rows)> handlers{};
  std::ranges::transform(Rows, handlers.begin(),
                         [](const Call& call) { return call.body.handler; });
  return handlers;
}();

// The table of a group's rows.
template <u16 Group, const auto& Rows>
inline constexpr CallTable table_of{Group, kept_rows<Rows>, kept_handlers<Rows>};

template <i32 Answer, size_t N>
ExtcallOutcome answer_only(CallContext& /*call*/, Args<N> /*dropped*/) {
  return Value{Answer};
}

// A call that drops its arguments, as many of them as are there, and answers a constant.
template <i32 Answer, u8 Arguments = 0>
inline constexpr Body answer{
    taking<Takes{Arguments, WhenShort::Defaults}, answer_only<Answer, Arguments>>,
    Takes{Arguments, WhenShort::Defaults}};

inline ExtcallOutcome skip_call(CallContext& /*call*/) { return Skip{}; }

// A call that has a name but no implementation. What it takes is not known, so it takes nothing,
// and its values stay on the stack.
inline constexpr Body unimplemented{skip_call, std::nullopt};

}  // namespace tova
