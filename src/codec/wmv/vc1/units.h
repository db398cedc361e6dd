// The start-code-delimited units that Advanced-profile extradata and media objects are made of.
#pragma once

#include <optional>

#include "base/types.h"

namespace tova::wmv::vc1 {

enum class UnitType : u8 {
  Slice = 0x0B,
  Field = 0x0C,
  Frame = 0x0D,
  EntryPoint = 0x0E,
  SequenceHeader = 0x0F,
};

struct Unit {
  UnitType type;     // may be none of the named ones
  ByteSpan payload;  // still escaped
};

// The first 00 00 01 at or after `from` that a byte follows.
std::optional<size_t> find_start_code(ByteSpan data, size_t from);

// Bytes before the first start code belong to no unit.
std::vector<Unit> split_units(ByteSpan data);

// Drops the 03 that keeps 00 00 00 to 00 00 03 out of a payload.
Bytes unescape_ebdu(ByteSpan escaped);

}  // namespace tova::wmv::vc1
