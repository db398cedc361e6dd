/*
 * Gives each pixel of a text block the progress at which it appears, and turns progress into
 * alpha. `build_reveal_order` chooses one of two fills, which both advance by pixel columns, line
 * after line, and adds room for the fade to the end value. `revealed_alpha` then compares a
 * pixel's stored number with the current progress.
 */
#include "ui/message/reveal_order.h"

#include "base/arithmetic.h"

namespace tova {
namespace {

constexpr u32 kFadeSteps = 64;

// How far a glyph's effect reaches beyond its cell.
struct Padding {
  u32 left = 0;
  u32 bottom = 0;
  u32 right = 0;
};
// Indexed by effect; the numbers go left, bottom, right.
constexpr Padding kEffectPadding[] = {{1, 1, 4}, {2, 2, 4}, {2, 2, 4}, {3, 4, 4}};

struct Cell {
  u64 left;
  u64 top;
  u64 right;
  u64 bottom;
};

// The cell's first column gets `first`, and each later one `step` more.
void fill(RevealOrder& reveal, const TextBlock& block, Cell cell, u64 first, u64 step) {
  for (u64 y = cell.top; y < std::min<u64>(cell.bottom, block.height); ++y) {
    for (u64 x = cell.left; x < std::min<u64>(cell.right, block.width); ++x) {
      reveal.order[y * block.width + x] = static_cast<u16>(first + (x - cell.left) * step);
    }
  }
}

// Both give the progress at which the last pixel starts to show.
u64 order_by_sweep(RevealOrder& reveal, const TextBlock& block) {
  u64 line_start = 0;
  u64 end = 0;
  for (const TextBlockLine& line : block.lines) {
    // Each line takes the block's full width of progress, however short its text: in a block 300
    // wide, column 20 of the second line gets 320.
    fill(reveal, block, {0, line.top, block.width, u64{line.top} + line.height}, line_start, 1);
    end = line_start + line.unit_offsets.back();
    line_start += block.width;
  }
  return end;
}

u64 order_by_unit(RevealOrder& reveal, const TextBlock& block, Padding pad, bool whole_units) {
  u64 passed = 0;
  for (const TextBlockLine& line : block.lines) {
    for (size_t unit = 0; unit < line.unit_count; ++unit) {
      const u32 left = line.unit_offsets[unit];
      const u32 right = line.unit_offsets[unit + 1];
      // Padding widens a line at its outer ends only, as between units it would run into the
      // neighbour's columns.
      const Cell cell{saturating_sub(left, unit == 0 ? pad.left : 0), line.top,
                      u64{right} + (unit + 1 == line.unit_count ? pad.right : 0),
                      u64{line.top} + line.height + pad.bottom};
      // Units 20 and 30 wide start at 64 and 84. With a step of 0 all of the second gets 84; with
      // 1 its columns run from 84 to 113.
      fill(reveal, block, cell, kFadeSteps + passed, whole_units ? 0 : 1);
      passed += saturating_sub(right, left);
    }
  }
  return passed;
}

}  // namespace

u32 RevealOrder::revealed_alpha(size_t index, u32 alpha, u32 progress) const {
  if (index >= order.size() || order[index] >= progress) return 0;
  if (!fade || order[index] < saturating_sub(progress, kFadeSteps)) return alpha;
  // Order 100 at progress 116 is 16 of 64 steps in, so alpha 255 becomes 63. Progress below 64
  // counts as 64 here, so pixels that no cell covers, whose order is 0, show in full from progress
  // 1.
  return alpha * (std::max(progress, kFadeSteps) - order[index]) / kFadeSteps;
}

RevealOrder build_reveal_order(const TextAnimationMode& mode, const TextBlock& block, u16 effect) {
  RevealOrder reveal{std::vector<u16>(size_t{block.width} * block.height), 0, mode.fade, mode.type};
  const Padding pad = effect < std::size(kEffectPadding) ? kEffectPadding[effect] : Padding{};
  const bool sweeps = mode.spaceskip == 0 && mode.fade && !mode.type;
  const u64 end = sweeps ? order_by_sweep(reveal, block)
                         : order_by_unit(reveal, block, pad, mode.spaceskip != 0);
  reveal.total = saturate<u32>(end + (mode.type ? 2 : 1) * kFadeSteps);
  return reveal;
}

}  // namespace tova
