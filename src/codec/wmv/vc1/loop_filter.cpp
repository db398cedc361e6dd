/*
 * Softens block edges in place, eight lines at a time. Horizontal and vertical edges share one
 * calculation: each brings the eight samples across the edge into vectors, gets a correction and
 * writes back the two samples that touch the edge. Intra pictures have all their inner 8x8 block
 * edges filtered. P pictures choose edges, or halves of them, by vectors, coded quarters and
 * transform shapes.
 */
#include "codec/wmv/vc1/loop_filter.h"

#include <cstring>

namespace tova::wmv::vc1 {
namespace {

// An edge of eight lines is filtered at once, a line in each lane.
using Lanes = i16 __attribute__((vector_size(16)));
using Row = u8 __attribute__((vector_size(8)));
using TwoRows = u8 __attribute__((vector_size(16)));
using Quads = u32 __attribute__((vector_size(16)));
using Octets = u64 __attribute__((vector_size(16)));

// The two groups of four lines.
constexpr unsigned kFirstHalf = 2;
constexpr unsigned kSecondHalf = 1;
// Masks of halves combine by OR, and an empty mask skips the edge.
constexpr unsigned kBothHalves = 3;

enum class Edge { Horizontal, Vertical };

Lanes lesser(Lanes a, Lanes b) { return a < b ? a : b; }
Lanes magnitude(Lanes a) { return a > -a ? a : -a; }
// Measures a step between the middle two of four samples, and is 0 on a flat run. Its sums stay
// within about 1800, well inside 16 bits.
Lanes activity(const Lanes* p) { return (2 * (p[0] - p[3]) - 5 * (p[1] - p[2]) + 4) >> 3; }

// `p` holds the eight samples across the edge. Gives what p[3] loses and p[4] gains; being at most
// half their difference, it needs no clamp.
[[gnu::always_inline]] inline Lanes correction(const Lanes (&p)[8], unsigned halves, int pquant) {
  // Lanes 0 to 3 carry the bit of `kFirstHalf` and lanes 4 to 7 that of `kSecondHalf`.
  constexpr Lanes kHalfOfLine = {2, 2, 2, 2, 1, 1, 1, 1};
  const Lanes a0 = activity(p + 2);
  const Lanes across = magnitude(a0);
  // The calmer side counts: the edge has to be more active than at least one of its two sides.
  const Lanes beside = lesser(magnitude(activity(p)), magnitude(activity(p + 4)));
  const Lanes step = p[3] - p[4];
  const Lanes clip = magnitude(step) >> 1;
  // Comparisons give -1 or 0 in each lane, so they work as masks below.
  const Lanes passes = (across < static_cast<i16>(pquant)) & (beside < across) & (clip > 0);
  // The third line of each half, lane 2 or 6, decides for all four; the other lines must also pass
  // for themselves.
  const Lanes third_passes = __builtin_shufflevector(passes, passes, 2, 2, 2, 2, 6, 6, 6, 6);
  const Lanes wanted = (kHalfOfLine & static_cast<i16>(halves)) > 0;
  // The last mask drops lanes where `a0` and `step` have the same sign. For 10, 10, 10, 10, 20,
  // 20, 20, 20 with `pquant` above 4, `a0` is 4, `clip` 5 and the amount (5 * 4) >> 3 = 2.
  const Lanes amount = lesser((5 * (across - beside)) >> 3, clip) & passes & third_passes & wanted &
                       ((a0 ^ step) >> 15);
  const Lanes sign = step >> 15;
  // Negates where `step` is negative: in that example 2 becomes -2, and the samples at the edge
  // become 12 and 18.
  return (amount ^ sign) - sign;
}

TwoRows load_row(const u8* from) {
  u64 row;
  std::memcpy(&row, from, sizeof row);
  return reinterpret_cast<TwoRows>(Octets{row, 0});
}

// With zeros as `b` this widens bytes to 16-bit lanes, relying on little-endian order.
Lanes interleave_low(TwoRows a, TwoRows b) {
  return reinterpret_cast<Lanes>(
      __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
}

Lanes interleave_high(TwoRows a, TwoRows b) {
  return reinterpret_cast<Lanes>(
      __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
}

void store_row(u8* to, Lanes samples) {
  const Row row = __builtin_convertvector(samples, Row);
  std::memcpy(to, &row, sizeof row);
}

// `after` is the first sample below the edge.
void filter_horizontal(Target after, unsigned halves, int pquant) {
  Lanes p[8];
  for (int i = 0; i < 8; ++i) p[i] = interleave_low(load_row(after.row(i - 4)), TwoRows{});
  const Lanes change = correction(p, halves, pquant);
  store_row(after.row(-1), p[3] - change);
  store_row(after.row(0), p[4] + change);
}

// `after` is the first sample right of the edge.
void filter_vertical(Target after, unsigned halves, int pquant) {
  Lanes pairs[4];
  for (int i = 0; i < 4; ++i) {
    // The columns must become vectors, so the 8x8 samples are transposed in three rounds of
    // interleaving, the first pairing neighbouring lines.
    pairs[i] = interleave_low(load_row(after.row(2 * i) - 4), load_row(after.row(2 * i + 1) - 4));
  }
  Lanes p[8];
  const auto spread = [](Lanes upper, Lanes lower, Lanes* columns) {
    // Each 32-bit element holds four lines of one column, so joining upper and lower gives whole
    // columns of eight.
    const auto a = reinterpret_cast<Quads>(upper);
    const auto b = reinterpret_cast<Quads>(lower);
    const auto first = reinterpret_cast<TwoRows>(__builtin_shufflevector(a, b, 0, 4, 1, 5));
    const auto second = reinterpret_cast<TwoRows>(__builtin_shufflevector(a, b, 2, 6, 3, 7));
    columns[0] = interleave_low(first, TwoRows{});
    columns[1] = interleave_high(first, TwoRows{});
    columns[2] = interleave_low(second, TwoRows{});
    columns[3] = interleave_high(second, TwoRows{});
  };
  spread(__builtin_shufflevector(pairs[0], pairs[1], 0, 8, 1, 9, 2, 10, 3, 11),
         __builtin_shufflevector(pairs[2], pairs[3], 0, 8, 1, 9, 2, 10, 3, 11), p);
  spread(__builtin_shufflevector(pairs[0], pairs[1], 4, 12, 5, 13, 6, 14, 7, 15),
         __builtin_shufflevector(pairs[2], pairs[3], 4, 12, 5, 13, 6, 14, 7, 15), p + 4);

  const Lanes change = correction(p, halves, pquant);
  // The left sample goes in the low byte and the right one in the high byte, so that one two-byte
  // store per line writes both.
  const Lanes both = (p[3] - change) | (p[4] + change) << 8;
  for (int line = 0; line < 8; ++line) {
    const i16 samples = both[line];
    std::memcpy(after.row(line) - 1, &samples, sizeof samples);
  }
}

template <Edge kEdge>
void filter(Target block, int offset, unsigned halves, int pquant) {
  if (halves == 0) return;
  if constexpr (kEdge == Edge::Horizontal) {
    filter_horizontal(block.moved(0, offset), halves, pquant);
  } else {
    filter_vertical(block.moved(offset, 0), halves, pquant);
  }
}

// The halves of an edge that the coded quarters of a block touch: on its top or left side, and on
// its bottom or right side.
template <Edge kEdge>
unsigned near_halves(unsigned quarters) {
  // The top quarters are the two high bits, left before right, so shifting them down yields a mask
  // of halves directly.
  if (kEdge == Edge::Horizontal) return quarters >> 2;
  return (quarters & kTopLeft ? kFirstHalf : 0) | (quarters & kBottomLeft ? kSecondHalf : 0);
}

template <Edge kEdge>
unsigned far_halves(unsigned quarters) {
  // Moves the bottom quarters to the top, or the right ones to the left, and asks again: 0b0011
  // becomes 0b1100, which gives both halves. A bottom-left bit that lands in the top right is
  // ignored for vertical edges.
  return near_halves<kEdge>(quarters << (kEdge == Edge::Horizontal ? 2 : 1) & kAllQuarters);
}

// An edge inside a block reads samples that those around it change, so it comes after both.
template <Edge kEdge>
void filter_p_plane(Picture& picture, const PictureState& state, int plane, int pquant) {
  constexpr bool kHorizontal = kEdge == Edge::Horizontal;
  constexpr Transform kSplit = kHorizontal ? Transform::T8x4 : Transform::T4x8;
  const int columns = state.size.blocks_across(plane);
  const int rows = state.size.blocks_down(plane);
  for (int y = 0; y < rows; ++y) {
    const BlockState* const row = &state.blocks[{plane, 0, y}];
    // The last row points at itself to stay in bounds; the test on `y` below keeps it from being
    // used.
    const BlockState* const neighbours =
        kHorizontal ? &state.blocks[{plane, 0, std::min(y + 1, rows - 1)}] : row + 1;
    const Target first = target_at(picture, {plane, 0, y});
    for (int x = 0; x < columns; ++x) {
      const BlockState& block = row[x];
      const Target target = first.moved(8 * x, 0);
      const unsigned far = far_halves<kEdge>(block.subpattern);
      // Filters the far edge of this block; its near edge was done as the far edge of the block
      // before. Edges on the picture's border are left alone.
      if (kHorizontal ? y + 1 < rows : x + 1 < columns) {
        const BlockState& next = neighbours[x];
        // Differing vectors filter the whole edge. With equal ones, a half is filtered if a coded
        // quarter touches it from either side.
        filter<kEdge>(target, 8,
                      block.mv == next.mv ? far | near_halves<kEdge>(next.subpattern) : kBothHalves,
                      pquant);
      }
      // 8x4 splits a block across its height and 4x8 across its width; 4x4 does both, so it has an
      // inner edge in both directions.
      if (block.transform == kSplit || block.transform == Transform::T4x4) {
        filter<kEdge>(target, 4, far | near_halves<kEdge>(block.subpattern), pquant);
      }
    }
  }
}

template <Edge kEdge>
void filter_all_edges(Picture& picture, GridSize size, int plane, int pquant) {
  // The comparison yields 1 for the direction being filtered, which skips the picture's own top or
  // left border.
  for (int y = kEdge == Edge::Horizontal; y < size.blocks_down(plane); ++y) {
    for (int x = kEdge == Edge::Vertical; x < size.blocks_across(plane); ++x) {
      filter<kEdge>(target_at(picture, {plane, x, y}), 0, kBothHalves, pquant);
    }
  }
}

}  // namespace

void loop_filter_picture(Picture& picture, GridSize size, int pquant) {
  for (int plane = 0; plane < kPlanes; ++plane) {
    // Horizontal edges of the whole plane come first, as the vertical pass reads samples that they
    // change.
    filter_all_edges<Edge::Horizontal>(picture, size, plane, pquant);
    filter_all_edges<Edge::Vertical>(picture, size, plane, pquant);
  }
}

void loop_filter_p_picture(Picture& picture, const PictureState& state, int pquant) {
  for (int plane = 0; plane < kPlanes; ++plane) {
    filter_p_plane<Edge::Horizontal>(picture, state, plane, pquant);
    filter_p_plane<Edge::Vertical>(picture, state, plane, pquant);
  }
}

}  // namespace tova::wmv::vc1
