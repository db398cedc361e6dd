#include "gfx/smoothing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/simd_target.h"
#include "gfx/pixel.h"

// Highway compiles this file once for each instruction set.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "gfx/smoothing.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace tova::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// Each pixel is an eighth of its left neighbour, already smoothed, and of a sum that does not
// depend on the row's new values:
//
//   new[x] = (new[x - 1] + sum[x]) / 8,  sum[x] = above[x] + right + below + 4 centre
//
// The sums, and writing the row, run in vectors over 16-bit channels. What is left in order is the
// recurrence, and as the floor of an eighth of the floor of an eighth is the floor of a 64th, it
// takes two pixels a step, from sums that do not depend on it:
//
//   new[x + 1] = (new[x - 1] + sum[x] + 8 sum[x + 1]) / 64
//
// which fits 16 bits a channel (at most 255 + 9 x 1785), so that one 64-bit word holds a pixel. So
// the sums are kept in pairs: the first pixel's own, then the first's and eight times the second's.
// The recurrence gives only each pair's second pixel; the vectors take the first from the one
// before it. A row goes in stretches, each written, and the next row's sums under it taken, as soon
// as the recurrence has passed it, so that the processor does the vectors' work while it waits on
// the recurrence's next steps.
//
// Each row is read before it is written, and each pixel's alpha just before its colours are, so
// the picture read may be the one written.
class Smoother {
 public:
  explicit Smoother(const u8* from, u8* to, PixelSize size)
      : from_(from),
        to_(to),
        size_(size),
        stride_(size_t{size.width} * kBytesPerPixel),
        smoothed_(stride_),
        sums_(stride_) {
    std::copy(from, from + stride_, smoothed_.begin());
    advance<false, true>(1, 0, size_.width - 2);
  }

  // `sums_` holds the row's; `smoothed_` the row above, smoothed, and then the second pixel of each
  // of this one's pairs, and the pixel before the first pair. Their alpha is left at 0, so that the
  // row takes its own alpha back with an or.
  void smooth(size_t y) {
    const size_t end = size_.width - 1;
    const bool last_row = y + 2 == size_.height;
    u64 left = 0;
    for (size_t c = 0; c < kAlpha; ++c) left |= u64{from(0, y)[c]} << (16 * c);
    set(0, left);
    for (size_t x = 1; x < end; x += kStretch) {
      const size_t count = std::min(kStretch, end - x);
      left = recur(left, x, x + count);
      if (last_row) {
        advance<true, false>(x, y, count);
      } else {
        advance<true, true>(x, y, count);
      }
    }
  }

 private:
  // Pixels, even, so that pairs stay whole, and a whole number of the widest vectors.
  static constexpr size_t kStretch = 32;
  static constexpr u64 kLowBytes = 0x00FF00FF00FF00FF;

  // Where a stretch of row `y` is written, and what it is made from.
  struct Stretch {
    u8* written;    // row y
    const u8* own;  // the same, as it was, for its alpha
    const u16* smoothed;
    u16* sums;
    const u8* row;    // row y + 1, as it is
    const u8* below;  // row y + 2
  };

  size_t offset(size_t x, size_t y) const { return y * stride_ + x * kBytesPerPixel; }
  const u8* from(size_t x, size_t y) const { return from_ + offset(x, y); }

  u64 sum(size_t x) const {
    u64 word;
    std::memcpy(&word, sums_.data() + x * kBytesPerPixel, sizeof word);
    return word;
  }
  void set(size_t x, u64 word) {
    std::memcpy(smoothed_.data() + x * kBytesPerPixel, &word, sizeof word);
  }

  u64 recur(u64 left, size_t x, size_t end) {
    for (; x + 1 < end; x += 2) {
      left = (left + sum(x + 1)) >> 6 & kLowBytes;
      set(x + 1, left);
    }
    return left;
  }

