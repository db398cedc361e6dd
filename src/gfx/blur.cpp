#include "gfx/blur.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#include "gfx/pixel.h"
#include "gfx/smoothing.h"

namespace tova {
namespace {

constexpr size_t kTaps = 16;
constexpr size_t kTapsBefore = 8;
using Kernel = std::array<u8, kTaps>;

// The weights of level n sum to 2 to the n.
constexpr std::array<Kernel, kBlurLevels> kKernels = {{
    {0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 1, 2, 4, 4, 2, 1, 1, 0, 0, 0, 0},
    {0, 0, 0, 1, 1, 2, 4, 8, 8, 4, 2, 1, 1, 0, 0, 0},
    {0, 0, 2, 2, 4, 4, 8, 12, 12, 8, 4, 4, 2, 2, 0, 0},
    {0, 4, 4, 8, 8, 8, 16, 16, 16, 16, 8, 8, 8, 4, 4, 0},
    {8, 8, 8, 8, 16, 16, 32, 32, 32, 32, 16, 16, 8, 8, 8, 8},
}};

static_assert(std::ranges::all_of(kKernels, [](const Kernel& kernel) {
  return std::accumulate(kernel.begin(), kernel.end(), 0) == 2 << (&kernel - kKernels.data());
}));

// Each kernel is even about its centre and falls away from it, so it is a sum of boxes about the
// centre: the box that reaches `half` taps to either side, `weight` times.
struct Box {
  size_t half = 0;
  u64 weight = 0;
};
using Boxes = std::array<Box, kTapsBefore>;

constexpr bool is_even_and_falling(const Kernel& kernel) {
  for (size_t d = 0; d < kTapsBefore; ++d) {
    if (kernel[kTapsBefore + d] != kernel[kTapsBefore - 1 - d]) return false;
    if (d > 0 && kernel[kTapsBefore + d] > kernel[kTapsBefore + d - 1]) return false;
  }
  return true;
}
static_assert(std::ranges::all_of(kKernels, is_even_and_falling));

constexpr Boxes boxes_of(const Kernel& kernel) {
  Boxes boxes{};
  for (size_t d = 0; d < kTapsBefore; ++d) {
    const u64 outside = d + 1 < kTapsBefore ? kernel[kTapsBefore + d + 1] : 0;
    boxes[d] = {d + 1, kernel[kTapsBefore + d] - outside};
  }
  return boxes;
}

// A pixel with sixteen bits for each channel, so that one addition sums all four.
constexpr u64 kLaneBytes = 0x00FF00FF00FF00FF;
u64 widen(u64 pixel) { return (pixel | pixel << 24) & kLaneBytes; }
u64 shift_lanes(u64 lanes, u32 bits) { return lanes >> bits & kLaneBytes; }
u32 narrow(u64 lanes) { return static_cast<u32>(lanes | lanes >> 24); }

struct PixelGrid {
  u8* at(size_t x, size_t y) const { return data + (y * size.width + x) * kBytesPerPixel; }
  u32 get(size_t x, size_t y) const { return load_pixel(at(x, y)); }
  u64 lanes(size_t x, size_t y) const { return widen(get(x, y)); }
  void set(size_t x, size_t y, u32 pixel) const { store_pixel(at(x, y), pixel); }

  u8* data;
  PixelSize size;
};

// A pixel at `position` of a row or column, whose neighbours lie `step` bytes apart.
struct LinePoint {
  u32 tap(size_t index) const { return load_pixel(pixel + index * step - kTapsBefore * step); }
  bool has_tap(size_t index) const { return position + index - kTapsBefore < length; }

