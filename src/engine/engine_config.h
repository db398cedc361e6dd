// How one run of the engine is set up: the defaults, which the command line overrides.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "base/files.h"
#include "base/text_encoding.h"

namespace tova {

// Per-frame dumps. Those that go to the log also need its debug level.
struct TraceSwitches {
  bool script = false;
  bool input = false;
  bool text = false;
  bool buttons = false;
  bool sprites = false;
  bool scene = false;
  bool render = false;

  // The debug dump: of every frame, or of one only.
  bool debug = false;
  std::optional<u64> debug_frame;
};

struct EngineConfig {
  u32 frame_interval_ms() const { return fixed_step_ms.value_or(diagnostic_frame_ms); }

  // A longer frame moves the virtual clock by this much only, so that the game slows down rather
  // than leaping over what it should show.
  static constexpr u32 kLongestStepMs = 100;

  // How far each update moves the virtual clock.
  u32 frame_step_ms() const { return std::min(frame_interval_ms(), kLongestStepMs); }

  Path game_root;
  TextEncoding encoding = TextEncoding::ShiftJis;
  TextLanguage language = TextLanguage::Jp;
  std::optional<Path> font_file;

  // The window's size; the game's logical size when not given.
  std::optional<u32> window_width;
  std::optional<u32> window_height;
  std::string title = "tova";
  std::array<double, 4> clear_color = {0.02, 0.02, 0.025, 1.0};

  u64 script_budget_per_frame = 16384;
  bool audio_enabled = true;
  TraceSwitches trace;

  std::optional<u32> fixed_step_ms;
  u64 diagnostic_frames = 120;
  u32 diagnostic_frame_ms = 16;
};

}  // namespace tova
