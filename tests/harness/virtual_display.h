// An X server of the test's own, with a real keyboard and mouse as far as a program can tell, and a
// screen that can be looked at. There is no window manager.
#pragma once

#include "gfx/geometry.h"
#include "harness/child_process.h"
#include "harness/test_game.h"

namespace tova::test {

class VirtualDisplay {
 public:
  // Windows open in the middle, so one of this very size covers the screen exactly.
  explicit VirtualDisplay(PixelSize size = {1280, 720}, const std::string& server_options = "");

  const std::string& name() const { return name_; }  // for DISPLAY

  // Runs xdotool, as in xdotool("key Return") or xdotool("mousemove 10 20 click 1").
  std::string xdotool(const std::string& arguments) const;

  RgbaImage screenshot() const;

  // Waits for a pixel of the screen to take this colour.
  bool shows(u32 x, u32 y, Rgba color) const;

 private:
  TempFolder folder_;
  ChildProcess server_;
  std::string name_;
};

// The real program, playing a game in a window that has the focus.
class GameWindow {
 public:
  // `environment` is such as "QEL_RENDERER=software".
  GameWindow(const VirtualDisplay& display, TestGame& game, const std::string& options = "",
             const std::string& environment = "");

  const std::string& id() const { return id_; }  // for xdotool

  ProgramRun output() const;  // so far

  // How often the text has appeared on standard output and in the log so far.
  size_t count(std::string_view text) const;

  // Waits for the text to appear, `times` times in all.
  bool prints(std::string_view text, size_t times = 1) const;

  // With --trace-input: the last frame that the program has begun, and a wait until `count` more
  // have begun. The game's time passes in frames, so this is how long a player lets it run.
  u64 frame() const;
  bool lets_frames_pass(u64 count) const;

  // Asks the program to quit, as closing its window does.
  ProgramRun close(int signal = SIGTERM);

 private:
  TempFolder streams_;
  ChildProcess program_;
  std::string id_;
};

// Plays a game that ends by itself, or by --frames.
ProgramRun play_in_window(const VirtualDisplay& display, TestGame& game, const std::string& options,
                          const std::string& environment = "");

}  // namespace tova::test
