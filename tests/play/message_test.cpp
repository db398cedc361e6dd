#include <gmock/gmock.h>

#include <set>

#include "harness/test_game.h"
#include "support/font_files.h"

namespace tova::test {
namespace {

TEST(PlayMessage, ALineIsRevealedInTheGamesOwnFont) {
  TestGame game;
  game.folder.write("default_font.dat", tiny_font());
  game.folder.write("SYSTEM.INI", "[font]\ndef_font_type=4\n");
  game.script.call("text_init", {0, 0, 0, 0, 100, 500, 100, 8});
  game.script.call("text_set_speed", {50});
  game.script.call("text", {0, game.script.text("AA", 7), kEmptyString, kEmptyString});
  const ProgramRun run = game.play("--trace-text" + game.dump(10) + game.dump(30));
  EXPECT_THAT(run.log, testing::HasSubstr("text args=[0, 16, 268435455, 268435455] reveal_ms=300"));
  EXPECT_THAT(run.log, testing::HasSubstr("text_draw_command_exists=true"));
  constexpr Rgba kInk{0, 0, 0, 255};
  EXPECT_EQ(rgba_at(game.dumped(10), 125, 501), kInk);
  EXPECT_NE(rgba_at(game.dumped(10), 129, 501), kInk);
  EXPECT_EQ(rgba_at(game.dumped(30), 129, 501), kInk);
}

struct Page {
  gamekit::ScriptOptions script;
  std::string options;
  std::string text;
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
  EXPECT_EQ(game.play(page.options + game.dump(5)).exit_code, 0);
  return game.dumped(5);
}

std::string pixels_of(const RgbaImage& frame) { return {frame.pixel(0, 480), frame.pixel(0, 600)}; }

TEST(PlayMessage, APageLooksLikeNoOtherAndTheSameHoweverItsTextIsStored) {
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
      {.script = {.dialect = true}, .text = "効果", .effect = 0},
      {.script = {.dialect = true}, .text = "効果", .effect = 1},
      {.script = {.dialect = true}, .text = "効果", .effect = 2},
      {.script = {.dialect = true}, .text = "効果", .effect = 3},
  };
  std::set<std::string> seen{pixels_of(play_page({.text = "<b>"}))};
  for (const Page& page : pages) {
    SCOPED_TRACE(fmt::format("{} {} effect {}", page.options, page.shown, page.effect));
    const std::string pixels = pixels_of(play_page(page));
    EXPECT_TRUE(seen.insert(pixels).second);
    if (page.options.empty()) continue;
    const gamekit::ScriptOptions plain{TextEncoding::Utf8, page.script.text_utf16};
    EXPECT_TRUE(pixels == pixels_of(play_page({plain, "--nls utf8", page.shown})));
  }
}

}  // namespace
}  // namespace tova::test
