#include "codec/wmv/block.h"

#include <cstring>

namespace tova::wmv {
namespace {

using Tile = std::array<u8, 64>;

// In one run over 64 samples, which vectorises where rows of 8 do not. No transform's output comes
// near the end of the 32 bits.
void store_sums(Target target, const Block& values, Tile base) {
  for (int i = 0; i < 64; ++i) base[i] = clamp_sample(base[i] + values[i]);
  for (int y = 0; y < 8; ++y) std::memcpy(target.row(y), &base[8 * y], 8);
}

}  // namespace

void put_block(Target target, const Block& samples, i32 level) {
  Tile flat;
  flat.fill(static_cast<u8>(level));
  store_sums(target, samples, flat);
}

void add_block(Target target, const Block& residual) {
  Tile prediction;
  for (int y = 0; y < 8; ++y) std::memcpy(&prediction[8 * y], target.row(y), 8);
  store_sums(target, residual, prediction);
}

}  // namespace tova::wmv
