// The numbers of the raster wave: a polynomial cosine of a coordinate plus the phase, in turns.
#pragma once

#include <array>

namespace tova::wave {

inline constexpr float kSteps = 512;
inline constexpr float kTurnsPerStep = 0.0019531245f;
inline constexpr float kLead = 0.25f;
inline constexpr float kTau = 6.2831855f;
inline constexpr float kPi = 3.1415927f;

// In the square of the angle, the highest power first.
inline constexpr std::array<float, 6> kCosineTerms = {-2.523985e-7f, 2.47609e-5f, -0.0013888397f,
                                                      0.04166664f,   -0.5f,       1};

// The displacement at amplitude 1.
inline constexpr float kGain = 0.1f;

}  // namespace tova::wave
