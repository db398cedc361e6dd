// What the command line makes of the program's arguments, and what it refuses.
#include "app/command_line.h"

#include <gmock/gmock.h>

namespace tova {
namespace {

using ::testing::HasSubstr;

// The program's name goes in front because the parser expects it as argv[0]. The pointers are
// collected only after that insertion, which may move the strings they point into.
Result<std::variant<LaunchOptions, NothingToRun>> parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "tova");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

// Meant for arguments that launch something: an error is reported and yields default options so
// that the test can go on, while a request for help would make std::get throw.
LaunchOptions parsed(const std::vector<std::string>& arguments) {
  auto result = parse(arguments);
  if (!result) ADD_FAILURE() << result.error().with_causes();
  return result ? std::get<LaunchOptions>(*result) : LaunchOptions{};
}

TEST(CommandLine, TakesValuesInEitherFormAndRepeatedOptionsInOrder) {
  // The empty string after --title is a value like others, and the game's folder may stand between
  // options.
  const LaunchOptions options =
      parsed({"--headless", "--frames=3", "--click", "2:10,20", "game", "--nls", "GBK",
              "--click=5:-1,2", "--title", "", "--wheel", "1:-2.5", "--trace-text"});
  EXPECT_EQ(options.config.game_root.filename(), "game");
  EXPECT_TRUE(options.config.game_root.is_absolute());
  EXPECT_TRUE(options.headless);
  EXPECT_TRUE(options.frames_given);
  EXPECT_EQ(options.config.diagnostic_frames, 3U);
  ASSERT_EQ(options.plan.clicks.size(), 2U);
  EXPECT_EQ(options.plan.clicks[0].frame, 2U);
  EXPECT_EQ(options.plan.clicks[0].what, (Vec2i{10, 20}));
  EXPECT_EQ(options.plan.clicks[1].what, (Vec2i{-1, 2}));
  EXPECT_EQ(options.config.encoding, TextEncoding::Gbk);
  EXPECT_EQ(options.config.title, "");
  ASSERT_EQ(options.plan.wheels.size(), 1U);
  EXPECT_EQ(options.plan.wheels[0].what, -2.5f);
  EXPECT_TRUE(options.config.trace.text);
  EXPECT_FALSE(options.config.trace.script);

  // After "--" a name that looks like an option is the game's folder.
  const LaunchOptions odd = parsed({"--frames", "1", "--", "--game"});
  EXPECT_EQ(odd.config.game_root.filename(), "--game");
  // The flag tells a frame count that was asked for from the default one.
  EXPECT_FALSE(parsed({"game"}).frames_given);
}

TEST(CommandLine, RefusesWhatItCannotTakeAndSaysWhy) {
  // Each error is matched as a part of the full message, so a case may stop early, as the one for
  // 4294967296 does before the upper limit. That number is 2 to the 32nd, one more than 32 bits
  // hold. A value like -1 is taken and then fails its range, while --headless after --title is
  // seen as an option and leaves the title without a value. No argument and an empty argument are
  // told apart.
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } kCases[] = {
      {{}, "no game folder was given"},
      {{"--headless"}, "no game folder was given"},
      {{"game", "other"}, "other is a second game folder, after game"},
      {{"game", "--bogus"}, "--bogus is no option"},
      {{"game", "-x"}, "-x is no option"},
      {{"game", "--frames", "1", "--frames", "2"}, "--frames is given more than once"},
      {{"game", "--frames"}, "--frames needs a value, N"},
      {{"game", "--title", "--headless"}, "--title needs a value, TEXT"},
      {{"game", "--headless=yes"}, "--headless takes no value"},
      {{"game", "--width", "0"}, "--width: 0 is no number from 1 to 16384"},
      {{"game", "--width", "-1"}, "--width: -1 is no number from 1 to 16384"},
      {{"game", "--frames", "4294967296"}, "--frames: 4294967296 is no number from 0 to"},
      {{"game", "--nls", "latin1"}, "--nls: latin1 is none of sjis|gbk|utf8"},
      {{"game", "--click", "0:1,1"}, "--click: \"0:1,1\" is not a valid F:X,Y"},
      {{"game", "--click", "1:1"}, "--click: \"1:1\" is not a valid F:X,Y"},
      {{"game", "--key", "1:Nope"}, "--key: \"1:Nope\" is not a valid F:NAME"},
      {{"game", "--wheel", "1:inf"}, "--wheel: \"1:inf\" is not a valid F:DELTA"},
      {{"game", "--wheel", "1:+-2.5"}, "--wheel: \"1:+-2.5\" is not a valid F:DELTA"},
      {{"game", "--dump", "1:"}, "--dump: \"1:\" is not a valid F:PATH"},
      {{""}, "an empty name names no game folder"},
  };
  for (const auto& [arguments, error] : kCases) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(arguments, " ")));
    const auto result = parse(arguments);
    // The error may be read only once the parse is known to have failed, so this check has to end
    // the test.
    ASSERT_FALSE(result);
    EXPECT_THAT(result.error().with_causes(), HasSubstr(error));
  }
}

TEST(CommandLine, AnswersHelpAndVersionWithNothingToRun) {
  for (const char* asked : {"--help", "-h", "-?", "--version"}) {
    SCOPED_TRACE(asked);
    // The question comes last, behind an option that is refused by itself, and must still be
    // answered.
    const auto result = parse({"game", "--bogus", asked});
    ASSERT_TRUE(result);
    EXPECT_TRUE(std::holds_alternative<NothingToRun>(*result));
  }
}

}  // namespace
}  // namespace tova
