/*
 * Builds small games, runs the program on them and checks the message window through lines of the
 * trace log and pixels of dumped frames. Files and script calls are gathered in a TestGame before
 * the run, and a frame can be read back once a run was told to dump it. The comparison test turns
 * each Page into a frame with play_page and then into bytes with pixels_of, so whole pages can be
 * told apart. The last test starts the program itself, to choose its working folder, and puts the
 * result of blank_face there as a decoy.
 */
#include <gmock/gmock.h>

#include <set>

#include "font/built_in_face.h"
#include "harness/test_game.h"
#include "support/font_files.h"

namespace tova::test {
namespace {

// Adds the window's set-up to the script, so a caller adds its text calls after this one.
void open_window(TestGame& game) {
  game.folder.write("default_font.dat", tiny_font());
  game.folder.write("SYSTEM.INI", "[font]\ndef_font_type=4\n");
  game.script.call("text_init", {0, 0, 0, 0, 100, 500, 100, 8});
}

TEST(PlayMessage, ALineIsRevealedInTheGamesOwnFont) {
  TestGame game;
  open_window(game);
  game.script.call("text_set_speed", {50});
  game.script.call("text", {0, game.script.text("AA", 7), kEmptyString, kEmptyString});
  const ProgramRun run = game.play("--trace-text" + game.dump(10) + game.dump(30));
  EXPECT_THAT(run.log, testing::HasSubstr("text args=[0, 16, 268435455, 268435455] reveal_ms=300"));
  EXPECT_THAT(run.log, testing::HasSubstr("text_draw_command_exists=true"));
  EXPECT_THAT(run.log, testing::HasSubstr("name_sprite=None text_panel_visible=true"));
  constexpr Rgba kInk{0, 0, 0, 255};
  // Both probes lie on one row, four pixels apart: at frame 10 the left one is inked and the right
  // one is not yet, at frame 30 the right one is too.
  EXPECT_EQ(rgba_at(game.dumped(10), 125, 501), kInk);
  EXPECT_NE(rgba_at(game.dumped(10), 129, 501), kInk);
  EXPECT_EQ(rgba_at(game.dumped(30), 129, 501), kInk);
}

struct Page {
  gamekit::ScriptOptions script;
  std::string options;
  std::string text;
  // Copies the text unless a page gives its own; members are initialised in order of declaration,
  // so this one must stay below text.
  std::string shown = text;
  int effect = 0;
  bool bitmap_font = false;
};

// White on a dark panel, from (124, 500) on.
RgbaImage play_page(const Page& page) {
  TestGame game(page.script);
  if (page.bitmap_font) game.folder.write("default_font.dat", tiny_font());
  game.folder.write("SYSTEM.INI",
                    fmt::format("[font]\ndef_font_type=4\ndef_font_effect={}\n", page.effect));
  game.script.call("set_font_color", {0xE02060, 0xFFFFFF});
  game.script.call("text_init", {0, 0, 0, 0, 500, 500, 100, 28});
  game.script.call("text", {0, page.text, kEmptyString, kEmptyString});
  // An ASSERT cannot stand in a function that returns a value, so a failed run is recorded here
  // and the frame is read all the same.
  EXPECT_EQ(game.play(page.options + game.dump(5)).exit_code, 0);
  return game.dumped(5);
}

// The bytes of rows 480 to 599 at full width, which take in the text from row 500 down.
std::string pixels_of(const RgbaImage& frame) { return {frame.pixel(0, 480), frame.pixel(0, 600)}; }

TEST(PlayMessage, APageLooksLikeNoOtherAndTheSameHoweverItsTextIsStored) {
  // One string for three languages: each --lang run must show its own part alone, as with cn,
  // which shows 去灯塔.
  const std::string variants = "灯台へ※去灯塔※去燈塔";
  const Page pages[] = {
      {{}, "--nls sjis", "表示<b>ｶﾅ①"},
      {{.encoding = TextEncoding::Gbk}, "--nls gbk", "我<b>在看海"},
      {{.text_utf16 = true}, "--lang jp", variants, "灯台へ"},
      {{.text_utf16 = true}, "--lang cn", variants, "去灯塔"},
      {{.text_utf16 = true}, "--lang tc", variants, "去燈塔"},
      {.text = "A<b>灯"},
      {.text = "A<b>灯", .bitmap_font = true},
      {.text = "A<b>", .bitmap_font = true},
      {.script = {.newer_dialect = true}, .text = "効果", .effect = 0},
      {.script = {.newer_dialect = true}, .text = "効果", .effect = 1},
      {.script = {.newer_dialect = true}, .text = "効果", .effect = 2},
      {.script = {.newer_dialect = true}, .text = "効果", .effect = 3},
  };
  // Starting from a page without visible text makes any page that draws nothing fail as a
  // duplicate.
  std::set<std::string> seen{pixels_of(play_page({.text = "<b>"}))};
  for (const Page& page : pages) {
    SCOPED_TRACE(fmt::format("{} {} effect {}", page.options, page.shown, page.effect));
    const std::string pixels = pixels_of(play_page(page));
    EXPECT_TRUE(seen.insert(pixels).second);
    if (page.options.empty()) continue;
    // Pages with options are drawn again from UTF-8 with the shown text alone, and must match to
    // the byte; the 16-bit setting is kept.
    const gamekit::ScriptOptions plain{TextEncoding::Utf8, page.script.text_utf16};
    // EXPECT_EQ would print both strings of raw pixels on a failure.
    EXPECT_TRUE(pixels == pixels_of(play_page({plain, "--nls utf8", page.shown})));
  }
}

TEST(PlayMessage, TheHistoryShowsTheLinesThatWereClickedAwayAndGivesThemBack) {
  TestGame game;
  open_window(game);
  gamekit::ScriptBuilder& script = game.script;
  const u32 line = script.text("AA", 7);
  script.call("history_init_0x_0x", {0xFF0000, 0x00FF00, 4, 0, 0, 12, 20, 0, 10});
  for (int i = 0; i < 2; ++i) script.call("text", {0, line, kEmptyString, kEmptyString});
  script.call("history_set_rect", {100, 200, 0, 0});
  script.call({call_group::kHistory, 1});
  // The results land in variables 0 and 1, which the text_set_icon trace below shows as 2 and 0:
  // two records, one for each line clicked away.
  script.call({call_group::kHistory, 9}, {}, 0);
  script.call({call_group::kHistory, 8}, {}, 1);
  script.call("history_get_text", {kBankHandleBit | 2, kBankHandleBit | 1, kBankHandleBit, 0});
  script.call("text_set_icon", {gamekit::var(0), gamekit::var(1), 0, 0});  // only for its trace
  // Shows the string that history_get_text put in bank entry 2; the log has its handle as
  // 268435458, which is 268435456 + 2.
  script.call("text", {0, kBankHandleBit | 2, kEmptyString, kEmptyString});
  const ProgramRun run = game.play("--click 10:5,5 --click 20:5,5" + game.dump(40));
  for (const char* expected :
       {"text args=[0, 16, 268435455, 268435455] reveal_ms=0",
        "history_init layout=[10, 0, 20, 12, 0, 0, 4] colors=[0xFF00FF00,0xFFFF0000]",
        "history_begin records=2 height=24", "text_set_icon args=[2, 0, 0, 0]",
        R"(268435458, 268435455, 268435455] name=None body=Some("AA"))"}) {
    EXPECT_THAT(run.log, testing::HasSubstr(expected));
  }
  const RgbaImage frame = game.dumped(40);
  // Green is the second colour given to history_init.
  for (const u32 y : {73, 87}) EXPECT_EQ(rgba_at(frame, 21, y), (Rgba{0, 255, 0, 255}));
}

// The built-in face with every outline emptied, so that whatever it draws stays blank.
Bytes blank_face() {
  const ByteSpan face = built_in_face_bytes();
  Bytes blank(face.begin(), face.end());
  const auto be32 = [&](size_t at) {
    return u32{blank.at(at)} << 24 | u32{blank.at(at + 1)} << 16 | u32{blank.at(at + 2)} << 8 |
           blank.at(at + 3);
  };
  const size_t tables = size_t{blank.at(4)} << 8 | blank.at(5);
  // Table records of 16 bytes follow a 12-byte header, each with its tag first, its offset at 8
  // and its length at 12; the second record starts at 28, so its offset is read at 36. The
  // directory stays as it was, and just the outline bytes become zero.
  for (size_t record = 12; record < 12 + tables * 16; record += 16) {
    if (as_chars(blank).substr(record, 4) != "glyf") continue;
    std::fill_n(blank.begin() + be32(record + 8), be32(record + 12), u8{0});
    return blank;
  }
  // Without this, a face with no such table would come back still able to draw, and the decoy
  // would prove nothing.
  throw std::logic_error("the built-in face has no outlines");
}

// Of the well-known names of system faces, those of another platform are no absolute paths here,
// and must not be read from the folder that the program was started in.
TEST(PlayMessage, TheSystemFaceIsNeverTakenFromTheWorkingFolder) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows these names are the system's own faces, which no test may replace";
#endif
  TestGame game;
  game.folder.write("SYSTEM.INI", "[font]\ndef_font_type=4\n");
  game.script.call("set_font_color", {0xE02060, 0xFFFFFF});
  game.script.call("text_init", {0, 0, 0, 0, 500, 500, 100, 28});
  game.script.call("text", {0, "Tova", kEmptyString, kEmptyString});
  game.write_script();
  const TempFolder started_in;
  // Off Windows, the joined path is relative and so lands below the starting folder, where a
  // lookup by that name would find it.
  for (const char* name : {"msyh.ttc", "msgothic.ttc"})
    started_in.write(Path("C:/Windows/Fonts") / name, blank_face());
  const ProgramRun run =
      run_tova(fmt::format("'{}' --headless {}", game.folder.root().string(), game.dump(5)),
               fmt::format("cd '{}' &&", started_in.path().string()));
  ASSERT_EQ(run.exit_code, 0) << run.log;
  const RgbaImage frame = game.dumped(5);
  int inked = 0;
  for (u32 y = 500; y < 528; ++y) {
    // Counts pixels of the full text colour; had the blank face been used, there would be none and
    // the count would fail.
    for (u32 x = 100; x < 200; ++x) inked += rgba_at(frame, x, y) == Rgba{255, 255, 255, 255};
  }
  EXPECT_GT(inked, 20);
}

}  // namespace
}  // namespace tova::test
