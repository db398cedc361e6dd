// The backlog, its window and its icons.
#include <gmock/gmock.h>

#include "harness/test_game.h"
#include "runtime/history_passes.h"
#include "support/log_capture.h"
#include "support/sound_files.h"
#include "ui/buttons/button_ops.h"

namespace tova::test {
namespace {

using testing::ElementsAre;

constexpr CallId history(u16 index) { return {call_group::kHistory, index}; }
constexpr CallId kBegin = history(1), kSetPos = history(4), kUpdate = history(6),
                 kMaxPos = history(8), kPageCount = history(9);

// Runs the backlog calls against a game with sound, one voice file and icon pictures whose plain
// colours let a single pixel tell which one was drawn.
class HistoryTest : public testing::Test {
 protected:
  // Names are 10 high and lines 26, with a gap of 4, in a window 100 high at (100, 50).
  HistoryTest() {
    game.config.audio_enabled = true;
    game.folder.write("vo01.wav", flat_wave(500, 0.5));
    game.folder.write_png("speaker", gamekit::flat_image(4, 4, 0xFFFF0000));
    game.folder.write_png("IC12", gamekit::flat_image(4, 4, 0xFF0000FF));
    game.folder.write_png("IC99", gamekit::flat_image(4, 4, 0xFFFF00FF));
    game.call("history_init_0x_0x", {0xFF0000, 0x00FF00, 4, 2, 1, 10, 40, 0, 10});
    // The order is bottom, right, top, left, so the window runs from (100, 50) to (600, 150).
    game.call("history_set_rect", {150, 600, 50, 100});
  }

  void say(const std::string& name, const std::string& body, const std::string& voice = "") {
    // Every line reuses the same three bank handles, so the next line overwrites the texts of the
    // one before. The backlog has to keep its own copies for older lines to stay readable.
    StringBank& bank = game.runtime().vm.string_bank;
    append_history_record(game.world(), {0, bank.store_or_add(kBankHandleBit, body),
                                         bank.store_or_add(kBankHandleBit | 1, name),
                                         bank.store_or_add(kBankHandleBit | 2, voice)});
  }
  std::vector<i32> offsets() {
    return rebuild_history_layout(state().window, history_sources(game.world())).offsets;
  }
  float loudness() {
    // The flat wave holds one level throughout, so a single sample tells sound from silence.
    game.step(2);
    return static_cast<VirtualOutput*>(game.world().audio.output())->last_block().back().right;
  }
  History& state() { return game.runtime().history; }

