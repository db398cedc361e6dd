#include "codec/wma/v12/wma12_decoder.h"

#include "codec/wma/bit_reservoir.h"
#include "codec/wma/v12/frame_decoder.h"

namespace tova {
namespace {

constexpr size_t kReservoirBits = 32768 * 8;

class Wma12Decoder final : public WmaDecoder {
 public:
  Wma12Decoder(const AsfAudioStream& stream, wma12::Layout layout, const wma12::CodeTables& tables)
      : WmaDecoder(stream.sample_rate, stream.channels, stream.block_align),
        layout_(std::move(layout)),
        frames_(layout_, tables) {}

 private:
  WmvResult<> check_accepts_data() const override {
    if (flushed()) return invalid_data("WMAv1/2 data supplied after decoder flush");
    return {};
  }

  // A failed packet loses at least one frame, so neither the held head of a frame nor the overlap
  // of the last one fits what comes next.
  WmvResult<> decode_whole_packet(ByteSpan packet, std::vector<float>& samples) override {
    BitReader bits(packet);
    auto decoded = layout_.bit_reservoir ? decode_superframe(bits, samples)
                                         : frames_.decode_frame(bits, samples);
    if (!decoded) {
      reservoir_.clear();
      reservoir_skip_bits_ = 0;
      frames_.forget_overlap_and_envelopes();
    }
    return decoded;
  }

  WmvResult<> flush(std::vector<float>& samples) override {
    frames_.append_synthesis(samples);
    return {};
  }

  WmvResult<> decode_superframe(BitReader& bits, std::vector<float>& samples) {
    bits.skip(4);  // the superframe's index
    // The count includes a frame that began earlier, whether or not we have its head.
    int frames = static_cast<int>(bits.read(4)) - (reservoir_.empty() ? 1 : 0);
    if (frames == 0 && bits.remaining() > 8) return append(reservoir_, bits, bits.remaining());
    if (frames <= 0) return invalid_data("nb_frames is {} bits left {}", frames, bits.remaining());

    const u32 field_bits = layout_.offset_field_bits + 3;
    if (field_bits > 32) return invalid_data("get_bits > 32");
    const size_t tail_bits = bits.read(field_bits);
    if (tail_bits > bits.remaining()) return invalid_data("Invalid last frame bit offset");
    if (reservoir_.empty()) {
      bits.skip(tail_bits);
    } else {
      TOVA_TRY(finish_held_frame(bits, tail_bits, samples));
      --frames;
    }

    if (bits.position() >= kReservoirBits || bits.overrun()) {
      return invalid_data("invalid superframe pos");
    }
    frames_.reset_block_lens();
    for (; frames > 0; --frames) TOVA_TRY(frames_.decode_frame(bits, samples));
    return hold_rest(bits);
  }

  WmvResult<> finish_held_frame(BitReader& bits, size_t tail_bits, std::vector<float>& samples) {
    joined_ = reservoir_;
    TOVA_TRY(append(joined_, bits, tail_bits));
    BitReader frame = joined_.reader();
    frame.skip(reservoir_skip_bits_);
    return frames_.decode_frame(frame, samples);
  }

  // Whole bytes are held, as version 1 aligns to the packet's bytes within a frame.
  WmvResult<> hold_rest(BitReader& bits) {
    reservoir_skip_bits_ = bits.overrun() ? 0 : bits.position() % 8;
    bits.seek(bits.position() - reservoir_skip_bits_);
    if (bits.remaining() > kReservoirBits) return invalid_data("invalid reservoir len");
    reservoir_.clear();
    return append(reservoir_, bits, bits.remaining());
  }

  static WmvResult<> append(BitReservoir& reservoir, BitReader& bits, size_t count) {
    if (reservoir.size() + count > kReservoirBits) return invalid_data("bit reservoir overflow");
    reservoir.append(bits, count);
    return {};
  }

  wma12::Layout layout_;
  wma12::FrameDecoder frames_;
  BitReservoir reservoir_;
  size_t reservoir_skip_bits_ = 0;
  BitReservoir joined_;  // the held frame and its tail; a member only to keep its memory
};

}  // namespace

WmvResult<std::unique_ptr<WmaDecoder>> open_wma12_decoder(const AsfAudioStream& stream,
                                                          const wma12::CodeTables& tables) {
  return std::make_unique<Wma12Decoder>(stream, TOVA_TRY(wma12::derive_layout(stream)), tables);
}

}  // namespace tova
