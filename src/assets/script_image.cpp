#include "assets/script_image.h"

#include "base/byte_io.h"

namespace tova {
namespace {

using Kind = ScriptImageError::Kind;

tl::unexpected<ScriptImageError> image_error(Kind kind, std::string message) {
  return tl::unexpected(ScriptImageError{kind, std::move(message)});
}

}  // namespace

Result<ScriptHeader, ScriptImageError> parse_script_header(ByteSpan script) {
  ByteReader reader(script);
  const std::string_view magic = as_chars(reader.take(kScriptMagic.size()));
  const ScriptHeader header{.check_value = reader.read<u32>(), .entry_pc = reader.read<u32>()};
  if (reader.failed()) {
    return image_error(Kind::TooShort,
                       fmt::format("the script is {} bytes long; its header needs {}",
                                   script.size(), kScriptHeaderBytes));
  }
  if (magic != kScriptMagic) {
    return image_error(Kind::BadMagic,
                       fmt::format("the script does not begin with \"{}\"", kScriptMagic));
  }
  return header;
}

Result<std::optional<u32>, ScriptImageError> resolve_point(std::span<const u32> point_table,
                                                           u32 point_id) {
  if (point_id == 0) return std::optional<u32>();
  if (const auto address = point_address(point_table, point_id)) return address;
  if (point_id > point_table.size()) {
    return image_error(Kind::PointOutOfRange,
                       fmt::format("point id {} is out of range for Point.dat entries={}", point_id,
                                   point_table.size()));
  }
  return image_error(Kind::ArithmeticOverflow, "arithmetic overflow");
}

}  // namespace tova
