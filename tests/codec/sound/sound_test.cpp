/*
 * Checks that sound files of several formats decode to the expected stereo frames, that unusable
 * input ends in an error, and that lists of voices are recognised, loaded and mixed. Input comes
 * from generators such as wave_file and voice_list, so the expected lengths and samples follow
 * from their arguments. Decoding and mixing calls draw on the HoldBudget of their test, and errors
 * are compared as text.
 */
#include <gmock/gmock.h>

#include "base/text_encoding.h"
#include "codec/sound/decode.h"
#include "codec/sound/sound_reader.h"
#include "codec/sound/source_format.h"
#include "codec/sound/voice_list.h"
#include "support/log_capture.h"
#include "support/media.h"
#include "support/results.h"
#include "support/sndfile_leak.h"
#include "support/sound_files.h"

namespace tova::test {
namespace {

using testing::ElementsAre;
using testing::Optional;
using testing::StartsWith;

TEST(SoundDecoding, EveryFormatKeepsItsLengthTimingAndChannels) {
  HoldBudget budget;
  constexpr u32 kFrames = 20000;
  struct Case {
    std::string_view encoder;
    double tolerance;
  };
  for (const Case& test :
       {Case{"", 2e-5}, {kFlacEncoder, 2e-5}, {kOggEncoder, 0.03}, {kMp3Encoder, 0.03}}) {
    for (const u16 channels : {1, 2}) {
      // Skipping leaves the whole test, so the plain wave case stands first in the list and is
      // still checked where there are no encoders.
      if (!test.encoder.empty() && kNoSoundEncoders) GTEST_SKIP() << kNoSoundEncoders;
      SCOPED_TRACE(fmt::format("{}, {} channels", test.encoder, channels));
      Bytes file = wave_file(kFrames, channels, two_tones);
      if (!test.encoder.empty()) file = encoded(test.encoder, file);
      const auto sound = decode_wma_source(file, budget);
      ASSERT_EQ(error_of(sound), "");
      ASSERT_EQ(sound->frame_count(), kFrames);
      EXPECT_EQ(sound->sample_rate, kWaveRate);
      for (u32 i = 2000; i < kFrames - 2000; ++i) {
        ASSERT_NEAR((*sound->frames)[i].left, two_tones(i, 0), test.tolerance);
        // With one channel, channels - 1 is 0, so the right side must repeat the left.
        ASSERT_NEAR((*sound->frames)[i].right, two_tones(i, channels - 1), test.tolerance);
      }
      const SourceFormat format = probe_source_format(file, *sound).value();
      // The size is that of 16-bit PCM whatever the source: 20000 stereo frames make 80000 bytes.
      EXPECT_EQ(format.data_bytes, kFrames * channels * 2);
      EXPECT_EQ(format.native_block_align, test.encoder == kOggEncoder ? 4 : channels * 2);

      file.resize(file.size() / 2);
      // Half a file may fail or give a shorter sound; what it must not do is claim the full
      // length.
      if (const auto half = decode_audio(file, budget)) {
        EXPECT_LT(half->frame_count(), kFrames);
      }
    }
  }
}

TEST(SoundDecoding, RefusesWhatItCannotPlay) {
  HoldBudget budget;
  EXPECT_EQ(error_of(decode_audio(wave_file(9, 6, two_tones), budget)),
            "unsupported audio channel configuration");
  EXPECT_EQ(error_of(decode_audio(wave_file(0, 2, two_tones), budget)),
            "audio decode produced no samples");
  // Most of these open like a known format and then hold nothing usable, so the choice of decoder
  // succeeds and the decoder itself has to refuse.
  for (const std::string_view junk :
       {"", "text", "RIFF....WAVE", "OggS....", "fLaC", "\xFF\xFB..", "ID3......."}) {
    EXPECT_NE(error_of(decode_audio(as_byte_span(junk), budget)), "") << junk;
  }
  EXPECT_THAT(error_of(decode_wma_source(as_byte_span("\x30\x26\xB2\x75............"), budget)),
              StartsWith("wma open failed: "));
}

TEST(SoundDecoding, TakesTheFirstTwoChannelsOfWholeFrames) {
  constexpr float kSamples[] = {0.1F, 0.2F, 0.3F, 0.4F, 0.5F, 0.6F, 0.7F};
  const std::pair<size_t, StereoFrames> cases[] = {
      {1,
       {{0.1F, 0.1F},
        {0.2F, 0.2F},
        {0.3F, 0.3F},
        {0.4F, 0.4F},
        {0.5F, 0.5F},
        {0.6F, 0.6F},
        {0.7F, 0.7F}}},
      {2, {{0.1F, 0.2F}, {0.3F, 0.4F}, {0.5F, 0.6F}}},
      {3, {{0.1F, 0.2F}, {0.4F, 0.5F}}},
  };
  for (const auto& [channels, frames] : cases) {
    // The frame put in beforehand shows that new frames are appended and do not replace what is
    // there. It is taken out again before the comparison.
    StereoFrames collected = {{1, 1}};
    collect_stream_samples(kSamples, channels, collected);
    collected.erase(collected.begin());
    EXPECT_EQ(collected, frames) << channels;
  }
}

TEST(SoundDecoding, ReadsWma) {
  HoldBudget budget;
  const auto file = read_media("wmapro-silence.wma");
  if (!file) GTEST_SKIP() << "TOVA_MEDIA_DIR is not set";
  const DecodedSound sound = decode_wma_source(*file, budget).value();
  EXPECT_NEAR(sound.frame_count() * 1000.0 / sound.sample_rate, 3731, 100);
  EXPECT_EQ(probe_source_format(*file, sound).value().data_bytes, sound.frame_count() * 4);
}

TEST(SoundProbe, WalksWaveChunks) {
  Bytes file = wave_file(10, 2, two_tones);
  // The chunk holds one byte and a padding byte that its length does not count. A walker that
  // forgets the padding would read the next header one byte early.
  const ByteSpan odd_chunk = as_byte_span({"junk\1\0\0\0x\0", 10});
  // Byte 36 lies behind the 12 bytes of the RIFF header and the 24 of the fmt chunk, just before
  // the data chunk.
  file.insert(file.begin() + 36, odd_chunk.begin(), odd_chunk.end());
  EXPECT_EQ(probe_audio_source(file, 0, 0).value().data_bytes, 40U);
  // Byte 20 is the low byte of the format tag.
  file[20] = 2;  // ADPCM has no byte positions
  EXPECT_EQ(probe_audio_source(file, 0, 0).value().native_block_align, 0);
  const auto error_at = [&](size_t size) {
    return error_of(probe_audio_source(ByteSpan(file).first(size), 0, 0));
  };
  EXPECT_EQ(error_at(file.size() - 1), "truncated WAVE chunk");
  EXPECT_EQ(error_at(36), "WAVE data chunk absent");
  EXPECT_EQ(error_at(12), "WAVE fmt chunk absent");
}

TEST(VoiceLists, AreToldFromOtherFiles) {
  const auto wide = [](std::string_view name) {
    Bytes record = encode_utf16(name);
    record.resize(64);
    return record;
  };
  EXPECT_THAT(parse_mix_list(wide("vo声")), Optional(ElementsAre("vo声")));
  // The bytes 90 BA are the same character in Shift-JIS, so both encodings must give the same
  // UTF-8 name.
  EXPECT_THAT(parse_mix_list(voice_list({"a1", "\x90\xBA"})), Optional(ElementsAre("a1", "声")));
  // Refused are names with a space, a name that is a file signature, an empty name, letters
  // without an end, and an empty file.
  for (const Bytes& other : {wide(" vo"), voice_list({"a b"}), voice_list({"OggS"}),
                             voice_list({"abc", ""}), Bytes(32, 'a'), Bytes()}) {
    EXPECT_EQ(parse_mix_list(other), std::nullopt) << as_chars(other);
  }
}

TEST(VoiceLists, MixAtTheFirstRateAndClamp) {
  HoldBudget budget;
  // The second member is stretched from 100 to 200 Hz and becomes four frames, with 0.5
  // interpolated between 0 and 1 on the left and the last frame held. In the first frame the right
  // side adds up to 0.75 + 0.5 and is clamped to 1.
  const DecodedSound members[] = {{{{0.25F, 0.75F}}, 200}, {{{0, 0.5F}, {1, 0.5F}}, 100}};
  EXPECT_EQ(*mix_sound_data(members, budget).value().frames,
            (StereoFrames{{0.25F, 1}, {0.5F, 0.5F}, {1, 0.5F}, {1, 0.5F}}));
  // The first member only sets the rate: 1000 frames at 1 Hz become 192000000 at 192 kHz.
  const DecodedSound stretched[] = {{StereoFrames(1), 192000}, {StereoFrames(1000), 1}};
  EXPECT_EQ(error_of(mix_sound_data(stretched, budget)),
            "a sound of 192000000 frames would pass the 134217728 frames that one sound may hold");
}

TEST(VoiceLists, SkipBadMembersAndDoNotRecurseForEver) {
  HoldBudget budget;
  // The list named self contains itself, so loading ends only if a list inside a list is refused.
  // The two good members still add up to 0.25 + 0.25 = 0.5.
  const MemberLoader loader = [](std::string_view name) -> Result<Bytes> {
    if (name == "good") return flat_wave(10, 0.25);
    if (name == "self") return voice_list({"self"});
    return fail("missing");
  };
  const LogCapture log;
  const auto sound =
      load_sound_source(voice_list({"good", "gone", "self", "good"}), loader, budget);
  EXPECT_EQ(sound.value().frames->front().left, 0.5F);
  EXPECT_TRUE(log.contains("mix member gone open failed: missing"));
  EXPECT_TRUE(
      log.contains("mix member self decode failed: mix playlist produced no playable voices"));
}

}  // namespace
}  // namespace tova::test
