// What a game maker reads at QEL_LOG=warn of a file that is damaged, cut short or missing: the file
// that was read, or the names looked for and where, and what is wrong with it.
#include <gmock/gmock.h>

#include <filesystem>

#include "gamekit/movie_writer.h"
#include "harness/test_game.h"

namespace tova::test {
namespace {

using testing::HasSubstr;

// Takes its bytes by value, so the caller's stay whole for the next case. It only shortens if keep
// is below the size, since resize would otherwise add zeros.
Bytes truncated(Bytes bytes, size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// Goes through a file because the writer works on a game folder. The bytes are read back before
// the temporary folder goes out of scope.
Bytes png_of(const RgbaImage& image) {
  const TempFolder folder;
  gamekit::GameFolder(folder.path()).write_png("a.png", image);
  return read_whole_file(folder / "a.png").value();
}

// Each case puts one damaged or missing thing into a new game, plays the real program for 30
// frames and looks for the message in its log. The game must still end with exit code 0, as damage
// is to be reported and not to stop the play.
TEST(DamagedFiles, AreToldOfWithTheFileAndTheReason) {
  // The pixels are opaque and vary from one to the next, so they compress badly. The encoded files
  // stay long enough that a cut at 100 or 200 bytes falls well inside them.
  const RgbaImage noise = gamekit::paint_image(
      64, 64, [](u32 x, u32 y) { return 0xFF000000 | ((x * 2654435761U) ^ (y * 40503U)); });
  const Bytes movie = gamekit::encode_movie(3, [&](u32) { return noise; });
  Bytes scrambled = movie;
  // Overwrites 64 bytes in the middle and leaves the length, the beginning and the end alone. The
  // movie can thus be opened, and the damage is met among its pictures.
  for (size_t at = scrambled.size() / 2; at < scrambled.size() / 2 + 64; ++at) scrambled[at] = 0xA5;

  const struct {
    const char* what;
    std::function<void(TestGame&)> make;
    // Part of a line of the log. A text that begins with a slash gets the game's folder put before
    // it, {root} is replaced by that folder, and any other text is looked for as it stands.
    std::string told;  // after the game's folder
  } cases[] = {
      {"random bytes for a picture",
       [](TestGame& game) {
         game.folder.write("sky.png", std::string(100, '\x5A'));
         game.script.call("sp_set_ex", {0, 0, 0, 1, "sky"});
       },
       "/sky.png: not a BMP, TGA, PNG or JPEG image (VRX, GE and VRX3 images are not supported)"},
      {"a picture cut short",
       [&](TestGame& game) {
         // The first 200 bytes keep the signature, so the file is known as a PNG and the report is
         // of a cut and not of an unknown format.
         game.folder.write("sky.png", truncated(png_of(noise), 200));
         game.script.call("sp_set_ex", {0, 0, 0, 1, "sky"});
       },
       "/sky.png: PNG is damaged: the file is truncated"},
      {"a picture not found",
       [&](TestGame& game) {
         // Neither this file nor the one without an extension is among the names tried, so both
         // are passed over although they hold a good picture.
         game.folder.write("sky.jpeg", png_of(noise));
         game.folder.write("sky", png_of(noise));
         game.script.call("sp_set_ex", {0, 0, 0, 1, "sky"});
       },
       "sprite resource sky not found: none of sky.vrx, sky.mpg, sky.tga, sky.bmp, sky.png, "
       "sky.jpg in "},
      {"random bytes for a movie",
       [](TestGame& game) {
         game.folder.write("beam.mpg", std::string(4096, '\x5A'));
         game.script.call("movie_play", {0, "beam"});
       },
       "movie_play beam failed: {root}/beam.mpg: not a movie: neither MPEG nor ASF"},
      {"random bytes for a movie sprite",
       [](TestGame& game) {
         game.folder.write("beam.mpg", std::string(4096, '\x5A'));
         game.script.call("sp_set_ex", {0, 0, 0, 1, "beam"});
       },
       "cannot open the movie {root}/beam.mpg: not a movie: neither MPEG nor ASF"},
      {"a movie with damaged pictures",
       [&](TestGame& game) {
         // Only the end of the message is compared, which names the file. What is wrong with the
         // pictures is left open.
         game.folder.write("beam.mpg", scrambled);
         game.script.call("movie_play", {0, "beam"});
       },
       " in {root}/beam.mpg"},
      {"a movie cut short",
       [&](TestGame& game) {
         game.folder.write("beam.mpg", truncated(movie, movie.size() / 2));
         game.script.call("movie_play", {0, "beam"});
       },
       "{root}/beam.mpg ends early: the file is cut short: it ends without the end code of its "
       "stream"},
      {"a movie sprite cut short",
       [&](TestGame& game) {
         // This cut leaves 100 bytes where the case above keeps half of the movie, and both must
         // give the same reason.
         game.folder.write("beam.mpg", truncated(movie, 100));
         game.script.call("msp_set_loop_sp_ep", {0, 0, 1, 0, 0, 0, 0, "beam"});
         game.script.call("msp_wait", {0});
       },
       "{root}/beam.mpg ends early: the file is cut short: it ends without the end code of its "
       "stream"},
      {"a damaged file passed over for the next extension",
       [&](TestGame& game) {
         // The order of the names is that of the message for a picture not found, where .mpg comes
         // before .png. The bad movie is therefore met first, and the good picture only after it.
         game.folder.write("sky.mpg", std::string(4096, '\x5A'));
         game.folder.write("sky.png", png_of(noise));
         game.script.call("sp_set_ex", {0, 0, 0, 1, "sky"});
       },
       "cannot open the movie {root}/sky.mpg: not a movie: neither MPEG nor ASF; sky.png is tried "
       "instead"},
      {"a button sound not found",
       [](TestGame& game) {
         game.script.call("btn_init", {"bell", 0x0FFFFFFF, 1});
       },
       "button sound bell could not load: asset not found: none of bell, bell.ogg, bell.wav, "
       "bell.wma, bell.mix in {root}"},
      {"a button sound that cannot be decoded",
       [](TestGame& game) {
         game.folder.write("bell.wav", std::string(100, '\x5A'));
         // The name is the second argument here and the first in the case before, so both sounds
         // of a button are covered.
         game.script.call("btn_init", {0x0FFFFFFF, "bell", 1});
       },
       "button sound bell could not load: cannot decode {root}/bell.wav: "},
      {"a damaged save",
       [](TestGame& game) {
         game.folder.write("save/save000.dat", std::string(600, '\x5A'));
         game.script.call("load", {0});
       },
       "[trace-save] load slot=0 file present but has no resumable snapshot: {root}/save/"
       "save000.dat: "},
      {"texts cut short",
       [](TestGame& game) {
         game.script.call("text", {0, "A line of the story", 0x0FFFFFFF, 0x0FFFFFFF});
         game.script.idle();
         // Text.dat exists only once the script is written, so this case writes it itself instead
         // of leaving that to the loop below.
         game.write_script();
         const Path texts = game.folder.root() / "Text.dat";
         // Taking three bytes from the end damages the last text and leaves those before it whole.
         std::filesystem::resize_file(texts, std::filesystem::file_size(texts) - 3);
       },
       "{root}/Text.dat is cut short or damaged: its last text has no end"},
      {"no SYSTEM.INI", [](TestGame&) {},
       "[trace-assets] SYSTEM.INI open failed: asset not found: no SYSTEM.INI in {root}"},
  };
  for (const auto& [what, make, told] : cases) {
    SCOPED_TRACE(what);
    TestGame game({.newer_dialect = true});
    make(game);
    // A case that has written its script already is left alone. Writing again would replace the
    // texts that it has just cut short.
    if (!std::filesystem::exists(game.folder.root() / "Script.src")) {
      game.script.idle();
      game.write_script();
    }
    const std::string root = game.folder.root().string();
    const ProgramRun run =
        run_tova(fmt::format("'{}' --headless --frames 30", root), "QEL_LOG=warn");
    EXPECT_EQ(run.exit_code, 0) << run.log;
    std::string expected = told;
    if (const size_t at = expected.find("{root}"); at != std::string::npos) {
      // The 6 is the length of {root}. One replacement is enough, as no text names the folder
      // twice.
      expected.replace(at, 6, root);
    } else if (expected.starts_with('/')) {
      expected = root + expected;
    }
#ifdef _WIN32
    std::ranges::replace(expected, '/', '\\');  // the folders of the paths that it names
#endif
    EXPECT_THAT(run.log, HasSubstr(expected)) << run.log;
  }
}

// Folders nested deeper than any game's are refused, as a folder of too many files is, where they
// once took the whole of the stack that a Windows program has, and ended it without a word.
TEST(DamagedFiles, AGameFolderNestedTooDeepIsRefused) {
  // The game itself is complete and could be played, so the depth of its folders is the one reason
  // for the refusal. Unlike a damaged file, this ends the program with exit code 1.
  TestGame game;
  game.script.idle();
  game.write_script();
  Path deep = game.folder.root();
  // Far beyond the limit of 256. Each level adds two characters, so the path grows by 2800 and
  // stays below the 4096 that Linux allows.
  for (int depth = 0; depth < 1400; ++depth)
    ASSERT_TRUE(std::filesystem::create_directory(deep /= "a"));
  const ProgramRun run = game.play("--frames 2");
  EXPECT_EQ(run.exit_code, 1) << run.log;
  EXPECT_THAT(run.log,
              HasSubstr(fmt::format(
                  "{} holds folders nested more than 256 deep, too deep to be a game folder",
                  game.folder.root().string())));
}

// A log read through a pipe whose reader has gone is lost, and the game plays on to its end.
TEST(DamagedFiles, ALogThatNobodyReadsAnyMoreEndsNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows ends no program for writing into a closed pipe";
#else
  TestGame game;
  // Keeps the script busy for a while, so that the program goes on logging after the reader has
  // gone.
  game.script.call("wait", {0, 300});
  game.script.end();
  game.write_script();
  const TempFolder streams;
  // The program's log goes into a pipe to true, which reads nothing and exits at once. A pipeline
  // returns the code of its last command, so the program's own code is written to a file from
  // inside the brackets. Ended by SIGPIPE, it would leave 141 there and not 0.
  const std::string command =
      fmt::format("(QEL_LOG=debug '{}' '{}' --headless --frames 100 2>&1; echo $? >'{}') | true",
                  TOVA_PROGRAM, game.folder.root().string(), (streams / "exit").string());
  // This says only that the pipeline ran. The line below judges the program.
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(as_chars(read_whole_file(streams / "exit").value()), "0\n");
#endif
}

}  // namespace
}  // namespace tova::test
