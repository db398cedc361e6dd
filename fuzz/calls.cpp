// Any system calls with any arguments, in either dialect, against a whole engine with frames and
// input in between. Some calls are the script's own, so that their waits, jumps and answers go
// through the executor.
#include "base/log.h"
#include "gamekit/movie_writer.h"
#include "random_calls.h"
#include "support/sound_files.h"

namespace tova {
namespace {

void play(FuzzedDataProvider input) {
  test::TestGame game({.newer_dialect = input.ConsumeBool()});
  game.config.audio_enabled = true;  // mixed in this thread, so that sounds are decoded
  game.folder.write("SYSTEM.INI", "[graphics]\ndef_cg_width=96\ndef_cg_height=64\n");
  // A PNG, which is read by its content: the older dialect looks for no ".png".
  game.folder.write_png("pic.tga", gamekit::flat_image(12, 9, 0x80FF8040));
  game.folder.write("vo01.wav", test::flat_wave(300, 0.5));
  static const Bytes kMovie = gamekit::encode_movie(
      3, [](u32 k) { return gamekit::flat_image(16, 16, 0xFF000000 | k * 0x304050); });
  game.folder.write("mv.mpg", kMovie);
  std::vector<gamekit::Argument> texts;
  for (const char* text :
       {"pic", "pic.tga", "bk_white", "本文<br>%d<s40>", "vo01", "ani_x", "mv"}) {
    texts.emplace_back(game.script.text(text));
  }
  for (int count = input.ConsumeIntegralInRange(0, 6); count > 0; --count) {
    const RandomCall picked = random_call(input, texts, game.world().assets.newer_dialect);
    // Pushed apart from the call, as the game kit refuses a call given more than it takes.
    for (const gamekit::Argument& argument : picked.arguments) game.script.push(argument);
    game.script.call(picked.id);
  }
  game.script.idle();
  game.script.here();
  game.script.ret();
  play_at_random(game, input, texts, 64, {96, 64});
}

}  // namespace
}  // namespace tova

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tova::log::set_filter("off");
  tova::play({data, size});
  return 0;
}
