#include "codec/mpeg/decoder.h"

#include <algorithm>

#include "base/log.h"
#include "codec/mpeg/slice.h"
#include "codec/mpeg/start_code.h"

namespace tova {
namespace {

using namespace mpeg;

constexpr std::string_view kLogTarget = "ku_mpeg2_decoder::video::decoder";

// Two references, the frame being decoded, and the few that a player holds.
constexpr size_t kPoolSize = 8;

}  // namespace

void Mpeg2Decoder::feed(ByteSpan chunk, std::optional<u64> pts) {
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(read_));
  dropped_ += std::exchange(read_, 0);
  const u64 begin = dropped_ + buffer_.size();
  if (pts) stamps_.push_back({begin, begin + chunk.size(), *pts});
  buffer_.insert(buffer_.end(), chunk.begin(), chunk.end());
}

Mpeg2Result<SharedMpeg2Frame> Mpeg2Decoder::next_frame() {
  while (!error_) {
    const auto unit = peek_unit();
    if (!unit && !flushed_) return nullptr;
    if (current_ && (!unit || is_ended_by((*unit)[3]))) {
      if (auto frame = finish_picture()) return frame;
    }
    if (!unit) {
      older_ = nullptr;
      auto held = std::exchange(newer_, nullptr);
      return headers_.sequence.low_delay ? nullptr : held;
    }
    const auto processed = process_unit((*unit)[3], unit->subspan(kStartCodeSize));
    if (!processed) error_ = processed.error();
    read_ += unit->size();
    searched_ = 0;
  }
  return tl::unexpected(*error_);
}

// The unit at `read_` with its start code, once its end has arrived.
std::optional<ByteSpan> Mpeg2Decoder::peek_unit() {
  const auto start = find_start_code(buffer_, read_);
  read_ = start.value_or(resume_point(buffer_, read_));
  if (!start) return std::nullopt;
  const ByteSpan bytes = ByteSpan(buffer_).subspan(read_);
  const size_t from = std::max(searched_, kStartCodeSize);
  if (const auto end = find_start_code(bytes, from)) return bytes.first(*end);
  searched_ = resume_point(bytes, from);
  return flushed_ ? std::optional(bytes) : std::nullopt;
}

bool Mpeg2Decoder::is_ended_by(u8 code) const {
  // The picture after a first field is the other field of the same frame.
  if (code == kPictureCode) return !headers_.picture.is_field() || second_field_;
  return code == kSequenceCode || code == kSequenceEndCode;
}

Mpeg2Result<> Mpeg2Decoder::process_unit(u8 code, ByteSpan payload) {
  if (code == kSequenceCode) return parse_sequence_header(headers_, payload);
  if (code == kExtensionCode) return parse_extension(headers_, payload);
  if (code == kPictureCode) {
    TOVA_TRY(parse_picture_header(headers_, payload));
    begin_picture();
  } else if (code <= kLastSliceCode && current_) {
    return process_slice(code - 1, payload);
  }
  return {};
}

Mpeg2Result<> Mpeg2Decoder::process_slice(int row, ByteSpan payload) {
  const Picture& picture = headers_.picture;
  const int frame_row = picture.is_field() ? 2 * row + picture.parity() : row;
  if (frame_row >= current_->mb_height) return invalid("slice mb_y overflow");

  const Mpeg2Frame* const past = (picture.type == PictureType::B ? older_ : newer_).get();
  std::array<Reference, 2> references = {{{past, past}, {newer_.get(), newer_.get()}}};
  if (second_field_ && picture.is_field() && picture.type == PictureType::P) {
    references[0][picture.parity() == 0] = current_.get();
  }
  if (picture.is_field() && !covered_.empty()) clear_picture();
  if (const auto decoded = decode_slice(headers_, *current_, references, row, payload, covered_);
      !decoded) {
    TOVA_WARN(kLogTarget, "Video slice decode error (row={} pict_type={}): {}{}{}", frame_row,
              static_cast<int>(picture.type), decoded.error().text(), source_.empty() ? "" : " in ",
              source_);
  }
  return {};
}

void Mpeg2Decoder::begin_picture() {
  const std::optional<u64> pts = take_stamp();
  second_field_ = current_ != nullptr;
  if (second_field_) return;
  current_ = take_free_frame();
  static_cast<FrameGeometry&>(*current_) = headers_.sequence.geometry;
  current_->pts = pts;
  // Left as the pool had it: the slices draw over nearly all of it, and what they leave out is
  // cleared once they are done.
  for (size_t plane = 0; plane < 3; ++plane) {
    const int size = current_->plane_width(plane) * current_->plane_height(plane);
    current_->planes[plane].resize(static_cast<size_t>(size));
  }
  covered_.assign(
      static_cast<size_t>(current_->mb_width) * static_cast<size_t>(current_->mb_height), 0);
}

// The two fields of a frame are drawn apart, the second maybe from the first, so all of it begins
// cleared.
void Mpeg2Decoder::clear_picture() {
  for (size_t plane = 0; plane < 3; ++plane) {
    std::ranges::fill(current_->planes[plane], kFirstSamples[plane]);
  }
  covered_.clear();
}

// Gives the frame that is now due, if any.
SharedMpeg2Frame Mpeg2Decoder::finish_picture() {
  for (size_t index = 0; index < covered_.size(); ++index) {
    if (!covered_[index]) {
      const auto mb_width = static_cast<size_t>(current_->mb_width);
      clear_macroblock(*current_, static_cast<int>(index % mb_width),
                       static_cast<int>(index / mb_width));
    }
  }
  covered_.clear();
  SharedMpeg2Frame finished = std::exchange(current_, nullptr);
  if (headers_.picture.type == PictureType::B) return finished;
  older_ = std::exchange(newer_, finished);
  if (!headers_.sequence.low_delay) return older_;
  older_ = nullptr;
  return finished;
}

std::shared_ptr<Mpeg2Frame> Mpeg2Decoder::take_free_frame() {
  for (const auto& frame : pool_) {
    if (frame.use_count() == 1) return frame;
  }
  auto frame = std::make_shared<Mpeg2Frame>();
  if (pool_.size() < kPoolSize) pool_.push_back(frame);
  return frame;
}

// The stamp for a picture that begins at `read_`. Those before it found no picture.
std::optional<u64> Mpeg2Decoder::take_stamp() {
  const u64 offset = dropped_ + read_;
  std::optional<u64> pts;
  auto stamp = stamps_.begin();
  for (; stamp != stamps_.end() && stamp->begin <= offset; ++stamp) {
    if (offset < stamp->end) pts = stamp->pts;
  }
  stamps_.erase(stamps_.begin(), stamp);
  return pts;
}

u64 Mpeg2Decoder::held_bytes() const {
  u64 held = buffer_.capacity() + covered_.capacity();
  // The pool holds the free frames, and perhaps some of those in use: each counts once.
  std::array<const Mpeg2Frame*, kPoolSize + 3> frames{current_.get(), older_.get(), newer_.get()};
  size_t count = 3;
  for (const auto& frame : pool_) {
    if (count < frames.size()) frames[count++] = frame.get();
  }
  const auto held_end = frames.begin() + static_cast<std::ptrdiff_t>(count);
  std::sort(frames.begin(), held_end);
  const auto unique_end = std::unique(frames.begin(), held_end);
  for (auto frame = frames.begin(); frame != unique_end; ++frame) {
    if (*frame == nullptr) continue;
    for (const Bytes& plane : (*frame)->planes) held += plane.capacity();
  }
  return held;
}

}  // namespace tova
