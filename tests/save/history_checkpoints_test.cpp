#include "save/history_checkpoints.h"

#include <gmock/gmock.h>

#include "save/portable_save.h"
#include "save/slot_file.h"
#include "support/temp_folder.h"

namespace tova::test {
namespace {

Path checkpoint_file(const Path& game_root, i32 id) {
  return tova_data_dir(game_root) / "history" / fmt::format("hist{:08x}.dat", id);
}

// A checkpoint's file is made when its number is given out, so a file of its number that this run
// did not make can only be in its way later, as when something replaced it meanwhile: that one is
// tried again, and the others are written all the same.
TEST(HistoryCheckpoints, OneFileThatCannotBeWrittenHoldsUpNoOther) {
  const TempFolder game;
  HoldBudget budget;
  HistoryCheckpoints checkpoints;
  std::vector<i32> ids;
  for (int checkpoint = 0; checkpoint < 3; ++checkpoint) {
    ids.push_back(checkpoints.take_id(game.path(), budget));
    EXPECT_EQ(files::file_size(checkpoint_file(game.path(), ids.back())).value_or(1), 0U);
    ASSERT_TRUE(checkpoints.add(budget, ids.back(), share(SaveSnapshot{}), {}, {}));
  }
  const Path blocked = checkpoint_file(game.path(), ids[1]);
  std::filesystem::remove(blocked);
  std::filesystem::create_directory(blocked);

  for (int frame = 0; frame < 3; ++frame) checkpoints.write_pending(game.path(), History{}, budget);
  for (const i32 id : {ids[0], ids[2]})
    EXPECT_TRUE(open_save_file(checkpoint_file(game.path(), id))) << id;
  EXPECT_TRUE(std::filesystem::is_directory(blocked));
  EXPECT_EQ(checkpoints.unwritten().size(), 1U) << "held, and tried again";

  // At the end, what was made for a checkpoint that was never written goes.
  const i32 last = checkpoints.take_id(game.path(), budget);
  checkpoints.give_back_unwritten(game.path());
  EXPECT_FALSE(std::filesystem::exists(checkpoint_file(game.path(), last)));
  EXPECT_TRUE(std::filesystem::is_directory(blocked));
}

}  // namespace
}  // namespace tova::test
