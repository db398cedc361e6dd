// The inverse modified discrete cosine transform of both WMA decoders, with its sine window. For M
// coefficients X it gives the 2M samples
//   y[m] = -scale * sum(X[k] * cos(pi / M * (m + 1/2 + M/2) * (k + 1/2)))
// by way of a complex FFT of M/2 points in double precision. A call allocates nothing.
#pragma once

#include <span>
#include <vector>

#include "base/types.h"
#include "codec/wmv_error.h"

namespace tova {

class Mdct {
 public:
  static constexpr size_t kSmallestSize = 64;
  static constexpr size_t kLargestSize = 8192;

  // The transform for `size` coefficients, a power of two in that range, shared by the process.
  static const Mdct& of_size(size_t size);

  // The middle M samples; the others mirror them.
  void imdct_half(std::span<float> output, std::span<const float> input, double scale) const;
  void imdct(std::span<float> output, std::span<const float> input, double scale) const;

  // The rising half, M values.
  std::span<const float> window() const { return window_; }

 private:
  // Real and imaginary parts lie apart, so that the loops over them vectorise.
  struct UnitCircle {
    std::vector<double> cos, sin;
    void add(double angle);
  };

  explicit Mdct(size_t size);
  void fft(double* re, double* im) const;

  size_t size_;
  UnitCircle rotation_;
  UnitCircle twiddles_;  // the pass that joins runs of n points has its n values from index n - 1
  std::vector<u16> bit_reverse_;
  std::vector<float> window_;
};

// The gains of a stream have no bound. A spectrum that passes here transforms to finite samples.
WmvResult<> check_spectrum_range(std::span<const float> spectrum);

}  // namespace tova
