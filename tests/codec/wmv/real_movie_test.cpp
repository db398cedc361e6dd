// A wrong code soon loses step in a real stream, and so shows in the bits a picture takes.
#include "codec/asf/video_player.h"
#include "codec/wmv/vc1/picture_decoder.h"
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
    sequence.coded_width = stream.width;
    sequence.coded_height = stream.height;
    PictureDecoder decoder(sequence.grid());
    AsfStreamReader objects(file, asf, stream.stream_number);
    int count = 0;
    while (const auto object = objects.next_object().value()) {
      SCOPED_TRACE(fmt::format("{}, picture {}", name, count++));
      SyntaxReader in(object->data);
      ASSERT_OK(
          decoder.decode_vc1_picture(sequence, parse_picture_header(in, sequence).value(), in));
      ASSERT_EQ((in.bits().position() + 7) / 8, object->data.size());
    }
    EXPECT_EQ(count, pictures);
  }
}

TEST(RealMovies, Wmv1IsRefused) {
  MEDIA_OR_SKIP(file, "wmv1-160x120.wmv");
  EXPECT_THAT(error_of(open_asf_video(file)), testing::HasSubstr("Unsupported feature: WMV1"));
}

}  // namespace
}  // namespace tova::test
