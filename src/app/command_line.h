// The program's options.
#pragma once

#include <variant>

#include "app/frame_driver.h"
#include "engine/engine_config.h"

namespace tova {

struct LaunchOptions {
  EngineConfig config;
  DiagnosticPlan plan;
  bool headless = false;
  bool frames_given = false;  // a window otherwise stays until it is closed
};

// --help or --version has been answered, and there is nothing to run.
struct NothingToRun {};

Result<std::variant<LaunchOptions, NothingToRun>> parse_command_line(int argc,
                                                                     const char* const* argv);

}  // namespace tova
