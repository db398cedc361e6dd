// Arguments are in push order: the slot comes last.
#include <gmock/gmock.h>

#include "audio/background_voices.h"
#include "harness/test_game.h"
#include "support/sound_files.h"

namespace tova::test {
namespace {

using namespace call_group;
using namespace sound_flag;

struct SoundGame : TestGame {
  explicit SoundGame(bool dialect = false) : TestGame({.dialect = dialect}) {
    config.audio_enabled = true;
    config.fixed_step_ms = 50;
    folder.write("half.wav", flat_wave(500, 0.5));
    folder.write("quarter.wav", flat_wave(500, 0.25));
    folder.write("eighth.wav", flat_wave(500, 0.125));
  }

  StereoFrame frame_after(int ms) {
    step(ms / 50);
    return static_cast<VirtualOutput*>(world().audio.output())->last_block().back();
  }
  float after(int ms) { return frame_after(ms).right; }
  void play_music(const char* name, i32 slot) { call({kBgm, 0}, {0, 0, 0, 0, kLoop, name, slot}); }
};

constexpr double kClose = 1e-4;

TEST(Music, FadesInLoopsAndFadesOutWithoutFurtherCalls) {
  SoundGame game;
  game.call({kBgm, 2}, {50});
  game.call({kBgm, 0}, {0, 0, 0, 250, kLoop | kFadeIn, "half", 0});
  EXPECT_NEAR(game.after(500), 0.12501, kClose);
  EXPECT_NEAR(game.after(2000), 0.25002, kClose);
  game.call({kBgm, 1}, {1000, 0});
  EXPECT_NEAR(game.after(500), 0.12501, kClose);
  EXPECT_EQ(game.after(500), 0);
  EXPECT_EQ(game.world().audio.free_slot_count(sound_group::kBgm), 2U);
}

TEST(Music, NeverPlaysOnOutOfReach) {
  for (const bool dialect : {false, true}) {
    SCOPED_TRACE(dialect);
    SoundGame game(dialect);
    for (const char* name : {"eighth", "quarter", "half"}) game.play_music(name, 0);
    EXPECT_EQ(game.after(50), 0.5F);
    game.play_music("quarter", -1);  // the old music moves to slot 1
    EXPECT_EQ(game.after(50), 0.75F);
    game.call({kBgm, 1}, {0, 1});
    EXPECT_EQ(game.after(50), 0.25F);
    game.play_music("eighth", -1);
    EXPECT_EQ(game.after(50), 0.375F);
    game.call({kBgm, 1}, {1000, -1});
    game.play_music("half", 0);  // takes the place of one of the fading two
    EXPECT_EQ(game.after(1000), 0.5F);
    game.call({kBgm, 1}, {0, -1});
    EXPECT_EQ(game.after(50), 0);
  }
}

TEST(Music, RestartedAfterAStopIsStillReplacedByTheNext) {
  SoundGame game;
  game.play_music("quarter", 0);
  game.call({kBgm, 1}, {1000, 0});
  game.call({kBgm, 10}, {0, kLoop, 0});
  EXPECT_EQ(game.after(2000), 0.25F);
  game.play_music("half", 0);
  EXPECT_EQ(game.after(50), 0.5F);

  game.call({kBgm, 1}, {1000, 0});  // whereas music that is fading out may finish
  game.play_music("eighth", 0);
  EXPECT_NEAR(game.after(500), 0.25 + 0.125, kClose);
}

TEST(Music, IsPreloadedWithItsByteRangeAndPlayedLater) {
  SoundGame game;
  game.folder.write("parts.wav", wave_file(12000, 2, [](u32 i, u16) {
                      return i < 4000 ? 0.125 : i < 8000 ? 0.5 : 0.25;
                    }));
  game.call({kBgm, 9}, {0, 4 * 8000, 4 * 4000, "parts", 1});
  EXPECT_EQ(game.after(100), 0);
  game.call({kBgm, 10}, {0, kLoop, 1});
  EXPECT_EQ(game.after(50), 0.5F);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(game.after(50), 0.25F);
  EXPECT_EQ(game.runtime().sound.bgm_tracks[1],
            (BgmTrack{LoopFrames{8000, 12000}, "parts", kLoop, true, true}));
}

TEST(Skipping, ShortensFadesAndDropsPassingEffectsAndTheMusicOfSkippedScenes) {
  SoundGame game(true);
  game.play_music("half", 0);
  SkipState& skip = game.runtime().skip;
  skip.skip_gate = 1;
  skip.text_skip_enabled = true;
  game.call({kBgm, 1}, {1600, 0});
  game.call({kSe, 2}, {1, 0, 0, "quarter", 0});
  game.call({kSe, 2}, {1, 0, kEvenWhenSkipping, "eighth", 1});
  EXPECT_NEAR(game.after(50), 0.25 + 0.125, kClose);
  EXPECT_EQ(game.after(500), 0);

  skip.scene_skip = true;
  game.play_music("half", 0);
  EXPECT_EQ(game.after(50), 0);
  EXPECT_EQ(game.world().audio.free_slot_count(sound_group::kBgm), 1U);  // one is reserved
}

TEST(Music, ComesBackFromASaveWithItsLoop) {
  SoundGame game;
  game.folder.write("intro.wav",
                    wave_file(8000, 2, [](u32 i, u16) { return i < 7000 ? 0.5 : 0.25; }));
  game.call({kSe, 2}, {100, kLoop, 0, "eighth", 0});
  SoundState& sound = game.runtime().sound;
  sound.bgm_tracks[1] = {.loop_range = LoopFrames{7000, 99999}, .name = "intro", .loop = true};
  sound.audio_restore_pending = true;
  EXPECT_EQ(game.after(100), 0.5F);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(game.after(100), 0.25F);
}

TEST(Effects, AStoppedSlotDoesNotReachTheSoundThatTookItsPlace) {
  SoundGame game;
  game.call({kSe, 14}, {0, 0});  // unmuting, before any volume was set
  EXPECT_EQ(game.value({kSe, 2}, {100, kLoop, 0, "half", 0}), 0);
  game.call({kSe, 3}, {0, 0});
  EXPECT_EQ(game.value({kSe, 2}, {100, kLoop, 0, "half", -1}), 1);
  game.call({kSe, 3}, {0, 0});
  EXPECT_EQ(game.value({kSe, 2}, {100, 0, 0, "missing", 5}), 0);
  EXPECT_EQ(game.after(1000), 0.5F);
}

TEST(Channels, AmplifyPanAndFollowPrefixes) {
  SoundGame game(true);
  game.call({kVoice, 14}, {10});
  game.call({kSe, 13}, {20});
  game.call({kSe, 17}, {22050, 150, 1, 0, kPendingPan, "half", 3});
  EXPECT_EQ(game.value({kSe, 16}, {3}), 22050);
  const StereoFrame frame = game.frame_after(900);  // at half speed it lasts this long
  EXPECT_NEAR(frame.right, 0.75, kClose);
  EXPECT_NEAR(frame.left, 0.75 * 0.31623, kClose);
  game.call({kSe, 3}, {0, -1});
  game.call({kSe, 8}, {1, 10, "qua", 2});
  game.call({kSe, 2}, {2, 0, 0, "quarter", -1});
  EXPECT_NEAR(game.after(50), 0.025, kClose);
}

TEST(Voices, AListsMembersGetTheirOwnVolumesAndPans) {
  SoundGame game;
  game.folder.write("Sound.csv", "// speakers\r\nh,x\r\n \"HAL\" ,y\r\n7\r\nquar\r\n");
  game.folder.write("both.MIX", voice_list({"half", "missing", "quarter"}));
  game.call({kVoice, 2}, {100});
  game.call({kVoice, 12}, {0, 10, 1});
  game.call({kVoice, 14}, {100});
  game.call({kVoice, 15}, {1});
  game.call({kVoice, 16}, {1, "QU", 0, 0});
  game.call({kVoice, 0}, {0, 0, "both", 0});
  const StereoFrame frame = game.frame_after(50);
  EXPECT_NEAR(frame.left, 0.3, kClose);
  EXPECT_NEAR(frame.right, 0.05, kClose);

  game.call({kVoice, 4}, {1, 100, "half", 0});  // the registry wins, and silences the others
  game.call({kVoice, 7}, {1});
  game.call({kVoice, 0}, {0, 0, "both", 0});
  EXPECT_NEAR(game.frame_after(50).left, 0.5, kClose);
}

TEST(BackgroundVoices, SurviveAFadedResumeAndFreeTheirLaneAtTheEnd) {
  SoundGame game;
  game.call({kVoice, 21}, {100});
  game.call({kVoice, 8}, {0, 0, "half", 2});
  game.call({kVoice, 19}, {0, 1, 2});
  EXPECT_EQ(game.after(1000), 0);
  game.call({kVoice, 19}, {200, 0, 2});
  EXPECT_EQ(game.after(300), 0.5F);
  EXPECT_EQ(game.after(500), 0);
  EXPECT_EQ(game.runtime().sound.bgv_lanes[2].name, "");
}

TEST(BackgroundVoices, ComeBackFromASaveLoopingPausedOrFading) {
  SoundGame game;
  game.call({kVoice, 21}, {100});
  game.call({kText, 56}, {0, kLoop, "eighth", 0});
  game.call({kText, 56}, {0, kLoop, "quarter", 1});
  game.call({kText, 56}, {0, kLoop, "half", 2});
  game.call({kText, 67}, {0, 1, 1});
  game.call({kText, 57}, {400, 2});
  game.step(4);
  SoundState& sound = game.runtime().sound;
  const auto saved = capture_bgv_lanes(sound, game.runtime().clock_ms);
  game.call({kVoice, 9}, {0, -1});
  EXPECT_EQ(game.after(50), 0);

  sound.restored_bgv_lanes = saved;
  game.step();
  EXPECT_NEAR(game.after(100), 0.125 + 0.25, kClose);  // half of the 200 ms that were left
  EXPECT_EQ(game.after(1000), 0.125F);
  game.call({kVoice, 19}, {0, 0, 1});
  EXPECT_EQ(game.after(50), 0.375F);
}

TEST(SoundWaits, LastAsLongAsTheSoundAndEndWithoutOne) {
  for (const bool audible : {true, false}) {
    SoundGame game(true);
    game.config.audio_enabled = audible;
    game.script.call({kVoice, 0}, {0, 0, "half", 0});
    game.script.call({kVoice, 18}, {0});
    game.script.mov(gamekit::var(1), 1);
    game.script.call({kSe, 2}, {1, 0, sound_flag::kWait, "half", 0});
    game.script.mov(gamekit::var(1), 2);
    game.script.idle();
    for (const int stage : {1, 2}) {
      int frames = 0;
      for (; game.var(1) < stage && frames < 100; ++frames) game.step();
      // The sounds last ten frames, and a wait looks again every third frame.
      EXPECT_NEAR(frames, audible ? 12 : 2, 2) << "wait " << stage;
    }
    EXPECT_TRUE(game.runtime().vm.value_stack.empty());
  }
}

}  // namespace
}  // namespace tova::test