  const u8* pixel;
  size_t step;
  size_t position;
  size_t length;
};

// Near the ends of a line the weights are normalised again, and transparent taps give no colour.
u32 blur_near_end(LinePoint point, const Kernel& kernel) {
  std::array<u32, kBytesPerPixel> sums{};
  u32 weights = 0;
  for (size_t t = 0; t < kTaps; ++t) {
    if (!point.has_tap(t)) continue;
    weights += kernel[t];
    const u32 tap = point.tap(t);
    if ((tap & kAlphaBits) == 0) continue;
    for (size_t c = 0; c < sums.size(); ++c) sums[c] += kernel[t] * channel_of(tap, c);
  }
  if (sums[kAlpha] == 0) return load_pixel(point.pixel);
  return pack_pixel(sums[kRed] / weights, sums[kGreen] / weights, sums[kBlue] / weights,
                    sums[kAlpha] / weights);
}

u32 blur_point(LinePoint point, u32 level) {
  const Kernel& kernel = kKernels[level - 1];
  if (!point.has_tap(0) || !point.has_tap(kTaps)) return blur_near_end(point, kernel);
  u64 sum = 0;
  for (size_t t = kTapsBefore - level; t < kTapsBefore + level; ++t) {
    sum += kernel[t] * widen(point.tap(t));
  }
  return narrow(shift_lanes(sum, level));
}

// Whether a point of a line has all the taps that the interior's sum reads, and no end effects.
bool is_inside(size_t position, size_t length) {
  return position >= kTapsBefore && position + kTapsBefore < length;
}

// The running sums of the boxes over one line, or over each column of a row at once: each moves
// on by adding the pixel that comes into its box and taking out the one that leaves. A box of
// sixteen pixels sums to at most 4080 in each lane, and the weighted sum to at most 65280, so no
// lane carries into the next.
class BoxSums {
 public:
  BoxSums(u32 level, size_t lines) {
    for (const Box& box : boxes_of(kKernels[level - 1])) {
      if (box.weight != 0) boxes_[count_++] = box;
    }
    sums_.assign(count_ * lines, 0);
    lines_ = lines;
  }

  // Starts the sums of `line` at `position`, where `lanes(i)` is the pixel at i.
  template <typename Lanes>
  void start(size_t line, size_t position, Lanes lanes) {
    for (size_t b = 0; b < count_; ++b) {
      u64 sum = 0;
      for (size_t i = position - boxes_[b].half; i < position + boxes_[b].half; ++i)
        sum += lanes(i);
      sums_[b * lines_ + line] = sum;
    }
  }

  // The weighted sum at the sums' position, shifted back to a pixel.
  u32 pixel(size_t line, u32 level) const {
    u64 total = 0;
    for (size_t b = 0; b < count_; ++b) total += boxes_[b].weight * sums_[b * lines_ + line];
    return narrow(shift_lanes(total, level));
  }

  // Moves the sums of `line` from `position` on to the next.
  template <typename Lanes>
  void advance(size_t line, size_t position, Lanes lanes) {
    for (size_t b = 0; b < count_; ++b) {
      u64& sum = sums_[b * lines_ + line];
      sum = sum + lanes(position + boxes_[b].half) - lanes(position - boxes_[b].half);
    }
  }

