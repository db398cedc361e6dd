// The sample game, with random clicks, keys and system calls between its frames: a call can land
// in the middle of any screen, wait or transition of a real game.
#include "base/log.h"
#include "harness/sample_game.h"
#include "random_calls.h"

namespace tova {
namespace {

void play(FuzzedDataProvider input) {
  // Copied once; each input starts from a game that has never been saved in.
  static test::SampleGame game;
  game.config.audio_enabled = true;
  std::filesystem::remove_all(game.folder.root() / "save");
  game.restart();
  static const std::vector<gamekit::Argument> kNames = {
      "akari", "night", "bell", "beam", "tide", "window", "slot", "bk_white", "本文<br>%d<s40>"};
  game.step(input.ConsumeIntegralInRange(1, 600));
  play_at_random(game, input, kNames, 24, {1280, 720});
}

}  // namespace
}  // namespace tova

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tova::log::set_filter("off");
  tova::play({data, size});
  return 0;
}
