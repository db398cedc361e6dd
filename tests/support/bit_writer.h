// Bit streams built by hand.
#pragma once

#include "base/bit_writer.h"

namespace tova::test {

using tova::BitWriter;

inline Bytes bits(std::string_view digits) { return BitWriter().put(digits).bytes(); }

}  // namespace tova::test
