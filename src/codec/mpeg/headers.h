// What the sequence and picture headers and their extensions say about the slices that follow. An
// MPEG-1 stream has no extensions, and the defaults are its meaning.
#pragma once

#include "base/bit_reader.h"
#include "codec/mpeg/frame.h"
#include "codec/mpeg/mpeg_error.h"
#include "codec/mpeg/scans.h"

namespace tova::mpeg {

// Keeps a false header from claiming gigabytes.
inline constexpr u32 kMaxPictureSide = 4096;

enum class PictureType : u8 { I = 1, P, B };
enum class Structure : u8 { TopField = 1, BottomField, Frame };

struct Sequence {
  FrameGeometry geometry;
  bool mpeg2 = false;
  bool progressive = true;
  bool low_delay = false;
  std::array<BlockTable, 2> intra_matrix{};  // luma, chroma
  std::array<BlockTable, 2> non_intra_matrix{};
};

struct Picture {
  PictureType type = PictureType::I;
  u32 f_code[2][2] = {{1, 1}, {1, 1}};  // forward or backward, then x or y; never 0
  bool full_pel[2] = {};
  u32 intra_dc_precision = 0;
  Structure structure = Structure::Frame;
  bool top_field_first = false;
  bool frame_pred_frame_dct = true;
  bool concealment_motion_vectors = false;
  bool q_scale_type = false;
  bool intra_vlc_format = false;
  bool alternate_scan = false;

  bool is_field() const { return structure != Structure::Frame; }
  int parity() const { return structure == Structure::BottomField; }
};

struct Headers {
  Sequence sequence;
  Picture picture;
};

// Each takes the bytes after the start code.
Mpeg2Result<> parse_sequence_header(Headers& headers, ByteSpan payload);
Mpeg2Result<> parse_picture_header(Headers& headers, ByteSpan payload);
Mpeg2Result<> parse_extension(Headers& headers, ByteSpan payload);

// Passes the optional bytes that end a picture or slice header.
Mpeg2Result<> skip_extra_information(BitReader& bits);

}  // namespace tova::mpeg
