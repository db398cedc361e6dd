#include <gmock/gmock.h>

#include <regex>

#include "harness/script_reports.h"
#include "harness/test_game.h"
#ifdef _WIN32
#include <windows.h>

#include <cstring>

#include "harness/windows_process.h"
#endif
#include "support/patterns.h"

namespace tova::test {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

void expect_error(const ProgramRun& run, const std::string& cause) {
  EXPECT_EQ(run.exit_code, 1) << cause;
  EXPECT_THAT(run.log, ContainsPattern("Error: [\\s\\S]*" + cause));
}

TEST(Launch, RunsTheFramesAskedFor) {
  TestGame game;
  const ProgramRun run = game.play("--frames 7" + game.dump(7));
  EXPECT_EQ(run.exit_code, 0) << run.log;
  EXPECT_THAT(run.out, StartsWith("[headless] After 7 frames the script "));
  EXPECT_EQ(game.dumped(7).width, 1280U);
}

TEST(Launch, SaysWhyAGameCannotBeLoaded) {
  const TempFolder root;
  const auto load = [](const Path& path) { return run_tova("--headless " + path.string()); };
  expect_error(load(root / "missing"), "cannot open the game folder");
  expect_error(load(root.path()), "no loose Script.src");
  root.write("data.pac", "");
  expect_error(load(root.path()), "archives are not supported");
  root.write("Script.src", "Sv20.");
  expect_error(load(root.path()), "5 bytes long");
  // Sparse: it costs no disk, and must cost no memory either.
  root.write("Script.src", "Sv20checkpc..");
  std::filesystem::resize_file(root.write("Text.dat", ""), kMaxFileBytes - 1);
  expect_error(load(root.path()), "Text.dat is too large");
}

// A folder named as typed is told of as where it is: a player who dropped it on the program, or
// started a shortcut, knows of no folder that it was relative to.
TEST(Launch, NamesTheGameFolderWhereItIs) {
  const std::string where = path_to_utf8(std::filesystem::current_path() / "missing-folder");
  const ProgramRun run = run_tova("missing-folder --headless");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.log, HasSubstr("Error: cannot load the game in " + where +
                                 ": cannot open the "
                                 "game folder " +
                                 where + ": "));
}

// A double-click with no game, or a help asked for as other programs take it.
TEST(Launch, TellsAPlayerWhoGaveNoGameWhatToDoAndGivesTheHelpAsked) {
  const ProgramRun none = run_tova("");
  expect_error(none, "no game folder was given. To play a game, ");
  EXPECT_THAT(none.log,
              HasSubstr(kWindows ? "drop its folder, the one that holds Script.src, on tova.exe"
                                 : "start tova with its folder, the one that holds Script.src"));
  expect_error(run_tova("--headless"), "no game folder was given");
  std::vector<std::string> asking = {"-?"};
  if (kWindows) asking.insert(asking.end(), {"/?", "/help", "/HELP"});
  for (const std::string& help : asking) {
    const ProgramRun run = run_tova("'" + help + "'");
    EXPECT_EQ(run.exit_code, 0) << help << run.log;
    EXPECT_THAT(run.out, HasSubstr("GAME_ROOT")) << help;
  }
}

// What a player most often gets wrong in the folder to play: an empty name, which Windows would
// take for the current folder, and a file of the game's in place of its folder.
TEST(Launch, SaysWhatFolderIsWantedWhenGivenAnotherName) {
  TestGame game;
  game.write_script();
  expect_error(run_tova("'' --headless"), "an empty name names no game folder");
  expect_error(
      run_tova(fmt::format("'{}' --headless", (game.folder.root() / "Script.src").string())),
      "that is a file; give the folder that holds Script.src");
}

// Names reach the program, and come back in what it prints, in UTF-8 on every system.
TEST(Launch, PlaysAGameInAFolderNamedBeyondAscii) {
  TestGame game;
  game.write_script();
  const std::string renamed = path_to_utf8(game.temp / path_from_utf8("ゲーム"));
  std::filesystem::rename(game.folder.root(), path_from_utf8(renamed));
  const ProgramRun run = run_tova(fmt::format("'{}' --headless --frames 2", renamed));
  EXPECT_EQ(run.exit_code, 0) << run.log;
  EXPECT_THAT(run_tova(fmt::format("'{}x' --headless", renamed)).log,
              HasSubstr("cannot open the game folder " + renamed + "x"));
}

