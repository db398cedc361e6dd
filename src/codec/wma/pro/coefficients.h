// Reads one channel's quantised WMA Pro spectrum: its dense low end four values at a time, then the
// sparse rest as runs and levels.
#pragma once

#include <optional>
#include <span>

#include "codec/wma/pro/code_tables.h"

namespace tova::wmapro {

// `coefs` comes in as zeros. Without a `vector_count` the dense part ends at a long run of zeros.
WmvResult<> read_coefficients(BitReader& bits, const CodeTables& tables,
                              std::optional<u32> vector_count, std::span<float> coefs);

}  // namespace tova::wmapro
