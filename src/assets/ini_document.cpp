#include "assets/ini_document.h"

#include "base/ascii.h"
#include "base/lookup.h"
#include "base/utf8.h"

namespace tova {
namespace {

const IniValue* find_in_any_section(const IniDocument& ini, std::string_view key) {
  const std::string name = ascii_lower(key);
  for (const auto& [section_name, section] : ini.sections) {
    if (const IniValue* value = find_in(section, name)) return value;
  }
  return nullptr;
}

u32 logical_side(const IniDocument& ini, std::string_view key, u32 fallback) {
  const IniValue* value = ini.find("graphics", key);
  const i64 side = value != nullptr ? ini_value_as_i64(*value).value_or(0) : 0;
  return side > 0 && side <= kMaxLogicalSide ? static_cast<u32>(side) : fallback;
}

}  // namespace

const IniValue* IniDocument::find(std::string_view section, std::string_view key) const {
  const Section* keys = find_in(sections, ascii_lower(section));
  return keys != nullptr ? find_in(*keys, ascii_lower(key)) : nullptr;
}

IniDocument parse_ini_text(std::string_view text) {
  IniDocument ini;
  std::string_view section;
  for (const std::string_view untrimmed : split(text, '\n')) {
    const std::string_view line = trim(untrimmed);
    if (line.starts_with(';') || line.starts_with('#')) continue;
    if (line.starts_with('[')) {
      section = trim(line.substr(1, line.find(']') - 1));
    } else if (const size_t equals = line.find('='); equals != std::string_view::npos) {
      set_profile_value(ini, section, trim(line.substr(0, equals)),
                        std::string(trim(line.substr(equals + 1))));
    }
  }
  return ini;
}

std::optional<i64> ini_value_as_i64(const IniValue& value) {
  if (const i64* number = std::get_if<i64>(&value)) return *number;
  return parse_integer<i64>(std::get<std::string>(value));
}

std::string ini_value_as_text(const IniValue& value) {
  if (const i64* number = std::get_if<i64>(&value)) return std::to_string(*number);
  return std::get<std::string>(value);
}

std::optional<i64> ini_get_int(const IniDocument& ini, std::string_view key) {
  const IniValue* value = find_in_any_section(ini, key);
  return value != nullptr ? ini_value_as_i64(*value) : std::nullopt;
}

std::optional<std::string> ini_get_str(const IniDocument& ini, std::string_view key) {
  const IniValue* value = find_in_any_section(ini, key);
  return value != nullptr ? std::optional(ini_value_as_text(*value)) : std::nullopt;
}

void set_profile_value(IniDocument& ini, std::string_view section, std::string_view key,
                       IniValue value) {
  ini.sections[ascii_lower(section)][ascii_lower(key)] = std::move(value);
}

LogicalSize graphics_config(const IniDocument& ini, LogicalSize fallback) {
  return {logical_side(ini, "def_cg_width", fallback.width),
          logical_side(ini, "def_cg_height", fallback.height)};
}

}  // namespace tova