  // Writes `count` pixels of row `y`, the first of each pair from the pixel before it, and sums the
  // row below under them; or, for the first row, only sums that under `smoothed_` as it is.
  template <bool kWrite, bool kSum>
  void advance(size_t x, size_t y, size_t count) {
    const Stretch at{.written = to_ + offset(x, y),
                     .own = from(x, y),
                     .smoothed = smoothed_.data() + x * kBytesPerPixel,
                     .sums = sums_.data() + x * kBytesPerPixel,
                     .row = from(x, y + 1),
                     .below = kSum ? from(x, y + 2) : nullptr};
    const size_t channels = count * kBytesPerPixel;
    size_t i = 0;
#if HWY_TARGET != HWY_SCALAR
    i = advance_vectors<kWrite, kSum>(at, channels);
#endif
    const auto [written, own, smoothed, sums, row, below] = at;
    for (; i < channels; ++i) {
      const bool alpha = i % kBytesPerPixel == kAlpha;
      const bool second = i / kBytesPerPixel % 2 == 1;
      const u16 above = kWrite && !second
                            ? static_cast<u16>(((smoothed - kBytesPerPixel)[i] + sums[i]) >> 3)
                            : smoothed[i];
      if (kWrite) written[i] = static_cast<u8>(above | (alpha ? own[i] : 0));
      if (!kSum) continue;
      const auto sum =
          static_cast<u16>(alpha ? 0 : above + row[i + kBytesPerPixel] + below[i] + 4 * row[i]);
      sums[i] = second ? static_cast<u16>(sums[i - kBytesPerPixel] + 8 * sum) : sum;
    }
  }

#if HWY_TARGET != HWY_SCALAR
  // Signed, for the narrowing that saturates; no sum comes near the sign.
  static constexpr hn::ScalableTag<i16> kChannels{};
  static constexpr hn::Rebind<u8, decltype(kChannels)> kBytes{};
  static constexpr hn::Repartition<u64, decltype(kChannels)> kPixels{};
  // Vectors hold pairs of whole pixels, with alpha in the same lanes of each.
  static_assert(hn::MaxLanes(kChannels) % (2 * kBytesPerPixel) == 0);
  static_assert(kStretch * kBytesPerPixel % hn::MaxLanes(kChannels) == 0);

  template <bool kWrite, bool kSum>
  static size_t advance_vectors(const Stretch& at, size_t channels) {
    const auto [written, own, smoothed, sums, row, below] = at;
    const auto colours = hn::BitCast(kChannels, hn::Set(kPixels, 0x0000FFFFFFFFFFFF));
    const auto alpha =
        hn::BitCast(kBytes, hn::Set(hn::Repartition<u32, decltype(kBytes)>(), kAlphaBits));
    const auto widened = [](const u8* bytes) {
      return hn::PromoteTo(kChannels, hn::LoadU(kBytes, bytes));
    };
    const size_t lanes = hn::Lanes(kChannels);
    size_t i = 0;
    for (; i + lanes <= channels; i += lanes) {
      auto above = hn::LoadU(kChannels, reinterpret_cast<const i16*>(smoothed + i));
      if constexpr (kWrite) {
        const auto before = hn::LoadU(kChannels, reinterpret_cast<const i16*>(smoothed + i) - 4);
        const auto own_sums = hn::LoadU(kChannels, reinterpret_cast<const i16*>(sums + i));
        const auto firsts = hn::ShiftRight<3>(hn::Add(before, own_sums));
        above = hn::BitCast(kChannels,
                            hn::OddEven(hn::BitCast(kPixels, above), hn::BitCast(kPixels, firsts)));
        const auto kept = hn::And(hn::LoadU(kBytes, own + i), alpha);
        hn::StoreU(hn::Or(hn::DemoteTo(kBytes, above), kept), kBytes, written + i);
      }
      if constexpr (kSum) {
        const auto sum =
            hn::And(hn::Add(hn::Add(above, widened(row + i + kBytesPerPixel)),
                            hn::Add(widened(below + i), hn::ShiftLeft<2>(widened(row + i)))),
                    colours);
        // Each pair's first sum in its second's place, beside eight times the second.
        const auto pair = hn::Add(hn::ShiftLeftBytes<8>(sum), hn::ShiftLeft<3>(sum));
        hn::StoreU(hn::BitCast(kChannels,
                               hn::OddEven(hn::BitCast(kPixels, pair), hn::BitCast(kPixels, sum))),
                   kChannels, reinterpret_cast<i16*>(sums + i));
      }
    }
    return i;
  }
#endif

  const u8* from_;
  u8* to_;
  PixelSize size_;
  size_t stride_;
  std::vector<u16> smoothed_;
  std::vector<u16> sums_;
};

}  // namespace

void smooth_inside(const u8* from, u8* to, PixelSize size) {
  Smoother smoother(from, to, size);
  for (size_t y = 1; y + 1 < size.height; ++y) smoother.smooth(y);
}

}  // namespace tova::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tova {

TOVA_SIMD_EXPORT(smooth_inside);

void smooth_inside(const u8* from, u8* to, PixelSize size) {
  if (size.width <= 2 || size.height <= 2) return;
  TOVA_SIMD_CALL(smooth_inside)(from, to, size);
}

}  // namespace tova
#endif
