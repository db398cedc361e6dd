/*
 * Runs a game either on an engine inside the test or as the real program, in both cases from the
 * same folder and after its script has been written. Inside the test, `engine` loads on first use,
 * and calls, input and frames all go through it. For the real program, `run_tova` sends the output
 * to files and reads them once it has ended, while dumps and recorded sound come back through
 * `temp`.
 */
#include "harness/test_game.h"

#ifdef _WIN32
#include "harness/windows_process.h"
#else
#include <sys/wait.h>
#endif

#include <stdexcept>

#include "assets/script_image.h"
#include "base/byte_io.h"
#include "calls/dispatcher.h"
#include "codec/image/decode_image.h"
#include "gfx/compositor.h"

namespace tova::test {
namespace {

// Turns an error into an exception that carries its causes, so callers can use the value without a
// check.
template <typename T>
T or_throw(Result<T> result) {
  if (!result) throw std::runtime_error(result.error().with_causes());
  return std::move(*result);
}

std::string read_text(const Path& path) {
  return std::string(as_chars(or_throw(read_whole_file(path))));
}

}  // namespace

Rgba rgba_at(const RgbaImage& image, u32 x, u32 y) {
  if (x >= image.width || y >= image.height) throw std::out_of_range("no such pixel");
  const u8* const pixel = image.pixel(x, y);
  return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

ProgramRun run_tova(const std::string& arguments, const std::string& environment) {
  const TempFolder streams;
  // A message box would wait for a player: the log says what it was given.
  const std::string quiet = "QEL_MESSAGE_BOX=off " + environment;
#ifdef _WIN32
  const int exit_code = run_windows_program(TOVA_PROGRAM, shell_words(arguments),
                                            shell_words(quiet), streams / "out", streams / "log");
#else
  // `arguments` stands unquoted for the shell to split, so a path with blanks needs its own single
  // quotes.
  const std::string command = fmt::format("{0} '{1}' {2} >'{3}/out' 2>'{3}/log'", quiet,
                                          TOVA_PROGRAM, arguments, streams.path().string());
  const int status = std::system(command.c_str());
  // This is the status of the shell: where it outlives a program killed by a signal, it exits with
  // 128 plus the signal's number, such as 139 for SIGSEGV.
  const int exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
#ifdef _WIN32
  // What a Windows program writes as text ends its lines with CR LF.
  const auto text_of = [&](const char* name) {
    std::string text = read_text(streams / name);
    std::erase(text, '\r');
    return text;
  };
  return {exit_code, text_of("out"), text_of("log")};
#else
  return {exit_code, read_text(streams / "out"), read_text(streams / "log")};
#endif
}

TestGame::TestGame(gamekit::ScriptOptions options) : script(options) {
  config.game_root = folder.root();
  config.encoding = options.encoding;
  config.audio_enabled = false;
}

void TestGame::write_script() {
  // Nothing has been added behind the header yet. A script file in the folder then stays as it is;
  // otherwise the idle becomes part of `script`, and whatever is added later comes after it.
  if (script.address() == kScriptHeaderBytes) {
    if (files::is_regular_file(folder.root() / "Script.src")) return;
    script.idle();
  }
  folder.write_script(script);
}

Engine& TestGame::engine() {
  // A script or `config` changed after this point needs `restart` before the next use.
  if (!engine_) {
    write_script();
    engine_ = or_throw(Engine::load_engine(config));
  }
  return *engine_;
}

ExtcallOutcome TestGame::call(gamekit::Callee callee,
                              const std::vector<gamekit::Argument>& arguments) {
  constexpr u32 kFirstTextSlot = 64;  // clear of those that tests and string_alloc use
  Vm& vm = runtime().vm;
  ScriptContext& main = runtime().main;
  for (const gamekit::Argument& argument : arguments) {
    if (const auto* text = std::get_if<std::string>(&argument.value)) {
      // The first text of a game goes to slot 64, the next to 65. The count runs on from call to
      // call, so a later text does not overwrite an earlier one.
      main.value_stack.push_back(kBankHandleBit | (kFirstTextSlot + texts_passed_++));
      vm.string_bank.set_string_slot(main.value_stack.back(), *text);
    } else {
      // An argument that holds neither a text nor a plain number throws here.
      main.value_stack.push_back(std::get<u32>(argument.value));
    }
  }
  return Dispatcher(world()).dispatch_system_call(callee.id, main);
}

i32 TestGame::value(gamekit::Callee callee, const std::vector<gamekit::Argument>& arguments) {
  const ExtcallOutcome outcome = call(callee, arguments);
  if (const auto* answer = std::get_if<Value>(&outcome)) return answer->value;
  throw std::runtime_error(fmt::format("{} answered {}", callee.id, to_string(outcome)));
}

void TestGame::step(int frames) {
  for (int i = 0; i < frames; ++i) {
    engine().update();
    engine().finish_frame();
  }
}

void TestGame::click(int x, int y) {
  // The cursor moves first, so that the button goes down at the new place within the same frame.
  engine().dispatch_engine_input(CursorEvent{static_cast<double>(x), static_cast<double>(y)});
  for (const bool pressed : {true, false}) {
    engine().dispatch_engine_input(MouseButtonEvent{MouseButtonEvent::kLeft, pressed});
    step();
  }
}

void TestGame::press(const std::string& key) {
  for (const bool down : {true, false}) {
    engine().dispatch_engine_input(KeyEvent{key, down});
    step();
  }
}

RgbaImage TestGame::picture() { return rasterize_frame(engine().frame().scene, false); }

ProgramRun TestGame::play(const std::string& options) {
  // Written before each run, so additions to the script between two runs reach the second. The
  // folder stays, and with it what the first run saved.
  write_script();
  return run_tova(fmt::format("'{}' --headless {}", folder.root().string(), options),
                  "QEL_LOG=debug");
}

ProgramRun TestGame::play_aloud(const std::string& audio_environment, const std::string& options) {
  write_script();
  return run_tova(fmt::format("'{}' {}", path_to_utf8(folder.root()), options),
                  "QEL_LOG=warn QEL_RENDERER=software SDL_VIDEODRIVER=dummy " + audio_environment);
}

std::string TestGame::recorder() const {
  // SDL's disk driver writes the raw samples to this file, which `recorded` reads back by the same
  // name.
  return fmt::format("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='{}'",
                     path_to_utf8(temp / "device.raw"));
}

Bytes TestGame::recorded() const { return or_throw(read_whole_file(temp / "device.raw")); }

float TestGame::recorded_peak() const {
  const Bytes heard = recorded();
  // The largest magnitude over all channels: -0.5 and 0.25 give 0.5, and an empty recording gives
  // 0.
  float peak = 0;
  for (ByteReader samples(heard); samples.remaining() > 0;) {
    peak = std::max(peak, std::abs(samples.read<float>()));
  }
  return peak;
}

std::string TestGame::dump(int frame) const {
  // The blanks at both ends let this be joined to other options. The frame's number is also the
  // file's name, by which `dumped` finds it.
  return fmt::format(" --dump '{0}:{1}/{0}.png' ", frame, temp.path().string());
}

RgbaImage TestGame::dumped(int frame) const {
  return or_throw(decode_image(or_throw(read_whole_file(temp / fmt::format("{}.png", frame)))));
}

}  // namespace tova::test