// Windows has long taken no more than 260 characters, and the C runtime still stops there.
TEST(Launch, PlaysAGameInAFolderWhosePathIsLong) {
  TestGame game;
  game.write_script();
  Path deep = game.temp.path();
  while (path_to_utf8(deep).size() < 300) deep /= std::string(60, 'd');
  std::filesystem::create_directories(deep);
  std::filesystem::rename(game.folder.root(), deep / "game");
  const std::string root = path_to_utf8(deep / "game");
  const ProgramRun run =
      run_tova(fmt::format("'{0}' --headless --frames 2 --dump '2:{0}/2.png'", root));
  EXPECT_EQ(run.exit_code, 0) << run.log;
  EXPECT_THAT(run.out, StartsWith("[headless] After 2 frames the script "));
  EXPECT_TRUE(files::is_regular_file(deep / "game/2.png"));
  // Nor could the C runtime's listing remove them.
  std::filesystem::rename(deep / "game", game.folder.root());
  for (std::error_code ignored; deep != game.temp.path(); deep = deep.parent_path()) {
    std::filesystem::remove(deep, ignored);
  }
}

#ifdef _WIN32
// A windowed program would return at once in a console, and show nothing there: no help, no error,
// no exit code. The flags of a library can make it one, so the built file itself is read.
TEST(Launch, IsAConsoleProgram) {
  const Bytes program = read_whole_file(TOVA_PROGRAM).value();
  IMAGE_DOS_HEADER dos;
  ASSERT_GE(program.size(), sizeof dos);
  std::memcpy(&dos, program.data(), sizeof dos);
  IMAGE_NT_HEADERS64 nt;
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  ASSERT_LE(u64{static_cast<u32>(dos.e_lfanew)} + sizeof nt, program.size());
  std::memcpy(&nt, &program[static_cast<u32>(dos.e_lfanew)], sizeof nt);
  ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
  ASSERT_EQ(nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_CUI);
}

// Windows' own way: a folder quoted with a backslash before its closing quote, as completion writes
// it, takes the quote and the options after it into its name.
TEST(Launch, AnswersAWindowsCommandLineAsItsShellMeansIt) {
  TestGame game;
  game.write_script();
  // What the system makes of "C:\games\some game\" --headless.
  const ProgramRun run = run_tova(fmt::format("'{}\" --headless'", game.folder.root().string()));
  expect_error(run, "holds a quote, which no name can");
}

// Started from the desktop, the program has a console that closes as it ends: what keeps the game
// from starting is shown in a message box as well. From a console that others share, it is not.
// So is a double-click with no game, and a window that cannot be opened.
TEST(Launch, ShowsWhyAGameCannotStartInAMessageBoxWhenItsConsoleIsItsOwn) {
  TestGame game;
  game.write_script();
  const std::string missing = path_to_utf8(std::filesystem::current_path() / "missing-folder");
  const std::vector<std::string> quiet = {"QEL_MESSAGE_BOX=off", "QEL_LOG=info"};
  std::vector<std::string> no_video = quiet;
  no_video.push_back("SDL_VIDEODRIVER=none");
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> variables;
    std::string told;
  } cases[] = {
      {{"missing-folder", "--headless"}, quiet, "Error: cannot load the game in " + missing},
      {{}, quiet, "Error: no game folder was given. To play a game, drop its folder"},
      {{path_to_utf8(game.folder.root()), "--frames", "1"},
       no_video,
       "Error: cannot open a window: "},
  };
  const TempFolder streams;
  for (const auto& [arguments, variables, told] : cases) {
    for (const bool own_console : {true, false}) {
      SCOPED_TRACE(told);
      const int exit_code = run_windows_program(TOVA_PROGRAM, arguments, variables, streams / "out",
                                                streams / "log", own_console);
      std::string log = std::string(as_chars(read_whole_file(streams / "log").value_or(Bytes{})));
      EXPECT_EQ(exit_code, 1);
      EXPECT_EQ(log.find("[message-box] " + told) != std::string::npos, own_console) << log;
    }
  }
}

