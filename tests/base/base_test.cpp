#ifdef _WIN32
#include <windows.h>
// This one needs the types of the one above.
#include <tlhelp32.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cmath>
#include <csignal>

#include "base/arithmetic.h"
#include "base/debug_text.h"
#include "base/environment.h"
#include "base/handle.h"
#include "base/image.h"
#include "base/prefix_code.h"
#include "base/text_encoding.h"
#include "base/utf8.h"
#include "support/bit_writer.h"
#include "support/bytes.h"
#include "support/link_answers.h"
#include "support/log_capture.h"
#include "support/results.h"
#include "support/temp_folder.h"

namespace tova::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(Arithmetic, FloatsBecomeIntegersWithoutUndefinedCases) {
  EXPECT_EQ(trunc_sat(NAN), 0);
  EXPECT_EQ(trunc_sat(-2.9F), -2);
  EXPECT_EQ(trunc_sat(2147483648.0F), INT32_MAX);
  EXPECT_EQ(trunc_sat(-INFINITY), INT32_MIN);
  EXPECT_EQ(trunc_sat<u8>(-3.0), 0);
  EXPECT_EQ(trunc_sat<u32>(1e20F), UINT32_MAX);
  EXPECT_EQ(trunc_or_min(NAN), INT32_MIN);
  EXPECT_EQ(trunc_or_min(2147483648.0F), INT32_MIN);
  EXPECT_EQ(trunc_or_min(2147483647.5), INT32_MAX);
}

TEST(TextEncoding, RoundTripsTheWindowsCodePagesStrictly) {
  EXPECT_EQ(decode_text(TextEncoding::ShiftJis, from_hex("82A0 5C 8740")).value(), "あ\\①");
  EXPECT_EQ(encode_text(TextEncoding::ShiftJis, "あ\\①").value(), from_hex("82A0 5C 8740"));
  EXPECT_EQ(encode_text(TextEncoding::Gbk, "汉").value(), from_hex("BABA"));
  EXPECT_FALSE(encode_text(TextEncoding::ShiftJis, "汉"));
  EXPECT_FALSE(decode_text(TextEncoding::ShiftJis, from_hex("41 82")));
  EXPECT_FALSE(decode_text(TextEncoding::Utf8, from_hex("ED A0 80")));
  EXPECT_EQ(decode_text_lossy(TextEncoding::ShiftJis, from_hex("41 82")), "A\uFFFD");
  EXPECT_EQ(decode_utf16_lossy(from_hex("00D8 4100 42")), "\uFFFDA");
  // A trail byte of 0x5C is no backslash, and a bad pair costs one character, not the rest.
  EXPECT_EQ(decode_text(TextEncoding::ShiftJis, from_hex("955C 5C")).value(), "表\\");
  EXPECT_EQ(decode_text(TextEncoding::Gbk, from_hex("D75C 5C")).value(), "譢\\");
  EXPECT_EQ(decode_text_lossy(TextEncoding::ShiftJis, from_hex("8241 82A0")), "\uFFFDAあ");
  EXPECT_FALSE(encode_text(TextEncoding::Gbk, "é😀"));
  EXPECT_FALSE(encode_text(TextEncoding::ShiftJis, "\xE3\x81"));
}

TEST(TextEncoding, ReadsAndWritesUtf16WithSurrogatePairs) {
  EXPECT_EQ(encode_utf16("a😀"), from_hex("6100 3DD8 00DE"));
  EXPECT_EQ(decode_text(TextEncoding::Utf8, from_hex("FFFE 6100 3DD8 00DE")).value(), "a😀");
  EXPECT_EQ(decode_text(TextEncoding::Utf8, from_hex("FEFF 0061 D83D DE00")).value(), "a😀");
  EXPECT_FALSE(decode_text(TextEncoding::Utf8, from_hex("FFFE 00DE 6100")));
  EXPECT_FALSE(decode_text(TextEncoding::Utf8, from_hex("FFFE 4230 61")));
  EXPECT_EQ(decode_text_lossy(TextEncoding::Utf8, from_hex("FFFE 3DD8 4230 61")), "\uFFFDあ\uFFFD");
}

TEST(TextEncoding, AByteOrderMarkOverridesTheCodePage) {
  for (const char* bytes : {"EFBBBF E38182", "FFFE 4230", "FEFF 3042"}) {
    EXPECT_EQ(decode_text(TextEncoding::Gbk, from_hex(bytes)).value(), "あ") << bytes;
  }
}

TEST(Utf8, CutsAndTrimsByCharacter) {
  EXPECT_EQ(cut_to_bytes("aあい", 6), "aあ");
  EXPECT_EQ(cut_to_characters("aあい", 2), "aあ");
  EXPECT_EQ(trim("\u3000 a b\n"), "a b");
  EXPECT_EQ(trim(" "), "");
  EXPECT_EQ(to_utf8(to_utf32("aé😀")), "aé😀");
}

