/*
 * Checks how names are resolved to game files, and how the script, its tables and the ini text are
 * read from them. The file lookups run on real folders: a test writes what it needs below
 * temp/game, then opens a resolver on it, and opens another after adding files. The junction case
 * uses prepared answers instead of a disk, and the table and ini cases pass their bytes or text
 * straight to the function under test.
 */
#include "assets/core_assets.h"
#include "assets/file_index.h"
#include "assets/ini_document.h"
#include "assets/script_image.h"
#include "support/bytes.h"
#include "support/link_answers.h"
#include "support/log_capture.h"
#include "support/results.h"
#include "support/temp_folder.h"

namespace tova::test {
namespace {

using testing::HasSubstr;

// The game sits one folder below the temporary one, which leaves room beside it for files that a
// lookup must not reach.
class GameFiles : public testing::Test {
 protected:
  AssetResolver open(TextLanguage language = TextLanguage::Jp) {
    return AssetResolver::open(temp / "game", TextEncoding::ShiftJis, language).value();
  }
  void write(const std::string& name, std::string_view content) {
    temp.write("game/" + name, content);
  }
  // A failed read gives its message, so a mismatch prints the reason instead of stopping the test.
  static std::string text(const Result<Asset, AssetError>& asset) {
    return asset ? std::string(as_chars(asset->bytes)) : asset.error().message;
  }