// What Explorer shows of the program, read as Explorer reads it: its icon, name and version; and
// what the system reads in its manifest: that it knows Windows 8.1 and later, which otherwise tell
// it, and the game's script, that they are Windows 8, and that its boxes take the system's style.
TEST(Launch, CarriesAnIconANameAVersionAndTheSystemsItKnows) {
  const std::wstring program = path_from_utf8(TOVA_PROGRAM).native();
  HMODULE const module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  // The kinds of resource by number, as the narrow names are here.
  constexpr WORD kIconGroup = 14;
  constexpr WORD kManifest = 24;
  EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(kIconGroup)), nullptr);
  HRSRC const manifest_found =
      FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(kManifest));
  ASSERT_NE(manifest_found, nullptr);
  const std::string_view manifest(
      static_cast<const char*>(LockResource(LoadResource(module, manifest_found))),
      SizeofResource(module, manifest_found));
  EXPECT_THAT(manifest, HasSubstr("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"));
  EXPECT_THAT(manifest, HasSubstr("<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>"));
  EXPECT_THAT(manifest, ContainsPattern("name=\"Microsoft.Windows.Common-Controls\" "
                                        "version=\"6.0.0.0\""));
  FreeLibrary(module);

  DWORD ignored = 0;
  std::vector<u8> info(GetFileVersionInfoSizeW(program.c_str(), &ignored));
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(
      GetFileVersionInfoW(program.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
  const auto value = [&](const wchar_t* name) {
    void* found = nullptr;
    UINT length = 0;
    return VerQueryValueW(info.data(), name, &found, &length) ? found : nullptr;
  };
  const auto* name = static_cast<const wchar_t*>(value(L"\\StringFileInfo\\040904B0\\ProductName"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::wstring(name), L"Tova");
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value(L"\\"));
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fmt::format("tova {}.{}.{}\n", HIWORD(fixed->dwFileVersionMS),
                        LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS)),
            run_tova("--version").out);
}

// Those Windows that do not read the manifest hand a program its narrow arguments in the system's
// code page, where a Japanese name is Shift-JIS bytes or question marks.
TEST(Launch, TakesPathsNamedBeyondTheCodePageOnEveryWindows) {
  const TempFolder streams;
  const std::string name = "灯台";
  const int exit_code = run_windows_program(
      TOVA_SHOW_PARSED_PATHS,
      {name, "--font-file", name + "/face.ttf", "--dump", "1:" + name + "/1.png", "--title", name},
      {}, streams / "out", streams / "log");
  std::string shown = std::string(as_chars(read_whole_file(streams / "out").value_or(Bytes{})));
  std::erase(shown, '\r');
  EXPECT_EQ(exit_code, 0);
  // The game's folder is named where it is.
  EXPECT_EQ(shown,
            fmt::format("{1}\n{0}/face.ttf\n{0}/1.png\n{0}\n", name,
                        path_to_utf8(std::filesystem::current_path() / path_from_utf8(name))));
}
#endif

// The links of a game folder may lead anywhere: out of it to the whole machine, or round within it
// so that its few folders look endless.
TEST(Launch, LinksNeitherLeadOutOfTheGameFolderNorListAFolderTwice) {
  if (kNoLinks) GTEST_SKIP() << kNoLinks;
  TestGame game;
  const Path& root = game.folder.root();
  const TempFolder elsewhere;
  game.folder.write("d20/end.txt", "the end");
  for (int depth = 0; depth < 20; ++depth) {
    std::filesystem::create_directories(root / fmt::format("d{}", depth));
    for (const char* name : {"a", "b"}) {
      std::filesystem::create_directory_symlink(fmt::format("../d{}", depth + 1),
                                                root / fmt::format("d{}/{}", depth, name));
    }
  }
  std::filesystem::create_directory_symlink("/", root / "everything");
  std::filesystem::create_symlink(elsewhere.write("secret.txt", "secret"), root / "secret.txt");
  std::filesystem::create_symlink("d20/end.txt", root / "end.txt");

  const ProgramRun run = game.play("--frames 2");
  EXPECT_EQ(run.exit_code, 0) << run.log;
  const std::string warning = "1 more links lead out of the game folder and are passed over";
  EXPECT_EQ(count_of(run.log, warning), 1U) << run.log;
  const AssetResolver& resolver = game.world().resolver;
  EXPECT_FALSE(resolver.has_asset("secret.txt"));
  EXPECT_FALSE(resolver.has_asset("d0/a/end.txt"));
  EXPECT_TRUE(resolver.has_asset("d20/end.txt"));
  EXPECT_TRUE(resolver.has_asset("end.txt"));
}

