#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/headless_loop.h"
#include "app/window_loop.h"
#include "base/environment.h"
#include "base/log.h"
#include "platform/audio_device.h"
#include "platform/host/host.h"
#include "platform/message_box.h"

namespace tova {
namespace {

// Started by a double-click, tova.exe has a console of its own, which closes as it ends: an error
// that keeps the game from starting, or from going on, such as a window that cannot be opened, is
// shown in a message box as well.
tl::unexpected<Error> failed_to_start(const Error& error) {
  if (is_alone_in_its_console())
    (void)show_message_boxes("tova", {"Error: " + error.with_causes()});
  return tl::unexpected(error);
}

Result<> play(const LaunchOptions& options) {
  const CloseRequests closing;
  auto output = options.headless ? std::make_unique<VirtualOutput>() : make_audio_device();
  auto loaded = Engine::load_engine(options.config, std::make_unique<Host>(), std::move(output));
  if (!loaded) return failed_to_start(loaded.error());
  const std::unique_ptr<Engine> engine = std::move(*loaded);
  // A run that lost saves has failed, whatever else it did.
  std::optional<Result<>> kept;
  const auto last_words = [&] {
    kept = engine->write_held_saves();
    return engine->take_player_notices();
  };
  const Result<> ran = options.headless ? run_headless(*engine, options, closing)
                                        : run_window(*engine, options, closing, last_words);
  if (!kept) {
    const std::vector<std::string> notices = last_words();
    if (!options.headless)
      (void)show_message_boxes(options.config.title, notices, nullptr, &closing);
  }

  // This comes first, being the reason for any dump that the run did not reach.
  const RuntimeStatus& status = engine->status();
  if (status.is_terminal() && status.kind != RuntimeStatus::Halted) {
    return fail("the script stopped: {}", status);
  }
  if (!ran) return failed_to_start(ran.error());
  return std::move(*kept);
}

Result<> launch(int argc, const char* const* argv) {
  log::set_filter(env_text("QEL_LOG").value_or(""));
  const auto request = parse_command_line(argc, argv);
  if (!request) return failed_to_start(request.error());
  const auto* options = std::get_if<LaunchOptions>(&*request);
  return options ? play(*options) : Result<>();
}

}  // namespace
}  // namespace tova

int main(int argc, char** argv) {
#ifdef SIGPIPE
  // A log read through a pipe that its reader has closed is no reason to end the game: what is
  // written there is lost, and the game goes on.
  std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
  // A write past a limit on the size of files then fails there, as on a full disk, and what it
  // was to keep is held as for any failed write: the signal would end the game with no word.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  [[maybe_unused]] const tova::Utf8ConsoleOutput console;
  const tova::Utf8Arguments arguments(argc, argv);
  const tova::Result<> result = tova::launch(arguments.count(), arguments.values());
  if (result) return EXIT_SUCCESS;
  std::fflush(stdout);
  // Not through fmt::print, which throws where standard error is closed.
  std::fputs(fmt::format("Error: {}\n", result.error().with_causes()).c_str(), stderr);
  return EXIT_FAILURE;
}
