// Prints, a line each, the paths and the title that the command line parser makes of this
// program's arguments, taken as the program takes them.
#include <cstdio>

#include "app/command_line.h"
#include "platform/host/host.h"

int main(int argc, char** argv) {
  const tova::Utf8Arguments arguments(argc, argv);
  const auto request = tova::parse_command_line(arguments.count(), arguments.values());
  if (!request) {
    fmt::print(stderr, "{}\n", request.error().with_causes());
    return 1;
  }
  const auto& options = std::get<tova::LaunchOptions>(*request);
  fmt::print("{}\n", tova::path_to_utf8(options.config.game_root));
  if (options.config.font_file) fmt::print("{}\n", tova::path_to_utf8(*options.config.font_file));
  for (const auto& dump : options.plan.dumps) fmt::print("{}\n", tova::path_to_utf8(dump.what));
  fmt::print("{}\n", options.config.title);
  return 0;
}
