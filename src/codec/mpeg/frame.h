// A decoded MPEG picture. Its planes hold whole macroblocks; what is shown is their top left.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "base/types.h"

namespace tova {

enum class ChromaFormat : u8 { Yuv420, Yuv422, Yuv444 };

struct FrameGeometry {
  u32 width = 0;  // as shown
  u32 height = 0;
  int mb_width = 0;
  int mb_height = 0;
  ChromaFormat chroma = ChromaFormat::Yuv420;

  // Plane 0 is luma, 1 Cb and 2 Cr.
  int shift_x(size_t plane) const { return plane != 0 && chroma != ChromaFormat::Yuv444; }
  int shift_y(size_t plane) const { return plane != 0 && chroma == ChromaFormat::Yuv420; }
  int plane_width(size_t plane) const { return 16 * mb_width >> shift_x(plane); }
  int plane_height(size_t plane) const { return 16 * mb_height >> shift_y(plane); }
};

struct Mpeg2Frame : FrameGeometry {
  std::array<Bytes, 3> planes;  // rows lie `plane_width` apart
  std::optional<u64> pts;       // in 90 kHz ticks
};

using SharedMpeg2Frame = std::shared_ptr<const Mpeg2Frame>;

// Fills `width` x `height` RGBA pixels.
void to_rgba(const Mpeg2Frame& frame, std::span<u8> pixels);

}  // namespace tova
