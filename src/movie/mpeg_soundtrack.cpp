// The MPEG audio stream of a program stream.
#include "base/byte_io.h"
#include "codec/mpeg/audio_frames.h"
#include "codec/mpeg/demuxer.h"
#include "codec/mpeg/pes_header.h"
#include "codec/mpeg/start_code.h"
#include "movie/movie_pcm.h"
#include "movie/soundtrack_decoding.h"

namespace tova {
namespace {

using namespace mpeg;

constexpr size_t kMpeg1PackSize = 12;
constexpr size_t kMpeg2PackSize = 14;

Result<size_t> pack_size(ByteSpan pack) {
  if (pack.size() <= kStartCodeSize) return fail("truncated MPEG pack");
  if (pack[kStartCodeSize] < 0x40) return kMpeg1PackSize;
  if (pack.size() < kMpeg2PackSize) return fail("truncated MPEG-2 pack");
  return kMpeg2PackSize + (pack[kMpeg2PackSize - 1] & 7u);
}

Result<size_t> unit_size(ByteSpan unit) {
  if (!has_start_prefix(unit)) return fail("invalid MPEG program stream boundary");
  if (unit.size() < kStartCodeSize) return fail("truncated MPEG start code");
  if (unit[3] == kProgramEndCode) return kStartCodeSize;
  if (unit[3] == kPackCode) return pack_size(unit);
  if (unit.size() < kPacketPrefixSize) return fail("truncated MPEG packet length");
  if (packet_length(unit) != 0) return kPacketPrefixSize + packet_length(unit);
  if (!is_video_stream(unit[3])) return fail("unbounded non-video MPEG packet");
  return find_container_code(unit, kPacketPrefixSize).value_or(unit.size());
}

// The demultiplexer passes over what it cannot use and tells no two audio streams apart; either
// would be heard as noise.
Result<> check_structure(ByteSpan rest) {
  std::optional<u8> audio_id;
  while (!rest.empty()) {
    const size_t size = TOVA_TRY(unit_size(rest));
    const u8 id = rest[3];
    if (is_audio_stream(id) && std::exchange(audio_id, id).value_or(id) != id) {
      return fail("multiple MPEG movie audio streams are unsupported");
    }
    if (size > rest.size()) return fail("truncated MPEG program-stream packet");
    rest = rest.subspan(size);
  }
  return {};
}

struct AudioStream {
  struct Mark {
    size_t offset;
    u64 pts;
  };

  Bytes bytes;
  std::vector<Mark> marks;
  std::optional<u64> first_video_pts;
};

Result<AudioStream> extract_audio(ByteSpan file) {
  AudioStream audio;
  PsDemuxer demuxer;
  for (size_t at = 0; at < file.size(); at += PsDemuxer::kChunkSize) {
    demuxer.feed(file.subspan(at, std::min(PsDemuxer::kChunkSize, file.size() - at)));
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

Result<DecodedSound> decode_frames(const AudioStream& audio) {
  const MpegAudioHeader first = TOVA_TRY(parse_mpeg_audio_header(audio.bytes));
  auto decoder = MpegAudioDecoder::open();
  if (!decoder) return fail_because(decoder.error(), "MPEG movie audio decoder");

  const u64 reference =
      audio.first_video_pts.value_or(audio.marks.empty() ? 0 : audio.marks[0].pts);
  MoviePcm pcm(first.sample_rate, 1, false);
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

DecodedSoundtrack decode_mpeg_soundtrack(ByteSpan program_stream) {
  TOVA_TRY(check_structure(program_stream));
  const AudioStream audio = TOVA_TRY(extract_audio(program_stream));
  if (audio.bytes.empty()) return std::nullopt;
  return TOVA_TRY(decode_frames(audio));
}

}  // namespace tova