TEST(Environment, ReadsDecimalAndHexadecimalNumbers) {
  const std::pair<const char*, std::optional<u32>> cases[] = {
      {" 0x1A0 ", 416}, {"0x+10", 16}, {"+7", 7}, {"+0x10", {}}, {"4294967296", {}}, {"-0", {}}};
  for (const auto& [text, number] : cases) {
#ifdef _WIN32
    _putenv_s("TOVA_TEST_NUMBER", text);
#else
    setenv("TOVA_TEST_NUMBER", text, 1);
#endif
    EXPECT_EQ(env_u32("TOVA_TEST_NUMBER"), number) << text;
  }
}

#ifdef _WIN32
// A test program has no manifest that asks Windows for UTF-8, so its narrow environment is in the
// system's code page, as every program's is on those Windows that ignore such a manifest.
TEST(Environment, GivesTextBeyondTheCodePageInUtf8) {
  _wputenv_s(L"TOVA_TEST_TEXT", L"\u706F\u53F0/1.png");
  EXPECT_EQ(env_text("TOVA_TEST_TEXT"), "灯台/1.png");
}
#endif

TEST(Log, TheLongestMatchingTargetDecides) {
  const LogCapture log("warn,qel_vm=debug,qel_vm::task=off");
  TOVA_DEBUG("qel_vm::runtime", "{}", debug_text(std::optional(Handle<"SpriteHandle">{7})));
  TOVA_ERROR("qel_vm::task", "silenced");
  TOVA_INFO("other", "too verbose");
  TOVA_WARN("other", "{}", debug_text(std::vector<std::string>{"a\"", "b"}));
  EXPECT_THAT(log.lines(), ElementsAre("Some(SpriteHandle(7))", R"(["a\"", "b"])"));
}

TEST(PrefixCode, ReadsCodesOfEveryDepthAndRefusesClashes) {
  const Codeword codewords[] = {{0b1, 1, 10}, {0b011, 3, -5}, {1, 32, 99}};
  const PrefixCode code = PrefixCode::build(codewords, 2).value();
  const Bytes bytes = BitWriter().put("011 1").put(1, 32).put("010").bytes();
  BitReader bits(bytes);
  EXPECT_EQ(code.read(bits), -5);
  EXPECT_EQ(code.read(bits), 10);
  EXPECT_EQ(code.read(bits), 99);
  EXPECT_EQ(code.read(bits), std::nullopt);
  EXPECT_EQ(bits.read(32), 0x40000000U);
  EXPECT_TRUE(bits.overrun());

  const Codeword clashing[] = {{0b01, 2, 0}, {0b01101, 5, 1}};
  EXPECT_FALSE(PrefixCode::build(clashing, 3));
}

TEST(SharedPixels, AWriteNeverShowsInACopy) {
  RgbaImage image = RgbaImage::transparent(1, 1).value();
  const RgbaImage copy = image;
  image.pixels.edit()[0] = 9;
  EXPECT_EQ(copy.pixel(0, 0)[0], 0);
  EXPECT_FALSE(RgbaImage::transparent(INT64_MAX, 2));
}

TEST(Files, AWriteThatFailsPartWayLeavesTheOldFileAndNothingElse) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no limit on a file's size to make a write fail part way";
#else
  const TempFolder folder;
  const Path path = folder / "save/slot.dat";
  ASSERT_OK(replace_file(path, from_hex("01 02")));

  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  const rlimit tight{1000, before.rlim_max};
  std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &tight);
  const Result<> written = replace_file(path, Bytes(100000));
  setrlimit(RLIMIT_FSIZE, &before);

  EXPECT_THAT(error_of(written), HasSubstr("slot.dat"));
  EXPECT_EQ(read_whole_file(path).value(), from_hex("01 02"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "save"), {}), 1);
  EXPECT_FALSE(read_file_range(path, 1, 2));
#endif
}

