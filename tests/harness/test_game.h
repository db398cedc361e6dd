// A game in a temporary folder. Write its script and files first; then either drive an engine in
// this process, call by call and frame by frame, or `play` it through the real program.
#pragma once

#include <array>
#include <memory>
#include <ostream>

#include "engine/engine.h"
#include "gamekit/game_folder.h"
#include "support/temp_folder.h"

namespace tova {
// GoogleTest shows the alternatives of a variant through these.
inline void PrintTo(Value value, std::ostream* out) { *out << to_string(value); }
inline void PrintTo(Wait wait, std::ostream* out) { *out << to_string(wait); }
}  // namespace tova

namespace tova::test {

using Rgba = std::array<int, 4>;
Rgba rgba_at(const RgbaImage& image, u32 x, u32 y);

struct ProgramRun {
  int exit_code = -1;
  std::string out;
  std::string log;  // standard error
};

// Under AddressSanitizer no program runs in a bounded address space (`ulimit -v`).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSpaceCanBeBounded = false;
#elif defined(__has_feature)
inline constexpr bool kAddressSpaceCanBeBounded = !__has_feature(address_sanitizer);
#else
inline constexpr bool kAddressSpaceCanBeBounded = true;
#endif

// Runs the real program through the shell; `environment` is such as "QEL_LOG=debug".
ProgramRun run_tova(const std::string& arguments, const std::string& environment = "");

class TestGame {
 public:
  explicit TestGame(gamekit::ScriptOptions options = {});

  // Loads the engine on first use. A script that is still empty then idles, unless the folder
  // has one of its own.
  Engine& engine();
  World& world() { return engine().world(); }
  Runtime& runtime() { return world().runtime; }
  i32 var(u16 slot) { return static_cast<i32>(runtime().main.vars[slot]); }

  // Drops the engine, so that the next use starts the game again.
  void restart() { engine_.reset(); }

  // One system call, with the arguments in push order. Texts travel through the string bank.
  ExtcallOutcome call(gamekit::Callee callee, const std::vector<gamekit::Argument>& arguments = {});

  // The same, for a call that must answer a `Value`.
  i32 value(gamekit::Callee callee, const std::vector<gamekit::Argument>& arguments = {});

  void step(int frames = 1);
  void click(int x, int y);            // down for one frame, up for another
  void press(const std::string& key);  // likewise
  RgbaImage picture();                 // of the last frame

  // Runs the real program headless, with the debug log on.
  ProgramRun play(const std::string& options = "");

  // Runs it in real time, with no display but with the sound device that the variables choose.
  ProgramRun play_aloud(const std::string& audio_environment, const std::string& options = "");

  // For `play_aloud`: a device that records, and the f32 samples that it was given.
  std::string recorder() const;
  Bytes recorded() const;
  float recorded_peak() const;

  // The option that has `play` dump a frame, and that frame afterwards.
  std::string dump(int frame) const;
  RgbaImage dumped(int frame) const;

  // Writes the script to the folder; `engine` and `play` do it themselves.
  void write_script();

  TempFolder temp;
  gamekit::GameFolder folder{temp / "game"};
  gamekit::ScriptBuilder script;
  EngineConfig config;

 private:
  std::unique_ptr<Engine> engine_;
  u32 texts_passed_ = 0;
};

}  // namespace tova::test
