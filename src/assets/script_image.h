// The layout of the compiled script, Script.src, and of its jump points, Point.dat.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "base/result.h"
#include "base/types.h"

namespace tova {

inline constexpr std::string_view kScriptMagic = "Sv20";
inline constexpr u32 kScriptHeaderBytes = 12;

struct ScriptImageError {
  enum class Kind { TooShort, BadMagic, PointOutOfRange, ArithmeticOverflow };

  Kind kind;
  std::string message;

  operator Error() const { return Error(message); }  // so that TOVA_TRY passes it on
};

struct ScriptHeader {
  u32 check_value = 0;
  u32 entry_pc = 0;
};

Result<ScriptHeader, ScriptImageError> parse_script_header(ByteSpan script);

// The address of a jump point. Points count from the end of the table; point 0 names none.
Result<std::optional<u32>, ScriptImageError> resolve_point(std::span<const u32> point_table,
                                                           u32 point_id);

// The same for a point that names an address, without a word on why another does not: none for
// point 0 and for those that `resolve_point` refuses. Cheap enough for every jump of a loop.
inline std::optional<u32> point_address(std::span<const u32> point_table, u32 point_id) {
  if (point_id == 0 || point_id > point_table.size()) return std::nullopt;
  const u32 body_offset = point_table[point_table.size() - point_id];
  if (body_offset > UINT32_MAX - kScriptHeaderBytes) return std::nullopt;
  return body_offset + kScriptHeaderBytes;
}

}  // namespace tova

template <>
struct fmt::formatter<tova::ScriptImageError> : fmt::formatter<std::string_view> {
  auto format(const tova::ScriptImageError& error, format_context& context) const {
    return formatter<std::string_view>::format(error.message, context);
  }
};
