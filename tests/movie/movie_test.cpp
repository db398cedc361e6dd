/*
 * Feeds hand-joined MPEG byte sequences and real media files through the movie code and checks the
 * times, pictures and sound that come out. Frame sources are read directly for their stamps, while
 * movie sprites are opened, started with play and then moved on by advance in milliseconds, so no
 * test waits on a real clock. Soundtrack tests decode a whole file at once and compare frame
 * counts or tones. A HoldBudget is passed to whatever holds pictures or sound.
 */
#include <cmath>
#include <numbers>

#include "codec/mpeg/streams.h"
#include "codec/sound/decode.h"
#include "movie/movie_pcm.h"
#include "movie/movie_sprite.h"
#include "movie/soundtrack_decoding.h"
#include "support/log_capture.h"
#include "support/media.h"
#include "support/results.h"

namespace tova::test {
namespace {

using testing::ElementsAre;

std::vector<u32> frame_times(const Bytes& file) {
  const auto source = open_frame_source(file).value();
  // The outer value() unwraps a result, so a decoding error is not taken for the end of the movie,
  // which is an empty optional.
  std::vector<u32> times;
  while (const auto frame = source->next_movie_frame().value()) times.push_back(frame->time_ms);
  return times;
}

TEST(FrameSource, TimesFollowTheStampsButNeverGoBack) {
  Bytes ntsc = joined({kSequence, kIPicture, kPPicture, kPPicture, kPPicture});
  // The low four bits of this byte of a sequence header are the frame rate code, and 4 means
  // 30000/1001 pictures a second. Picture n falls at n * 1001 / 30 ms, cut down: 33.37, 66.73 and
  // 100.1 give 33, 66 and 100.
  ntsc[7] = 0x14;
  EXPECT_THAT(frame_times(ntsc), ElementsAre(0, 33, 66, 100));
  const Bytes stamped =
      joined({kPack, pes_packet(0xE0, joined({kSequence, kIPicture}), (u64{1} << 33) - 900),
              pes_packet(0xE0, kPPicture, 8100), pes_packet(0xE0, kPPicture),
              pes_packet(0xE0, kPPicture, 0)});
  // Stamps count 90 kHz ticks in 33 bits. The first lies 900 ticks before the wrap, so 8100 is
  // 9000 ticks later, or 100 ms. The unstamped picture adds 40 ms. The last stamp, 0, would mean
  // 10 ms, so it is passed over and another 40 ms is added.
  EXPECT_THAT(frame_times(stamped), ElementsAre(0, 100, 140, 180));
}

TEST(FrameSource, SaysWhyAFileIsNoMovie) {
  HoldBudget budget;
  const auto open = [&](const Bytes& file) {
    return error_of(MovieSprite::open("m", file, 0, budget));
  };
  EXPECT_EQ(open({0, 0, 0, 8, 'f', 't', 'y', 'p'}),
            "mp4 playback is not supported by the verified QEL profiles");
  // A header alone gives a frame rate but no picture. The pack below has not even the header, so
  // it fails earlier, on the rate.
  EXPECT_EQ(open(kSequence), "mpeg stream produced no video frame");
  EXPECT_EQ(open(kPack), "MPEG sequence header has no valid frame rate");
  EXPECT_NE(open({1, 2, 3}), "");
}

TEST(FrameSource, RealMoviesOfBothContainersPlayToTheirEnd) {
  for (const char* name : {"wmv3-numbers.wmv", "mpeg1-camera.mpg"}) {
    MEDIA_OR_SKIP(file, name);
    // Warnings about the sound are silenced, so the empty log at the end speaks for the pictures
    // alone.
    LogCapture log("qel_vm::msprite=warn,qel_vm::msprite::audio=off");
    HoldBudget budget;
    const auto movie = MovieSprite::open(name, file, 0, budget).value();
    const RgbaImage first = movie->picture();
    movie->play(0);
    // One minute in steps of 100 ms, which has to be longer than either movie lasts, since the
    // state must be Finished afterwards.
    for (int i = 0; i < 600; ++i) movie->advance(100);
    EXPECT_EQ(movie->state(), MovieState::Finished) << name;
    EXPECT_FALSE(movie->picture() == first) << name;
    EXPECT_THAT(log.lines(), testing::IsEmpty());
  }
}

// Five pictures, 40 ms and three luma steps apart.
class Pacing : public testing::Test {
 protected:
  // Replaces the fixture's movie, so one test may start several in turn. The tail goes after the
  // fifth picture, where a test can put damaged data.
  void start(MovieLoop loop, const Bytes& tail = {}) {
    movie =
        MovieSprite::open(
            "m", joined({kSequence, kIPicture, kPPicture, kPPicture, kPPicture, kPPicture, tail}),
            0, budget)
            .value();
    movie->loop = loop;
    movie->play(loop.mode);
  }

