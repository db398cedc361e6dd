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

struct AudioStream {
  struct Mark {
    size_t offset;
    u64 pts;
  };

  Bytes bytes;
  std::vector<Mark> marks;
  std::optional<u64> first_video_pts;
  i64 latest_video_ticks = 0;                      // of the stamps after the first
  u64 picture_codes = 0;                           // the most pictures that the video can give
  std::array<u8, 3> video_tail{0xFF, 0xFF, 0xFF};  // of the video so far, where a code may begin
};

// Stamps wrap at 33 bits, and the sound may begin before the pictures do.
i64 ticks_between(u64 from, u64 to) { return static_cast<i64>((to - from) << 31) >> 31; }

// Counts the picture start codes of the video, those that begin in one packet and end in the next
// too.
void count_pictures(AudioStream& audio, ByteSpan video) {
  if (video.empty()) return;
  std::array<u8, 6> seam{};
  std::ranges::copy(audio.video_tail, seam.begin());
  const size_t joined = std::min<size_t>(video.size(), 3);
  std::copy_n(video.begin(), joined, seam.begin() + 3);
  const ByteSpan across = ByteSpan(seam).first(3 + joined);
  for (auto at = find_start_code(across, 0); at && *at < 3; at = find_start_code(across, *at + 1))
    audio.picture_codes += across[*at + 3] == kPictureCode;
  for (auto at = find_start_code(video, 0); at; at = find_start_code(video, *at + 1))
    audio.picture_codes += video[*at + 3] == kPictureCode;
  const ByteSpan last = ByteSpan(seam).first(3 + joined).last(3);
  std::ranges::copy(video.size() >= 3 ? video.last(3) : last, audio.video_tail.begin());
}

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
      } else {
        if (!audio.first_video_pts) {
          audio.first_video_pts = packet->pts;
        } else if (packet->pts) {
          const i64 ticks = ticks_between(*audio.first_video_pts, *packet->pts);
          audio.latest_video_ticks = std::max(audio.latest_video_ticks, ticks);
        }
        count_pictures(audio, packet->data);
      }
    }
  }
  return audio;
}

i64 frames_between(u64 from, u64 to, u32 rate) {
  return ticks_between(from, to) * rate / static_cast<i64>(kTicksPerSecond);
}

// Sound after the last picture is never heard, as the movie ends there, so that a few bytes whose
// sound is stamped an hour apart make no hour of silence. A picture is shown at its stamp, or a
// picture's time after the one before it; its stamp may lie after the first video stamp by a
// picture's time for each picture before it; and a picture lasts at most 32 times 1001 / 24000 s.
i64 last_heard_frame(const AudioStream& audio, u32 rate) {
  constexpr i64 kLongestPictureMs = 1335;
  const i64 stamped_ms = audio.latest_video_ticks / static_cast<i64>(kTicksPerSecond / 1000);
  const auto pictures = static_cast<i64>(std::min<u64>(audio.picture_codes, u64{1} << 32));
  const i64 last_ms = stamped_ms + 2 * (pictures + 2) * kLongestPictureMs;
  return last_ms * rate / 1000;
}

Result<DecodedSound> decode_frames(const AudioStream& audio, HoldBudget& budget) {
  const MpegAudioHeader first = TOVA_TRY(parse_mpeg_audio_header(audio.bytes));
  auto decoder = MpegAudioDecoder::open();
  if (!decoder) return fail_because(decoder.error(), "MPEG movie audio decoder");

  const u64 reference =
      audio.first_video_pts.value_or(audio.marks.empty() ? 0 : audio.marks[0].pts);
  MoviePcm pcm(first.sample_rate, 1, false, budget);
  pcm.hear_up_to(last_heard_frame(audio, first.sample_rate));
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
