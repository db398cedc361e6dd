/*
 * Converts a decoded frame to RGBA: strides come from the whole-macroblock planes, but width and
 * height are those shown, so the padding is left out. Cb and Cr share one stride and shift.
 */
#include "codec/mpeg/frame.h"

#include "codec/ycbcr.h"

namespace tova {

void to_rgba(const Mpeg2Frame& frame, std::span<u8> pixels) {
  ycbcr_to_rgba({.y = frame.planes[0].data(),
                 .cb = frame.planes[1].data(),
                 .cr = frame.planes[2].data(),
                 .luma_stride = static_cast<size_t>(frame.plane_width(0)),
                 .chroma_stride = static_cast<size_t>(frame.plane_width(1)),
                 .width = frame.width,
                 .height = frame.height,
                 .chroma_shift_x = frame.shift_x(1),
                 .chroma_shift_y = frame.shift_y(1),
                 .luma_floor = 16},
                pixels);
}

}  // namespace tova
