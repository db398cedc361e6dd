// The requests to end the program that come from outside its window: the terminal hanging up
// (SIGHUP), the system or a supervisor asking (SIGTERM) and Ctrl+C (SIGINT), and on Windows the
// console's Ctrl+C, Ctrl+Break and closing. Each ends the game as closing its window does: the
// loops look at `requested` between frames, and a frame after each of its calls, so a save that is
// being written is finished first, and the exit status is the usual one. A second signal ends the
// program at once, for one that no longer answers.
#pragma once

namespace tova {

class CloseRequests {
 public:
  CloseRequests();   // from now on, these requests close the game
  ~CloseRequests();  // and no longer
  CloseRequests(const CloseRequests&) = delete;
  CloseRequests& operator=(const CloseRequests&) = delete;

  bool requested() const;
};

}  // namespace tova
