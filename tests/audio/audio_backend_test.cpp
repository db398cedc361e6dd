/*
 * Runs the audio backend without a device or real time, so that single frames can be checked. The
 * fixture installs an output that only keeps the mixer, and a test then sets the clock and pulls
 * frames by hand. Constant sounds make a heard sample equal to the product of the gains, while
 * ramps make it tell which frame was played. Sounds that have ended are cleared up in
 * update_audio_frame, so tests call it before they look at freed slots or logged errors.
 */
#include "audio/audio_backend.h"

#include <gmock/gmock.h>

#include "support/log_capture.h"
#include "support/results.h"
#include "support/sound_files.h"

namespace tova::test {
namespace {

using namespace sound_group;
using testing::ElementsAre;

// It reports the sounds' own rate, so one rendered frame is one source frame unless a test changes
// the frequency.
struct HandOutput : AudioOutput {
  Result<u32> open() override { return kWaveRate; }
  void start(Mixer& given) override { mixer = &given; }
  // Borrowed from the backend, and null until the output is started.
  Mixer* mixer = nullptr;
};

DecodedSound full_scale() { return {StereoFrames(kWaveRate, {1, 1}), kWaveRate}; }

// Frame i is i / 128, so what is heard tells where it came from.
double ramp_level(u32 frame, u16 = 0) { return frame / 128.0; }
// Only the left side is filled. Dividing by 128 is exact in binary, so positions can be compared
// for equality, but frame 0 sounds the same as silence.
DecodedSound ramp(u32 length) {
  StereoFrames frames(length);
  for (u32 i = 0; i < length; ++i) frames[i].left = static_cast<float>(ramp_level(i));
  return {frames, kWaveRate};
}

struct Backend : testing::Test {
  Backend() { audio.open_output(std::make_unique<HandOutput>()); }

  AudioHandle load(QelSoundGroup group, SoundSource source) {
    return audio.load_into_free_slot(group, "sound", std::move(source)).value();
  }
  StereoFrames render(size_t count) {
    StereoFrames frames(count);
    // The cast holds because the constructor opened this kind of output.
    static_cast<HandOutput*>(audio.output())->mixer->render(frames);
    return frames;
  }
  // Each call also plays one frame, which the position queries below count.
  float level_at(u32 ms) {
    audio.set_sound_clock(ms);
    return render(1)[0].left;
  }
  std::vector<float> ramp_positions(size_t count) {
    std::vector<float> positions;
    for (const StereoFrame frame : render(count)) positions.push_back(frame.left * 128);
    return positions;
  }

