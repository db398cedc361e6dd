// What the button calls answer when they are commands rather than questions.
#pragma once

#include "calls/call.h"

namespace tova {

// The scripts of one game rely on such calls leaving their destination variable alone.
inline ExtcallOutcome button_command_outcome(const CallContext& call, bool succeeded = true) {
  if (call.world.assets.variant == GameVariant::Brisane) return Continue{};
  return Value{succeeded};
}

}  // namespace tova
