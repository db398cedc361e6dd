// Byte strings as a hex dump shows them.
#pragma once

#include <string_view>

#include "base/types.h"

namespace tova::test {

// from_hex("00 00 01 B3"). Anything but hexadecimal digits is passed over.
Bytes from_hex(std::string_view text);

}  // namespace tova::test
