#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/headless_loop.h"
#include "app/window_loop.h"
#include "base/environment.h"
#include "base/log.h"
#include "platform/audio_device.h"
#include "platform/host/host.h"

namespace tova {
namespace {

Result<> play(const LaunchOptions& options) {
  const CloseRequests closing;
  auto output = options.headless ? std::make_unique<VirtualOutput>() : make_audio_device();
  const auto engine =
      TOVA_TRY(Engine::load_engine(options.config, std::make_unique<Host>(), std::move(output)));
  Result<> ran = options.headless ? run_headless(*engine, options, closing)
                                  : run_window(*engine, options, closing);

  // This comes first, being the reason for any dump that the run did not reach.
  const RuntimeStatus& status = engine->status();
  if (status.is_terminal() && status.kind != RuntimeStatus::Halted) {
    return fail("the script stopped: {}", status);
  }
  return ran;
}

Result<> launch(int argc, const char* const* argv) {
  log::set_filter(env_text("QEL_LOG").value_or(""));
  const auto request = TOVA_TRY(parse_command_line(argc, argv));
  const auto* options = std::get_if<LaunchOptions>(&request);
  return options ? play(*options) : Result<>();
}

}  // namespace
}  // namespace tova

int main(int argc, char** argv) {
  [[maybe_unused]] const tova::Utf8ConsoleOutput console;
  const tova::Utf8Arguments arguments(argc, argv);
  const tova::Result<> result = tova::launch(arguments.count(), arguments.values());
  if (result) return EXIT_SUCCESS;
  std::fflush(stdout);
  fmt::print(stderr, "Error: {}\n", result.error().with_causes());
  return EXIT_FAILURE;
}