  TempFolder temp;
};

TEST_F(GameFiles, MatchInAnyCaseWithEitherSlashButNeverOutsideTheRoot) {
  const std::string secret = path_to_utf8(temp.write("secret.txt", "secret"));
  write("Bg/Room.TGA", "room");
#ifdef _WIN32
  // Windows names its files in UTF-16, whatever the code page of the game's own names.
  temp.write(path_from_utf8("game/背景.tga"), "named in Japanese");
#else
  // These bytes are the Shift-JIS form of the name that is asked for in UTF-8 below.
  write("\x94\x77\x8C\x69.tga", "named in Japanese");
#endif
  const AssetResolver resolver = open();
  for (const char* name : {"bg/room.tga", "BG\\ROOM.tga", "./bg//Room.TGA"}) {
    EXPECT_EQ(text(resolver.read_asset(name)), "room") << name;
  }
  EXPECT_EQ(text(resolver.read_asset("背景.tga")), "named in Japanese");
  // The names climb out with either slash, give a full path to a file that does exist, start at a
  // root or a drive, name a folder, or are empty.
  for (const char* name : {"../secret.txt", "bg\\..\\..\\secret.txt", secret.c_str(),
                           "/bg/room.tga", "C:bg/room.tga", "bg", ""}) {
    EXPECT_FALSE(resolver.has_asset(name)) << name;
  }
}

TEST_F(GameFiles, AreFoundThroughAFolderThatLinksBackToTheRoot) {
  if (kNoLinks) GTEST_SKIP() << kNoLinks;
  write("Bg/Room.TGA", "room");
  // The link makes the tree endless, as game/loop/loop and so on all exist. Opening must still
  // finish, and a missing name must still be reported as missing.
  std::filesystem::create_directory_symlink(temp / "game", temp / "game/loop");
  const AssetResolver resolver = open();
  EXPECT_EQ(text(resolver.read_asset("bg/room.tga")), "room");
  EXPECT_FALSE(resolver.has_asset("missing.tga"));
}

// A junction at any part of the way leads out as a link does, for reads and writes alike: Windows'
// answers, as no test can make one there.
TEST(FileIndex, AJunctionOnTheWayOfANameLeadsOut) {
  const std::string root = R"(C:\Games\ro1)";
  // Each answer tells whether the path is a link and where it really leads. save\tova_data leads
  // out of the root, while data is a link too but lands in save, within it.
  const files::LinkAnswers answers = answers_of({
      {root, {false, R"(\\?\C:\Games\ro1)"}},
      {root + R"(\save)", {false, R"(\\?\C:\Games\ro1\save)"}},
      {root + R"(\save\tova_data)", {true, R"(\\?\C:\Users\player\Documents)"}},
      {root + R"(\data)", {true, R"(\\?\C:\Games\ro1\save)"}},
  });
  const Path out = windows_path(R"(save\tova_data)");
  // The result is the part of the name that leaves the root, not the whole name, so the file below
  // it gives the same answer as the folder itself.
  EXPECT_EQ(first_link_out(windows_path(root), out / "system.ini", answers), out);
  EXPECT_EQ(first_link_out(windows_path(root), out, answers), out);
  EXPECT_EQ(first_link_out(windows_path(root), windows_path(R"(data\save000.dat)"), answers),
            std::nullopt);
  EXPECT_EQ(first_link_out(windows_path(root), windows_path(R"(save\save000.dat)"), answers),
            std::nullopt);
}

// The folders are walked without a call for each level, so that a deep folder cannot exhaust the
// stack, and no deeper than any game nests them.
TEST_F(GameFiles, AreListedThroughFoldersNestedAsDeepAsTheBound) {
  std::string deepest;
  for (int depth = 0; depth < 256; ++depth) deepest += "a/";
  write(deepest + "end.txt", "the end");
  EXPECT_EQ(text(open().read_asset(deepest + "end.txt")), "the end");

  // This is the 257th level. An empty folder is enough for the refusal, and open() is called
  // directly because the fixture's helper expects success.
  std::filesystem::create_directory(temp / "game" / path_from_utf8(deepest) / "a");
  const auto refused = AssetResolver::open(temp / "game", TextEncoding::ShiftJis, TextLanguage::Jp);
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error().with_causes(),
              HasSubstr("holds folders nested more than 256 deep, too deep to be a game folder"));
}

TEST_F(GameFiles, AreSearchedInRootThenDataThenLanguageThenListedFolders) {
  write("archive.dat", "pack|..\r\n");
  write("archive_cn.dat", "chinese");
  // Each file holds its own path, so the text read back tells which folder won. Every name exists
  // in two neighbouring places of the order: a in root and data, b in data and chinese, c in
  // chinese and pack.
  for (const char* name : {"a", "data/a", "data/b", "chinese/b", "chinese/c", "pack/c"})
    write(name, name);
  const AssetResolver chinese = open(TextLanguage::Cn);
  EXPECT_EQ(text(chinese.read_asset("a")), "a");
  EXPECT_EQ(text(chinese.read_asset("b")), "data/b");
  EXPECT_EQ(text(chinese.read_asset("c")), "chinese/c");
  // In Japanese the chinese folder is not searched, so the same name falls through to the folder
  // listed in archive.dat.
  EXPECT_EQ(text(open().read_asset("c")), "pack/c");
}

TEST_F(GameFiles, TakeSuffixesOnlyWhenTheNameHasNone) {
  for (const char* name : {"x.bmp", "x.tga", "y.z.tga"}) write(name, name);
  constexpr std::string_view kSuffixes[] = {".tga", ".bmp"};
  const AssetResolver resolver = open();
  // The folder part is not needed for a match, and .tga wins over .bmp because it comes first in
  // the list.
  EXPECT_EQ(text(resolver.resolve_asset_name("elsewhere\\X", kSuffixes)), "x.tga");
  EXPECT_EQ(text(resolver.resolve_asset_name("x.bmp", kSuffixes)), "x.bmp");
  // The ".z" already counts as a suffix, so y.z.tga is not tried.
  EXPECT_FALSE(resolver.resolve_asset_name("y.z", kSuffixes));
}

TEST_F(GameFiles, CoreAssetsNeedOnlyAScript) {
  write("Script.src", "Sv20checkpc..");
  // The right names in the wrong folder must not count; the same content in dll/ then does.
  write("other/system.dll", "QelSystemPathInit QelGetChangeWindowModeTime");
  ASSERT_OK(load_core_assets(open()));
  EXPECT_FALSE(load_core_assets(open())->newer_dialect);
  write("dll/system.dll", "QelSystemPathInit QelGetChangeWindowModeTime");
  EXPECT_TRUE(load_core_assets(open())->newer_dialect);
  // Five bytes are not a whole number of four-byte points.
  write("Point.dat", "12345");
  EXPECT_THAT(error_of(load_core_assets(open())), HasSubstr("Point.dat is damaged"));
}

// The DLL is read a mebibyte at a time, until both names are found, and no further than 16 MiB.
TEST_F(GameFiles, TheDialectIsFoundInTheFirstPiecesOfTheDll) {
  constexpr size_t kPiece = size_t{1} << 20;
  write("Script.src", "Sv20checkpc..");
  // The second name starts 1 MiB and 26 bytes after the first, so the two are never in the same
  // piece. From 14 MiB it starts just past 15 MiB, still within the limit; from 16 MiB even the
  // first lies beyond it.
  const auto dll_with_names_at = [&](size_t at) {
    std::string dll(at, '\0');
    dll.append("QelGetChangeWindowModeTime").append(kPiece, '\0').append("QelSystemPathInit");
    write("system.dll", dll);
    return load_core_assets(open())->newer_dialect;
  };
  EXPECT_TRUE(dll_with_names_at(kPiece - 5)) << "across the end of a piece";
  EXPECT_TRUE(dll_with_names_at(14 * kPiece));
  EXPECT_FALSE(dll_with_names_at(16 * kPiece)) << "past what is read";
}

// Each is a warning, and the game goes on.
TEST(CoreAssets, SayOnceWhatIsWrongWithTheScriptOrItsTexts) {
  // The 32 zeros are 16 bytes of header; each entry after them is a four-byte number and a text
  // ended by zero.
  const auto table = [](const std::string& body) { return from_hex(std::string(32, '0') + body); };
  // あかり, 灯台, の: kanji alone do not tell.
  const Bytes japanese = table("01000000 82A082A982E800  02000000 939491E400  03000000 82CC00");
  const Bytes chinese = table("01000000 B5C6CBFE00");  // 灯塔
  const Bytes point_at_end = from_hex("01000000");     // just past the 13 bytes of the script
  // Points count from the end of the table, so the 2 stored first is point 2, and 12 + 2 gives the
  // 0x0000000E of the warning.
  const Bytes point_beyond = from_hex("02000000 01000000");
  const struct {
    TextEncoding encoding;
    std::optional<Bytes> text_dat;
    Bytes point_dat;
    std::string warning;
  } cases[] = {
      {TextEncoding::ShiftJis, std::nullopt, {}, "there is no Text.dat in "},
      {TextEncoding::Gbk, japanese, {}, "Text.dat reads as Shift-JIS, not as GBK"},
      {TextEncoding::ShiftJis, japanese, point_at_end, ""},
      {TextEncoding::Gbk, chinese, {}, ""},
      {TextEncoding::ShiftJis, japanese, point_beyond,
       "Script.src is cut short or damaged: it ends at 0x0000000D, but point 2 of Point.dat leads "
       "to 0x0000000E"},
  };
  for (const auto& test : cases) {
    const TempFolder game;
    game.write("Script.src", "Sv20checkpc..");
    if (test.text_dat) game.write("Text.dat", *test.text_dat);
    game.write("Point.dat", test.point_dat);
    const LogCapture log("warn");
    ASSERT_OK(load_core_assets(
        AssetResolver::open(game.path(), test.encoding, TextLanguage::Jp).value()));
    // Counting all the lines as well makes an additional warning fail the case, even where the
    // expected one is present.
    EXPECT_EQ(log.lines().size(), test.warning.empty() ? 0 : 1) << test.warning;
    EXPECT_EQ(log.count(test.warning), test.warning.empty() ? 0 : 1) << test.warning;
  }
}

TEST(ScriptImage, PointsCountFromTheEnd) {
  const u32 table[] = {0xFFFFFFFF, 100, 8};
  // Point 1 is the last entry, and 8 + 12 = 20. Point 3 is the first entry, whose value is too
  // large to be an offset, and point 4 is outside the table.
  EXPECT_EQ(resolve_point(table, 0).value(), std::nullopt);
  EXPECT_EQ(resolve_point(table, 1).value(), 20U);
  EXPECT_FALSE(resolve_point(table, 3));
  EXPECT_FALSE(resolve_point(table, 4));
}

TEST(TableEncoding, IsToldFromTheContent) {
  const auto table = [](const std::string& body) { return from_hex(std::string(32, '0') + body); };
  EXPECT_FALSE(is_utf16_text_table(table("01000000 414200  02000000 434400")));
  // The same kind of entries in two-byte units: "AB", then a single kana, each ended by a two-byte
  // zero.
  EXPECT_TRUE(is_utf16_text_table(table("01000000 410042000000  02000000 42300000")));
  EXPECT_FALSE(is_utf16_text_table({}));
  EXPECT_FALSE(is_utf16_file_table(table("62673100")));
  EXPECT_TRUE(is_utf16_file_table(table("62006700")));
}

TEST(Ini, IgnoresCaseSpacesCommentsAndUnusableSizes) {
  // The width is found despite case and spaces, and the line after the semicolon does not replace
  // it. The height is too large to use, so 720 stands in. The last section is never closed, which
  // must not spoil the rest.
  const IniDocument ini = parse_ini_text(
      "[ Graphics ]\r\n DEF_CG_WIDTH = 800 \r\n;def_cg_width=1\ndef_cg_height=4294967295\n"
      "[b]\nkey=second\n[a]\nkey=x=y\n[");
  EXPECT_EQ(graphics_config(ini), (LogicalSize{800, 720}));
  // Both sections have the key and no section is asked for; the value under [a] is given, cut at
  // the first equals sign only.
  EXPECT_EQ(ini_get_str(ini, "KEY"), "x=y");
  EXPECT_EQ(ini_get_int(ini, "key"), std::nullopt);
}

}  // namespace
}  // namespace tova::test
