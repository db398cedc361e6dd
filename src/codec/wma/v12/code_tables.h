// The variable-length codes of WMA 1 and 2.
#pragma once

#include <array>
#include <vector>

#include "codec/wma/wma_vlc.h"

namespace tova::wma12 {

struct SpectralCode {
  WmaVlc vlc;
  std::vector<RunLevel> run_levels;  // by symbol
};

struct CodeTables {
  WmaVlc exponent;    // the step from one band's exponent to the next, plus 60
  WmaVlc noise_gain;  // the step from one noise band's gain to the next
  // The stream's rates choose the pair. Its second code serves the side channel.
  std::array<std::array<SpectralCode, 2>, 3> spectral;
};

// Built once per process.
const CodeTables& built_in_tables();

}  // namespace tova::wma12
