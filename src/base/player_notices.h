// What the player must be told beside the log: a game started from a desktop or a file manager has
// nobody reading standard error. A notice goes to the log at once, at the level that it shows by
// default, and waits here for the shell, which shows it in a message box when there is a window.
// Those who tell a notice tell it once for each situation, so few ever wait; a shell that shows
// none still takes them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/log.h"

namespace tova {

class PlayerNotices {
 public:
  // More than any game can have waiting, and a bound however often a shell forgets to look.
  static constexpr size_t kMaxWaiting = 16;

  void tell(std::string text) {
    TOVA_ERROR(kLogTarget, "{}", text);
    if (waiting_.size() < kMaxWaiting) waiting_.push_back(std::move(text));
  }

  std::vector<std::string> take() { return std::exchange(waiting_, {}); }

  // Where the texts of notices go in the log, so that a test can read what a box was given.
  static constexpr std::string_view kLogTarget = "tova::player";

 private:
  std::vector<std::string> waiting_;
};

}  // namespace tova
