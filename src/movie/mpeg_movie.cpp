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

// The first start code at or after `from` whose code byte passes `wanted`, and the bytes from it on
// that `wanted` asks to see: as many as it asks for, or fewer where the file ends.
struct FoundCode {
  u64 at;
  ByteSpan bytes;  // valid until the buffer changes
};

constexpr size_t kScanChunk = 64 * 1024;
constexpr size_t kMostCodeBytes = 16;

template <typename Test>
Result<std::optional<FoundCode>> find_code_in(const ByteSource& file, u64 from, Bytes& buffer,
                                              Test wanted) {
  u64 resume = from;  // a code that was passed over hides those that overlap it
  for (u64 window = from; window < file.size(); window += kScanChunk) {
    const ByteSpan bytes = TOVA_TRY(file.read(window, kScanChunk + kMostCodeBytes, buffer));
    const auto start = static_cast<size_t>(std::max(resume, window) - window);
    for (auto at = find_start_code(bytes, start); at;
         at = find_start_code(bytes, *at + kStartCodeSize)) {
      if (*at >= kScanChunk) break;  // the next window has it whole
      const ByteSpan code = bytes.subspan(*at, std::min(kMostCodeBytes, bytes.size() - *at));
      if (wanted(code)) return FoundCode{window + *at, code};
      resume = window + *at + kStartCodeSize;
    }
  }
  return std::nullopt;
}

Result<FrameDuration> find_frame_duration(const ByteSource& file) {
  // For 23.976, 24, 25, 29.97, 30, 50, 59.94 and 60 frames a second.
  constexpr u64 kNumerators[] = {15015, 15000, 14400, 12012, 12000, 7200, 6006, 6000};
  Bytes buffer;
  const auto header = TOVA_TRY(
      find_code_in(file, 0, buffer, [](ByteSpan code) { return code[3] == kSequenceCode; }));
  const size_t code = header && header->bytes.size() > 7 ? header->bytes[7] & 0x0Fu : 0;
  if (code < 1 || code > 8) return fail("MPEG sequence header has no valid frame rate");

  FrameDuration duration{kNumerators[code - 1]};
  const auto stop = TOVA_TRY(find_code_in(file, header->at + 8, buffer, [](ByteSpan unit) {
    if (unit.size() < 10) return true;  // too near the end of the file to look at
    return unit[3] == kPictureCode || (unit[3] == kExtensionCode && unit[4] >> 4 == 1);
  }));
  if (stop && stop->bytes.size() >= 10 && stop->bytes[3] == kExtensionCode) {
    const ByteSpan unit = stop->bytes;
    duration.numerator *= (unit[9] & 0x1Fu) + 1;  // the sequence extension refines the rate
    duration.denominator *= (unit[9] >> 5 & 3u) + 1;
  }
  return duration;
}

class MpegMovie final : public FrameSource {
 public:
  MpegMovie(MovieFile file, FrameDuration duration, std::string name)
      : file_(std::move(file)), duration_(duration), name_(std::move(name)) {
    begin_pass();
  }

  Result<std::optional<MovieFrame>> next_movie_frame() override {
    while (true) {
      const auto frame = pass_->decoder.next_frame();
      if (!frame) return fail("{}", frame.error().text());
      if (*frame) return MovieFrame{*frame, time_next_frame((*frame)->pts)};
      if (pass_->fed_all) return std::nullopt;
      TOVA_TRY(mpeg_feed());
      if (held_bytes() > most_held()) return fail("the movie holds {} bytes", held_bytes());
    }
  }

  Result<> rewind() override {
    begin_pass();
    return {};
  }

  u32 end_ms(u32 last_ms, u32 /*step_ms*/) const override {
    return saturate<u32>(last_ms + std::max<u64>(duration_.step_to(pass_->frames_out), 1));
  }

  Result<RgbaImage> blank_picture() const override {
    return fail("mpeg stream produced no video frame");
  }

  // A program stream ends with its end code, and so does a bare video stream with that of its
  // sequence: a file cut short has lost it. Zero bytes may pad either.
  Result<std::optional<std::string>> cut_short() const override {
    const ByteSource& file = *file_;
    constexpr u64 kTail = 4096;
    Bytes head_buffer;
    Bytes tail_buffer;
    const ByteSpan head = TOVA_TRY(file.read(0, kStartCodeSize, head_buffer));
    const u64 tail = std::min(file.size(), kTail);
    const ByteSpan end = TOVA_TRY(file.read(file.size() - tail, tail, tail_buffer));
    const u8 end_code = begins_with_code(head, kPackCode) ? kProgramEndCode : kSequenceEndCode;
    size_t length = end.size();
    while (length > 0 && end[length - 1] == 0) --length;
    if (length >= kStartCodeSize &&
        begins_with_code(end.subspan(length - kStartCodeSize), end_code)) {
      return std::nullopt;
    }
    return std::optional<std::string>(
        "the file is cut short: it ends without the end code of its stream");
  }

  const MovieFile& shared_file() const override { return file_; }

  u64 held_bytes() const override {
    return pass_->reader.held_bytes() + pass_->demuxer.held_bytes() + pass_->decoder.held_bytes();
  }

 private:
  void begin_pass() {
    pass_.emplace(*file_);
    pass_->decoder.name_source(name_);
  }

  // One reading of the file from its start.
  struct Pass {
    explicit Pass(const ByteSource& file) : reader(file, PsDemuxer::kChunkSize) {}

    ChunkReader reader;
    PsDemuxer demuxer;
    Mpeg2Decoder decoder;
    bool fed_all = false;
    u64 frames_out = 0;
    std::optional<u64> base_stamp;  // of time 0
    u32 last_ms = 0;
  };

  // A file that cannot be read on ends the stream where it fails.
  Result<> mpeg_feed() {
    Pass& pass = *pass_;
    const auto chunk = pass.reader.next();
    if (chunk) pass.demuxer.feed(*chunk);
    pass.fed_all = !chunk || pass.reader.at_end();
    if (pass.fed_all) pass.demuxer.flush();
    while (const auto packet = pass.demuxer.next_packet()) {
      if (packet->kind == PacketKind::Video) pass.decoder.feed(packet->data, packet->pts);
    }
    if (pass.fed_all) pass.decoder.flush();
    if (!chunk) return fail("{}", chunk.error());
    return {};
  }

  // Times never go back: a stamp that would gives way to the frame rate.
  u32 time_next_frame(std::optional<u64> pts) {
    const u64 frame = pass_->frames_out++;
    u64 time = pass_->last_ms + duration_.step_to(frame);
    if (pts) {
      if (!pass_->base_stamp) pass_->base_stamp = *pts - kTicksPerMs * duration_.time_of(frame);
      const u64 ticks = (*pts - *pass_->base_stamp) & kStampMask;
      const bool after_base = ticks <= u64{1} << 32;
      if (after_base && ticks / kTicksPerMs > pass_->last_ms) time = ticks / kTicksPerMs;
    }
    return pass_->last_ms = saturate<u32>(time);
  }

  const MovieFile file_;
  const FrameDuration duration_;
  const std::string name_;
  std::optional<Pass> pass_;  // always there: optional so that a rewind can make it anew
};

}  // namespace

Result<std::unique_ptr<FrameSource>> new_mpeg_movie(MovieFile file, std::string name) {
  const FrameDuration duration = TOVA_TRY(find_frame_duration(*file));
  return std::make_unique<MpegMovie>(std::move(file), duration, std::move(name));
}

}  // namespace tova
