// What the WMA decoders have in common: bytes in any portions are cut into packets of
// `block_align` bytes, and what the packets decode to is handed out as interleaved samples.
#pragma once

#include <optional>
#include <vector>

#include "base/types.h"
#include "codec/wmv_error.h"

namespace tova {

inline constexpr u16 kWma1FormatTag = 0x0160;
inline constexpr u16 kWma2FormatTag = 0x0161;
inline constexpr u16 kWmaProFormatTag = 0x0162;

struct WmaPcmBlock {
  std::vector<float> samples;  // interleaved, channel 0 first; finite, with full scale at 1
  u32 pts = 0;                 // in milliseconds
  u32 sample_rate = 0;
  u16 channels = 0;
};

class WmaDecoder {
 public:
  virtual ~WmaDecoder() = default;

  // Nothing when the bytes completed no frame. No bytes at all ask for the flush, which gives the
  // last frame's overlap, once. An error loses the samples of this call; the decoder stays usable.
  WmvResult<std::optional<WmaPcmBlock>> decode_packet(ByteSpan data, u32 pts_ms);

  u32 sample_rate() const { return sample_rate_; }
  u16 channels() const { return channels_; }

 protected:
  WmaDecoder(u32 sample_rate, u16 channels, u16 block_align)
      : sample_rate_(sample_rate), channels_(channels), block_align_(block_align) {}

  bool flushed() const { return flushed_; }

  // A few bits can stand for a whole frame, so one media object could ask for gigabytes.
  static WmvResult<> check_sample_count(const std::vector<float>& samples);

 private:
  virtual WmvResult<> check_accepts_data() const { return {}; }
  // Both append to `samples`.
  virtual WmvResult<> decode_whole_packet(ByteSpan packet, std::vector<float>& samples) = 0;
  virtual WmvResult<> flush(std::vector<float>& samples) = 0;

  WmvResult<> decode_pending(std::vector<float>& samples);

  u32 sample_rate_;
  u16 channels_;
  u16 block_align_;
  Bytes pending_;
  u32 pending_pts_ms_ = 0;  // of the call that last found `pending_` empty
  bool flushed_ = false;
};

}  // namespace tova
