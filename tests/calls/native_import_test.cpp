// Loading the older engine's saves. No game is ever recognised, so these say which one it is.
#include <gmock/gmock.h>

#include "harness/test_game.h"
#include "save/sample_native_save.h"
#include "support/log_capture.h"

namespace tova::test {
namespace {

using testing::ElementsAre;

// A save that loads leaves the game waiting on its restored line. One that is refused answers
// Value{0} instead.
const ExtcallOutcome kWaitsForAClick = Wait{1, WaitRequest::Click()};

ExtcallOutcome load(TestGame& game, GameVariant variant, ByteSpan file) {
  // Set before the call, since the variant decides how much of the file is taken over. The file
  // replaces the one in slot 1, so a test can load many in a row in one game.
  game.world().assets.variant = variant;
  game.folder.write("save/save001.dat", file);
  return game.call("load", {1});
}

TEST(NativeImport, AWholeImageIsRebuiltInEitherLayout) {
  // Both layouts must lead to the same state, so the checks below do not depend on which one was
  // read.
  for (const bool second_layout : {false, true}) {
    const LogCapture log;
    TestGame game;
    // An assertion, because the checks below dereference what only a completed load has filled in.
    ASSERT_EQ(load(game, GameVariant::Brisane, sample_native_save(8, second_layout).bytes()),
              kWaitsForAClick);
    // The parts that are not restored are named in the log. The two literals join into one line,
    // so the spaces at the seam count.
    EXPECT_TRUE(log.contains(
        R"(not yet reconstructed: {"BGM channel gain or paused state", "VM private 0x8004-byte )"
        R"(bank", "active effect slot", "active global effect", "child process resume state"})"));

    const Runtime& runtime = game.runtime();
    const Vm& vm = runtime.vm;
    const ScriptContext& main = runtime.main;
    EXPECT_EQ(main.pc, 20U);
    EXPECT_EQ(vm.user_mem[0], 77U);
    EXPECT_EQ(main.arg_base, 3U);
    EXPECT_THAT(main.value_stack, ElementsAre(8, 9));
    EXPECT_THAT(main.arg_stack, ElementsAre(4));
    EXPECT_THAT(main.return_stack, ElementsAre(16));
    EXPECT_THAT(vm.string_bank.texts(),
                ElementsAre("rain", "灯", "", "", "", "", "", "", "Akari", "The newer line."));
    // The line refers to the bank above by handle, 0x10000000 plus the slot: 0x10000009 is the
    // text in slot 9 and 0x10000008 the name in slot 8.
    EXPECT_EQ(runtime.text.args, (LineArgs{0, 0x10000009, 0x10000008, kEmptyString}));
    EXPECT_EQ(runtime.text.init_params, (TextInitParams{1, 500, 6, 50, 400, 3, 2, 20}));
    EXPECT_THAT(runtime.history.backlog.strings,
                ElementsAre(HistoryStrings{"Akari", "v01", "The older line."},
                            HistoryStrings{"Akari", "v01", "The newer line."}));

    // Tracks and sprites are read from the savepoint that the load arms, while the stacks, the
    // text and the buttons are checked in the runtime itself.
    const SaveSnapshot& save = *runtime.save.armed_savepoint;
    EXPECT_THAT(save.bgm_tracks, ElementsAre(SavedBgmTrack{0, "theme", true}));
    EXPECT_THAT(save.bgv_tracks, ElementsAre(SavedBgvTrack{1, "rain", true}));
    const SavedSprite& sprite = save.sprites.at(0);
    EXPECT_EQ(sprite.slot, 3);
    EXPECT_THAT(sprite.position, ElementsAre(10, 20, 0));
    EXPECT_EQ(rgba_at(sprite.texture, 5, 3), (Rgba{255, 0, 0, 255}));

    const Button& button = runtime.buttons.buttons.at({1, 2});
    // A button may lack a point. Here entering has none, which is kept apart from a point numbered
    // 0.
    EXPECT_EQ(std::tuple(button.gosub_point, button.onmouse_point, button.offmouse_point),
              std::tuple(1, std::nullopt, 7));
    EXPECT_EQ(button.alpha, 0x80);
    EXPECT_EQ(button.pos, (Vec2i{11, 21}));
    EXPECT_EQ(runtime.buttons.button_groups.at(1).hover_image, 41);

    game.call("save", {0, 2});
    EXPECT_TRUE(runtime.save.memory_slots.empty()) << "it could not be written as a portable save";
  }
}

TEST(NativeImport, ABadImageChangesNothing) {
  const MarkedFile good = sample_native_save(8);
  // Each entry is a copy of the good image with a single field changed, so each shows that this
  // one fault is enough for a refusal. The resume field is tried both at 0 and at 0x10000.
  std::vector<Bytes> files = {good.with("resume", 0),
                              good.with("resume", 0x10000),
                              good.with("register cursor", 8),
                              good.with("second register", 0x93),
                              good.with("value stack", 65),
                              good.with("effects", 0x06),
                              good.with("end of effects", 0),
                              good.with("sprite x", 0x7F800000),
                              good.with("sprite name", 0x2F2E2E),
                              good.with("backlog", 129),
                              good.with("return address", 0x10000),
                              good.bytes()};
  // The last entry is the good image with one byte too many: an image must end where its records
  // end.
  files.back().push_back(0);

  const LogCapture log;
  TestGame game;
  // A text put in beforehand. If a refused file had been taken over in part, the bank would hold
  // other texts or more of them at the end.
  game.runtime().vm.string_bank.add_runtime_string("mine");
  for (const Bytes& file : files)
    EXPECT_EQ(load(game, GameVariant::Brisane, file), ExtcallOutcome(Value{0}))
        << &file - files.data();
  // One log spans the whole loop, so there must be exactly one refusal for each file.
  EXPECT_EQ(log.count("slot 1 failed bounded record validation"), std::ssize(files));
  EXPECT_THAT(game.runtime().vm.string_bank.texts(), ElementsAre("mine"));
}

TEST(NativeImport, OfAnotherGameOnlyThePlaceAndTheLineAreTaken) {
  TestGame game;
  // A sprite and a memory value from before the load. The sprite has to go, while the 5 must
  // survive, although the file holds 77 in that place.
  game.call("sp_set_ex", {0, 0, 0, 1, "#2060C0"});
  game.runtime().vm.user_mem[0] = 5;
  Bytes file = sample_native_save(8).bytes();
  // Overwrites the text id inside the image, so that the 123 found below can only have come from
  // the file.
  store_le<u32>(&file[76348], 123);
  EXPECT_EQ(load(game, GameVariant::Unidentified, file), kWaitsForAClick);
  EXPECT_EQ(game.runtime().main.pc, 20U);
  EXPECT_EQ(game.runtime().vm.user_mem[0], 5U);
  EXPECT_EQ(game.runtime().text.args.text_id, 123U);
  EXPECT_TRUE(game.world().sprites.sprites.empty());
}

}  // namespace
}  // namespace tova::test
