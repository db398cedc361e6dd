/*
 * Parses header payloads into one shared `Headers`, which the slices are later decoded with. A
 * sequence header starts the sequence afresh and its extension then refines it; a picture header
 * does the same for the picture, and needs a sequence size to be there already. Whether a sequence
 * extension was seen decides where motion codes are read from.
 */
#include "codec/mpeg/headers.h"

namespace tova::mpeg {
namespace {

constexpr u32 kSequenceExtension = 1;
constexpr u32 kMatrixExtension = 3;
constexpr u32 kPictureCodingExtension = 8;

// Reads a flag and, when it is set, one matrix into all of `targets`.
Mpeg2Result<> load_matrix(BitReader& bits, std::span<BlockTable> targets, bool intra) {
  // With a clear flag the targets keep what they had: the defaults or an earlier matrix. They are
  // also untouched on an error, as they are filled last.
  if (!bits.read_flag()) return {};
  BlockTable matrix;
  for (const u8 position : kZigzagScan) {
    matrix[position] = static_cast<u8>(bits.read(8));
    if (matrix[position] == 0) return invalid("matrix");
  }
  // The DC weight is 8 whatever the stream sent.
  if (intra) matrix[0] = 8;
  std::ranges::fill(targets, matrix);
  return {};
}

Mpeg2Result<> load_matrices(BitReader& bits, Sequence& sequence, size_t first) {
  TOVA_TRY(load_matrix(bits, std::span(sequence.intra_matrix).subspan(first), true));
  return load_matrix(bits, std::span(sequence.non_intra_matrix).subspan(first), false);
}

Mpeg2Result<> count_macroblocks(Sequence& sequence) {
  FrameGeometry& geometry = sequence.geometry;
  // Checked before the sums below, so that rounding up cannot overflow.
  if (std::max(geometry.width, geometry.height) > kMaxPictureSide) return invalid("sequence size");
  const auto height = static_cast<int>(geometry.height);
  geometry.mb_width = static_cast<int>(geometry.width + 15) / 16;
  // Each field of an interlaced picture holds whole macroblocks.
  geometry.mb_height = sequence.progressive ? (height + 15) / 16 : 2 * ((height + 31) / 32);
  return {};
}

Mpeg2Result<> parse_sequence_extension(Sequence& sequence, BitReader& bits) {
  bits.skip(8);  // profile and level
  sequence.progressive = bits.read_flag();
  // Codes 1, 2 and 3 become 4:2:0, 4:2:2 and 4:4:4; 0 is read as 1, which keeps the subtraction
  // from wrapping.
  sequence.geometry.chroma = static_cast<ChromaFormat>(std::max(bits.read(2), 1u) - 1);
  // The upper two bits of a 14-bit size: 1 here over 3584 in the header makes 7680. The
  // macroblocks are therefore counted again at the end.
  sequence.geometry.width |= bits.read(2) << 12;
  sequence.geometry.height |= bits.read(2) << 12;
  bits.skip(12);  // bit rate
  if (!bits.read_flag()) return invalid("seqext marker");
  bits.skip(8);  // buffer size
  sequence.low_delay = bits.read_flag();
  sequence.mpeg2 = true;
  return count_macroblocks(sequence);
}

u32 read_f_code(BitReader& bits, unsigned width) { return std::max(bits.read(width), 1u); }

void parse_picture_coding_extension(Picture& picture, BitReader& bits) {
  for (auto& direction : picture.f_code) {
    for (u32& f_code : direction) f_code = read_f_code(bits, 4);
  }
  picture.intra_dc_precision = bits.read(2);
  picture.structure = static_cast<Structure>(std::max(bits.read(2), 1u));
  picture.top_field_first = bits.read_flag();
  picture.frame_pred_frame_dct = bits.read_flag();
  picture.concealment_motion_vectors = bits.read_flag();
  picture.q_scale_type = bits.read_flag();
  picture.intra_vlc_format = bits.read_flag();
  picture.alternate_scan = bits.read_flag();
}

}  // namespace

Mpeg2Result<> parse_sequence_header(Headers& headers, ByteSpan payload) {
  Sequence& sequence = headers.sequence = {};
  BitReader bits(payload);
  sequence.geometry.width = bits.read(12);
  sequence.geometry.height = bits.read(12);
  if (sequence.geometry.width == 0 || sequence.geometry.height == 0)
    return invalid("sequence size");
  bits.skip(26);  // aspect ratio, frame rate and bit rate
  if (!bits.read_flag()) return invalid("sequence marker");
  bits.skip(11);  // buffer size and constraints
  // Defaults go in first, as either matrix may be absent from the header.
  sequence.intra_matrix.fill(kDefaultIntraMatrix);
  for (BlockTable& matrix : sequence.non_intra_matrix) matrix.fill(16);
  TOVA_TRY(load_matrices(bits, sequence, 0));
  return count_macroblocks(sequence);
}

Mpeg2Result<> parse_picture_header(Headers& headers, ByteSpan payload) {
  const FrameGeometry& geometry = headers.sequence.geometry;
  if (geometry.width == 0 || geometry.height == 0) return invalid("picture before sequence");
  BitReader bits(payload);
  bits.skip(10);  // temporal reference
  const u32 type = bits.read(3);
  if (type < 1 || type > 3) {
    return tl::unexpected(Mpeg2Error{Mpeg2Error::Kind::Unsupported, "picture type"});
  }
  bits.skip(16);  // buffer delay
  Picture& picture = headers.picture = {.type = static_cast<PictureType>(type)};
  // In MPEG-1 a P picture has one direction here and a B picture two; in MPEG-2 the picture coding
  // extension brings the codes.
  const u32 directions = headers.sequence.mpeg2 ? 0 : type - 1;
  for (u32 direction = 0; direction < directions; ++direction) {
    picture.full_pel[direction] = bits.read_flag();
    // One code serves both components of the vector.
    picture.f_code[direction][0] = picture.f_code[direction][1] = read_f_code(bits, 3);
  }
  return skip_extra_information(bits);
}

Mpeg2Result<> parse_extension(Headers& headers, ByteSpan payload) {
  if (payload.empty()) return invalid("extension id");
  BitReader bits(payload);
  switch (bits.read(4)) {
    case kSequenceExtension: return parse_sequence_extension(headers.sequence, bits);
    case kMatrixExtension:
      TOVA_TRY(load_matrices(bits, headers.sequence, 0));
      // The first pair went to every table; this optional second pair replaces all but the first
      // of each kind.
      return load_matrices(bits, headers.sequence, 1);
    case kPictureCodingExtension: parse_picture_coding_extension(headers.picture, bits); return {};
    default: return {};
  }
}

Mpeg2Result<> skip_extra_information(BitReader& bits) {
  while (bits.read_flag()) bits.skip(8);
  if (bits.overrun()) return invalid("slice extra bits");
  return {};
}

}  // namespace tova::mpeg