  // The number of the picture shown after each step.
  std::vector<int> shown(std::initializer_list<u32> steps) {
    std::vector<int> numbers;
    for (const u32 ms : steps) {
      movie->advance(ms);
      // Three luma steps become about 3.5 levels when the video range of 219 is stretched to 255,
      // hence the division by 7/2. A value of 248 gives 8 * 2 / 7, which is picture 2.
      numbers.push_back((256 - *movie->picture().pixel(0, 0)) * 2 / 7);
    }
    return numbers;
  }

  LogCapture log;
  // Declared before the movie and so destroyed after it, because the movie was opened against this
  // budget.
  HoldBudget budget;
  std::unique_ptr<MovieSprite> movie;
};

TEST_F(Pacing, ShowsTheNewestDueFrameAndHoldsTheLastForItsTime) {
  start({});
  // The clock reads 39, 40, 130 and 199 ms. Picture 2 is skipped, as picture 3 is already due at
  // 120, and picture 4 stays from 160 until 200.
  EXPECT_THAT(shown({39, 1, 90, 69}), ElementsAre(0, 1, 3, 4));
  EXPECT_EQ(movie->state(), MovieState::Playing);
  EXPECT_FALSE(movie->advance(1));
  EXPECT_EQ(movie->state(), MovieState::Finished);
}

TEST_F(Pacing, CarriesTheOvershootIntoTheLoopWhoseEndCountsFromTheSecondRound) {
  start({1, 40, 120});
  // The first round ignores the end at 120 and runs to 200. At 245 the 45 ms too many count from
  // the loop's start at 40, giving 85 and picture 2. Then 119 still shows picture 2, 120 jumps
  // back to 40, and 80 shows picture 2 again.
  EXPECT_THAT(shown({190, 55, 34, 1, 40}), ElementsAre(4, 2, 2, 1, 2));
  movie->loop.mode = 0;
  // From 80 the step leads to 180, past the loop's end at 120. With the mode cleared the movie
  // stops there and keeps picture 2, not the file's last.
  EXPECT_THAT(shown({100}), ElementsAre(2));
  EXPECT_EQ(movie->state(), MovieState::Finished);
}

TEST_F(Pacing, BadLoopsAndDamageFinishTheMovieWithAWarning) {
  const auto outcome = [this](MovieLoop loop, const Bytes& tail) {
    start(loop, tail);
    // The 300 ms pass the end of the first round at 200, where a loop has to restart. The log is
    // shared by the three movies, so its last line is the one to read.
    shown({100, 100, 100});
    return movie->state() == MovieState::Finished ? log.lines().back() : "still playing";
  };
  EXPECT_EQ(outcome({1, 80, 80}, {}), "invalid movie loop range: 80..80");
  EXPECT_EQ(outcome({1, -1, 0}, {}), "[trace-msprite] restart m failed: negative movie loop point");
  EXPECT_EQ(outcome({1, 0, 0}, {0, 0, 1, 0, 0, 0}),
            "[trace-msprite] decode m failed: unsupported: picture type");
}

TEST(MoviePcm, JoinsBlocksOfOneTimeAndPlacesTheOthers) {
  HoldBudget budget;
  MoviePcm pcm(8000, 1, true, budget);
  // Three blocks with the same time follow one another as nine frames from -2 on. The two frames
  // before zero are dropped.
  for (const float first : {1.0f, 3.0f, 5.0f})
    ASSERT_OK(pcm.assemble(-2, std::array{first, first, first + 1}, 1));
  ASSERT_OK(pcm.assemble(8, std::array{7.0f}, 1));
  // The joined blocks end at 7, so the block for 8 is one frame off and is moved up against them.
  // This one is two frames past the end at 8 and keeps its place, with two silent frames before
  // it. Its two samples are one stereo frame.
  ASSERT_OK(pcm.assemble(10, std::array{8.0f, 9.0f}, 2));
  EXPECT_EQ(error_of(pcm.assemble(MoviePcm::kMaxFrames, std::array{0.0f}, 1)),
            "movie audio exceeds PCM limit");
  const DecodedSound sound = pcm.finish().value();
  std::vector<float> right;
  for (const StereoFrame frame : *sound.frames) right.push_back(frame.right);
  EXPECT_THAT(right, ElementsAre(2, 3, 3, 4, 5, 5, 6, 7, 0, 0, 9));
}

TEST(Soundtrack, IsPlacedByItsStampsAndRefusedWhenDamaged) {
  Bytes silence = {0xFF, 0xFD, 0xA4, 0};  // layer II, 48 kHz
  // A layer II frame takes 144 * bit rate / sample rate bytes, here 144 * 192000 / 48000, so this
  // is exactly one frame of 1152 samples.
  silence.resize(576);
  const Bytes video = joined({kPack, pes_packet(0xE0, kSequence, 9000)});
  HoldBudget budget;
  const auto decode = [&](const Bytes& rest) {
    return decode_movie_soundtrack(joined({video, rest}), budget);
  };
  EXPECT_EQ(decode({}).value(), std::nullopt);
  // The picture stamp 9000 is time zero. Sound at 54000 starts 45000 ticks later, half a second or
  // 24000 frames of silence. Sound at 8100 starts 10 ms too early and loses 480 frames.
  EXPECT_EQ(decode(pes_packet(0xC0, silence, 54000)).value()->frame_count(), 24000u + 1152);
  EXPECT_EQ(decode(pes_packet(0xC0, silence, 8100)).value()->frame_count(), 1152u - 480);
  EXPECT_EQ(error_of(decode(pes_packet(0xBD, {1}))), "unsupported MPEG private-stream audio codec");
  EXPECT_EQ(error_of(decode(pes_packet(0xC0, {0xFF, 0xFD, 0xA4, 0}))),
            "truncated MPEG movie audio frame");
  EXPECT_EQ(error_of(decode(joined({pes_packet(0xC0, silence), pes_packet(0xC1, silence)}))),
            "multiple MPEG movie audio streams are unsupported");
}

// A movie ends with its last picture, and its sound with it: two sound stamps far apart make no
// long silence between them, where they once made 256 MiB of it for a file of a few hundred bytes.
TEST(Soundtrack, KeepsNoSoundPastWhereThePicturesEnd) {
  Bytes silence = {0xFF, 0xFD, 0xA8, 0};  // layer II, 32 kHz
  silence.resize(864);
  HoldBudget budget;
  const auto frames = [&](u64 apart) {
    return decode_movie_soundtrack(
               joined({kPack, pes_packet(0xE0, joined({kSequence, kIPicture}), 0),
                       pes_packet(0xC0, silence, 0), pes_packet(0xC0, silence, apart)}),
               budget)
        .value()
        ->frame_count();
  };
  EXPECT_EQ(frames(90'000), 32'000u + 1152);  // a second apart, as a picture may last
  EXPECT_LT(frames(u64{17} * 60 * 90'000), 32'000u * 10);
  // The helper returns a count and lets the decoded sound go, so nothing may still be held.
  EXPECT_EQ(budget.held(HoldBound::Sounds), 0u);
}

TEST(Soundtrack, RealFilesGiveTheirTones) {
  HoldBudget budget;
  for (const char* name : {"waves-mpeg1.mpg", "waves-mpeg2-720p.mpg"}) {
    MEDIA_OR_SKIP(file, name);
    const DecodedSound sound = decode_movie_soundtrack(file, budget).value().value();
    EXPECT_NEAR(static_cast<double>(sound.frame_count()), 96000, 2400);
    const auto amplitude = [&](float StereoFrame::*side, double hertz) {
      double sine = 0;
      double cosine = 0;
      // One second of samples, in which both tones complete whole cycles. Sine and cosine together
      // make the result independent of phase, and a tone of amplitude A sums to A * 24000.
      for (int i = 24000; i < 72000; ++i) {
        sine += sound.frames->at(i).*side * std::sin(2 * std::numbers::pi * hertz * i / 48000);
        cosine += sound.frames->at(i).*side * std::cos(2 * std::numbers::pi * hertz * i / 48000);
      }
      return std::hypot(sine, cosine) / 24000;
    };
    EXPECT_NEAR(amplitude(&StereoFrame::left, 440), 0.5, 0.02) << name;
    EXPECT_NEAR(amplitude(&StereoFrame::right, 660), 0.5, 0.02) << name;
  }
  MEDIA_OR_SKIP(asf, "wmapro-silence.wma");
  const DecodedSound sound = decode_movie_soundtrack(asf, budget).value().value();
  EXPECT_NEAR(static_cast<double>(sound.frame_count()) / sound.sample_rate, 3.7, 0.2);
}

TEST(Soundtrack, RoughTimesCutNoHolesInWmaSound) {
  HoldBudget budget;
  for (const auto& [name, starts_ms] :
       {std::pair{"wmv3-intro.wmv", 0U}, {"wma1-with-unsupported-video.asf", 400U}}) {
    MEDIA_OR_SKIP(file, name);
    const DecodedSound unbroken = decode_wma_source(file, budget).value();
    const DecodedSound placed = decode_movie_soundtrack(file, budget).value().value();
    const auto after_start =
        std::span(*placed.frames).subspan(placed.sample_rate * starts_ms / 1000);
    // The lengths must agree too, so one frame of silence put in or left out fails the test.
    EXPECT_TRUE(std::ranges::equal(after_start, *unbroken.frames, {}, &StereoFrame::left,
                                   &StereoFrame::left))
        << name;
  }
}

}  // namespace
}  // namespace tova::test
