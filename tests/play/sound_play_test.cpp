#include <gmock/gmock.h>

#include "harness/test_game.h"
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

}  // namespace
}  // namespace tova::test
