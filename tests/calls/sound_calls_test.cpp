// Arguments are in push order: the slot comes last.
#include <gmock/gmock.h>

#include "audio/background_voices.h"
#include "audio/voice_volumes.h"
#include "harness/test_game.h"
#include "runtime/sound_passes.h"
#include "support/sound_files.h"

namespace tova::test {
namespace {

using namespace call_group;
using namespace sound_flag;
using testing::ElementsAre;

// The waves hold one constant level for 500 ms, so an output sample is simply the sum of what is
// playing, each level times its volume. With levels of 0.5, 0.25 and 0.125 the sum tells which
// sounds are heard.
struct SoundGame : TestGame {
  explicit SoundGame(bool newer_dialect = false) : TestGame({.newer_dialect = newer_dialect}) {
    config.audio_enabled = true;
    config.fixed_step_ms = 50;
    folder.write("half.wav", flat_wave(500, 0.5));
    folder.write("quarter.wav", flat_wave(500, 0.25));
    folder.write("eighth.wav", flat_wave(500, 0.125));
  }

  // Runs whole frames of 50 ms and returns the last sample of the last block, so the time should
  // be a multiple of 50. The cast relies on the test world's output being the virtual one.
  StereoFrame frame_after(int ms) {
    step(ms / 50);
    return static_cast<VirtualOutput*>(world().audio.output())->last_block().back();
  }
  float after(int ms) { return frame_after(ms).right; }
  // A slot of -1 leaves the choice of slot to the game.
  void play_music(const char* name, i32 slot) { call({kBgm, 0}, {0, 0, 0, 0, kLoop, name, slot}); }
};

// For levels that pass through a fade, a volume or a pan. Plain sums of the waves are compared
// exactly.
constexpr double kClose = 1e-4;

TEST(Music, FadesInLoopsAndFadesOutWithoutFurtherCalls) {
  SoundGame game;
  // At 50 percent the wave of 0.5 is heard as 0.25. The fades are therefore at their middle when
  // the output is 0.125.
  game.call({kBgm, 2}, {50});
  game.call({kBgm, 0}, {0, 0, 0, 250, kLoop | kFadeIn, "half", 0});
  EXPECT_NEAR(game.after(500), 0.12501, kClose);
  // The wave lasts 500 ms, so hearing it after 2500 ms shows that it loops. At the end of the
  // fade-out its slot is given back without a further stop call.
  EXPECT_NEAR(game.after(2000), 0.25002, kClose);
  game.call({kBgm, 1}, {1000, 0});
  EXPECT_NEAR(game.after(500), 0.12501, kClose);
  EXPECT_EQ(game.after(500), 0);
  EXPECT_EQ(game.world().audio.free_slot_count(sound_group::kBgm), 2U);
}

TEST(Music, NeverPlaysOnOutOfReach) {
  for (const bool newer_dialect : {false, true}) {
    SCOPED_TRACE(newer_dialect);
    SoundGame game(newer_dialect);
    // All three go to slot 0 and each replaces the one before, so only the last is heard.
    for (const char* name : {"eighth", "quarter", "half"}) game.play_music(name, 0);
    EXPECT_EQ(game.after(50), 0.5F);
    game.play_music("quarter", -1);  // the old music moves to slot 1
    EXPECT_EQ(game.after(50), 0.75F);
    // Stopping slot 1 must reach the music that moved there and leave the 0.25 of the new one. If
    // the moved music had lost its slot, no call could stop it any more.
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
  // Playing the slot again during its fade ends the fade. The music is then in full use, so the
  // next one replaces it instead of sounding beside it.
  game.call({kBgm, 10}, {0, kLoop, 0});
  EXPECT_EQ(game.after(2000), 0.25F);
  game.play_music("half", 0);
  EXPECT_EQ(game.after(50), 0.5F);

  game.call({kBgm, 1}, {1000, 0});  // whereas music that is fading out may finish
  game.play_music("eighth", 0);
  // Halfway through the fade of 1000 ms the old 0.5 has come down to 0.25, and the new music adds
  // its 0.125.
  EXPECT_NEAR(game.after(500), 0.25 + 0.125, kClose);
}

TEST(Music, IsPreloadedWithItsByteRangeAndPlayedLater) {
  SoundGame game;
  game.folder.write("parts.wav", wave_file(12000, 2, [](u32 i, u16) {
                      return i < 4000 ? 0.125 : i < 8000 ? 0.5 : 0.25;
                    }));
  // The positions are in bytes, four to a frame of two 16-bit channels. Play starts at frame 4000,
  // where the level is 0.5, and loops from frame 8000, where it is 0.25. The 0.125 at the head of
  // the file must never be heard, and nothing sounds until the next call starts it.
  game.call({kBgm, 9}, {0, 4 * 8000, 4 * 4000, "parts", 1});
  EXPECT_EQ(game.after(100), 0);
  game.call({kBgm, 10}, {0, kLoop, 1});
  EXPECT_EQ(game.after(50), 0.5F);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(game.after(50), 0.25F);
  // The track remembers the loop in frames, with the end of the file filled in as its end.
  EXPECT_EQ(game.runtime().sound.bgm_tracks[1],
            (BgmTrack{LoopFrames{8000, 12000}, "parts", kLoop, true, true}));
}

TEST(Skipping, ShortensFadesAndDropsPassingEffectsAndTheMusicOfSkippedScenes) {
  SoundGame game(true);
  game.play_music("half", 0);
  SkipState& skip = game.runtime().skip;
  skip.skip_gate = 1;
  skip.text_skip_enabled = true;
  // While text is skipped, the fade of 1600 ms takes 100, so after one frame the music is at half
  // its level. The first effect is dropped, and the second plays because of its flag.
  game.call({kBgm, 1}, {1600, 0});
  game.call({kSe, 2}, {1, 0, 0, "quarter", 0});
  game.call({kSe, 2}, {1, 0, kEvenWhenSkipping, "eighth", 1});
  EXPECT_NEAR(game.after(50), 0.25 + 0.125, kClose);
  EXPECT_EQ(game.after(500), 0);

  // The music of a skipped scene makes no sound but still takes up one of the two slots, so calls
  // that refer to it later find it.
  skip.scene_skip = true;
  game.play_music("half", 0);
  EXPECT_EQ(game.after(50), 0);
  EXPECT_EQ(game.world().audio.free_slot_count(sound_group::kBgm), 1U);  // one is reserved
}

TEST(Music, ComesBackFromASaveWithItsLoop) {
  SoundGame game;
  game.folder.write("intro.wav",
                    wave_file(8000, 2, [](u32 i, u16) { return i < 7000 ? 0.5 : 0.25; }));
  // This effect loops before the restore and must be silenced by it, or its 0.125 would be added
  // to each level below.
  game.call({kSe, 2}, {100, kLoop, 0, "eighth", 0});
  SoundState& sound = game.runtime().sound;
  // The loop end lies beyond the 8000 frames of the file and is cut to them. The music starts at
  // its beginning, at 0.5, and then stays in the loop at 0.25.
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
  // The free slot is looked for after the one used last, so the new effect gets slot 1. The second
  // stop of slot 0 then finds nothing, and a missing file answers 0 without disturbing what plays.
  EXPECT_EQ(game.value({kSe, 2}, {100, kLoop, 0, "half", -1}), 1);
  game.call({kSe, 3}, {0, 0});
  EXPECT_EQ(game.value({kSe, 2}, {100, 0, 0, "missing", 5}), 0);
  EXPECT_EQ(game.after(1000), 0.5F);
}

TEST(Effects, AreWaitedForAFrameAtATime) {
  SoundGame game;
  game.call({kSe, 2}, {100, kLoop, 0, "quarter", 3});
  game.call({kSe, 2}, {100, 0, 0, "eighth", 4});
  // The call answers with a wait for as long as the slot is sounding. A slot of -1 asks about all
  // slots, so the looping effect in slot 3 keeps it waiting until it is stopped.
  const auto waits = [&](i32 slot) {
    return std::holds_alternative<Wait>(game.call({kSe, 7}, {slot}));
  };
  EXPECT_TRUE(waits(4));
  EXPECT_FALSE(waits(5));
  game.step(12);  // the effect in slot 4 lasts ten frames
  EXPECT_FALSE(waits(4));
  EXPECT_TRUE(waits(-1));
  game.call({kSe, 3}, {0, 3});
  EXPECT_FALSE(waits(-1));
  EXPECT_TRUE(game.runtime().main.value_stack.empty());
}

TEST(Effects, LoadAndPlayByTheLayoutOfTheirGeneration) {
  SoundGame game;
  // In the older layout call 0 takes a name and a slot, and call 1 takes five values with the name
  // among them.
  EXPECT_EQ(game.value({kSe, 0}, {"half", 3}), 3);
  EXPECT_EQ(game.value({kSe, 1}, {50, kLoop, 0, "quarter", 4}), 4);
  EXPECT_EQ(game.value({kSe, 1}, {100, 0, 0, "#", 4}), 4);  // which leaves the slot alone
  EXPECT_NEAR(game.after(1000), 0.125, kClose);
  game.call({kSe, 6}, {0, 4});

  // The same two numbers now take other values: call 0 only loads, and call 1 plays what its slot
  // holds, looping if its first value is 1. Reading them by the wrong layout would leave values on
  // the stack, which the last check would find.
  game.world().assets.script_calls_time = true;
  EXPECT_EQ(game.value({kSe, 0}, {0, 5, "eighth"}), 5);
  EXPECT_EQ(game.after(50), 0);
  game.call({kSe, 1}, {0, 0, 3});
  game.call({kSe, 1}, {1, 0, 5});
  // Both loaded effects sound together. A second later the one without a loop is over, and the
  // 0.125 goes on.
  EXPECT_EQ(game.after(50), 0.625F);
  EXPECT_EQ(game.after(1000), 0.125F);
  EXPECT_TRUE(game.runtime().main.value_stack.empty());
}

TEST(Effects, KeepTheirVolumeOverARestart) {
  for (const bool newer_dialect : {false, true}) {
    SoundGame game(newer_dialect);
    game.call({kSe, 4}, {0, 30});
    game.call({kSe, 4}, {2, 20});
    const i32 before = game.world().audio.group_volume(sound_group::kSe);
    // Group volumes count in hundredths of a percent. In the newer dialect the volume of 30 is not
    // applied to the effects group, which stays at full, and the restart must keep that
    // difference.
    EXPECT_EQ(before, newer_dialect ? 10000 : 3000);
    game.call("savesystemdata");
    game.restart();
    EXPECT_EQ(game.world().audio.group_volume(sound_group::kSe), before);
    EXPECT_EQ(game.world().audio.group_volume(sound_group::kSpare), 2000);
  }
}

TEST(Levels, FollowTheVolumeAndMuteCalls) {
  using sound_group::kBgv;
  constexpr auto kMusic = sound_group::kBgm, kEffects = sound_group::kSe;
  constexpr auto kVoices = sound_group::kVoice;
  // Each row works on the state that the rows before it left, so their order matters. After every
  // call the answer and the level that reached the mixer are both checked, because a call may
  // store a value without applying it.
  const struct {
    CallId call;
    std::vector<gamekit::Argument> arguments;
    i32 answer;
    QelSoundGroup group;
    i32 raw;
  } steps[] = {
      {{kBgm, 2}, {-3}, 1, kMusic, 0},          {{kBgm, 14}, {}, 1, kMusic, 0},
      {{kBgm, 2}, {40}, 1, kMusic, 0},          {{kBgm, 3}, {}, 40, kMusic, 0},
      {{kBgm, 14}, {0}, 1, kMusic, 4000},       {{kBgm, 6}, {250, 1}, 1, kMusic, 4000},
      {{kBgm, 4}, {}, 100, kMusic, 4000},       {{kSe, 4}, {1, 80}, 1, kEffects, 8000},
      {{kSe, 4}, {0, 30}, 1, kEffects, 8000},   {{kSe, 14}, {1, 1}, 1, kEffects, 3000},
      {{kSe, 14}, {0, 1}, 1, kEffects, 0},      {{kSe, 5}, {7}, 100, kEffects, 0},
      {{kVoice, 3}, {}, 50, kVoices, 5000},     {{kVoice, 24}, {1}, 1, kVoices, 0},
      {{kVoice, 2}, {150}, 1, kVoices, 10000},  // muted or not
      {{kText, 50}, {-20}, 1, kVoices, 10000},  // the text group only stores
      {{kVoice, 11}, {9}, -20, kVoices, 10000}, {{kVoice, 24}, {0}, 1, kVoices, 0},
      {{kText, 68}, {1}, 1, kBgv, 0},           {{kVoice, 21}, {150}, 1, kBgv, 0},
      {{kText, 70}, {}, 150, kBgv, 0},          {{kText, 72}, {0}, 1, kBgv, 0},
      {{kText, 69}, {70}, 1, kBgv, 7000},
  };
  SoundGame game;
  for (const auto& step : steps) {
    SCOPED_TRACE(&step - steps);
    EXPECT_EQ(game.value(step.call, step.arguments), step.answer);
    EXPECT_EQ(game.world().audio.group_volume(step.group), step.raw);
    EXPECT_TRUE(game.runtime().main.value_stack.empty());
  }
}

// Volumes above 100 amplify: 150 percent of 0.5 is 0.75. The pan takes 10 dB from the left side,
// and 10 to the power of -10/20 is 0.31623.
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
  // Names that begin with "qua" get a volume of 10 percent, which turns 0.25 into 0.025.
  game.call({kSe, 8}, {1, 10, "qua", 2});
  game.call({kSe, 2}, {2, 0, 0, "quarter", -1});
  EXPECT_NEAR(game.after(50), 0.025, kClose);
}

TEST(Voices, AListsMembersGetTheirOwnVolumesAndPans) {
  SoundGame game;
  // The comment line gets no number, so "h" is unit 0 and "HAL" unit 1. The voice "half" fits
  // both, and the longer prefix wins whatever its case, quotes or spaces.
  game.folder.write("Sound.csv", "// speakers\r\nh,x\r\n \"HAL\" ,y\r\n7\r\nquar\r\n");
  game.folder.write("both.MIX", voice_list({"half", "missing", "quarter"}));
  game.call({kVoice, 2}, {100});
  game.call({kVoice, 12}, {0, 10, 1});
  game.call({kVoice, 14}, {100});
  game.call({kVoice, 15}, {1});
  game.call({kVoice, 16}, {1, "QU", 0, 0});
  // The list names a missing file, which is passed over. "half" plays at 10 percent of 0.5 on both
  // sides, and "quarter" only on the left, which makes 0.05 + 0.25 = 0.3 there and 0.05 on the
  // right.
  game.call({kVoice, 0}, {0, 0, "both", 0});
  const StereoFrame frame = game.frame_after(50);
  EXPECT_NEAR(frame.left, 0.3, kClose);
  EXPECT_NEAR(frame.right, 0.05, kClose);

  game.call({kVoice, 4}, {1, 100, "half", 0});  // the registry wins, and silences the others
  game.call({kVoice, 7}, {1});
  game.call({kVoice, 0}, {0, 0, "both", 0});
  EXPECT_NEAR(game.frame_after(50).left, 0.5, kClose);
}

TEST(Voices, FollowTheirSpeakersSprite) {
  SoundGame game;
  game.call("sp_set", {0, 0, 1, "bk_white"});
  // The voice follows the middle of this sprite, so the loop below takes half the width from the
  // position it wants.
  Sprite& speaker = *find_sprite(game.world().sprites, *game.runtime().stage.slots.find(1)->sprite);
  const float half_width = static_cast<float>(speaker.cell_size.width / 2);
  game.call({kVoice, 2}, {100});
  game.call({kText, 62}, {20});
  game.call({kText, 63}, {1});
  game.call({kText, 64}, {0, "ha", 1, 0});
  game.call({kVoice, 0}, {0, kLoop, "half", 0});

  // A pan of 2000 takes 20 dB from the far side.
  for (const auto& [centre, left, right] :
       {std::tuple(960.0F, 0.5, 0.5), {2500, 0.05, 0.5}, {480, 0.5, 0.15811}}) {
    speaker.pos.x = centre - half_width;
    const StereoFrame frame = game.frame_after(50);
    EXPECT_NEAR(frame.left, left, kClose) << centre;
    EXPECT_NEAR(frame.right, right, kClose) << centre;
  }
}

// The voice, text and music calls that need no sound. Each takes its own values and no more: the
// one beneath them is still there afterwards.
TEST(SoundCalls, TakeTheirOwnValuesAndAnswer) {
  // Lies under the arguments of each call. A call that takes too many values removes it, and one
  // that takes too few leaves something on top of it.
  constexpr u32 kBeneath = 777;
  // One character more than a name of 32, and refused with 0 where the short name is accepted.
  const std::string long_name(33, 'v');
  // The rows build on one another: a setter is followed by the call that reads its value. The
  // voice volumes come back as they were given, 130 or -5, while those of single units and of the
  // music are cut to the range from 0 to 100.
  const struct {
    CallId call;
    std::vector<gamekit::Argument> arguments;
    i32 answer;
  } steps[] = {
      {{kText, 48}, {1, "half"}, 1},
      {{kText, 49}, {}, 1},
      {{kText, 50}, {130}, 1},
      {{kText, 51}, {}, 130},
      {{kText, 59}, {}, 130},
      {{kText, 60}, {-5}, 1},
      {{kVoice, 3}, {}, -5},
      {{kText, 52}, {1, 2, 3}, 1},
      {{kText, 53}, {0}, 1},
      {{kText, 54}, {}, 0},
      {{kText, 61}, {}, 0},
      {{kVoice, 6}, {-1}, 0},
      {{kVoice, 5}, {0, 0, 4}, 1},
      {{kVoice, 5}, {0, 1, -1}, 1},
      {{kVoice, 13}, {4}, 0},
      {{kVoice, 6}, {-1}, 1},
      {{kVoice, 11}, {4}, -5},
      {{kVoice, 12}, {0, 250, 4}, 1},
      {{kVoice, 11}, {4}, 100},
      {{kVoice, 4}, {1, 70, "x", 5}, 1},
      {{kVoice, 4}, {1, 70, "x", 40}, 0},
      {{kVoice, 7}, {1}, 1},
      {{kVoice, 10}, {1}, 1},
      {{kText, 58}, {1}, 1},
      {{kVoice, 14}, {30}, 1},
      {{kVoice, 15}, {0}, 1},
      {{kVoice, 17}, {}, 0},
      {{kText, 63}, {1}, 1},
      {{kText, 65}, {}, 1},
      {{kVoice, 16}, {0, "ha", 1, 0}, 1},
      {{kVoice, 16}, {0, long_name, 1, 2}, 0},
      {{kVoice, 16}, {1, 0, -1, 3}, 1},
      {{kVoice, 22}, {}, 50},
      {{kText, 71}, {150}, 1},
      {{kText, 70}, {}, 150},
      {{kVoice, 23}, {9}, 1},
      {{kVoice, 22}, {}, 150},
      {{kText, 66}, {3}, 1},
      {{kVoice, 25}, {1, 2}, 1},
      {{kVoice, 26}, {}, 1},
      {{kText, 73}, {1, 2}, 1},
      {{kText, 74}, {}, 1},
      {{kBgm, 11}, {150}, 1},
      {{kBgm, 12}, {}, 100},
      {{kBgm, 13}, {1}, 1},
      {{kBgm, 11}, {-3}, 1},
      {{kBgm, 12}, {}, 0},
      {{kBgm, 13}, {0}, 1},
      {{kBgm, 11}, {40}, 1},
      {{kBgm, 15}, {1}, 1},
      {{kBgm, 16}, {}, 0},
      {{kBgm, 17}, {}, 0},
      {{kBgm, 18}, {}, 0},
  };
  SoundGame game;
  Words& stack = game.runtime().main.value_stack;
  for (const auto& step : steps) {
    SCOPED_TRACE(&step - steps);
    // The stack is laid out afresh, so a row that goes wrong does not spoil the next.
    stack = {kBeneath};
    EXPECT_EQ(game.value(step.call, step.arguments), step.answer);
    EXPECT_THAT(stack, ElementsAre(kBeneath));
  }
  const SoundState& sound = game.runtime().sound;
  EXPECT_TRUE(sound.voice_enabled);
  EXPECT_FALSE(sound.unit_enabled.at(4));
  EXPECT_EQ(sound.voice_info_registry.at(5).name, "x");
  EXPECT_EQ(sound.voice_info_mode, VoiceInfoMode::On);
  EXPECT_EQ(sound.autopan_limit, 3000);
  EXPECT_EQ(sound.autopan_table.at(0).name, "ha");
  EXPECT_EQ(sound.autopan_table.at(3).target, -1);  // only mode 0 clears
  EXPECT_EQ(game.world().audio.primary_volume(), 4000);
  EXPECT_TRUE(sound.bgm_auto_volume_muted);
  const auto name = static_cast<u32>(game.value({kBgm, 8}, {"tide"}));
  EXPECT_EQ(*game.runtime().vm.string_bank.find(name), "tide");
  // These calls are passed over without an effect.
  for (const u16 index : {5, 7, 19}) {
    EXPECT_TRUE(std::holds_alternative<Skip>(game.call({kBgm, index}))) << index;
  }

  const std::pair<CallId, std::vector<gamekit::Argument>> short_of_values[] = {
      {{kVoice, 0}, {1, 2, 3}}, {{kVoice, 4}, {1, 2, 3}}, {{kVoice, 7}, {}},
      {{kVoice, 8}, {1, 2, 3}}, {{kVoice, 9}, {1}},       {{kVoice, 19}, {1, 2}},
      {{kVoice, 20}, {}},       {{kVoice, 21}, {}},
  };
  for (const auto& [call, arguments] : short_of_values) {
    // With nothing beneath the arguments, a call that lacks values has to stop the script instead
    // of making up the rest.
    stack.clear();
    EXPECT_TRUE(std::holds_alternative<Block>(game.call(call, arguments)))
        << fmt::format("{}", call);
  }
}

TEST(Voices, BelongToTheUnitWithTheLongestPrefix) {
  SoundGame game;
  // The comment and the blank line get no number, so the units run from "vo0" as 0 to the last
  // line as 7. The second "vo01" has number 5, but the first of two equal prefixes wins, so vo01b
  // is 1. A line that is only a number takes up a place but is no prefix: the name "5" does not
  // get unit 4.
  game.folder.write("Sound.csv", "//a\nvo0\n\n vo01 ,1\n\"VO01A\"\n-1\n5\nvo01\n/\n,rest");
  for (const auto& [name, unit] :
       {std::pair("vo01a_1", 2), {"vo01b", 1}, {"vo02", 0}, {"VO99x", 3}, {"/x", 6}, {"5", 7}}) {
    EXPECT_EQ(resolve_sound_unit(sound_context(game.world()), name), unit) << name;
  }
}

TEST(BackgroundVoices, SurviveAFadedResumeAndFreeTheirLaneAtTheEnd) {
  SoundGame game;
  game.call({kVoice, 21}, {100});
  game.call({kVoice, 8}, {0, 0, "half", 2});
  // The lane is paused before any time has passed, so all 500 ms of the wave are left when it
  // resumes. After 300 ms the fade of 200 is over and the full 0.5 is heard, and 500 ms later the
  // wave has ended.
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
  // Four frames use up 200 of the 400 ms of the fade on lane 2.
  game.step(4);
  SoundState& sound = game.runtime().sound;
  // The clock is needed to work out how much of a running fade is left. The capture has to come
  // before the stop, which ends all lanes.
  const auto saved = capture_bgv_lanes(sound, game.runtime().clock_ms);
  game.call({kVoice, 9}, {0, -1});
  EXPECT_EQ(game.after(50), 0);

  sound.restored_bgv_lanes = saved;
  game.step();
  // The restored fade starts again from the full level and lasts only the time that was left, so
  // lane 2 is at 0.25 here. Lane 0 adds 0.125, and the paused lane 1 stays silent until the call
  // below resumes it.
  EXPECT_NEAR(game.after(100), 0.125 + 0.25, kClose);  // half of the 200 ms that were left
  EXPECT_EQ(game.after(1000), 0.125F);
  game.call({kVoice, 19}, {0, 0, 1});
  EXPECT_EQ(game.after(50), 0.375F);
}

TEST(SoundWaits, LastAsLongAsTheSoundAndEndWithoutOne) {
  // Without sound a wait has nothing to end it, so it must not begin. Otherwise a game with audio
  // off would hang here.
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
      // The limit of 100 frames makes an endless wait fail the test instead of blocking it.
      for (; game.var(1) < stage && frames < 100; ++frames) game.step();
      // The sounds last ten frames, and a wait looks again every third frame.
      EXPECT_NEAR(frames, audible ? 12 : 2, 2) << "wait " << stage;
    }
    EXPECT_TRUE(game.runtime().main.value_stack.empty());
  }
}

TEST(SoundWaits, LeaveTheCallsOfAButtonsCallbackAlone) {
  SoundGame game(true);
  gamekit::ScriptBuilder& script = game.script;
  const gamekit::Point callback = script.point();
  script.call({kSe, 2}, {1, 0, sound_flag::kWait, "half", 0});
  script.mov(gamekit::var(1), 1);
  script.idle();
  script.place(callback);
  script.call({kSe, 2}, {1, 0, kLoop, "eighth", 1});
  script.ret();

  // This step brings the script into its wait for the first effect before the callback is queued.
  game.step();
  game.runtime().callback_ring.push(callback.id);
  // The callback runs during the wait and starts its own effect by the same call, so both are
  // heard. That call must not be taken for the script's waiting one: variable 1 stays 0 until the
  // first effect has ended.
  EXPECT_EQ(game.after(300), 0.625F);
  EXPECT_EQ(game.var(1), 0);
  EXPECT_EQ(game.after(600), 0.125F);
  EXPECT_EQ(game.var(1), 1);
  EXPECT_TRUE(game.runtime().main.value_stack.empty());
}

}  // namespace
}  // namespace tova::test
