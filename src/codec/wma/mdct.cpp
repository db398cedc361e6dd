/*
 * Computes the inverse MDCT of a spectrum through a complex FFT of half its size. imdct_half()
 * pairs up the lines, rotates them into bit-reversed order, runs fft() and rotates again, and
 * imdct() mirrors that half into the full output. The angles, the order and the window are tables
 * built once per size and shared through of_size(), while working values live on the stack. A
 * separate check turns away spectra with values too large to use.
 */
#include "codec/wma/mdct.h"

#include <array>
#include <bit>
#include <cmath>
#include <numbers>

namespace tova {
namespace {

constexpr double kPi = std::numbers::pi;

// Joins two finished transforms of `length` points into one of twice that: the high run is turned
// by its twiddles, then added to and taken from the low run. The high results are written first
// because they need the old low values. The runs must not overlap.
void join_runs(double* __restrict low_re, double* __restrict low_im, double* __restrict high_re,
               double* __restrict high_im, const double* cos, const double* sin, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const double re = high_re[i] * cos[i] - high_im[i] * sin[i];
    const double im = high_re[i] * sin[i] + high_im[i] * cos[i];
    high_re[i] = low_re[i] - re;
    high_im[i] = low_im[i] - im;
    low_re[i] += re;
    low_im[i] += im;
  }
}

// The first two passes at once: their twiddles are 1 and -i, and need no multiplication.
void transform_four(double* re, double* im) {
  const double sum_re = re[0] + re[1], sum_im = im[0] + im[1];
  const double diff_re = re[0] - re[1], diff_im = im[0] - im[1];
  const double high_sum_re = re[2] + re[3], high_sum_im = im[2] + im[3];
  const double high_diff_re = re[2] - re[3], high_diff_im = im[2] - im[3];
  re[0] = sum_re + high_sum_re, im[0] = sum_im + high_sum_im;
  // Multiplying by -i turns a + bi into b - ai, so the imaginary part is added to the real one and
  // the real part is taken from the imaginary one.
  re[1] = diff_re + high_diff_im, im[1] = diff_im - high_diff_re;
  re[2] = sum_re - high_sum_re, im[2] = sum_im - high_sum_im;
  re[3] = diff_re - high_diff_im, im[3] = diff_im + high_diff_re;
}

}  // namespace

void Mdct::UnitCircle::add(double angle) {
  cos.push_back(std::cos(angle));
  sin.push_back(std::sin(angle));
}

// The size must be the smallest one times a power of two, up to the largest; it is not checked.
// Four times the smallest gives countr_zero(4) = 2, the third table.
const Mdct& Mdct::of_size(size_t size) {
  static const std::vector<Mdct> transforms = [] {
    std::vector<Mdct> all;
    for (size_t each = kSmallestSize; each <= kLargestSize; each *= 2) all.push_back(Mdct(each));
    return all;
  }();
  return transforms[static_cast<size_t>(std::countr_zero(size / kSmallestSize))];
}

Mdct::Mdct(size_t size) : size_(size), bit_reverse_(size / 2) {
  const size_t points = size / 2;
  const auto m = static_cast<double>(size);
  for (size_t k = 0; k < points; ++k) {
    rotation_.add(-kPi * (static_cast<double>(k) + 0.125) / m);
    // Takes the reversal of k / 2, moves it down one bit and puts k's lowest bit on top. With 8
    // points, 3 gives 4 / 2 + 4 = 6, that is, 011 becomes 110.
    bit_reverse_[k] = static_cast<u16>(bit_reverse_[k / 2] / 2 + k % 2 * points / 2);
  }
  // The runs' twiddles lie end to end, 1, 2, 4 and so on, so those of a run start at index run -
  // 1, where fft() looks for them.
  for (unsigned run = 1; run < points; run *= 2) {
    for (unsigned k = 0; k < run; ++k) twiddles_.add(-kPi * k / run);
  }
  // The rising half of a sine. The squares of values n and size - 1 - n add up to 1, so
  // overlapping windowed halves can keep their level.
  for (unsigned n = 0; n < size; ++n) {
    window_.push_back(static_cast<float>(std::sin((n + 0.5) * kPi / (2 * m))));
  }
}

void Mdct::fft(double* re, double* im) const {
  const size_t points = size_ / 2;
  // Works in place on input already in bit-reversed order. These blocks cover runs of 1 and 2, so
  // the loop below starts at 4.
  for (size_t start = 0; start < points; start += 4) transform_four(re + start, im + start);
  for (size_t run = 4; run < points; run *= 2) {
    for (size_t low = 0; low < points; low += 2 * run) {
      join_runs(re + low, im + low, re + low + run, im + low + run, &twiddles_.cos[run - 1],
                &twiddles_.sin[run - 1], run);
    }
  }
}

void Mdct::imdct_half(std::span<float> output, std::span<const float> input, double scale) const {
  std::array<double, kLargestSize / 2> re, im;
  const auto& [cos, sin] = rotation_;
  for (size_t k = 0; k < size_ / 2; ++k) {
    // Even lines are taken from the front and odd ones from the back: with 8 lines, 0 and 7, then
    // 2 and 5.
    const double even = input[2 * k], odd = input[size_ - 1 - 2 * k];
    re[bit_reverse_[k]] = even * cos[k] - odd * sin[k];
    im[bit_reverse_[k]] = even * sin[k] + odd * cos[k];
  }
  fft(re.data(), im.data());
  for (size_t k = 0; k < size_ / 2; ++k) {
    // The input has been read in full by now, and the results fill the output from both ends.
    output[size_ - 1 - 2 * k] = static_cast<float>((re[k] * cos[k] - im[k] * sin[k]) * scale);
    output[2 * k] = static_cast<float>((re[k] * sin[k] + im[k] * cos[k]) * -scale);
  }
}

// The output needs twice the size. With size 8, the half transform fills 4 to 11; then 0 to 3
// become the negated mirror of 4 to 7, and 12 to 15 the mirror of 8 to 11.
void Mdct::imdct(std::span<float> output, std::span<const float> input, double scale) const {
  imdct_half(output.subspan(size_ / 2, size_), input, scale);
  for (size_t k = 0; k < size_ / 2; ++k) output[k] = -output[size_ - 1 - k];
  for (size_t k = 0; k < size_ / 2; ++k) output[2 * size_ - 1 - k] = output[size_ + k];
}

WmvResult<> check_spectrum_range(std::span<const float> spectrum) {
  constexpr float kLimit = 1e30F;
  unsigned in_range = 0;  // counted, not searched, so that the loop vectorises
  // NaN fails the comparison as infinity does, so neither is counted and the spectrum is refused.
  for (const float line : spectrum) in_range += std::abs(line) < kLimit;
  if (in_range != spectrum.size()) return invalid_data("WMA gain out of range");
  return {};
}

}  // namespace tova
