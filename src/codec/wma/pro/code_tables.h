// The variable-length codes of WMA Pro.
#pragma once

#include <array>

#include "codec/wma/wma_vlc.h"

namespace tova::wmapro {

struct CodeTables {
  WmaVlc scale_factor;  // the step from band to band, -60 to 60
  WmaVlc scale_factor_run_level;
  std::array<WmaVlc, 2> coefficient;  // run/level codes
  WmaVlc vector4;                     // four magnitudes of four bits, or -1 for two pairs
  WmaVlc vector2;                     // two magnitudes of four bits, or -1 for two single ones
  WmaVlc vector1;                     // a magnitude; to 100 a large value is added
};

// All seven are absent: we know of no published source for them, and a guessed code would decode no
// real file.
inline const CodeTables& built_in_tables() {
  static const CodeTables tables;
  return tables;
}

}  // namespace tova::wmapro
