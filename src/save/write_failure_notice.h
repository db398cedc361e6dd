// Tells the player, at the level that the log shows by default, that files which are written again
// and again cannot be written: once when the trouble begins, not on every try, and once more only
// after they could be written in between. What a try keeps in memory meanwhile is the caller's.
#pragma once

#include <string_view>
#include <utility>

#include "base/log.h"
#include "base/result.h"

namespace tova {

class WriteFailureNotice {
 public:
  // `kept` says what the player still has, such as "the settings are kept until the game ends".
  void failed(const Error& error, std::string_view kept) {
    if (!std::exchange(told_, true)) {
      TOVA_ERROR(log::kRuntime, "{}; {}", error.with_causes(), kept);
    }
  }

  void succeeded() { told_ = false; }

 private:
  bool told_ = false;
};

}  // namespace tova
