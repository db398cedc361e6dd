// Tells the player, at the level that the log shows by default, that files which are written again
// and again cannot be written: once when the trouble begins, not on every try, and again only when
// what the player is left with changes, or after the files could be written in between. What a
// try keeps in memory meanwhile is the caller's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/log.h"
#include "base/player_notices.h"
#include "base/result.h"

namespace tova {

class WriteFailureNotice {
 public:
  // Whether a failure that leaves the player with `kept` is to be told: the first since the last
  // success, or one that leaves the player with something else.
  bool is_news(std::string_view kept) {
    if (told_ == kept) return false;
    told_ = std::string(kept);
    return true;
  }

  // `kept` says what the player still has, such as "the settings are kept until the game ends".
  void failed(const Error& error, std::string_view kept) {
    if (is_news(kept)) TOVA_ERROR(log::kRuntime, "{}; {}", error.with_causes(), kept);
  }

  // The same, told through `player`, who sees it in a window too.
  void failed(std::string_view what, const Error& error, std::string_view kept,
              PlayerNotices& player) {
    if (is_news(kept)) player.tell(fmt::format("{}: {}; {}", what, error.root_cause(), kept));
  }

  void succeeded() { told_.reset(); }

 private:
  std::optional<std::string> told_;
};

}  // namespace tova
