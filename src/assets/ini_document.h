// A parsed INI file, above all the game's SYSTEM.INI. Section and key names are kept in ASCII lower
// case and match whatever case a caller uses.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/types.h"

namespace tova {

using IniValue = std::variant<i64, std::string>;

struct IniDocument {
  using Section = std::map<std::string, IniValue>;
  std::map<std::string, Section> sections;

  const IniValue* find(std::string_view section, std::string_view key) const;
};

IniDocument parse_ini_text(std::string_view text);

// A game's SYSTEM.INI holds some hundred settings in a few kilobytes. A larger file is refused
// before it is read, so that its lines cannot cost more than some tens of megabytes.
inline constexpr u64 kMaxIniBytes = u64{1} << 20;
constexpr u64 ini_file_bound(ByteSpan /*head*/) { return kMaxIniBytes; }

// A number as it is; a text when it is a decimal integer with an optional sign.
std::optional<i64> ini_value_as_i64(const IniValue& value);
std::string ini_value_as_text(const IniValue& value);

// The key in the first section, by name, that has it.
std::optional<i64> ini_get_int(const IniDocument& ini, std::string_view key);
std::optional<std::string> ini_get_str(const IniDocument& ini, std::string_view key);

// Changes the document in memory; the game's file is never written.
void set_profile_value(IniDocument& ini, std::string_view section, std::string_view key,
                       IniValue value);

struct LogicalSize {
  u32 width = 1280;
  u32 height = 720;

  bool operator==(const LogicalSize&) const = default;
};

// The game's screen size from [graphics] def_cg_width and def_cg_height. A side that is missing,
// not positive or above `kMaxLogicalSide` takes the fallback's, so frames are always allocatable.
inline constexpr u32 kMaxLogicalSide = 4096;
LogicalSize graphics_config(const IniDocument& ini, LogicalSize fallback = {});

}  // namespace tova
