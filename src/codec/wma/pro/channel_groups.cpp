/*
 * Sorts the channels of a subframe into groups, reads a mixing matrix for each group and later
 * undoes the mixing on the spectrum. read_channel_groups peels groups off the channel list until
 * it is empty and drops those without a matrix; inverse_channel_transform then multiplies the
 * lines of the active bands by that matrix, in place. The bits come in a fixed order for each
 * group: members, matrix, band flags. Members are channel numbers of the stream, so they index the
 * spectra directly.
 */
#include "codec/wma/pro/channel_groups.h"

#include <cmath>
#include <numbers>

#include "codec/wma/pro/default_matrices.h"

namespace tova::wmapro {
namespace {

constexpr float kRootOfTwo = 181.0F / 128;

using Matrix = std::vector<float>;

// A diagonal of signs, turned by one rotation for every pair of rows.
Matrix read_coded_matrix(BitReader& bits, size_t n) {
  // One angle for each pair of rows, so 3 for n = 3 and 6 for n = 4. They all precede the signs in
  // the stream, hence the separate pass.
  std::vector<float> angles(n * (n - 1) / 2);
  for (float& angle : angles)
    angle = static_cast<float>(bits.read(6)) * std::numbers::pi_v<float> / 64;
  Matrix matrix(n * n);
  for (size_t i = 0; i < n; ++i) matrix[i * n + i] = bits.read_flag() ? 1.0F : -1.0F;
  auto angle = angles.begin();
  for (size_t i = 1; i < n; ++i) {
    for (size_t x = 0; x < i; ++x, ++angle) {
      const float sin = std::sin(*angle), cos = std::cos(*angle);
      // Rows up to i are still zero beyond column i, so the rotation can stop there. An angle code
      // of 32 is a quarter turn (sin 1, cos 0) and leaves both rows as they are.
      for (size_t y = 0; y <= i; ++y) {
        const float p = matrix[x * n + y], q = matrix[i * n + y];
        matrix[x * n + y] = p * sin - q * cos;
        matrix[i * n + y] = p * cos + q * sin;
      }
    }
  }
  return matrix;
}

// Empty for no transform.
WmvResult<Matrix> read_matrix(BitReader& bits, size_t n, u32 channel_count) {
  // For a pair, a first flag of 0 selects the fixed sum and difference matrix, and the flags 1, 0
  // mean no transform. A group of one reads no bits at all here.
  if (n == 2) {
    const float v = channel_count == 2 ? 1 : kRootOfTwo / 2;
    if (!bits.read_flag()) return Matrix{v, -v, v, v};
    if (bits.read_flag()) return unsupported("WMA Pro unknown stereo transform");
  } else if (n > 2 && bits.read_flag()) {
    if (bits.read_flag()) return read_coded_matrix(bits, n);
    if (n > 6) return unsupported("WMA Pro default coupling > 6 channels");
    return Matrix(kDefaultMatrices[n - 3], kDefaultMatrices[n - 3] + n * n);
  }
  return Matrix();
}

}  // namespace

WmvResult<std::vector<WmaProChannelGroup>> read_channel_groups(BitReader& bits,
                                                               const Layout& layout,
                                                               const BlockLayout& block,
                                                               std::vector<u32> ungrouped) {
  std::vector<WmaProChannelGroup> groups;
  if (layout.channel_count == 1) return groups;
  if (bits.read_flag()) return unsupported("WMA Pro channel-transform extension");
  while (!ungrouped.empty()) {
    // Each pass must take at least one channel, or the loop would not end. With channels 0 to 4
    // and the flags 1, 0, 1, 0, 0 the group is {0, 2}, and {1, 3, 4} go round again. One or two
    // leftovers form a group without any flags.
    WmaProChannelGroup group;
    const std::vector<u32> candidates = std::exchange(ungrouped, {});
    for (const u32 channel : candidates) {
      (candidates.size() <= 2 || bits.read_flag() ? group.members : ungrouped).push_back(channel);
    }
    if (group.members.empty()) return invalid_data("WMA Pro empty channel group");
    group.matrix = TOVA_TRY(read_matrix(bits, group.members.size(), layout.channel_count));
    // The band flags are coded just for a group with a matrix, so they must not be read here.
    if (group.matrix.empty()) continue;
    const bool all_bands = bits.read_flag();
    for (size_t band = 0; band < block.band_count(); ++band) {
      group.band_active[band] = all_bands || bits.read_flag();
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

void inverse_channel_transform(const WmaProChannelGroup& group, const BlockLayout& block,
                               std::span<std::vector<float>> coefs) {
  const size_t n = group.members.size();
  const auto mix_line = [&](u32 line) {
    std::array<float, kMaxChannels> old;
    // Every row needs the unmixed values, which the loop below overwrites.
    for (size_t k = 0; k < n; ++k) old[k] = coefs[group.members[k]][line];
    for (size_t row = 0; row < n; ++row) {
      float sum = 0;
      for (size_t k = 0; k < n; ++k) sum += group.matrix[row * n + k] * old[k];
      coefs[group.members[row]][line] = sum;
    }
  };
  for (size_t band = 0; band < block.band_count(); ++band) {
    for (u32 line = block.band_offsets[band]; line < block.band_offsets[band + 1]; ++line) {
      if (group.band_active[band]) {
        mix_line(line);
      } else if (coefs.size() == 2) {  // plain stereo's matrix has this gain, so match it
        for (std::vector<float>& channel : coefs) channel[line] *= kRootOfTwo;
      }
    }
  }
}

}  // namespace tova::wmapro