 private:
  Boxes boxes_{};
  size_t count_ = 0;
  size_t lines_ = 0;
  std::vector<u64> sums_;
};

void smooth_row_in_order(PixelGrid grid, size_t y) {
  u64 left = grid.lanes(0, y);
  for (size_t x = 1; x + 1 < grid.size.width; ++x) {
    const u32 centre = grid.get(x, y);
    const u64 rest =
        grid.lanes(x, y - 1) + grid.lanes(x + 1, y) + grid.lanes(x, y + 1) + 4 * widen(centre);
    left = shift_lanes(left + rest, 3);
    grid.set(x, y, (narrow(left) & ~kAlphaBits) | (centre & kAlphaBits));
  }
}

// The pixels that the inside's smoothing leaves as they are, for the border to start from.
void copy_border(const u8* from, u8* to, PixelSize size) {
  const size_t stride = size_t{size.width} * kBytesPerPixel;
  const size_t bottom = (size.height - 1) * stride;
  std::copy_n(from, stride, to);
  std::copy_n(from + bottom, stride, to + bottom);
  for (size_t row = stride; row < bottom; row += stride) {
    std::copy_n(from + row, kBytesPerPixel, to + row);
    std::copy_n(from + row + stride - kBytesPerPixel, kBytesPerPixel,
                to + row + stride - kBytesPerPixel);
  }
}

// The border takes the smoothed pixels next to it, each side in turn.
void copy_border_from_inside(PixelGrid grid) {
  const size_t right = grid.size.width - 1;
  const size_t bottom = grid.size.height - 1;
  for (size_t x = 0; x < right; ++x) grid.set(x, 0, grid.get(x, 1));
  for (size_t y = 0; y < bottom; ++y) grid.set(right, y, grid.get(right - 1, y));
  for (size_t x = right; x > 0; --x) grid.set(x, bottom, grid.get(x, bottom - 1));
  for (size_t y = bottom; y > 0; --y) grid.set(0, y, grid.get(1, y));
}

}  // namespace

void smooth_pixels(std::span<u8> pixels, PixelSize size) { smooth_pixels(pixels, pixels, size); }

void smooth_pixels(ByteSpan from, std::span<u8> to, PixelSize size) {
  if (size.width <= 2 || size.height <= 2) {
    std::ranges::copy(from, to.begin());
    return;
  }
  if (from.data() != to.data()) copy_border(from.data(), to.data(), size);
  smooth_inside(from.data(), to.data(), size);
  copy_border_from_inside({to.data(), size});
}

void smooth_pixels_in_order(std::span<u8> pixels, PixelSize size) {
  if (size.width <= 2 || size.height <= 2) return;
  const PixelGrid grid{pixels.data(), size};
  for (size_t y = 1; y + 1 < size.height; ++y) smooth_row_in_order(grid, y);
  copy_border_from_inside(grid);
}

void blur_pixels_in_order(std::span<u8> pixels, PixelSize size, u32 level) {
  Bytes scratch(pixels.size());
  const PixelGrid image{pixels.data(), size};
  const PixelGrid across{scratch.data(), size};
  for (size_t y = 0; y < size.height; ++y) {
    for (size_t x = 0; x < size.width; ++x) {
      across.set(x, y, blur_point({image.at(x, y), kBytesPerPixel, x, size.width}, level));
    }
  }
  const size_t stride = size.width * kBytesPerPixel;
  for (size_t y = 0; y < size.height; ++y) {
    for (size_t x = 0; x < size.width; ++x) {
      image.set(x, y, blur_point({across.at(x, y), stride, y, size.height}, level));
    }
  }
}

// The same sums, each box's moved on a pixel at a time instead of summed afresh at each: the
// ends of each line, whose weights are normalised again, are as before.
void blur_pixels(std::span<u8> pixels, PixelSize size, u32 level) {
  const size_t width = size.width;
  const size_t height = size.height;
  Bytes scratch(pixels.size());
  const PixelGrid image{pixels.data(), size};
  const PixelGrid across{scratch.data(), size};
  const Kernel& kernel = kKernels[level - 1];

  std::vector<u64> row(width);
  BoxSums row_sums(level, 1);
  for (size_t y = 0; y < height; ++y) {
    for (size_t x = 0; x < width; ++x) row[x] = image.lanes(x, y);
    const auto lanes = [&](size_t x) { return row[x]; };
    for (size_t x = 0; x < width; ++x) {
      if (!is_inside(x, width)) {
        across.set(x, y, blur_near_end({image.at(x, y), kBytesPerPixel, x, width}, kernel));
        continue;
      }
      if (x == kTapsBefore) row_sums.start(0, x, lanes);
      across.set(x, y, row_sums.pixel(0, level));
      if (is_inside(x + 1, width)) row_sums.advance(0, x, lanes);
    }
  }

  const size_t stride = width * kBytesPerPixel;
  BoxSums column_sums(level, width);
  for (size_t y = 0; y < height; ++y) {
    if (!is_inside(y, height)) {
      for (size_t x = 0; x < width; ++x) {
        image.set(x, y, blur_near_end({across.at(x, y), stride, y, height}, kernel));
      }
      continue;
    }
    for (size_t x = 0; x < width; ++x) {
      const auto lanes = [&](size_t at) { return across.lanes(x, at); };
      if (y == kTapsBefore) column_sums.start(x, y, lanes);
      image.set(x, y, column_sums.pixel(x, level));
      if (is_inside(y + 1, height)) column_sums.advance(x, y, lanes);
    }
  }
}

void blur_pixels_at_half_size(std::span<u8> pixels, PixelSize size, u32 level) {
  const size_t width = size.width / 2;
  const size_t height = size.height / 2;
  Bytes reduced(width * height * kBytesPerPixel);
  const PixelGrid image{pixels.data(), size};
  const PixelGrid half{reduced.data(), {size.width / 2, size.height / 2}};
  for (size_t y = 0; y < height; ++y) {
    for (size_t x = 0; x < width; ++x) half.set(x, y, image.get(2 * x, 2 * y));
  }
  blur_pixels(reduced, half.size, level);
  // Each pixel is the mean of the four about it: the two rows that it lies between, widened once,
  // summed in pairs.
  std::vector<u64> pairs(width);
  for (size_t y = 0; y < 2 * height; ++y) {
    const size_t top = y / 2;
    const size_t bottom = std::min((y + 1) / 2, height - 1);
    for (size_t x = 0; x < width; ++x) pairs[x] = half.lanes(x, top) + half.lanes(x, bottom);
    for (size_t x = 0; x < 2 * width; ++x) {
      const size_t left = x / 2;
      const size_t right = std::min((x + 1) / 2, width - 1);
      image.set(x, y, narrow(shift_lanes(pairs[left] + pairs[right], 2)));
    }
  }
}

}  // namespace tova
