/*
 * Input gathers in `pending_` until it fills packets, which go to the derived class one by one; an
 * empty call drops an unfinished packet and flushes instead.
 */
#include "codec/wma/wma_decoder.h"

namespace tova {

WmvResult<std::optional<WmaPcmBlock>> WmaDecoder::decode_packet(ByteSpan data, u32 pts_ms) {
  WmaPcmBlock block{.pts = pts_ms, .sample_rate = sample_rate_, .channels = channels_};
  if (!data.empty()) {
    TOVA_TRY(check_accepts_data());
    // A packet split over calls at 0 ms and 50 ms is stamped 0 ms, the time of the call that
    // brought its start.
    if (pending_.empty()) pending_pts_ms_ = pts_ms;
    block.pts = pending_pts_ms_;
    pending_.insert(pending_.end(), data.begin(), data.end());
    TOVA_TRY(decode_pending(block.samples));
  } else if (!std::exchange(flushed_, true)) {
    pending_.clear();
    TOVA_TRY(flush(block.samples));
  }
  if (block.samples.empty()) return std::nullopt;
  return block;
}

WmvResult<> WmaDecoder::check_sample_count(const std::vector<float>& samples) {
  constexpr size_t kMostSamples = size_t{1} << 24;  // three minutes of stereo; objects hold seconds
  if (samples.size() > kMostSamples) return invalid_data("WMA media object holds too much sound");
  return {};
}

WmvResult<> WmaDecoder::decode_pending(std::vector<float>& samples) {
  WmvResult<> result;
  auto next = pending_.begin();
  // `next` moves on even after a failure, so the erase below also drops the failed packet and the
  // next call resumes with the one behind it.
  for (; result && pending_.end() - next >= block_align_; next += block_align_) {
    result = decode_whole_packet({next, block_align_}, samples);
    if (result) result = check_sample_count(samples);
  }
  pending_.erase(pending_.begin(), next);
  return result;
}

}  // namespace tova