  TestGame game{{.newer_dialect = true}};
};

TEST_F(HistoryTest, KeepsTheNewestLinesWithTheTextsThatTheyHad) {
  for (int line = 0; line < 130; ++line) say("A", fmt::format("<s20>{}", line));
  EXPECT_EQ(game.value(history(3)), 128);
  constexpr u32 kSlot = kBankHandleBit | 10;
  game.call("history_get_text", {kSlot + 2, kSlot + 1, kSlot, 127});
  EXPECT_EQ(*game.runtime().vm.string_bank.find(kSlot + 2), "<s20>2");
  EXPECT_EQ(game.value("history_get_text", {kSlot + 2, kSlot + 1, kSlot, 128}), 0);

  // A save may bring many more lines, and none of their texts.
  state().backlog.restore(std::vector(10000, state().backlog.records[0]), {}, {});
  // Restoring 10000 records must not leave more than the usual 128 entries, and a record without
  // its text reads as empty instead of reaching past the stored texts.
  EXPECT_EQ(state().backlog.icon_entries.size(), 128U);
  EXPECT_EQ(history_query(state().backlog, 0, game.world().strings()).body, "");
}

TEST_F(HistoryTest, ANameOfZeroIsNoNameRatherThanTheTablesHeader) {
  // Puts a visible letter in the table's header, so reading a name of 0 as an offset into the
  // table would show up as text.
  game.world().assets.text_dat[4] = 'X';
  game.call("text", {0, "narration", 0, 0});
  EXPECT_EQ(history_query(state().backlog, 0, game.world().strings()).name, "");
}

TEST_F(HistoryTest, ACheckpointThatNoFileCanHoldBlocksNoLaterOne) {
  game.call("history_secondary_icon_enable", {0, 0, 1});
  say("A", "long");
  // Changes the stored copy directly, which makes the checkpoint too large to be written.
  state().backlog.strings[0]->body.assign(20000, 'A');
  const LogCapture log("warn");
  game.call("history_save");
  game.call("history_clear");
  game.call("history_save");
  game.step(3);
  EXPECT_EQ(log.count("history checkpoint write failed"), 1);
  game.restart();
  // The failed checkpoint has used up number 1, so the good one is found under 2 after the
  // restart.
  EXPECT_EQ(game.value("history_exist", {1}), 0);
  EXPECT_EQ(game.value("history_exist", {2}), 1);
}

TEST_F(HistoryTest, StacksWholeEntriesFromTheBottom) {
  say("A", "one");
  say("B", "two");
  // A name that is only a wide space takes no height, so this entry has just its line.
  say("　", "three");
  game.call(kBegin);
  // 10 + 26 + 4 for each of the first two entries and 26 for the third make 106; no gap is counted
  // after the last.
  EXPECT_EQ(game.value("history_get_height"), 106);
  EXPECT_EQ(game.value(kPageCount), 2);
  EXPECT_EQ(game.value(kMaxPos), 1);
  // Entries are stacked upwards from 100, each with its gap below: 100 - 30 gives 70 and 70 - 40
  // gives 30. The first would start at -10, so it is left out whole.
  EXPECT_THAT(offsets(), ElementsAre(30, 70));
  game.call(kSetPos, {99});
  // Position 99 is cut to the maximum of 1, which hides the newest entry: 100 - 40 gives 60 and 60
  // - 40 gives 20.
  EXPECT_THAT(offsets(), ElementsAre(20, 60));

  const LogCapture quiet;
  // Bottom minus top does not fit in 32 bits here. The height must still count as very large, so
  // that all three entries fit on the page.
  game.call("history_set_rect", {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN});
  game.step();
  EXPECT_EQ(game.value(kPageCount), 3);
}

// Laying the lines out costs some tens of times their bytes, charged to the frame's work. It is
// done again only when how they are set changes: a narrower window wraps them again while the
// message window is not set up, and so does the message window's font once it is; a taller window
// only stacks them again.
TEST_F(HistoryTest, LaysTheLinesOutAgainOnlyWhenHowTheyAreSetChanges) {
  say("A", std::string(100, 'x'));
  const WorkBudget& work = game.world().work;
  // The height is asked for inside the measurement because that query needs the layout; the call
  // alone might not show the cost.
  const auto after = [&](const char* call, const std::vector<gamekit::Argument>& arguments) {
    const u64 spent = work.spent();
    game.call(call, arguments);
    const i32 height = game.value("history_get_height");
    return std::pair{work.spent() > spent, height};
  };
  const i32 height = game.value("history_get_height");
  EXPECT_GE(work.spent(), 100U * 10);
  // Only the bottom moves, from 150 to 400, so the lines keep their width and nothing is charged.
  EXPECT_EQ(after("history_set_rect", {400, 600, 50, 100}), std::pair(false, height));
  const auto [narrower, narrow_height] = after("history_set_rect", {400, 300, 50, 100});
  EXPECT_TRUE(narrower);
  EXPECT_GT(narrow_height, height);
  const auto [larger, large_height] = after("text_init", {48, 0, 0, 400, 100, 0, 0, 0});
  EXPECT_TRUE(larger);
  EXPECT_NE(large_height, narrow_height);
  // Forces a fresh layout. An equal height shows that the one kept after the font change was
  // already made with the new font.
  state().window.layout_cache.reset();
  EXPECT_EQ(game.value("history_get_height"), large_height) << "a layout of the font before stood";
}

TEST_F(HistoryTest, OnlyAVoicedLineLightsUpAndRedraws) {
  say("A", "silent");
  say("B", "spoken", "vo01");
  game.call(kBegin);
  const auto point_at = [&](double y) {
    game.engine().dispatch_engine_input(CursorEvent{300, y});
    game.step();
    game.call(kUpdate);
    game.step();
    return find_sprite_surface(game.world().sprites, *state().window.history_sprite)->revision;
  };
  // The silent entry covers y 70 to 109 on the screen and the voiced one 110 to 149, so 0, 90 and
  // 130 mean neither, the silent one and the voiced one. The surface's revision rises only when it
  // is redrawn.
  const u64 revision = point_at(0);
  EXPECT_EQ(point_at(90), revision);
  EXPECT_GT(point_at(130), revision);
  EXPECT_EQ(rgba_at(game.picture(), 400, 130), (Rgba{78, 78, 78, 255}));
  game.call("history_end");
  game.step();
  EXPECT_NE(rgba_at(game.picture(), 400, 130), (Rgba{78, 78, 78, 255}));
}

TEST_F(HistoryTest, AClickOnALineReplaysItsVoice) {
  game.call(kBegin);
  // The line just added is always the bottom one, at y 110 to 149, so the click at 130 reaches it
  // in every round.
  const auto click_line_with = [&](const std::string& voice) {
    say("A", "spoken", voice);
    game.engine().dispatch_engine_input(CursorEvent{300, 130});
    game.engine().dispatch_engine_input(MouseButtonEvent{0, true});
    game.call(kUpdate);
    game.engine().dispatch_engine_input(MouseButtonEvent{0, false});
    return loudness();
  };
  EXPECT_GT(click_line_with("vo01"), 0);
  EXPECT_EQ(click_line_with("#"), 0) << "and the last one has stopped";
  game.call({call_group::kText, 53}, {0});
  EXPECT_EQ(click_line_with("vo01"), 0) << "voices are switched off";
}

TEST_F(HistoryTest, FaceSoundsHoldTheirSlotsUntilReplacedOrReleased) {
  const auto free_slots = [&] { return game.world().audio.free_slot_count(sound_group::kButton); };
  const size_t all = free_slots();
  game.call("history_face_enable", {0, 0, 1});
  // The second round replaces both sounds. The count stays two below the start only if each old
  // slot is given back.
  for (int round = 0; round < 2; ++round) {
    game.call("history_face_init", {0, "vo01", 3});
    game.call("history_set_face_sound", {"vo01"});
    EXPECT_EQ(free_slots(), all - 2);
  }
  game.call("history_face_exit");
  EXPECT_EQ(free_slots(), all - 1);
  game.call("history_set_face_sound_release");
  EXPECT_EQ(free_slots(), all);
}

TEST_F(HistoryTest, OnlyLinesAfterACheckpointGetItsButton) {
  game.call("btn_init", {kEmptyString, kEmptyString, 3});
  game.call("history_secondary_icon_enable", {5, 20, 1});
  game.call("history_secondary_icon_init", {0, 8, 9, "speaker", 3});
  say("A", "before");
  game.call("history_save");
  say("A", "after");
  // The newest line follows checkpoint 1 and answers its number; the older line was added before
  // any checkpoint and answers -1.
  EXPECT_EQ(game.value("history_get_secondary_value", {0}), 1);
  EXPECT_EQ(game.value("history_get_secondary_value", {1}), -1);
  game.call(kBegin);
  const auto& buttons = game.runtime().buttons.buttons;
  for (int round = 0; round < 2; ++round) {
    game.step();
    ASSERT_EQ(buttons.size(), 1U);
    const Button& button = buttons.at({3, 0});
    // The enable call gave 5 down and 20 across. The newest line starts at 50 + 60 = 110, so the
    // button is at (100 + 20, 110 + 5).
    EXPECT_EQ(button.pos, (Vec2i{120, 115}));
    EXPECT_EQ(button.gosub_point, 9);
    EXPECT_EQ(button.onmouse_point, 8);
    remove_button(game.runtime().buttons, game.world().sprites, {3, 0});  // it must come back
  }
}

TEST_F(HistoryTest, IconsFollowTheVisibleLines) {
  game.call("btn_init", {kEmptyString, kEmptyString, 3});
  game.call("history_set", {"speaker"});
  // This voice also has a usable number, but the line is added before faces are enabled and so
  // gets no face.
  say("A", "before faces", "vo12_001");
  game.call("history_face_enable", {0, 20, 1});
  game.call("history_face_init", {1, 0, 3});
  say("A", "with a face", "Vo12_002");
  game.call(kBegin);
  game.step();
  const RgbaImage picture = game.picture();
  // Voice icons are 4 by 4 at the left edge of each entry, which start at y 70 and 110.
  EXPECT_EQ(rgba_at(picture, 102, 73), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(rgba_at(picture, 102, 113), (Rgba{255, 0, 0, 255}));
  // The face is the blue IC12, chosen by the 12 in "Vo12_002" whatever the case of its letters.
  EXPECT_EQ(rgba_at(picture, 121, 121), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(game.runtime().buttons.buttons.size(), 1U);

  game.call("history_end");
  game.step();
  EXPECT_TRUE(game.runtime().buttons.buttons.empty());
  EXPECT_EQ(game.world().sprites.sprites.size(), 1U) << "only the hidden text is left";
}

TEST_F(HistoryTest, AFaceIsNumberedOnlyByTwoDigitsAfterVo) {
  game.call("btn_init", {kEmptyString, kEmptyString, 3});
  game.call("history_set", {"speaker"});
  game.call("history_face_enable", {0, 20, 1});
  game.call("history_face_init", {1, 0, 3});
  game.call(kBegin);
  // None of these has two digits after the prefix: one is too short, one has a letter there, and
  // one has a digit followed by a wide character. Each must fall back to IC99, and the newest line
  // stays in the same place, so one pixel serves all rounds.
  for (const char* voice : {"vo1", "vox_001", "vo1あ"}) {
    say("A", "the newest line", voice);
    game.step();
    EXPECT_EQ(rgba_at(game.picture(), 121, 121), (Rgba{255, 0, 255, 255})) << voice;
  }
}

}  // namespace
}  // namespace tova::test