// Nor does any name of the game's lead out through a link: not a face of its fonts folder, not the
// folder itself, not a test of whether a file is there.
TEST(Launch, NoNameOfTheGamesLeadsOutThroughALink) {
  if (kNoLinks) GTEST_SKIP() << kNoLinks;
  const TempFolder elsewhere;
  elsewhere.write("faces/face.ttf", "not a face");
  elsewhere.write("passwd", "root");
  constexpr std::string_view kRead = "is not a usable TrueType face";

  TestGame game;
  const Path& root = game.folder.root();
  game.folder.write("fonts/own.ttf", "not a face either");
  std::filesystem::create_symlink(elsewhere / "faces/face.ttf", root / "fonts/face.ttf");
  std::filesystem::create_directory_symlink(elsewhere.path(), root / "lnk");
  for (const char* name : {"lnk/passwd", "lnk/nonexistent", "lnk", "fonts/own.ttf", "fonts"}) {
    report(game.script, game.script.call("file_exist", {name}));
  }
  const ProgramRun run = game.play("--frames 2");
  EXPECT_EQ(reports(run.log), "0 0 0 1 1");
  EXPECT_THAT(run.log, HasSubstr(fmt::format("own.ttf {}", kRead)));
  EXPECT_THAT(run.log, Not(HasSubstr(fmt::format("face.ttf {}", kRead))));

  TestGame linked_fonts;
  std::filesystem::create_directories(linked_fonts.folder.root());
  std::filesystem::create_directory_symlink(elsewhere / "faces",
                                            linked_fonts.folder.root() / "fonts");
  EXPECT_THAT(linked_fonts.play("--frames 2").log, Not(HasSubstr(kRead)));
}

// Each DLL of the folder is looked at for the dialect as the game starts. A large one, such as a
// sparse file of 2 GiB, was read whole, and took as much memory.
TEST(Launch, ReadsNoMoreOfADllThanTheDialectNeeds) {
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  TestGame game;
  report(game.script, 7);
  game.script.idle();
  game.write_script();
  game.folder.write("large.dll", "MZ");
  std::filesystem::resize_file(game.folder.root() / "large.dll", (u64{1} << 31) - 1);
  const ProgramRun run =
      run_tova(fmt::format("'{}' --headless --frames 2", game.folder.root().string()),
               "ulimit -v 800000; QEL_LOG=debug");
  EXPECT_EQ(run.exit_code, 0) << run.log.substr(0, 2000);
  EXPECT_EQ(reports(run.log), "7");
  EXPECT_THAT(run.log, testing::Not(testing::HasSubstr("large.dll"))) << "nothing to warn of";
}

// A folder of many DLLs, such as two thousand links to one file of 16 MiB, held the start for as
// long as it took to search them all: the search stops at its bound with one warning.
TEST(Launch, SearchesNoMoreThanItsBoundOfDllsForTheDialect) {
  constexpr int kDlls = 2000;
  TestGame game;
  report(game.script, 7);
  game.script.idle();
  game.write_script();
  const Path first = game.folder.root() / "a0000.dll";
  game.folder.write("a0000.dll", "MZ");
  std::filesystem::resize_file(first, u64{16} << 20);
  for (int dll = 1; dll < kDlls; ++dll)
    std::filesystem::create_hard_link(first, game.folder.root() / fmt::format("a{:04}.dll", dll));
  const ProgramRun run = game.play("--frames 2");
  EXPECT_EQ(run.exit_code, 0) << run.log.substr(0, 2000);
  EXPECT_EQ(reports(run.log), "7");
  const std::string warning =
      "the game's DLLs are searched for the newer dialect no further than 64 of them and 256 MiB "
      "in all: a0016.dll and those after it are passed over";
  EXPECT_EQ(count_of(run.log, warning), 1U) << run.log.substr(0, 2000);
}

TEST(Launch, RefusesBadOptionsAndDumpsItCannotWrite) {
  TestGame game;
  for (const std::string option :
       {"--click 0:1,1", "--click 1:1", "--key 1:Nope", "--wheel 1:nan", "--nls x", "--width -1"}) {
    expect_error(game.play(option), option.substr(0, option.find(' ')));
  }
  expect_error(game.play("--dump 1:" + (game.folder.root() / "Script.src/x").string()),
               "cannot dump frame 1");
  expect_error(game.play("--frames 2" + game.dump(3)), "cannot dump frame 3");
}

