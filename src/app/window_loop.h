// Runs a game in a window, in real time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/close_requests.h"

namespace tova {

// What the game has to tell the player as it ends, once it has ended, such as the saves that it
// lost.
using LastWords = std::function<std::vector<std::string>()>;

// Ends when the window is closed, or `closing` requested, or the script halts, and after --frames
// when that was given. A script that has faulted leaves its last picture on the screen. Then the
// window stays while the player is told `last_words`, unless the window could not be opened.
Result<> run_window(Engine& engine, const LaunchOptions& options, const CloseRequests& closing,
                    const LastWords& last_words);

}  // namespace tova
