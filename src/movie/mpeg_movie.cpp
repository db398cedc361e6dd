// The frames of an MPEG file, timed by their stamps or, failing those, by the frame rate.
#include "base/arithmetic.h"
#include "codec/mpeg/decoder.h"
#include "codec/mpeg/demuxer.h"
#include "codec/mpeg/pes_header.h"
#include "codec/mpeg/start_code.h"
#include "movie/frame_source.h"

namespace tova {
namespace {

using namespace mpeg;

constexpr u64 kTicksPerMs = kTicksPerSecond / 1000;

// A frame lasts numerator / denominator milliseconds.
struct FrameDuration {
  u64 time_of(u64 frame) const { return frame * numerator / denominator; }
  u64 step_to(u64 frame) const { return time_of(frame) - time_of(std::max<u64>(frame, 1) - 1); }

  u64 numerator;
  u64 denominator = 360;
};

Result<FrameDuration> find_frame_duration(ByteSpan file) {
  // For 23.976, 24, 25, 29.97, 30, 50, 59.94 and 60 frames a second.
  constexpr u64 kNumerators[] = {15015, 15000, 14400, 12012, 12000, 7200, 6006, 6000};
  const auto header = find_start_code(file, 0, [](u8 code) { return code == kSequenceCode; });
  const size_t code = header && *header + 7 < file.size() ? file[*header + 7] & 0x0Fu : 0;
  if (code < 1 || code > 8) return fail("MPEG sequence header has no valid frame rate");

  FrameDuration duration{kNumerators[code - 1]};
  auto at = find_start_code(file, *header + 8);
  for (; at && *at + 10 <= file.size(); at = find_start_code(file, *at + kStartCodeSize)) {
    const ByteSpan unit = file.subspan(*at);
    if (unit[3] == kPictureCode) break;
    if (unit[3] != kExtensionCode || unit[4] >> 4 != 1) continue;
    duration.numerator *= (unit[9] & 0x1Fu) + 1;  // the sequence extension refines the rate
    duration.denominator *= (unit[9] >> 5 & 3u) + 1;
    break;
  }
  return duration;
}

class MpegMovie final : public FrameSource {
 public:
  MpegMovie(MovieFile file, FrameDuration duration) : file_(std::move(file)), duration_(duration) {}

  Result<std::optional<MovieFrame>> next_movie_frame() override {
    while (true) {
      const auto frame = pass_.decoder.next_frame();
      if (!frame) return fail("{}", frame.error().text());
      if (*frame) return MovieFrame{*frame, time_next_frame((*frame)->pts)};
      if (pass_.position == file().size()) return std::nullopt;
      mpeg_feed();
    }
  }

  Result<> rewind() override {
    pass_ = {};
    return {};
  }

  u32 end_ms(u32 last_ms, u32 /*step_ms*/) const override {
    return saturate<u32>(last_ms + std::max<u64>(duration_.step_to(pass_.frames_out), 1));
  }

  Result<RgbaImage> blank_picture() const override {
    return fail("mpeg stream produced no video frame");
  }

  const MovieFile& shared_file() const override { return file_; }

 private:
  // One reading of the file from its start.
  struct Pass {
    PsDemuxer demuxer;
    Mpeg2Decoder decoder;
    size_t position = 0;
    u64 frames_out = 0;
    std::optional<u64> base_stamp;  // of time 0
    u32 last_ms = 0;
  };

  void mpeg_feed() {
    const size_t size = std::min(PsDemuxer::kChunkSize, file().size() - pass_.position);
    pass_.demuxer.feed(file().subspan(pass_.position, size));
    pass_.position += size;
    const bool at_end = pass_.position == file().size();
    if (at_end) pass_.demuxer.flush();
    while (const auto packet = pass_.demuxer.next_packet()) {
      if (packet->kind == PacketKind::Video) pass_.decoder.feed(packet->data, packet->pts);
    }
    if (at_end) pass_.decoder.flush();
  }

  // Times never go back: a stamp that would gives way to the frame rate.
  u32 time_next_frame(std::optional<u64> pts) {
    const u64 frame = pass_.frames_out++;
    u64 time = pass_.last_ms + duration_.step_to(frame);
    if (pts) {
      if (!pass_.base_stamp) pass_.base_stamp = *pts - kTicksPerMs * duration_.time_of(frame);
      const u64 ticks = (*pts - *pass_.base_stamp) & kStampMask;
      const bool after_base = ticks <= u64{1} << 32;
      if (after_base && ticks / kTicksPerMs > pass_.last_ms) time = ticks / kTicksPerMs;
    }
    return pass_.last_ms = saturate<u32>(time);
  }

  const MovieFile file_;
  const FrameDuration duration_;
  Pass pass_;
};

}  // namespace

Result<std::unique_ptr<FrameSource>> new_mpeg_movie(MovieFile file) {
  const FrameDuration duration = TOVA_TRY(find_frame_duration(*file));
  return std::make_unique<MpegMovie>(std::move(file), duration);
}

}  // namespace tova
