/*
 * Cuts packets into frames and hands them to a FrameDecoder one at a time, joining up those that
 * straddle packets. A packet opens with a sequence number and the bit length of a tail that
 * finishes what reservoir_ holds; its own frames follow, and what is left over goes into
 * reservoir_ for next time. With no further tail to wait for, flush decodes what it can of the
 * held bits before flushing the frame decoder.
 */
#include "codec/wma/pro/wma_pro_decoder.h"

#include "codec/wma/bit_reservoir.h"
#include "codec/wma/pro/frame_decoder.h"

namespace tova {
namespace {

constexpr size_t kLongestPacketRest = size_t{1} << 18;

// Writers fill a packet up with all zeros or all ones.
bool only_padding_left(BitReader bits) {
  const u32 first = bits.peek(1);
  while (bits.remaining() > 0) {
    if (bits.read(1) != first) return false;
  }
  return true;
}

class WmaProDecoder final : public WmaDecoder {
 public:
  WmaProDecoder(const AsfAudioStream& stream, wmapro::Layout layout,
                const wmapro::CodeTables& tables)
      : WmaDecoder(stream.sample_rate, static_cast<u16>(layout.channel_count), stream.block_align),
        layout_(std::move(layout)),
        frames_(layout_, tables) {}

 private:
  WmvResult<> decode_whole_packet(ByteSpan packet, std::vector<float>& samples) override {
    BitReader bits(packet);
    const u32 sequence = bits.read(4);
    bits.skip(2);
    const size_t tail_bits = bits.read(layout_.frame_size_bits);
    // Four bits wrap round, so 0 is due after 15. On a mismatch the held bits lack their
    // continuation, and joining this tail to them would splice two unrelated pieces.
    if (std::exchange(next_sequence_, (sequence + 1) % 16) != sequence) reservoir_.clear();

    const size_t present = std::min(tail_bits, bits.remaining());
    if (reservoir_.empty()) {
      bits.skip(present);
    } else {
      reservoir_.append(bits, present);
    }
    // The tail fills the packet and wants still more, so the frame stays held until a later packet
    // ends it.
    if (present < tail_bits) return {};
    TOVA_TRY(tail_bits > 0 ? decode_held_frames(samples) : salvage_held_frames(samples));

    if (layout_.has_length_prefix) TOVA_TRY(decode_prefixed_frames(bits, samples));
    reservoir_.append(bits, bits.remaining());
    if (reservoir_.size() > kLongestPacketRest) {
      return invalid_data("WMA Pro frame reservoir overflow");
    }
    return {};
  }

  WmvResult<> flush(std::vector<float>& samples) override {
    TOVA_TRY(salvage_held_frames(samples));
    frames_.flush(samples);
    return {};
  }

  WmvResult<bool> decode_frame(BitReader& bits, std::vector<float>& samples) {
    TOVA_TRY(check_sample_count(samples));
    return frames_.decode_frame(bits, samples);
  }

  BitReader take_held_bits() {
    // The swap leaves reservoir_ free to take this packet's rest.
    std::swap(taken_, reservoir_);
    reservoir_.clear();
    return taken_.reader();
  }

  WmvResult<> decode_held_frames(std::vector<float>& samples) {
    BitReader bits = take_held_bits();
    for (bool more = true; more && bits.remaining() >= 2;) {
      more = TOVA_TRY(decode_frame(bits, samples));
    }
    return {};
  }

  // No tail is coming. Without length prefixes whole frames may be waiting all the same, and only
  // decoding one tells whether it is whole.
  WmvResult<> salvage_held_frames(std::vector<float>& samples) {
    BitReader bits = take_held_bits();
    for (bool more = !layout_.has_length_prefix; more && !only_padding_left(bits);) {
      const size_t sample_count = samples.size();
      wmapro::FrameDecoder before = frames_;
      WmvResult<bool> result = decode_frame(bits, samples);
      // Overrun is tested before the result, so an error that comes of running out of bits is not
      // reported. The decoder copy and the old sample count undo the partial frame.
      if (bits.overrun()) {
        frames_ = std::move(before);
        samples.resize(sample_count);
        break;
      }
      more = TOVA_TRY(std::move(result));
    }
    return {};
  }

  WmvResult<> decode_prefixed_frames(BitReader& bits, std::vector<float>& samples) {
    while (bits.remaining() > layout_.frame_size_bits) {
      const size_t size = bits.peek(layout_.frame_size_bits);
      // The prefix was only peeked at: size includes it, and it is copied along with the frame. A
      // frame longer than what remains is left unread for the reservoir.
      if (size == 0 || size > bits.remaining()) break;
      taken_.clear();
      taken_.append(bits, size);
      BitReader frame = taken_.reader();
      TOVA_TRY(decode_frame(frame, samples));
    }
    return {};
  }

  wmapro::Layout layout_;
  wmapro::FrameDecoder frames_;
  BitReservoir reservoir_;  // the end of the last packet
  BitReservoir taken_;      // the bits being decoded
  u32 next_sequence_ = 0;
};

}  // namespace

WmvResult<std::unique_ptr<WmaDecoder>> open_wma_pro_decoder(const AsfAudioStream& stream,
                                                            const wmapro::CodeTables& tables) {
  return std::make_unique<WmaProDecoder>(stream, TOVA_TRY(wmapro::derive_layout(stream)), tables);
}

}  // namespace tova