  AudioBackend audio;
};

TEST_F(Backend, LevelsMultiplyAndPanSparesTheNearSide) {
  const AudioHandle original = load(kSe, full_scale());
  const AudioHandle sound = audio.duplicate_into_free_slot(original, kButton).value();
  ASSERT_TRUE(audio.set_group_volume(kSe, 8000));  // a duplicate follows its original's group
  ASSERT_TRUE(audio.play_slot(sound, true));
  ASSERT_TRUE(audio.set_channel_volume(sound, 5000));
  audio.set_primary_volume(9000);
  ASSERT_TRUE(audio.set_slot_pan(sound, 1000));
  const StereoFrame frame = render(1)[0];
  // The gains multiply: 0.8 for the group, 0.5 for the channel and 0.9 for the primary volume give
  // 0.36. A pan of 1000 lowers the left side by 10 dB, a factor of 0.31623.
  EXPECT_NEAR(frame.right, 0.36, 5e-4);
  EXPECT_NEAR(frame.left, 0.36 * 0.31623, 5e-4);
  audio.set_primary_volume(0);
  EXPECT_EQ(render(1)[0], StereoFrame{});
}

TEST_F(Backend, MusicStartsLoopsAndEndsAtItsByteRange) {
  const auto play = [&](NativeRange range, bool loop) {
    // Emptying the group first gives every range a free slot, whatever the last one left playing.
    audio.release_group_slots(kBgm);
    const AudioHandle music = load(kBgm, ramp(8));
    // As a mono Ogg file reports itself: half the bytes that its positions count.
    EXPECT_TRUE(audio.set_slot_pcm_metadata(
        music, {.data_bytes = 16, .native_block_align = 4, .kind = {}}));
    EXPECT_TRUE(audio.apply_native_range(music, range));
    return error_of(audio.play_handle(music, loop, 0));
  };
  // Byte positions are divided by the alignment of 4 and rounded down: start at frame 1, go back
  // to 14 / 4 = 3, end before 24 / 4 = 6.
  play({true, 4, 14, 24}, true);
  EXPECT_THAT(ramp_positions(9), ElementsAre(1, 2, 3, 4, 5, 3, 4, 5, 3));
  // An end of 0 means the end of the sound, here frame 8.
  play({true, 20, 8, 0}, true);
  EXPECT_THAT(ramp_positions(5), ElementsAre(5, 6, 7, 2, 3));
  // Going back to frame 100 is impossible in a sound of 8, so the loop returns to frame 0.
  play({true, 4, 400, 12}, true);
  EXPECT_THAT(ramp_positions(4), ElementsAre(1, 2, 0, 1));
  play({true, 4, 0, 12}, false);
  EXPECT_THAT(ramp_positions(4), ElementsAre(1, 2, 0, 0));
  audio.update_audio_frame();
  EXPECT_EQ(audio.free_slot_count(kBgm), 2U);
  // Byte 36 is frame 9, beyond the 8 decoded. The next range starts and ends at frame 2 and so
  // holds nothing.
  EXPECT_EQ(play({true, 36, 0, 0}, true), "native initial byte offset exceeds decoded audio");
  EXPECT_EQ(play({true, 8, 0, 8}, true), "unsupported native byte range outside decoded audio");
}

TEST_F(Backend, ResamplingInterpolatesAcrossTheSeam) {
  const AudioHandle sound = load(kSe, ramp(4));
  ASSERT_TRUE(audio.set_slot_loop_frames(sound, {2, 1000}));
  ASSERT_TRUE(audio.set_slot_frequency(sound, kWaveRate / 2));
  ASSERT_TRUE(audio.play_slot(sound, true));
  // At half the rate each step is half a frame. The loop's end of 1000 is cut to the sound's 4
  // frames, and the 2.5 after 3 lies midway between the last frame and frame 2, where the loop
  // resumes.
  EXPECT_THAT(ramp_positions(10), ElementsAre(0, 0.5, 1, 1.5, 2, 2.5, 3, 2.5, 2, 2.5));
  EXPECT_EQ(error_of(audio.set_slot_frequency(sound, 99)), "invalid sound frequency");
}

TEST_F(Backend, FadesFollowTheClockAndAPauseKeepsThePlace) {
  const AudioHandle voice = load(kVoice, full_scale());
  ASSERT_TRUE(audio.play_handle(voice, true, 100));
  EXPECT_EQ(level_at(25), 0.25F);
  EXPECT_EQ(level_at(100), 1);
  ASSERT_TRUE(audio.set_slot_paused(voice, true, 100));
  EXPECT_EQ(level_at(175), 0.25F);
  EXPECT_EQ(level_at(200), 0);
  EXPECT_FALSE(audio.slot_playback_state(voice).value());
  ASSERT_TRUE(audio.set_slot_paused(voice, false, 100));
  // Resuming does not fade in: the sound stays silent for the whole 100 ms and then returns at
  // full level.
  EXPECT_EQ(level_at(299), 0);
  EXPECT_EQ(level_at(300), 1);
  ASSERT_TRUE(audio.set_slot_pcm_metadata(
      voice, {.sample_rate = kWaveRate, .block_align = 4, .native_block_align = 4, .kind = {}}));
  // Of the frames rendered so far, those at 25, 100, 175 and 300 ms moved the place; the silent
  // ones at 200 and 299 did not.
  EXPECT_EQ(audio.query_native_sound(voice, 6).value(), 4 * 4);  // only the frames that were heard
  ASSERT_TRUE(audio.stop_slot_faded(voice, 100));
  EXPECT_EQ(level_at(350), 0.5F);
  // The first fade keeps its end at 400 ms; this longer one must not stretch it.
  ASSERT_TRUE(audio.stop_slot_faded(voice, 5000));  // too late
  EXPECT_EQ(level_at(400), 0);
  audio.update_audio_frame();
  ASSERT_TRUE(audio.play_slot(voice, false));
  EXPECT_EQ(level_at(400), 1);
}

TEST_F(Backend, QueriesFollowMusicThroughItsFades) {
  const AudioHandle music = load(kBgm, full_scale());
  ASSERT_TRUE(audio.set_slot_pcm_metadata(
      music, {.sample_rate = kWaveRate, .block_align = 4, .native_block_align = 4, .kind = {}}));
  // Time since the last action, playing, status, fade direction, fade time, in use.
  const auto answers = [&] {
    std::vector<i32> values;
    for (const i32 selector : {5, 8, 13, 15, 16, 18}) {
      values.push_back(audio.query_native_sound(music, selector).value());
    }
    return values;
  };
  EXPECT_THAT(answers(), ElementsAre(-1, 0, 0, 0, 0, 1));
  ASSERT_TRUE(audio.play_slot(music, true));
  level_at(4);
  // Music started without a fade still reports one of 10 ms, with direction 1 for fading in.
  EXPECT_THAT(answers(), ElementsAre(4, 1, 5, 1, 10, 1));
  level_at(20);
  EXPECT_EQ(audio.query_native_sound(music, 23).value(), 2 * 4);
  ASSERT_TRUE(audio.stop_slot_faded(music, 500));
  // Right after the stop the fade is only announced, with status 7 and no direction. It reads as
  // fading out, status 3 and direction 2, once frames have been rendered.
  EXPECT_THAT(answers(), ElementsAre(0, 1, 7, 0, 500, 1));
  level_at(120);
  EXPECT_THAT(answers(), ElementsAre(100, 1, 3, 2, 500, 1));
  level_at(520);
  audio.update_audio_frame();
  EXPECT_THAT(answers(), ElementsAre(-1, 0, 5, 0, 500, 0));
}

TEST_F(Backend, QueriesAnswerInPcmBytesOrSayWhatTheyLack) {
  const AudioHandle effect = load(kSe, full_scale());
  ASSERT_TRUE(audio.set_slot_pcm_metadata(effect, {.sample_rate = kWaveRate,
                                                   .data_bytes = 4 * kWaveRate,
                                                   .block_align = 4,
                                                   .native_block_align = 4,
                                                   .kind = SourceKind::Ogg}));
  // In bytes the loop runs from 400 to 120000. The half second rendered below ends at 88200,
  // before the first return.
  ASSERT_TRUE(audio.set_slot_loop_frames(effect, {100, 30000}));
  const AudioHandle copy = audio.duplicate_into_free_slot(effect, kButton).value();
  const AudioHandle list = load(kBgm, full_scale());  // which has no PCM layout
  const AudioHandle empty{kVoice, 0};
  ASSERT_TRUE(audio.play_slot(effect, true));
  ASSERT_TRUE(audio.play_slot(list, false));
  render(kWaveRate / 2);

  // An empty answer stands for a query that must be refused, which differs from one that answers 0
  // or -1.
  constexpr std::optional<i32> kFails;
  const struct {
    AudioHandle slot;
    i32 selector;
    std::optional<i32> answer;
  } cases[] = {
      {effect, 1, 400},     {effect, 2, 120000}, {effect, 3, kFails}, {effect, 4, 176400},
      {effect, 6, 88200},   {effect, 9, 1},      {effect, 10, 1},     {effect, 13, 0},
      {effect, 19, kFails}, {effect, 21, 10000}, {effect, 24, 0},     {copy, 6, -1},
      {copy, 14, 4},        {copy, 19, 0},       {list, 2, kFails},   {list, 6, kFails},
      {list, 10, kFails},   {list, 23, kFails},  {empty, 3, 0},       {empty, 7, 0},
      {empty, 21, 0},       {{kBgm, 1}, 13, 5},  {{kBgm, 2}, 5, 0},   {{kMovie, 1}, 13, 5},
      {{kVoice, 1}, 13, 0},
  };
  for (const auto& [slot, selector, answer] : cases) {
    const Result<i32> given = audio.query_native_sound(slot, selector);
    EXPECT_EQ(given ? std::optional(*given) : kFails, answer)
        << fmt::format("{} {}", slot, selector);
  }
}

TEST_F(Backend, SlotsRunOutButRestartsNeverDo) {
  const AudioHandle music = load(kBgm, full_scale());
  // The group has two slots: the music holds one and this reserves the other, so the next load
  // finds none.
  EXPECT_TRUE(audio.reserve_bgm_slot());
  EXPECT_EQ(error_of(audio.load_into_free_slot(kBgm, "", ramp(1))),
            "no free audio slot in group QelSoundGroup(3)");
  EXPECT_EQ(
      error_of(audio.play_slot({kBgm, 2}, false)),
      "audio handle AudioHandle { group: QelSoundGroup(3), index: 2 } points outside its group");
  ASSERT_TRUE(audio.set_channel_volume(music, 1000));
  for (size_t i = 0; i < 3 * Mixer::kMaxSounds; ++i) ASSERT_TRUE(audio.play_handle(music, true, 0));
  // One sound at a tenth of full volume. If restarts piled up in the mixer, the level would be
  // higher or a play would have failed.
  EXPECT_FLOAT_EQ(level_at(0), 0.1F);
}

TEST_F(Backend, StreamsLoopExactlyAndReportTheirErrors) {
  const auto file = std::make_shared<const Bytes>(wave_file(100, 1, ramp_level));
  const AudioHandle looping = load(kSe, StreamSource{file, 100, kWaveRate});
  ASSERT_TRUE(audio.set_slot_loop_frames(looping, {10, 50}));
  ASSERT_TRUE(audio.play_slot(looping, true));
  for (int heard = 1; heard < 40000;) {
    for (const float position : ramp_positions(64)) {
      if (position == 0) continue;  // frame 0, or the decoder is behind
      // Frames up to 49 are heard once, then 10 to 49 repeat: heard 50 gives 10 + 40 % 40 = 10,
      // and 89 gives 49. Silent frames are not counted, so a slow decoder delays the check without
      // failing it.
      ASSERT_EQ(position, heard < 50 ? heard : 10 + (heard - 10) % 40);
      ++heard;
    }
  }
  ASSERT_TRUE(audio.release_slot(looping));

  const LogCapture log("error");
  // The source claims one frame more than the file holds, so the decoder runs out before the
  // promised end.
  const AudioHandle overstated = load(kSe, StreamSource{file, 101, kWaveRate});
  ASSERT_TRUE(audio.play_slot(overstated, false));
  while (audio.slot_playback_state(overstated).value()) render(64);
  audio.update_audio_frame();
  EXPECT_EQ(log.count("streaming audio decode failed"), 1);
}

// Meant for ThreadSanitizer above all.
TEST_F(Backend, IsSteeredWhileAnotherThreadRenders) {
  const DecodedSound sound = ramp(100);
  // Declared after the sound and destroyed first; its destructor asks the loop to stop and joins
  // it, so no rendering outlasts the test body.
  const std::jthread device([&](const std::stop_token& stop) {
    while (!stop.stop_requested()) render(32);
  });
  for (u32 i = 0; i < 20000; ++i) {
    const AudioHandle slot{kSe, i % 16};
    // Releasing a slot each turn leaves room for the load below, which would fail the test
    // otherwise. Results are ignored where the slot may be empty.
    std::ignore = audio.release_slot(slot);
    audio.set_sound_clock(i);
    ASSERT_TRUE(audio.play_handle(load(kSe, sound), i % 2, i % 3));
    // As 7 and 16 share no factor, 16 turns visit all 16 indexes, in another order than the
    // releases.
    const AudioHandle other{kSe, i * 7 % 16};
    std::ignore = audio.set_slot_pan(other, static_cast<i32>(i));
    std::ignore = audio.set_slot_paused(other, i % 5 == 0, i % 4);
    if (i % 3 == 0) std::ignore = audio.stop_slot_faded(other, i % 7);
    if (i % 8 == 0) audio.update_audio_frame();
  }
}

}  // namespace
}  // namespace tova::test
