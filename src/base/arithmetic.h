// Arithmetic on numbers that a game chose. Every result is defined for every input: these stand in
// for signed overflow and for bare float-to-int casts.
#pragma once

#include <algorithm>
#include <concepts>
#include <limits>
#include <utility>

#include "base/types.h"

namespace tova {

constexpr i32 wrapping_add(i32 a, i32 b) { return static_cast<i32>(i64{a} + b); }
constexpr i32 wrapping_sub(i32 a, i32 b) { return static_cast<i32>(i64{a} - b); }
constexpr i32 wrapping_mul(i32 a, i32 b) { return static_cast<i32>(i64{a} * b); }
constexpr i32 wrapping_neg(i32 a) { return wrapping_sub(0, a); }
constexpr i32 wrapping_abs(i32 a) { return a < 0 ? wrapping_neg(a) : a; }

// The divisor must not be 0.
constexpr i32 wrapping_div(i32 a, i32 b) { return b == -1 ? wrapping_neg(a) : a / b; }
constexpr i32 wrapping_rem(i32 a, i32 b) { return b == -1 ? 0 : a % b; }

// The nearest value that `To` can hold.
template <std::integral To, std::integral From>
constexpr To saturate(From value) {
  using Limits = std::numeric_limits<To>;
  if (std::cmp_less(value, Limits::min())) return Limits::min();
  if (std::cmp_greater(value, Limits::max())) return Limits::max();
  return static_cast<To>(value);
}

constexpr i32 saturating_add(i32 a, i32 b) { return saturate<i32>(i64{a} + b); }
constexpr i32 saturating_sub(i32 a, i32 b) { return saturate<i32>(i64{a} - b); }
constexpr i32 saturating_mul(i32 a, i32 b) { return saturate<i32>(i64{a} * b); }

template <std::unsigned_integral T>
constexpr T saturating_add(T a, T b) {
  return a + std::min<T>(b, std::numeric_limits<T>::max() - a);
}

template <std::unsigned_integral T>
constexpr T saturating_sub(T a, T b) {
  return a - std::min(a, b);
}

template <std::unsigned_integral T>
constexpr T saturating_mul(T a, T b) {
  return b != 0 && a > std::numeric_limits<T>::max() / b ? std::numeric_limits<T>::max() : a * b;
}

// Truncates toward zero and saturates; NaN gives 0.
template <std::integral To = i32, std::floating_point From>
constexpr To trunc_sat(From value) {
  using Limits = std::numeric_limits<To>;
  if (value >= static_cast<From>(Limits::max())) return Limits::max();
  if (value > static_cast<From>(Limits::min())) return static_cast<To>(value);
  return value < 0 ? Limits::min() : To{0};
}

// Truncates toward zero; NaN and values out of range give INT_MIN, as the x86 conversion does that
// the games were tuned against.
template <std::floating_point From>
constexpr i32 trunc_or_min(From value) {
  constexpr From kLimit = 2147483648.0;
  return value > -kLimit && value < kLimit ? static_cast<i32>(value)
                                           : std::numeric_limits<i32>::min();
}

// Whether a wrapping millisecond clock has come to `deadline_ms` or passed it.
constexpr bool has_reached(u32 now_ms, u32 deadline_ms) {
  return static_cast<i32>(now_ms - deadline_ms) >= 0;
}

}  // namespace tova
