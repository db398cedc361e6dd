// Sound files for tests and the sample.
#pragma once

#include <span>

#include "base/types.h"

namespace tova::gamekit {

// A 16-bit WAVE file of interleaved samples from -1 to 1.
Bytes wave_file(std::span<const float> samples, int channels, int rate);

}  // namespace tova::gamekit
