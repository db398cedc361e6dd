// Runs a game without a window, as fast as it will go.
#pragma once

#include "app/command_line.h"
#include "platform/close_requests.h"

namespace tova {

// Ends with the last of the configured frames, as soon as the script has stopped for good, or
// after the frame in which `closing` is requested.
Result<> run_headless(Engine& engine, const LaunchOptions& options, const CloseRequests& closing);

}  // namespace tova
