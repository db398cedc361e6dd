// The two ways in which ASF carries VC-1: WMV3, a bare picture in each media object, and WVC1,
// whose objects are made of units.
#include "base/log.h"
#include "codec/wmv/vc1/picture_decoder.h"
#include "codec/wmv/vc1/units.h"
#include "codec/wmv/video_decoder.h"

namespace tova {
namespace wmv::vc1 {
namespace {

using Outcome = WmvResult<std::optional<VideoFrame>>;

// Holds what both forms share: the current sequence parameters, the picture decoder and the
// reordering of frames. The picture decoder is built from the grid of the opening sequence, so the
// coded size has to stay the same for the life of the object.
class Vc1Decoder : public VideoDecoder {
 public:
  explicit Vc1Decoder(const SequenceHeader& sequence)
      : sequence_(sequence), pictures_(sequence.grid()) {}

  // Gives out the last anchor, which no later anchor will release. A second call gives nothing.
  std::optional<VideoFrame> flush() override { return std::exchange(held_anchor_, std::nullopt); }

 protected:
  Outcome decode_picture(ByteSpan data, bool key, u32 pts_ms) {
    // An empty object is not an error; it just shows no frame.
    if (data.empty()) return std::nullopt;
    SyntaxReader in(data);
    // Simple and Main have no picture type for "nothing changed"; they send a single byte.
    const PictureHeader header = !sequence_.advanced() && data.size() == 1
                                     ? PictureHeader{}
                                     : TOVA_TRY(parse_picture_header(in, sequence_));
    // The picture's own type decides how it is decoded; a disagreement with the container is only
    // logged.
    if (key && !header.is_intra()) {
      TOVA_DEBUG("wmv_decoder::api", "ASF key-frame flag disagrees with {} PTYPE: {}",
                 sequence_.advanced() ? "WVC1" : "WMV3", name_of(header.picture_type));
    }
    // The display size may be smaller than the coded one, but the frame never claims more than was
    // coded.
    const YuvFrame frame = {TOVA_TRY(pictures_.decode_vc1_picture(sequence_, header, in)),
                            std::min(sequence_.display_width, sequence_.coded_width),
                            std::min(sequence_.display_height, sequence_.coded_height)};
    return next_to_show({frame, pts_ms, key}, header.is_anchor());
  }

  SequenceHeader sequence_;

 private:
  // An anchor is sent before the B pictures that are shown before it. The times stay in the order
  // in which they came.
  std::optional<VideoFrame> next_to_show(VideoFrame frame, bool anchor) {
    if (sequence_.maxbframes == 0) return frame;
    // The new anchor takes the slot and the previous one comes out. The first anchor of a stream
    // therefore yields no frame yet.
    if (anchor) return std::exchange(held_anchor_, frame);
    if (held_anchor_) std::swap(frame.pts_ms, held_anchor_->pts_ms);
    return frame;
  }

  PictureDecoder pictures_;
  std::optional<VideoFrame> held_anchor_;
};

class Wmv3Decoder final : public Vc1Decoder {
 public:
  using Vc1Decoder::Vc1Decoder;

  Outcome decode_video(ByteSpan data, bool key, u32 pts_ms) override {
    return decode_picture(data, key, pts_ms);
  }
};

// Used both on opening and on each entry point, since either can bring mapping flags.
WmvResult<> refuse_range_mapping(const SequenceHeader& sequence) {
  if (!sequence.range_mapy && !sequence.range_mapuv) return {};
  return unsupported("VC-1 Advanced range mapping is not implemented by the native decoder");
}

// Splits an object into units, applies the headers among them and decodes one frame. It runs on
// the entered sequence but keeps the bare sequence header for comparing repeats.
class Wvc1Decoder final : public Vc1Decoder {
 public:
  explicit Wvc1Decoder(const Wvc1Extradata& headers)
      : Vc1Decoder(headers.entered), opening_header_(headers.sequence) {}

