// Lets a script that runs in the real program tell a test which way it went.
#pragma once

#include "gamekit/script_builder.h"

namespace tova::test {

// Through a call that only writes to the log.
inline void report(gamekit::ScriptBuilder& script, const gamekit::Argument& number) {
  script.call("process_checkpoint_set", {number});
}

// The numbers in the order of their reports, as in "3 3 99".
inline std::string reports(const std::string& log) {
  constexpr std::string_view kMark = "checkpoint_id=";
  std::string all;
  for (size_t at = 0; (at = log.find(kMark, at)) != std::string::npos;) {
    at += kMark.size();
    all += (all.empty() ? "" : " ") + log.substr(at, log.find('\n', at) - at);
  }
  return all;
}

}  // namespace tova::test
