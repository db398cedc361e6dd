// Drives the engine's frames, a headless run's and a window's alike: each frame gets the input that
// the diagnostic plan injects at it, and the paths that it is to be dumped to.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

namespace tova {

// A value of a repeatable option. Frames count from 1.
template <typename T>
struct AtFrame {
  u64 frame = 1;
  T what;
};

struct DiagnosticPlan {
  bool empty() const {
    return clicks.empty() && clicks_when_hit.empty() && keys.empty() && wheels.empty() &&
           dumps.empty();
  }

  std::vector<AtFrame<Vec2i>> clicks;           // in logical pixels
  std::vector<AtFrame<Vec2i>> clicks_when_hit;  // each waits until a button lies under it
  std::vector<AtFrame<std::string>> keys;
  std::vector<AtFrame<float>> wheels;
  std::vector<AtFrame<Path>> dumps;
};

// Where the game stood when the run ended, for whoever started it: "the script stopped at
// 0x00002B78 in Script.src on a fault: ...".
std::string in_words(const RuntimeStatus& status);

class FrameDriver {
 public:
  // `tag` opens each line on standard output, such as "[headless]".
  FrameDriver(Engine& engine, DiagnosticPlan plan, std::string_view tag)
      : engine_(engine), plan_(std::move(plan)), tag_(tag) {}

  // Injects the next frame's input, runs that frame, and gives the paths to dump it to. What goes
  // down in one frame comes up in the next.
  std::vector<Path> run_frame();

  // Prints the closing line. Fails when the run ended before the frame of a dump.
  Result<> finish() const;

 private:
  void inject(u64 frame);
  bool stays_down(const EngineInput& release, u64 frame) const;
  void inject_click_when_hit(u64 frame);
  void click(Vec2i point);

  Engine& engine_;
  DiagnosticPlan plan_;
  std::string_view tag_;
  std::vector<EngineInput> releases_;
};

}  // namespace tova
