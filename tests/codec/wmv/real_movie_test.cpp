// A wrong code soon loses step in a real stream, and so shows in the bits a picture takes.
#include "codec/asf/asf_video_player.h"
#include "codec/wmv/vc1/picture_decoder.h"
#include "codec/wmv/wmv2/macroblock_layer.h"
#include "support/media.h"
#include "support/results.h"

namespace tova::test {
namespace {

using namespace wmv::vc1;

TEST(RealMovies, EveryWmv3PictureEndsInItsLastByte) {
  for (const auto& [name, pictures] :
       {std::pair{"wmv3-numbers.wmv", 253}, {"wmv3-intro.wmv", 489}, {"wmv3-stereo.wmv", 191}}) {
    MEDIA_OR_SKIP(file, name);
    const AsfHeader asf = parse_asf_header(file).value();
    const AsfVideoStream& stream = asf.video_streams.at(0);
    SequenceHeader sequence = parse_wmv3_sequence_header(stream.extradata).value();
    // The WMV3 sequence header carries no picture size, so the container supplies it. This must
    // come before the grid is taken for the decoder.
    sequence.coded_width = stream.width;
    sequence.coded_height = stream.height;
    // One decoder serves the whole movie, because predicted pictures build on those before them.
    PictureDecoder decoder(sequence.grid());
    AsfStreamReader objects(file, asf, stream.stream_number);
    int count = 0;
    while (const auto object = objects.next_object().value()) {
      SCOPED_TRACE(fmt::format("{}, picture {}", name, count++));
      SyntaxReader in(object->data);
      ASSERT_OK(
          decoder.decode_vc1_picture(sequence, parse_picture_header(in, sequence).value(), in));
      // The position is rounded up to whole bytes, so 81 bits count as 11. A picture that stops in
      // an earlier byte or runs past its end fails here even when decoding reported no error.
      ASSERT_EQ((in.bits().position() + 7) / 8, object->data.size());
    }
    // A reader that stopped early would pass all checks in the loop, so the number of pictures is
    // checked too.
    EXPECT_EQ(count, pictures);
  }
}

double mean_luma_difference(const YuvFrame& a, const YuvFrame& b) {
  const ByteSpan first = a.y().samples(), second = b.y().samples();
  double sum = 0;
  // The bytes widen to int before the subtraction, so a negative difference is kept for abs. Both
  // pictures must have the same size and at least one sample, or the mean is 0 / 0.
  for (size_t i = 0; i < first.size(); ++i) sum += std::abs(first[i] - second[i]);
  return sum / static_cast<double>(first.size());
}

// Wrong arithmetic keeps in step, but adds up from picture to picture until the next key frame.
TEST(RealMovies, Wmv3DoesNotDriftInAStillScene) {
  for (const auto& [name, key_frame, limit] :
       {std::tuple{"wmv3-numbers.wmv", 215, 0.05}, {"wmv3-intro.wmv", 420, 2.3}}) {
    MEDIA_OR_SKIP(file, name);
    AsfVideoPlayer player = open_asf_video(file).value();
    YuvFrame before;
    // What stays in before is the last picture ahead of the key frame, where errors have had the
    // most pictures to add up. The key frame itself predicts from none, so it serves as the
    // measure.
    for (int i = 0; i < key_frame; ++i) before = player.next_frame().value().value().frame;
    const VideoFrame key = player.next_frame().value().value();
    EXPECT_TRUE(key.key_frame);
    EXPECT_LT(mean_luma_difference(before, key.frame), limit) << name;
  }
}

// We have no real WMV2 movie, but behind its header a WMV1 I picture is coded as a WMV2 one is.
TEST(RealMovies, IPicturesOfWmv1EndInTheirLastByteAsWmv2) {
  constexpr size_t kSliceAndRateBits = 22;
  int count = 0;
  for (const char* name : {"wmv1-160x120.wmv", "wmv1-176x144.wmv"}) {
    MEDIA_OR_SKIP(file, name);
    const AsfHeader asf = parse_asf_header(file).value();
    const AsfVideoStream& stream = asf.video_streams.at(0);
    AsfStreamReader objects(file, asf, stream.stream_number);
    while (const auto object = objects.next_object().value()) {
      BitReader bits(object->data);
      if (bits.read(2) != 0) continue;
      SCOPED_TRACE(fmt::format("{}, I picture {}", name, count++));
      const auto quant = static_cast<int>(bits.read(5));
      // With 2 bits of type and 5 of quantiser this makes 29 bits of WMV1 header, and the WMV2
      // header reader goes on from there.
      bits.skip(kSliceAndRateBits);
      const wmv::wmv2::StreamOptions options{
          wmv::GridSize::of_picture(stream.width, stream.height)};
      const auto header = wmv::wmv2::read_i_header(bits, options);
      wmv::wmv2::PictureState state(options.size);
      wmv::Picture picture(static_cast<int>(stream.width), static_cast<int>(stream.height));
      wmv::wmv2::PictureContext context{options, nullptr, {bits, quant, true}, header, 0, state,
                                        picture, picture};
      ASSERT_OK(decode_macroblocks(context));
      // The macroblocks are read through context.start.rest, so the end position comes from there
      // and not from bits.
      EXPECT_EQ((context.start.rest.position() + 7) / 8, object->data.size());
    }
  }
  EXPECT_EQ(count, 4);
}

TEST(RealMovies, Wmv1IsRefused) {
  MEDIA_OR_SKIP(file, "wmv1-160x120.wmv");
  EXPECT_THAT(error_of(open_asf_video(file)), testing::HasSubstr("Unsupported feature: WMV1"));
}

}  // namespace
}  // namespace tova::test
