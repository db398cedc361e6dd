/*
 * Splits data at its start codes and removes escape bytes from payloads. Splitting comes first, as
 * it works on the escaped bytes.
 */
#include "codec/wmv/vc1/units.h"

namespace tova::wmv::vc1 {

std::optional<size_t> find_start_code(ByteSpan data, size_t from) {
  for (size_t at = from; at + 3 < data.size(); ++at) {
    if (data[at + 2] == 1 && data[at + 1] == 0 && data[at] == 0) return at;
  }
  return std::nullopt;
}

std::vector<Unit> split_units(ByteSpan data) {
  std::vector<Unit> units;
  for (auto start = find_start_code(data, 0); start;) {
    const size_t payload = *start + 4;
    // The search resumes behind the type byte: 00 00 01 0F AA 00 00 01 0E gives the payload AA and
    // an empty one.
    start = find_start_code(data, payload);
    units.push_back({UnitType{data[payload - 1]},
                     data.subspan(payload, start.value_or(data.size()) - payload)});
  }
  return units;
}

Bytes unescape_ebdu(ByteSpan escaped) {
  Bytes bytes;
  bytes.reserve(escaped.size());
  for (size_t i = 0; i < escaped.size(); ++i) {
    // Looks back at the input, not the output: in 00 00 03 00 03 01 only the first 03 goes.
    const bool is_escape = escaped[i] == 3 && i >= 2 && escaped[i - 1] == 0 &&
                           escaped[i - 2] == 0 && i + 1 < escaped.size() && escaped[i + 1] <= 3;
    if (!is_escape) bytes.push_back(escaped[i]);
  }
  return bytes;
}

}  // namespace tova::wmv::vc1
