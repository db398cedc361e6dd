/*
 * Runs the inverse transform in place in two passes, rows and then columns, on four lines at once.
 * The row pass puts its results into strips four columns wide, and only when all rows are done
 * does the column pass write back, so no coefficient is overwritten before it is read. Sums are
 * unsigned, which makes overflow wrap instead of being undefined.
 */
#include "codec/wmv/vc1/transform.h"

#include <cstring>

namespace tova::wmv::vc1 {
namespace {

// Four lines are transformed side by side.
using Lanes = u32 __attribute__((vector_size(16)));
using SignedLanes = i32 __attribute__((vector_size(16)));

// Element i holds the i-th point of four separate lines, one line to a lane.
template <size_t N>
using Points = std::array<Lanes, N>;

// Even points give the symmetric half and odd points the antisymmetric one, so the second half of
// the outputs reuses the sums with b subtracted. A lone first point of 8 gives 136 everywhere,
// which the row pass rounds to 17.
[[gnu::always_inline]] inline Points<4> butterfly(const Points<4>& x) {
  const Lanes t1 = 17 * (x[0] + x[2]);
  const Lanes t2 = 17 * (x[0] - x[2]);
  const Lanes b0 = 22 * x[1] + 10 * x[3];
  const Lanes b1 = 10 * x[1] - 22 * x[3];
  return {t1 + b0, t2 + b1, t2 - b1, t1 - b0};
}

[[gnu::always_inline]] inline Points<8> butterfly(const Points<8>& x) {
  const Lanes t1 = 12 * (x[0] + x[4]);
  const Lanes t2 = 12 * (x[0] - x[4]);
  const Lanes t3 = 16 * x[2] + 6 * x[6];
  const Lanes t4 = 6 * x[2] - 16 * x[6];
  const Lanes a[] = {t1 + t3, t2 + t4, t2 - t4, t1 - t3};
  const Lanes b[] = {
      16 * x[1] + 15 * x[3] + 9 * x[5] + 4 * x[7], 15 * x[1] - 4 * x[3] - 16 * x[5] - 9 * x[7],
      9 * x[1] - 16 * x[3] + 4 * x[5] + 15 * x[7], 4 * x[1] - 9 * x[3] + 15 * x[5] - 16 * x[7]};
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3],
          a[3] - b[3], a[2] - b[2], a[1] - b[1], a[0] - b[0]};
}

// The shift needs signed lanes to carry the sign down: -8 with bias 4 and shift 3 gives -1, where
// an unsigned shift would give a huge value.
Lanes rounded(Lanes sum, u32 bias, int shift) {
  return reinterpret_cast<Lanes>(reinterpret_cast<SignedLanes>(sum + bias) >> shift);
}

Lanes load(const i32* from) {
  Lanes lanes;
  std::memcpy(&lanes, from, sizeof lanes);
  return lanes;
}

// Interleaves pairs of vectors, then joins the halves: lane j of vector i becomes lane i of vector
// j.
[[gnu::always_inline]] inline void transpose(Lanes* square) {
  const Lanes low01 = __builtin_shufflevector(square[0], square[1], 0, 4, 1, 5);
  const Lanes high01 = __builtin_shufflevector(square[0], square[1], 2, 6, 3, 7);
  const Lanes low23 = __builtin_shufflevector(square[2], square[3], 0, 4, 1, 5);
  const Lanes high23 = __builtin_shufflevector(square[2], square[3], 2, 6, 3, 7);
  square[0] = __builtin_shufflevector(low01, low23, 0, 1, 4, 5);
  square[1] = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
  square[2] = __builtin_shufflevector(high01, high23, 0, 1, 4, 5);
  square[3] = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
}

// The horizontal pass over rows `top` to `top` + 3, with a row in each lane.
template <size_t Width, size_t Height>
[[gnu::always_inline]] inline Points<Width> transform_rows(const i32* corner, size_t top) {
  Points<Width> x;
  if constexpr (Width == 8 && Height == 8) {
    // The transposed input already has one horizontal frequency in each memory row, so a load
    // fills the lanes with four picture rows.
    for (size_t i = 0; i < 8; ++i) x[i] = load(corner + 8 * i + top);
  } else {
    // Here memory goes row by row. For i = 5 and `top` = 0 this loads columns 4 to 7 of row 1, and
    // the transposition then puts one column into each vector.
    for (size_t i = 0; i < Width; ++i) x[i] = load(corner + 8 * (top + i % 4) + i / 4 * 4);
    for (size_t i = 0; i < Width; i += 4) transpose(&x[i]);
  }
  x = butterfly(x);
  for (Lanes& point : x) point = rounded(point, 4, 3);
  return x;
}

template <size_t Width, size_t Height>
void transform(i32* corner) {
  std::array<Points<Height>, Width / 4> strips;
  for (size_t top = 0; top < Height; top += 4) {
    Points<Width> rows = transform_rows<Width, Height>(corner, top);
    for (size_t left = 0; left < Width; left += 4) {
      // Turns the lanes from rows to columns, so that the column pass works on four neighbouring
      // columns and its results can be stored as rows.
      transpose(&rows[left]);
      for (size_t i = 0; i < 4; ++i) strips[left / 4][top + i] = rows[left + i];
    }
  }
  for (size_t left = 0; left < Width; left += 4) {
    const Points<Height> sums = butterfly(strips[left / 4]);
    for (size_t y = 0; y < Height; ++y) {
      // The lower four rows of an eight-row transform round with one more: a sum of 63 gives 0
      // above and 1 below.
      const Lanes row = rounded(sums[y], y < 4 ? 64 : 65, 7);
      std::memcpy(corner + 8 * y + left, &row, sizeof row);
    }
  }
}

}  // namespace

// Touches only the samples of `region`, so the parts of a block can be transformed one after
// another.
void vc1_inverse_transform(Block& block, Region region) {
  i32* const corner = &block[region.offset];
  if (region.width == 8) {
    region.height == 8 ? transform<8, 8>(corner) : transform<8, 4>(corner);
  } else {
    region.height == 8 ? transform<4, 8>(corner) : transform<4, 4>(corner);
  }
}

}  // namespace tova::wmv::vc1
