// Any bytes as the player's system files, which a game loads and writes again.
#include "base/byte_io.h"
#include "base/log.h"
#include "harness/test_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tova;
  log::set_filter("off");
  const std::string bytes(as_chars(ByteSpan(data, size)));
  test::TestGame game;
  game.folder.write("save/tova_data/system.ini", bytes);
  game.folder.write("save/tova_data/system_mem.bin", "TOVARMEM" + bytes);
  game.folder.write("save/tova_data/read_lines.bin", "TOVARLIN" + bytes);
  game.call("savesystemdata");
  return 0;
}
