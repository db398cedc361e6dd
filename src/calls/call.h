// What a system-call handler is given, and the rows that tell the dispatcher about it.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/world.h"
#include "script/call_id.h"
#include "script/outcome.h"

namespace tova {

// Arguments come off the value stack top first: the first named is the one pushed last.
struct CallContext {
  explicit CallContext(World& game) : world(game), runtime(game.runtime), vm(game.runtime.vm) {}

  // N values; nothing when fewer were there, though those are taken all the same.
  template <size_t N>
  std::optional<std::array<i32, N>> pop() {
    std::array<i32, N> args{};
    if (vm.pop_args(args) < N) return std::nullopt;
    return args;
  }

  // N values; nothing, and the stack untouched, when fewer are there.
  template <size_t N>
  std::optional<std::array<i32, N>> pop_all_or_none() {
    return depth() < N ? std::nullopt : pop<N>();
  }

  // As many values as there are defaults, which stand in for those that are not there.
  template <std::integral... Defaults>
  std::array<i32, sizeof...(Defaults)> pop_or(Defaults... defaults) {
    std::array<i32, sizeof...(Defaults)> args{static_cast<i32>(defaults)...};
    vm.pop_args(args);
    return args;
  }

  std::optional<i32> pop_one() {
    const auto args = pop<1>();
    return args ? std::optional(args->front()) : std::nullopt;
  }

  size_t depth() const { return vm.value_stack.size(); }

  // A string operand as a text or as a resource name; empty when it names nothing.
  std::string text(i32 operand) const {
    return world.strings().resolve_string(static_cast<u32>(operand)).value_or("");
  }
  std::string resource_name(i32 operand) const {
    return world.strings().resolve_resource_name(static_cast<u32>(operand)).value_or("");
  }
  std::string text_or_name(i32 operand) const {
    return world.strings().resolve_string_or_name(static_cast<u32>(operand)).value_or("");
  }

  u32 now() const { return runtime.clock_ms; }

  World& world;
  Runtime& runtime;
  Vm& vm;
};

using Handler = ExtcallOutcome (*)(CallContext&);

// Which dialect a row serves. Under the newer dialect a `Newer` row wins over a `Both` row.
enum class Dialect : u8 { Both, Newer };

// Which pairs reach a row. The family's names form one flat list, in which a group's indexes run on
// into the next group's names, and scripts of other generations of the engine call by those pairs:
// a `ByName` row answers every pair that the list gives its name, besides its own.
enum class Reach : u8 { OwnPair, ByName };

struct Call {
  u16 index;
  std::string_view name;  // empty when the family's tables give the call none
  Handler handler;
  Dialect dialect = Dialect::Both;
  Reach reach = Reach::OwnPair;
  std::optional<CallId> same_as;  // instead of a handler: the pair whose call this one is
};

// The row of a call that its group answers as another group answers one of its own.
constexpr Call same_as(u16 index, CallId other) {
  return {.index = index, .name = {}, .handler = nullptr, .same_as = other};
}

// Some rows of one group. A group's rows can lie in several tables.
struct CallTable {
  u16 group;
  std::span<const Call> calls;
};

// The handler of a call that drops its arguments, as many as are there, and answers a constant.
template <i32 Answer, size_t Arguments = 0>
ExtcallOutcome answer(CallContext& call) {
  if constexpr (Arguments > 0) call.pop<Arguments>();
  return Value{Answer};
}

// The handler of a call that has a name but no implementation.
inline ExtcallOutcome unimplemented(CallContext& /*call*/) { return Skip{}; }

}  // namespace tova
