// Any words as a script, for a few frames.
#include "base/log.h"
#include "harness/test_game.h"

// Runs the input as script words for six frames, with the first byte's low bit choosing the
// dialect. The budget per frame bounds scripts that loop forever.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tova;
  if (size == 0) return 0;
  log::set_filter("off");
  test::TestGame game({.newer_dialect = (data[0] & 1) != 0});
  game.config.script_budget_per_frame = 512;
  game.script.text("%d <s12>text");
  game.script.here();
  for (const u32 word : words_from_bytes({data + 1, size - 1})) game.script.word(word);
  game.step(6);
  return 0;
}
