// Damages a slot file of the older engine. Whatever is still imported must play on and save.
#include "base/log.h"
#include "damage.h"
#include "harness/test_game.h"
#include "save/sample_native_save.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tova;
  log::set_filter("off");
  static const Bytes kGood = test::sample_native_save(4).bytes();
  test::TestGame game;
  game.folder.write("SYSTEM.INI", kSmallScreen);
  game.folder.write("save/save001.dat", damaged(kGood, {data, size}));
  // The image is rebuilt whole for the Brisane game; of another, an odd input, only its start.
  if (size % 2 == 0) game.world().assets.variant = GameVariant::Brisane;
  game.call("thumbnail_set", {0, 0, 1, 0});
  if (game.call("load", {1}) == ExtcallOutcome(Value{0})) return 0;
  game.step(3);
  game.picture();
  game.call("save", {0, 2});
  return 0;
}
