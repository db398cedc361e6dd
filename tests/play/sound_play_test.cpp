#include <gmock/gmock.h>

#include <fstream>

#include "codec/sound/decoded_sound.h"
#include "harness/test_game.h"
#include "support/patterns.h"
#include "support/sound_files.h"

namespace tova::test {
namespace {

using namespace call_group;
using testing::HasSubstr;

// Ends when its voice has been heard.
struct SoundPlay : testing::Test {
  ProgramRun run(const std::string& audio_environment) {
    game.folder.write("line.ogg", encoded(kOggEncoder, wave_file(kWaveRate / 4, 2, two_tones)));
    game.folder.write("damaged.ogg", "OggS, but no more");
    game.script.call({kSe, 2}, {100, 0, 0, "damaged", 0});
    game.script.call({kVoice, 0}, {0, 0, "line", 0});
    game.script.call({kVoice, 18}, {0});
    game.script.end();
    return game.play_aloud(audio_environment);
  }

  TestGame game;
};

TEST_F(SoundPlay, ReachesTheDevice) {
  if (kNoSoundEncoders) GTEST_SKIP() << kNoSoundEncoders;
  const ProgramRun played = run(game.recorder());
  ASSERT_EQ(played.exit_code, 0) << played.log;
  EXPECT_THAT(played.log, HasSubstr("[trace-audio] decode category=5 slot=0"));

  const Bytes heard = game.recorded();
  double energy = 0;
  for (ByteReader samples(heard); samples.remaining() > 0;)
    energy += std::pow(samples.read<float>(), 2);
  // Two channels of a quarter second at amplitude 0.5, and voices start at half volume.
  EXPECT_NEAR(std::sqrt(energy / (2 * kWaveRate / 4)), 0.25 / std::numbers::sqrt2, 0.005);
}

TEST_F(SoundPlay, GoesOnWithoutADevice) {
  const ProgramRun played = run("SDL_AUDIODRIVER=none");
  EXPECT_EQ(played.exit_code, 0) << played.log;
  EXPECT_THAT(played.log, HasSubstr("audio backend initialization failed; audio disabled: "));
}

// ALSA, where SDL falls back on it, would tell each step of its failure to find a card; the player
// hears of it once, at the default level, in words.
TEST_F(SoundPlay, SaysOnceThatTheGamePlaysWithoutADevice) {
  const Path no_cards = game.temp / "alsa.conf";
  std::ofstream{no_cards};
  game.script.idle();
  game.write_script();
  const ProgramRun played = run_tova(
      fmt::format("'{}' --frames 3", path_to_utf8(game.folder.root())),
      "QEL_RENDERER=software SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=" +
          path_to_utf8(no_cards));
  EXPECT_EQ(played.exit_code, 0) << played.log;
  EXPECT_THAT(played.log, testing::Not(HasSubstr("ALSA lib")));
  EXPECT_THAT(played.log, ContainsPattern("no sound device could be opened \\(.+\\); the game "
                                          "plays without sound"));
  EXPECT_EQ(std::ranges::count(played.log, '\n'), 1) << played.log;
}

// FLAC of `frames` of stereo silence: a few tens of kilobytes that decode to eight bytes a frame.
Bytes silence(u64 frames) {
  const TempFolder temp;
  const std::string command = fmt::format(
      "head -c {} /dev/zero | flac -s -0 --lax -b 65535 --force-raw-format --endian=little "
      "--sign=signed --channels=2 --bps=16 --sample-rate=44100 - -o '{}'",
      frames * 4, path_to_utf8(temp / "silence.flac"));
  if (std::system(command.c_str()) != 0) return {};
  return read_whole_file(temp / "silence.flac").value_or(Bytes{});
}

// Each sound has its bound, a gibibyte, but a game may load as many as it has slots. Those that
// the budget of decoded sounds cannot hold are refused as they decode, and a sound longer than any
// may be is refused by its length before it is decoded: the first took the machine, the second
// peaked at three gibibytes before it was refused.
TEST(SoundHold, SoundsBeyondWhatMayBeHeldAreRefusedBeforeTheyAreDecoded) {
  if (kNoSoundEncoders) GTEST_SKIP() << kNoSoundEncoders;
  if (!kAddressSpaceCanBeBounded) GTEST_SKIP() << "the address space cannot be bounded";
  constexpr int kSlots = 16;
  TestGame game;
  game.folder.write("long.flac", silence(kMaxSoundFrames));
  game.folder.write("too_long.flac", silence(kMaxSoundFrames + 65536));
  game.script.call({kSe, 0}, {"too_long.flac", 0});
  for (int slot = 0; slot < kSlots; ++slot) game.script.call({kSe, 0}, {"long.flac", slot});
  game.script.idle();
  game.write_script();
  // A frame decodes one such sound: it touches all the bytes that a frame may.
  const ProgramRun run =
      run_tova(fmt::format("'{}' --headless --frames {}", game.folder.root().string(), kSlots + 8),
               "ulimit -v 3200000; QEL_LOG=warn");
  ASSERT_EQ(run.exit_code, 0) << run.log.substr(0, 2000);
  EXPECT_THAT(run.log, HasSubstr("asset=too_long.flac failed: a sound of 134283264 frames would "
                                 "pass the 134217728 frames that one sound may hold"));
  size_t refused = 0;
  for (size_t at = run.log.find("MiB that decoded sounds may hold"); at != std::string::npos;
       at = run.log.find("MiB that decoded sounds may hold", at + 1))
    ++refused;
  EXPECT_EQ(refused, kSlots - 2U) << "two fit in 2 GiB" << run.log.substr(0, 3000);
}

}  // namespace
}  // namespace tova::test