// A range is read from the file that was opened, and what cannot be read fails naming the path
// and why, as the size of the path would.
TEST(Files, ARangeIsReadFromItsOffsetOrFailsSayingWhy) {
  const TempFolder folder;
  const Path path = folder / "data.dat";
  ASSERT_OK(replace_file(path, from_hex("01 02 03")));
  EXPECT_EQ(read_file_range(path, 1, 2).value(), from_hex("02 03"));
  EXPECT_EQ(read_file_range(path, 3, 0).value(), Bytes());
  const struct {
    Path path;
    u64 offset, length;
    std::string reason;
  } kFailures[] = {
      {path, 2, 2, "the file ends too early"},
      {path, 4, 0, "the file ends too early"},
      {folder / "missing.dat", 0, 0, "No such file or directory"},
      {folder.path(), 0, 0, "Is a directory"},
  };
  for (const auto& [failing, offset, length, reason] : kFailures) {
    EXPECT_EQ(error_of(read_file_range(failing, offset, length)),
              fmt::format("cannot read {}: {}", path_to_utf8(failing), reason));
  }
#ifndef _WIN32
  // A named pipe that nothing writes to is refused at once, not waited on.
  const Path pipe = folder / "pipe.dat";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(error_of(read_file_range(pipe, 0, 0)),
            fmt::format("cannot read {}: Operation not supported", path_to_utf8(pipe)));
#endif
}

TEST(Files, KeepNamesBeyondAsciiAndReplaceAFileThatIsThere) {
  const TempFolder folder;
  const Path path = folder / path_from_utf8("セーブ😀/slot.dat");
  ASSERT_OK(replace_file(path, from_hex("01")));
  ASSERT_OK(replace_file(path, from_hex("02 03")));
  EXPECT_EQ(read_whole_file(path).value(), from_hex("02 03"));
  const auto entry = *std::filesystem::directory_iterator(folder.path());
  EXPECT_EQ(path_to_utf8(entry.path().filename()), "セーブ😀");
  EXPECT_EQ(path_to_utf8(path_from_utf8("a\xFF")), "a\uFFFD");
#ifdef _WIN32
  // A Windows name may hold half of a surrogate pair, which UTF-8 cannot.
  EXPECT_EQ(path_to_utf8(Path(L"a\xD83D")), "a\uFFFD");
#endif
}

// Another process than this one, that runs as long as the test does.
unsigned long running_process() {
#ifdef _WIN32
  // Whatever starts a test under Wine is a Unix process, which Windows' calls cannot see: the first
  // process of the system's own, then.
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  unsigned long found = 0;
  for (bool more = Process32FirstW(snapshot, &entry); more && found == 0;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID != 0 && entry.th32ProcessID != GetCurrentProcessId()) {
      found = entry.th32ProcessID;
    }
  }
  CloseHandle(snapshot);
  return found;
#else
  return static_cast<unsigned long>(getppid());
#endif
}

// Holds a file open, and locked, as a writer does while it writes.
class HeldByAWriter {
 public:
#ifdef _WIN32
  explicit HeldByAWriter(const Path& path) : file_(path, std::ios::binary | std::ios::app) {}

 private:
  std::ofstream file_;
#else
  explicit HeldByAWriter(const Path& path) : descriptor_(open(path.c_str(), O_WRONLY)) {
    EXPECT_EQ(flock(descriptor_, LOCK_EX), 0);
  }
  ~HeldByAWriter() { close(descriptor_); }
  HeldByAWriter(const HeldByAWriter&) = delete;
  HeldByAWriter& operator=(const HeldByAWriter&) = delete;

 private:
  int descriptor_;
#endif
};

// Whose writer runs is told by its lock: a process may run under the number of one that wrote and
// was killed, and a number that names no process here may be a writer's on another machine that
// shares the folder.
TEST(Files, AWriteRemovesWhatAKilledWriteOfTheSameFileLeft) {
  const TempFolder folder;
  const auto left_by = [&](std::string_view file, unsigned long process) {
    const Path temporary = folder / fmt::format("{}.{}.tmp", file, process);
    EXPECT_OK(replace_file(temporary, from_hex("07")));
    return temporary;
  };
  constexpr unsigned long kEnded = 999999999;  // above any process number
  const Path stale = left_by("slot.dat", kEnded);
  const unsigned long runs = running_process();
  ASSERT_NE(runs, 0U);
  const Path number_taken = left_by("slot.dat", runs);
  const Path written = left_by("slot.dat", kEnded - 1);
  const HeldByAWriter writer(written);
  const Path other = left_by("other.dat", kEnded);
  const Path unlike = folder / "slot.dat.+1.tmp";
  ASSERT_OK(replace_file(unlike, from_hex("07")));

  ASSERT_OK(replace_file(folder / "slot.dat", from_hex("01")));
  for (const Path& gone : {stale, number_taken}) EXPECT_FALSE(files::is_regular_file(gone));
  for (const Path& kept : {written, other, unlike}) EXPECT_TRUE(files::is_regular_file(kept));
}

