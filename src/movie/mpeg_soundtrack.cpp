// The MPEG audio stream of a program stream.
#include "base/byte_io.h"
#include "codec/mpeg/audio_frames.h"
#include "codec/mpeg/demuxer.h"
#include "codec/mpeg/pes_header.h"
#include "movie/movie_pcm.h"
#include "movie/soundtrack_decoding.h"

namespace tova {
namespace {

using namespace mpeg;

struct AudioStream {
  struct Mark {
    size_t offset;
    u64 pts;
  };

  Bytes bytes;
  std::vector<Mark> marks;
  std::optional<u64> first_video_pts;
};

Result<AudioStream> extract_audio(const ByteSource& file) {
  AudioStream audio;
  PsDemuxer demuxer;
  for (ChunkReader reader(file, PsDemuxer::kChunkSize); !reader.at_end();) {
    demuxer.feed(TOVA_TRY(reader.next()));
    while (const auto packet = demuxer.next_packet()) {
      if (packet->kind == PacketKind::Private)
        return fail("unsupported MPEG private-stream audio codec");
      if (packet->kind == PacketKind::Audio) {
        if (packet->pts) audio.marks.push_back({audio.bytes.size(), *packet->pts});
        audio.bytes.insert(audio.bytes.end(), packet->data.begin(), packet->data.end());
      } else if (!audio.first_video_pts) {
        audio.first_video_pts = packet->pts;
      }
    }
  }
  return audio;
}

// Stamps wrap at 33 bits, and the sound may begin before the pictures do.
i64 frames_between(u64 from, u64 to, u32 rate) {
  const i64 ticks = static_cast<i64>((to - from) << 31) >> 31;
  return ticks * rate / static_cast<i64>(kTicksPerSecond);
}

Result<DecodedSound> decode_frames(const AudioStream& audio, HoldBudget& budget) {
  const MpegAudioHeader first = TOVA_TRY(parse_mpeg_audio_header(audio.bytes));
  auto decoder = MpegAudioDecoder::open();
  if (!decoder) return fail_because(decoder.error(), "MPEG movie audio decoder");

  const u64 reference =
      audio.first_video_pts.value_or(audio.marks.empty() ? 0 : audio.marks[0].pts);
  MoviePcm pcm(first.sample_rate, 1, false, budget);
  auto mark = audio.marks.begin();
  i64 position = 0;
  for (size_t offset = 0; offset < audio.bytes.size();) {
    const MpegAudioHeader header =
        TOVA_TRY(parse_mpeg_audio_header(ByteSpan(audio.bytes).subspan(offset)));
    if (header.layer != first.layer || header.sample_rate != first.sample_rate) {
      return fail("MPEG movie audio format changed");
    }
    const auto frame = slice(audio.bytes, offset, header.frame_length);
    if (!frame) return fail("truncated MPEG movie audio frame");
    for (; mark != audio.marks.end() && mark->offset <= offset; ++mark) {
      position = frames_between(reference, mark->pts, first.sample_rate);
    }
    const auto samples = decoder->decode(*frame);
    if (!samples) return fail_because(samples.error(), "MPEG movie audio frame decode");
    TOVA_TRY(pcm.assemble(position, *samples, header.channels));
    position += header.samples_per_frame;
    offset += header.frame_length;
  }
  return pcm.finish();
}

}  // namespace

DecodedSoundtrack decode_mpeg_soundtrack(const ByteSource& program_stream, HoldBudget& budget) {
  TOVA_TRY(check_program_stream(program_stream));
  const AudioStream audio = TOVA_TRY(extract_audio(program_stream));
  if (audio.bytes.empty()) return std::nullopt;
  return TOVA_TRY(decode_frames(audio, budget));
}

}  // namespace tova
