// Runs a game in a window, in real time.
#pragma once

#include "app/command_line.h"
#include "platform/close_requests.h"

namespace tova {

// Ends when the window is closed, or `closing` requested, or the script halts, and after --frames
// when that was given. A script that has faulted leaves its last picture on the screen.
Result<> run_window(Engine& engine, const LaunchOptions& options, const CloseRequests& closing);

}  // namespace tova