// A game may leave links under the names that a write uses, its temporary's or its own: the write
// replaces them and never goes through them. A copy is checked and made in the same way.
TEST(Files, AWriteGoesThroughNoLinkAndACopyIsBounded) {
  if (kNoLinks) GTEST_SKIP() << kNoLinks;
  const TempFolder folder;
  const Path victim = folder.write("victim", "kept");
  const Path path = folder / "save/slot.dat";
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::create_symlink(victim, fmt::format("{}.{}.tmp", path.string(), getpid()));
  std::filesystem::create_symlink(victim, path);
  ASSERT_OK(replace_file(path, from_hex("01 02 03")));
  ASSERT_OK(replace_file_with_copy(folder / "copy.dat", path, 3, from_hex("09")));
  EXPECT_EQ(read_whole_file(folder / "copy.dat").value(), from_hex("09 02 03"));
  EXPECT_THAT(error_of(replace_file_with_copy(folder / "copy.dat", path, 2)),
              HasSubstr("too large"));
  EXPECT_EQ(as_chars(read_whole_file(victim).value()), "kept");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);

  std::filesystem::create_symlink(victim, folder / "save/out");
  std::filesystem::create_symlink("slot.dat", folder / "save/in");
  std::filesystem::create_symlink("missing", folder / "save/broken");
  EXPECT_TRUE(files::links_out_of(folder / "save/out", folder / "save"));
  EXPECT_TRUE(files::links_out_of(folder / "save/broken", folder / "save"));
  EXPECT_FALSE(files::links_out_of(folder / "save/in", folder / "save"));
  EXPECT_FALSE(files::links_out_of(path, folder / "save"));
}

// Windows tells a link by its reparse point and where it ends by the name of what it opens, which
// holds every link on the way followed and names as the disk spells them.
TEST(Files, ALinkLeadsOutWhereWindowsSaysThatItEndsOutsideTheFolder) {
  constexpr u32 kFolder = 0x10;
  constexpr u32 kReparsePoint = 0x400;
  EXPECT_TRUE(files::is_link_reparse_point(kFolder | kReparsePoint, 0xA0000003));  // a junction
  EXPECT_TRUE(files::is_link_reparse_point(kReparsePoint, 0xA000000C));   // a symbolic link
  EXPECT_FALSE(files::is_link_reparse_point(kReparsePoint, 0x9000001A));  // a file in the cloud
  EXPECT_FALSE(files::is_link_reparse_point(kFolder, 0));

  const std::string root = R"(C:\Games\ro1)";
  const std::string link = root + R"(\save)";
  const struct {
    const char* what;
    std::optional<std::string> root_ends_at;
    AnsweredPath answer;
    bool leads_out;
  } cases[] = {
      {"a junction to the player's documents",
       R"(\\?\C:\Games\ro1)",
       {true, R"(\\?\C:\Users\player\Documents)"},
       true},
      {"a junction to a folder of the game",
       R"(\\?\C:\Games\ro1)",
       {true, R"(\\?\C:\Games\ro1\data\save)"},
       false},
      {"a link to the game folder itself",
       R"(\\?\C:\Games\ro1)",
       {true, R"(\\?\C:\Games\ro1)"},
       false},
      {"a junction to another game whose name begins with this one's",
       R"(\\?\C:\Games\ro1)",
       {true, R"(\\?\C:\Games\ro10\save)"},
       true},
      {"a junction to the folder above", R"(\\?\C:\Games\ro1)", {true, R"(\\?\C:\Games)"}, true},
      {"a link that leads nowhere", R"(\\?\C:\Games\ro1)", {true, std::nullopt}, true},
      {"a game folder reached through a junction",
       R"(\\?\D:\ro1)",
       {true, R"(\\?\D:\ro1\save)"},
       false},
      {"a game folder that cannot be opened",
       std::nullopt,
       {true, R"(\\?\C:\Games\ro1\data)"},
       true},
      {"a folder that is no link, whatever its name says",
       R"(\\?\C:\Games\ro1)",
       {false, R"(\\?\C:\Users)"},
       false},
  };
  for (const auto& [what, root_ends_at, answer, leads_out] : cases) {
    SCOPED_TRACE(what);
    const files::LinkAnswers answers = answers_of({{root, {false, root_ends_at}}, {link, answer}});
    EXPECT_EQ(files::links_out_of(windows_path(link), windows_path(root), answers), leads_out);
  }

  // The system's own answers of a plain folder, as Windows gives them under Wine too.
  const TempFolder folder;
  const Path inside = folder / "save";
  std::filesystem::create_directory(inside);
  const files::LinkAnswers& system = files::system_link_answers();
  EXPECT_FALSE(system.is_link(inside));
  ASSERT_TRUE(system.final_path(inside) && system.final_path(folder.path()));
  EXPECT_EQ(*system.final_path(inside), *system.final_path(folder.path()) / "save");
  EXPECT_FALSE(system.final_path(folder / "missing"));
  EXPECT_FALSE(files::links_out_of(inside, folder.path()));
}

}  // namespace
}  // namespace tova::test
