/*
 * Turns a region of coefficients into samples in place, first along its rows and then down its
 * columns. Each line goes through an 8-point or a 4-point transform, whichever matches its length.
 * Both load the line, combine its even and odd coefficients separately, and store the sums and
 * differences of the two halves. A Pass holds what differs between rows and columns, so the same
 * functions serve both.
 */
#include "codec/wmv/simple_idct.h"

namespace tova::wmv {
namespace {

constexpr i64 kW1 = 22725;
constexpr i64 kW2 = 21407;
constexpr i64 kW3 = 19266;
constexpr i64 kW4 = 16383;  // not 16384: streams were encoded against this value
constexpr i64 kW5 = 12873;
constexpr i64 kW6 = 8867;
constexpr i64 kW7 = 4520;

struct Pass {
  int step;
  i64 bias8;
  int shift8;
  std::array<i64, 3> weights4;
  int shift4;
};

constexpr Pass kRows = {1, 1024, 11, {23170, 30274, 12540}, 11};
// The bias of the long columns is a multiple of kW4, 16383 * 32 = 524256, and so a little under
// half of 1 << 20. An exact half would round some samples differently.
constexpr Pass kColumns = {8, kW4 * 32, 20, {2896, 3784, 1567}, 17};

template <size_t N>
std::array<i64, N> load(const i32* line, int step) {
  std::array<i64, N> x;
  for (size_t i = 0; i < N; ++i) x[i] = static_cast<i16>(line[i * step]);
  return x;
}

// Sample i and its mirror image share one even and one odd part, so N of each give 2 * N samples.
// Writing in place works because `load` has already copied the line.
template <size_t N>
void store(i32* line, int step, const i64 (&even)[N], const i64 (&odd)[N], int shift) {
  for (size_t i = 0; i < N; ++i) {
    line[i * step] = static_cast<i16>((even[i] + odd[i]) >> shift);
    line[(2 * N - 1 - i) * step] = static_cast<i16>((even[i] - odd[i]) >> shift);
  }
}

void transform8(i32* line, const Pass& pass) {
  const auto x = load<8>(line, pass.step);
  // The test is by address, so the short cut needs kRows itself, not a copy. A lone 1025 gives
  // 8200 here and 8199 the long way.
  if (&pass == &kRows && (x[1] | x[2] | x[3] | x[4] | x[5] | x[6] | x[7]) == 0) {
    std::fill_n(line, 8, static_cast<i16>(x[0] * 8));  // rounds differently from the long way
    return;
  }
  const i64 sum = kW4 * (x[0] + x[4]) + pass.bias8;
  const i64 difference = kW4 * (x[0] - x[4]) + pass.bias8;
  const i64 outer = kW2 * x[2] + kW6 * x[6];
  const i64 inner = kW6 * x[2] - kW2 * x[6];
  store(line, pass.step, {sum + outer, difference + inner, difference - inner, sum - outer},
        {kW1 * x[1] + kW3 * x[3] + kW5 * x[5] + kW7 * x[7],
         kW3 * x[1] - kW7 * x[3] - kW1 * x[5] - kW5 * x[7],
         kW5 * x[1] - kW1 * x[3] + kW7 * x[5] + kW3 * x[7],
         kW7 * x[1] - kW5 * x[3] + kW3 * x[5] - kW1 * x[7]},
        pass.shift8);
}

void transform4(i32* line, const Pass& pass) {
  const auto x = load<4>(line, pass.step);
  const auto [even, large, small] = pass.weights4;
  const i64 bias = i64{1} << (pass.shift4 - 1);
  store(line, pass.step, {even * (x[0] + x[2]) + bias, even * (x[0] - x[2]) + bias},
        {large * x[1] + small * x[3], small * x[1] - large * x[3]}, pass.shift4);
}

}  // namespace

// Rows must come first: the passes shift by different amounts and cut to 16 bits in between, so
// swapping them would change the result.
void simple_idct(Block& block, Region region) {
  i32* const corner = &block[region.offset];
  for (int y = 0; y < region.height; ++y) {
    (region.width == 8 ? transform8 : transform4)(corner + 8 * y, kRows);
  }
  for (int x = 0; x < region.width; ++x) {
    (region.height == 8 ? transform8 : transform4)(corner + x, kColumns);
  }
}

}  // namespace tova::wmv
