/*
 * Turns text into bytes, two hex digits each, high half first; an odd last digit, as in "1 2 B",
 * becomes 0x0B.
 */
#include "support/bytes.h"

#include "base/ascii.h"

namespace tova::test {

Bytes from_hex(std::string_view text) {
  Bytes bytes;
  bool high = true;
  for (const char c : text) {
    const auto digit = parse_integer<u8>({&c, 1}, 16);
    if (!digit) continue;
    if (high) bytes.push_back(0);
    bytes.back() = static_cast<u8>(bytes.back() << 4 | *digit);
    high = !high;
  }
  return bytes;
}

}  // namespace tova::test
