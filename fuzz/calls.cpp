// Any system calls with any arguments, in either dialect, against a whole engine with frames and
// input in between. Some calls are the script's own, so that their waits, jumps and answers go
// through the executor; the rest are made between frames, as a handler that re-enters would.
#include <fuzzer/FuzzedDataProvider.h>

#include "base/log.h"
#include "calls/call_tables.h"
#include "gamekit/movie_writer.h"
#include "harness/test_game.h"
#include "support/sound_files.h"

namespace tova {
namespace {

struct PickedCall {
  CallId id;
  std::vector<gamekit::Argument> arguments;
};

// Arguments are mostly small numbers or name something that exists, or few calls would get far.
gamekit::Argument pick_argument(FuzzedDataProvider& input, std::span<const u32> texts) {
  constexpr i32 kEdges[] = {-1,           INT32_MIN,      INT32_MAX,          255,    1000,
                            kEmptyString, kBankHandleBit, kBankHandleBit | 1, 0x10000};
  const u8 kind = input.ConsumeIntegral<u8>();
  if (kind < 144) return kind % 4;
  if (kind < 192) return texts[kind % texts.size()];
  if (kind < 220) return kEdges[kind % std::size(kEdges)];
  if (kind < 250) return input.ConsumeIntegral<i8>();
  return input.ConsumeIntegral<i32>();
}

PickedCall pick_call(FuzzedDataProvider& input, std::span<const u32> texts) {
  const CallTable& table = *kCallTables.begin()[input.ConsumeIntegral<u8>() % kCallTables.size()];
  const Call& row = table.calls[input.ConsumeIntegral<u8>() % table.calls.size()];
  PickedCall picked{{table.group, row.index}, {}};
  for (int count = input.ConsumeIntegralInRange(0, 12); count > 0; --count) {
    picked.arguments.push_back(pick_argument(input, texts));
  }
  return picked;
}

void play(FuzzedDataProvider input) {
  test::TestGame game({.dialect = input.ConsumeBool()});
  game.config.audio_enabled = true;  // mixed in this thread, so that sounds are decoded
  game.folder.write("SYSTEM.INI", "[graphics]\ndef_cg_width=96\ndef_cg_height=64\n");
  // A PNG, which is read by its content: the older dialect looks for no ".png".
  game.folder.write_png("pic.tga", gamekit::flat_image(12, 9, 0x80FF8040));
  game.folder.write("vo01.wav", test::flat_wave(300, 0.5));
  static const Bytes kMovie = gamekit::encode_movie(
      3, [](u32 k) { return gamekit::flat_image(16, 16, 0xFF000000 | k * 0x304050); });
  game.folder.write("mv.mpg", kMovie);
  std::vector<u32> texts;
  for (const char* text :
       {"pic", "pic.tga", "bk_white", "本文<br>%d<s40>", "vo01", "ani_x", "mv"}) {
    texts.push_back(game.script.text(text));
  }
  for (int count = input.ConsumeIntegralInRange(0, 6); count > 0; --count) {
    const PickedCall picked = pick_call(input, texts);
    game.script.call(picked.id, picked.arguments);
  }
  game.script.idle();
  game.script.here();
  game.script.ret();

  for (int steps = 0; steps < 64 && input.remaining_bytes() > 0; ++steps) {
    switch (input.ConsumeIntegral<u8>() % 16) {
      case 0:
      case 1: game.step(); break;
      case 2: game.click(input.ConsumeIntegral<u8>() / 2, input.ConsumeIntegral<u8>() / 4); break;
      case 3: game.press(input.PickValueInArray({"Enter", "ArrowDown", "Escape", "F5"})); break;
      default: {
        const PickedCall picked = pick_call(input, texts);
        game.call(picked.id, picked.arguments);
      }
    }
  }
  game.step(2);
  game.picture();
}

}  // namespace
}  // namespace tova

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tova::log::set_filter("off");
  tova::play({data, size});
  return 0;
}
