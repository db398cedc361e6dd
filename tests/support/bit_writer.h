// Bit streams built by hand.
#pragma once

#include "base/bit_writer.h"

namespace tova::test {
using tova::BitWriter;
}  // namespace tova::test
