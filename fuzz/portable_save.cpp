// Damages a good save, and cuts it short. Whatever still reads is loaded into a game, which must
// play on and save. The save waits for a click and holds an open choice, so that the record of
// those is damaged too.
#include "save/portable_save.h"

#include "base/log.h"
#include "damage.h"
#include "harness/test_game.h"
#include "runtime/savepoints.h"
#include "runtime/snapshot_capture.h"
#include "runtime/waits.h"

namespace tova {
namespace {

// Without its memories, so that most of its bytes mean something.
Bytes good_save() {
  test::TestGame game;
  game.folder.write("SYSTEM.INI", kSmallScreen);
  game.folder.write_png("button", gamekit::flat_image(2, 2, 0xFF804020));
  game.call("sp_set_ex", {0, 0, 0, 1, "bk_white"});
  game.call("text_init", {0, 0, 0, 0, 100, 1, 1, 8});
  game.call("btn_init", {0, 0, 1});
  game.call("btn_set", {1, 0, 0, 1, "button", 2, 1});
  game.call("text", {0, "a <d1>tip</d>", "name", kEmptyString});
  game.call("action_position", {2000, 0, 0, 60, 1, 0});
  game.call("action_run", {2000, -1});
  game.call("select_init", {0, 0xFF0000, 0xFFFFFF, "button"});
  game.call("select", {0});
  game.call("select_set", {0, 3, 100, 200, 0, "Go"});
  game.step(2);
  SaveSnapshot save = capture_runtime_snapshot(game.world());
  save.script_waits = {{0, WaitRequest::ClickOrTime(500)}};
  save.vars = save.user_mem = save.system_mem = save.temp_mem = {};
  save.action_snapshot.random_table = RandomTable{{1, 2}};
  return write_portable_save(save).value();
}

void load_damaged(ByteSpan edits) {
  static const Bytes kGood = good_save();
  const Bytes file = damaged(kGood, edits);
  // Also cut short where the first edit says.
  if (edits.size() >= sizeof(u32))
    (void)read_portable_save(ByteSpan(file).first(load_le<u32>(edits.data()) % file.size()));
  const auto save = read_portable_save(file);
  if (!save) return;
  test::TestGame game;
  game.folder.write("SYSTEM.INI", kSmallScreen);
  if (const auto wait = restore_snapshot(game.world(), *save)) {
    game.world().runtime.main.status = RuntimeStatus::waiting(*wait, save->resume_pc);
    begin_wait(game.world(), *wait);
  }
  game.step(3);
  game.picture();
  (void)write_portable_save(capture_runtime_snapshot(game.world()));
}

}  // namespace
}  // namespace tova

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tova::log::set_filter("off");
  tova::load_damaged({data, size});
  return 0;
}
