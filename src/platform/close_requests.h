// The requests to end the program that come from outside its window: the terminal hanging up
// (SIGHUP), the system or a supervisor asking (SIGTERM) and Ctrl+C (SIGINT), and on Windows the
// console's Ctrl+C, Ctrl+Break and closing. Each ends the game as closing its window does: the
// loops look at `requested` between frames, and a frame after each of its calls, so a save that is
// being written is finished first, and the exit status is the usual one. A second signal ends the
// program at once, for one that no longer answers.
#pragma once

#include <atomic>

namespace tova {

class CloseRequests {
 public:
  CloseRequests();   // from now on, these requests close the game
  ~CloseRequests();  // and no longer
  CloseRequests(const CloseRequests&) = delete;
  CloseRequests& operator=(const CloseRequests&) = delete;

  bool requested() const;

  // A flag that a request raises at once, and `call_attention` from any thread, such as a timer's:
  // a frame that is running reads it after each call, and looks further only once it is raised.
  // Whoever looks lowers it first, then looks at `requested` and whatever else it watches.
  const std::atomic<bool>& attention() const;
  void call_attention() const;
  void lower_attention() const;
};

}  // namespace tova
