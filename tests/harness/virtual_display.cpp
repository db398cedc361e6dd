/*
 * Starts an Xvfb server as a child process, sends it input through xdotool and reads its screen
 * from the file in which the server keeps it. `GameWindow` runs the real program on such a
 * display, with its output going to files that are read afresh for each question. Waiting
 * therefore means polling those files, or the screen, with `eventually`. The display has to stay
 * up for as long as the window is in use.
 */
#include "harness/virtual_display.h"

#include <sstream>
#include <stdexcept>

#include "base/ascii.h"
#include "base/byte_io.h"
#include "gfx/pixel.h"

namespace tova::test {
namespace {

// What a file holds so far.
std::string text_of(const Path& path) {
  // A file that does not exist yet gives an empty text, which the polls below rely on while a
  // process is starting.
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return std::move(text).str();
}

// The graphics drivers leak, and are unloaded before a report could name them. A message box
// would wait for a player: the log says what it was given.
std::string environment_for(const VirtualDisplay& display, const std::string& more) {
  return fmt::format(
      "DISPLAY={} SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
      "QEL_MESSAGE_BOX=off QEL_LOG=debug {}",
      display.name(), more);
}

std::string arguments_for(TestGame& game, const std::string& options) {
  game.write_script();
  return fmt::format("'{}' {}", game.folder.root().string(), options);
}

constexpr std::string_view kFrameMark = "[trace-input] frame=";

// Counts without overlap: "aa" stands twice in "aaaa", where `count_of` finds it three times.
// `part` must not be empty, or the search would never advance.
size_t occurrences(std::string_view text, std::string_view part) {
  size_t count = 0;
  for (size_t at = 0; (at = text.find(part, at)) != std::string_view::npos; at += part.size()) {
    ++count;
  }
  return count;
}

}  // namespace

// The server picks a free display number itself and writes it to standard output, here the file
// `number`. With -noreset it keeps its state when its last client leaves, as every xdotool does
// after its command.
VirtualDisplay::VirtualDisplay(PixelSize size, const std::string& server_options)
    : server_(fmt::format("Xvfb -displayfd 1 -screen 0 {0}x{1}x24 -fbdir '{2}' -nocursor -noreset "
                          "-nolisten tcp {3} >'{2}/number' 2>'{2}/log'",
                          size.width, size.height, folder_.path().string(), server_options)) {
  // The line end shows that the number is complete; without it, the 9 of a half-written 99 could
  // pass for the name.
  if (!eventually([this] { return text_of(folder_ / "number").ends_with('\n'); })) {
    throw std::runtime_error("Xvfb did not start: " + text_of(folder_ / "log"));
  }
  name_ = fmt::format(":{}", trim_ascii(text_of(folder_ / "number")));
}

std::string VirtualDisplay::xdotool(const std::string& arguments) const {
  const Path answer = folder_ / "answer";
  // Waiting makes the answer complete before it is read. Calls on one display share this file, so
  // they must not overlap.
  ChildProcess(fmt::format("DISPLAY={} xdotool {} >'{}'", name_, arguments, answer.string()))
      .wait();
  return std::string(trim_ascii(text_of(answer)));
}

// The server keeps its screen in a file: an XWD header of big-endian words, and last the pixels.
RgbaImage VirtualDisplay::screenshot() const {
  constexpr size_t kWidthAt = 16;
  constexpr size_t kHeightAt = 20;
  const Bytes file = read_whole_file(folder_ / "Xvfb_screen0").value();
  // The bytes 00 00 05 00 read as 0x00050000, and swapped as 0x500, a width of 1280.
  const auto field = [&](size_t at) { return __builtin_bswap32(read_le<u32>(file, at).value()); };
  RgbaImage image = RgbaImage::transparent(field(kWidthAt), field(kHeightAt)).value();
  const std::span<u8> out = image.pixels.edit();
  // Counted from the end, so the length of what comes before the pixels does not matter.
  const u8* const in = ByteSpan(file).last(out.size()).data();
  for (size_t at = 0; at < out.size(); at += kBytesPerPixel) {
    // A screen of depth 24 has no alpha, so each pixel is made opaque; colours given to `shows`
    // need an alpha of 255.
    store_pixel(&out[at], swap_red_blue(load_pixel(in + at)) | kAlphaBits);
  }
  return image;
}

bool VirtualDisplay::shows(u32 x, u32 y, Rgba color) const {
  return eventually([&] { return rgba_at(screenshot(), x, y) == color; });
}

GameWindow::GameWindow(const VirtualDisplay& display, TestGame& game, const std::string& options,
                       const std::string& environment)
    : program_(fmt::format("{0} '{1}' {2} >'{3}/out' 2>'{3}/log'",
                           environment_for(display, environment), TOVA_PROGRAM,
                           arguments_for(game, options), streams_.path().string())) {
  const auto opened = [&] {
    id_ = display.xdotool("search --onlyvisible --class tova");
    return !id_.empty();
  };
  // If this throws, `program_` is already built, and its destructor stops the program.
  if (!eventually(opened)) throw std::runtime_error("no window opened: " + output().log);
  display.xdotool("windowfocus --sync " + id_ + " sleep 0.1");  // a click that focuses is ignored
}

size_t GameWindow::count(std::string_view text) const {
  const ProgramRun so_far = output();
  return occurrences(so_far.out, text) + occurrences(so_far.log, text);
}

bool GameWindow::prints(std::string_view text, size_t times) const {
  // Counts from the program's start: to wait for one more after two, ask for three.
  return eventually([&] { return count(text) >= times; });
}

u64 GameWindow::frame() const {
  const std::string out = output().out;
  const size_t last = out.rfind(kFrameMark, out.rfind('\n'));  // of a line printed whole
  if (last == std::string::npos) return 0;
  return parse_integer<u64>(
             split(std::string_view(out).substr(last + kFrameMark.size()), ' ').front())
      .value_or(0);
}

bool GameWindow::lets_frames_pass(u64 count) const {
  // The blank at the end keeps frame 43 from being found in 430.
  return prints(fmt::format("{}{} ", kFrameMark, frame() + count));
}

ProgramRun GameWindow::close(int signal) {
  // Stopped before the files are read, so that the last lines are in them.
  const int exit_code = program_.stop(signal);
  ProgramRun run = output();
  run.exit_code = exit_code;
  return run;
}

ProgramRun GameWindow::output() const {
  return {.out = text_of(streams_ / "out"), .log = text_of(streams_ / "log")};
}

ProgramRun play_in_window(const VirtualDisplay& display, TestGame& game, const std::string& options,
                          const std::string& environment) {
  return run_tova(arguments_for(game, options), environment_for(display, environment));
}

}  // namespace tova::test