#ifndef _WIN32
// Each library that the program loads at start is a cost of every start: one that shows and plays
// nothing loads none of those of windows, sounds, pictures, faces or vector code, nor the C++
// runtime. The system's loader names each library that it maps when asked to.
TEST(Launch, AStartThatShowsNothingLoadsNoLibraryOfWindowsSoundsOrPictures) {
  TestGame game;
  game.script.end();
  game.write_script();
  const ProgramRun run = run_tova(
      fmt::format("'{}' --headless --frames 1", game.folder.root().string()), "LD_DEBUG=files");
  EXPECT_EQ(run.exit_code, 0) << run.log;
  const std::regex mapped(R"(file=(\S+) \[)");
  std::vector<std::string> loaded;
  for (std::sregex_iterator found(run.log.begin(), run.log.end(), mapped), end; found != end;
       ++found) {
    loaded.push_back((*found)[1]);
  }
  EXPECT_THAT(loaded, Contains(StartsWith("libc.so")));
  std::vector<std::string> unwanted = {"libSDL2", "libsndfile", "libmpg123", "libjpeg",    "libpng",
                                       "libhwy",  "libfmt",     "libspdlog", "libfreetype"};
  if (TOVA_RUNTIME_LINKED_IN) unwanted.insert(unwanted.end(), {"libstdc++", "libgcc_s"});
  for (const std::string& library : unwanted) {
    EXPECT_THAT(loaded, Not(Contains(StartsWith(library)))) << run.log;
  }
}
#endif

// The last line says where the game stood, in words, and the address for whoever digs further.
TEST(Launch, EndsWithTheScriptAndSaysWhereItStood) {
  const struct {
    std::function<void(gamekit::ScriptBuilder&)> write;
    int exit_code;
    std::string last_line;
  } cases[] = {
      {[](auto& script) { script.end(); }, 0,
       "[headless] After 1 frame the script has ended at 0x00000010 in Script.src"},
      {[](auto& script) { script.idle(); }, 0,
       "[headless] After 3 frames the script waits for time to pass at 0x"},
      {[](auto& script) {
         script.call("wait", {1, -1});
         script.end();
       },
       0, "[headless] After 3 frames the script waits for a click at 0x"},
      {[](auto& script) { script.word(kOpcodeMark | 0x200); }, 1,
       "[headless] After 1 frame the script stopped at 0x0000000C in Script.src on instruction "
       "512, which Tova does not support"},
      {[](auto& script) { script.call("random"); }, 1,
       "[headless] After 1 frame the script stopped at 0x0000000C in Script.src on system call "
       "ext_0014_0000 (random), which cannot be carried out as the script called it "
       "(too few values, or ones it cannot take)"},
      {[](auto& script) { script.word(0xDEADBEEF); }, 1,
       "[headless] After 1 frame the script stopped at 0x00000010 in Script.src on a fault: "},
  };
  for (const auto& [write, exit_code, last_line] : cases) {
    TestGame game;
    write(game.script);
    const ProgramRun run = game.play("--frames 3");
    EXPECT_EQ(run.exit_code, exit_code) << last_line;
    EXPECT_THAT(run.out, StartsWith(last_line)) << run.log;
    if (exit_code != 0) {
      EXPECT_THAT(run.log, HasSubstr("Error: the script stopped"));
    }
  }
}

TEST(Launch, InjectedInputLastsOneFrame) {
  TestGame game;
  const std::string out =
      game.play(
              "--frames 5 --trace-input --click 2:1279,0 --key 2:Space --wheel 5:-1 "
              "--click-when-hit 1:5,5")
          .out;
  EXPECT_THAT(out, ContainsPattern("frame=2 key_push=0x00800002 [^\n]*mouse=.1279,0."));
  EXPECT_THAT(out, HasSubstr("frame=3 key_push=0x00000000 key_on=0x00000000 key_pull=0x00800002"));
  EXPECT_THAT(out, HasSubstr("frame=5 wheel=-1"));
  EXPECT_THAT(out, HasSubstr("5,5 found no button"));
}

TEST(Launch, DescribesFramesOnlyWhenAsked) {
  TestGame game;
  game.script.call({3, 3}, {0, 50, 100, 1, "#FF0000"});
  game.script.idle();
  const std::string quiet = game.play("--frames 2").log;
  for (const std::string trace : {"trace-sprites", "trace-scene", "trace-render"}) {
    EXPECT_THAT(game.play("--frames 2 --" + trace).log, HasSubstr("[" + trace + "] frame=2"));
    EXPECT_THAT(quiet, Not(HasSubstr("[" + trace + "]")));
  }
  const std::string dump =
      run_tova(game.folder.root().string() + " --headless", "QEL_DEBUG_FRAME=1").log;
  EXPECT_THAT(dump, StartsWith("[QEL_DEBUG] frame=1 "));
  EXPECT_THAT(dump, ContainsPattern("wait pc=[\\s\\S]*sprite.0. tex=[0-9]+ dst=.100,50,"));
  EXPECT_THAT(dump, Not(HasSubstr("frame=2")));
}

}  // namespace
}  // namespace tova::test
