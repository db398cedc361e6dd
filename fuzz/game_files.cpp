// Damages one file of a small game: its script, a table or its settings. Whatever still loads must
// play on, and draw.
#include "assets/table_encoding.h"
#include "base/log.h"
#include "damage.h"
#include "harness/test_game.h"

namespace tova {
namespace {

using gamekit::var;

void write_game(test::TestGame& game) {
  gamekit::ScriptBuilder& script = game.script;
  const gamekit::Point routine = script.point();
  script.call("sp_set_ex", {0, 0, 0, 1, "bk_white"});
  script.call("sp_set_ex", {1, 0, 0, 2, 1});  // the second name in File.dat
  script.call("text_init", {0, 0, 0, 0, 100, 1, 1, 8});
  script.mov(var(1), Operand::of(OperandKind::MemDat, 0));
  script.gosub(routine);
  script.call("text", {0, "本文 <d1>tip</d>", "name", kEmptyString});
  script.idle();
  script.place(routine);
  script.call("sp_set_pos", {1, 2, var(1), 0});
  script.ret();
  game.write_script();

  ByteWriter files;
  files.zeros(kTableHeaderBytes + kFileRecordBytes).append("pic").zeros(kFileRecordBytes - 3);
  game.folder.write("File.dat", files.bytes());
  ByteWriter memories;
  for (const u32 word : {0U, 0U, 0U, 0U, 3U, 0x12345678U}) memories.write<u32>(word);
  game.folder.write("Mem.dat", memories.bytes());
  game.folder.write("SYSTEM.INI", kSmallScreen);
  game.folder.write_png("pic.tga", gamekit::flat_image(3, 2, 0xFF2040FF));
}

// The first byte picks the file, and whether it is also cut short at the second byte's share.
void play_damaged(ByteSpan input) {
  if (input.size() < 2) return;
  test::TestGame game({.newer_dialect = (input[0] & 0x40) != 0});
  write_game(game);
  constexpr const char* kFiles[] = {"Script.src", "Point.dat", "Text.dat",
                                    "File.dat",   "Mem.dat",   "SYSTEM.INI"};
  const char* const name = kFiles[(input[0] & 0x3F) % std::size(kFiles)];
  const Path path = game.folder.root() / name;
  Bytes file = damaged(read_whole_file(path).value(), input.subspan(2));
  if (input[0] & 0x80) file.resize(file.size() * input[1] / 256);
  game.folder.write(name, file);

  try {
    game.engine();
  } catch (const std::runtime_error&) {
    return;  // refused to load, as it may
  }
  game.step(6);
  game.click(2, 2);
  game.step(6);
  game.picture();
}

}  // namespace
}  // namespace tova

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tova::log::set_filter("off");
  tova::play_damaged({data, size});
  return 0;
}
