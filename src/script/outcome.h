// What a system call answers, and what a script can wait for.
#pragma once

#include <fmt/format.h>

#include <concepts>
#include <optional>
#include <string>
#include <variant>

#include "base/types.h"

namespace tova {

// The numbers are stored in saves.
enum class WaitKind : u8 { Frame, Time, Click, ClickOrTime, AutoClickOrTime, TextReveal, SpriteFx };

struct WaitRequest {
  // So many frames that the wait ends only from outside; a script asks for it as -1.
  static constexpr u32 kForever = 0xFFFFFFFF;

  static constexpr WaitRequest Frame(u32 frames) { return {WaitKind::Frame, frames}; }
  static constexpr WaitRequest Time(u32 ms) { return {WaitKind::Time, ms}; }
  static constexpr WaitRequest Click() { return {WaitKind::Click, 0}; }
  static constexpr WaitRequest ClickOrTime(u32 ms) { return {WaitKind::ClickOrTime, ms}; }
  static constexpr WaitRequest AutoClickOrTime(u32 ms) { return {WaitKind::AutoClickOrTime, ms}; }
  static constexpr WaitRequest TextReveal(u32 ms) { return {WaitKind::TextReveal, ms}; }
  static constexpr WaitRequest SpriteFx(u32 sprite_handle) {
    return {WaitKind::SpriteFx, sprite_handle};
  }

  constexpr bool waits_for_click() const {
    return kind == WaitKind::Click || kind == WaitKind::ClickOrTime ||
           kind == WaitKind::AutoClickOrTime;
  }

  bool operator==(const WaitRequest&) const = default;

  WaitKind kind = WaitKind::Click;
  u32 payload = 0;
};

// The call is done and has no result.
struct Continue {
  bool operator==(const Continue&) const = default;
};

// The call is done. Any integer or bool serves as its result: the script sees the low 32 bits.
struct Value {
  constexpr explicit Value(std::integral auto result) : value(static_cast<i32>(result)) {}
  bool operator==(const Value&) const = default;

  i32 value;
};

// The call is done and the script rests until the next frame.
struct Yield {
  bool operator==(const Yield&) const = default;

  std::optional<i32> value;
};

// A call that waits by running again once its wait is over, until it is done. Its first run takes
// its argument off the stack; the later runs are handed what it `kept` instead, since a button's
// callback may come in between with arguments of its own.
struct RunAgain {
  bool operator==(const RunAgain&) const = default;

  std::optional<i32> kept;
};

struct Wait {
  bool operator==(const Wait&) const = default;

  i32 value = 1;
  WaitRequest request;
  std::optional<RunAgain> again;
};

// The call is not implemented: its result is 0 and the script goes on.
struct Skip {
  bool operator==(const Skip&) const = default;
};

// The call cannot be carried out, usually for want of arguments: the VM stops for good.
struct Block {
  bool operator==(const Block&) const = default;
};

using ExtcallOutcome = std::variant<Continue, Value, Yield, Wait, Skip, Block>;

// The forms that traces show: "Time(100)", "Wait { value: 1, request: Click }".
std::string to_string(WaitRequest request);
std::string to_string(const ExtcallOutcome& outcome);

}  // namespace tova

template <>
struct fmt::formatter<tova::WaitRequest> : fmt::formatter<std::string_view> {
  auto format(tova::WaitRequest request, format_context& context) const {
    return formatter<std::string_view>::format(tova::to_string(request), context);
  }
};
