/*
 * Writes wait requests and call outcomes as text. The outcome form embeds the request form through
 * the fmt formatter in the header, so a change to the latter shows in both.
 */
#include "script/outcome.h"

#include "base/debug_text.h"
#include "base/overloaded.h"

namespace tova {

std::string to_string(WaitRequest request) {
  const u32 payload = request.payload;
  switch (request.kind) {
    // Signed, so that an endless wait shows as Frame(-1) and not as Frame(4294967295).
    case WaitKind::Frame: return fmt::format("Frame({})", static_cast<i32>(payload));
    case WaitKind::Time: return fmt::format("Time({})", payload);
    case WaitKind::ClickOrTime: return fmt::format("ClickOrTime({})", payload);
    case WaitKind::AutoClickOrTime: return fmt::format("AutoClickOrTime({})", payload);
    case WaitKind::TextReveal: return fmt::format("TextReveal({})", payload);
    case WaitKind::SpriteFx: return fmt::format("SpriteFx(SpriteHandle({}))", payload);
    case WaitKind::Click: break;
  }
  return "Click";
}

std::string to_string(const ExtcallOutcome& outcome) {
  return std::visit(
      Overloaded{
          [](Continue) { return std::string("Continue"); },
          [](Value value) { return fmt::format("Value({})", value.value); },
          [](Yield yield) { return fmt::format("Yield {{ value: {} }}", debug_text(yield.value)); },
          [](Wait wait) {
            // Doubled braces print as single ones. `again` is left out, so a wait that repeats its
            // call looks like any other.
            return fmt::format("Wait {{ value: {}, request: {} }}", wait.value, wait.request);
          },
          [](Skip) { return std::string("Skip"); },
          [](Block) { return std::string("Block"); },
      },
      outcome);
}

}  // namespace tova