  Outcome decode_video(ByteSpan data, bool key, u32 pts_ms) override {
    const std::vector<Unit> units = split_units(data);
    // An object without units is taken whole as the frame's payload.
    const ByteSpan frame = units.empty() ? data : TOVA_TRY(apply_units(units));
    return decode_picture(unescape_ebdu(frame), key, pts_ms);
  }

 private:
  // Gives the payload of the last frame.
  WmvResult<ByteSpan> apply_units(std::span<const Unit> units) {
    // A later frame unit replaces an earlier one. Decoding waits until the loop is done, so that
    // entry points have updated `sequence_` by then.
    std::optional<ByteSpan> frame;
    for (const Unit& unit : units) {
      switch (unit.type) {
        case UnitType::Frame: frame = unit.payload; break;
        case UnitType::EntryPoint: TOVA_TRY(enter(unescape_ebdu(unit.payload))); break;
        case UnitType::SequenceHeader:
          // The comparison is with the opening header, as `sequence_` also carries what entry
          // points have set. A repeat changes nothing.
          if (parse_advanced_sequence_header(unescape_ebdu(unit.payload)) == opening_header_) break;
          return unsupported("in-band VC-1 Advanced sequence changes are not supported");
        case UnitType::Slice:
          return unsupported(
              "VC-1 Advanced slice start codes are not implemented by the native decoder");
        case UnitType::Field:
          return unsupported("VC-1 Advanced field start codes require interlaced decoding");
      }
    }
    if (!frame) return invalid_data("WVC1 access unit has no VC-1 frame start code");
    return *frame;
  }

  // `sequence_` is assigned after the checks have passed, so a refused entry point leaves the
  // previous parameters in force.
  WmvResult<> enter(ByteSpan entry_point) {
    const SequenceHeader next = TOVA_TRY(parse_entry_point(sequence_, entry_point));
    if (next.coded_width != sequence_.coded_width || next.coded_height != sequence_.coded_height) {
      return unsupported(
          "in-band WVC1 coded-size change {}x{} -> {}x{} requires decoder reinitialization",
          sequence_.coded_width, sequence_.coded_height, next.coded_width, next.coded_height);
    }
    TOVA_TRY(refuse_range_mapping(next));
    sequence_ = next;
    return {};
  }

  SequenceHeader opening_header_;  // encoders repeat it before each key frame
};

}  // namespace
}  // namespace wmv::vc1

OpenedVideoDecoder open_wmv3(u32 width, u32 height, ByteSpan extradata) {
  auto sequence = TOVA_TRY(wmv::vc1::parse_wmv3_sequence_header(extradata));
  TOVA_TRY(wmv::check_picture_size("WMV3", width, height));
  // The picture size comes from the container here, so coded and display sizes are the same.
  sequence.coded_width = sequence.display_width = width;
  sequence.coded_height = sequence.display_height = height;
  return std::make_unique<wmv::vc1::Wmv3Decoder>(sequence);
}

OpenedVideoDecoder open_wvc1(u32 width, u32 height, ByteSpan extradata) {
  auto headers = TOVA_TRY(wmv::vc1::parse_wvc1_extradata(extradata));
  auto& sequence = headers.entered;
  if (sequence.interlace) {
    return unsupported(
        "VC-1 Advanced interlaced pictures are not implemented by the native decoder");
  }
  TOVA_TRY(wmv::vc1::refuse_range_mapping(sequence));
  // The container may crop the coded picture but not enlarge it. A width or height of zero passes
  // these tests and keeps the header's display size.
  if (width > sequence.coded_width) {
    return invalid_data("WVC1 ASF width {} exceeds coded width {}", width, sequence.coded_width);
  }
  if (height > sequence.coded_height) {
    return invalid_data("WVC1 ASF height {} exceeds coded height {}", height,
                        sequence.coded_height);
  }
  // The header's 12-bit fields cannot exceed `kMaxPictureSide`.
  if (width != 0) sequence.display_width = width;
  if (height != 0) sequence.display_height = height;
  return std::make_unique<wmv::vc1::Wvc1Decoder>(headers);
}

}  // namespace tova
