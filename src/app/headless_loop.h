// Runs a game without a window, as fast as it will go.
#pragma once

#include "app/command_line.h"

namespace tova {

// Ends with the last of the configured frames, or as soon as the script has stopped for good.
Result<> run_headless(Engine& engine, const LaunchOptions& options);

}  // namespace tova
