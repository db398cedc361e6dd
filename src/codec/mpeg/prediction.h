// Forms a macroblock's prediction from a reference picture. A vector may point anywhere: outside
// the reference its edge samples repeat.
#pragma once

#include "codec/mpeg/motion_reader.h"

namespace tova::mpeg {

// A plane, or every other line of it.
template <typename Sample>
struct Lines {
  Sample* first;
  ptrdiff_t stride;
  int width;
  int height;

  Sample* at(int x, int y) const { return first + y * stride + x; }
};

// In place of a field's parity.
inline constexpr int kBothFields = -1;

template <typename Frame>
auto lines_of(Frame& frame, size_t plane, int field) {
  const int width = frame.plane_width(plane);
  const int height = frame.plane_height(plane);
  auto* const first = frame.planes[plane].data();
  using View = Lines<std::remove_pointer_t<decltype(first)>>;
  if (field == kBothFields) return View{first, width, width, height};
  return View{first + field * width, 2 * width, width, height / 2};
}

// The lines of one field of `lines`, or all of them.
template <typename Sample>
Lines<Sample> field_of(const Lines<Sample>& lines, int field) {
  if (field == kBothFields) return lines;
  return {lines.first + field * lines.stride, 2 * lines.stride, lines.width, lines.height / 2};
}

// A frame's planes, found once for the many macroblocks that are drawn into them or from them.
template <typename Sample>
struct FrameLines {
  std::array<Lines<Sample>, 3> planes;
  int shift_x = 0;  // of the chroma planes
  int shift_y = 0;
};

template <typename Frame>
auto frame_lines(Frame& frame) {
  using View = decltype(lines_of(frame, 0, kBothFields));
  return FrameLines<std::remove_pointer_t<decltype(View::first)>>{
      {lines_of(frame, 0, kBothFields), lines_of(frame, 1, kBothFields),
       lines_of(frame, 2, kBothFields)},
      frame.shift_x(1),
      frame.shift_y(1)};
}

// The frames that hold a reference's top and bottom field; null where there is none. They differ
// only for a second field, which may refer to the first of its own frame.
using Reference = std::array<const Mpeg2Frame*, 2>;
using ReferenceLines = std::array<const FrameLines<const u8>*, 2>;

// Predicts a macroblock from `reference`, or averages the prediction with the samples there. In a
// field picture, `mb_y` counts the field's own rows.
using Predictor = void (*)(const FrameLines<u8>& target, const Picture& picture, int mb_x, int mb_y,
                           const ReferenceLines& reference, const Motion& motion, bool average);
// The prediction as compiled for this processor, for callers that predict many macroblocks.
Predictor chosen_predictor();

}  // namespace tova::mpeg
