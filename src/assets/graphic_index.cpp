#include "assets/graphic_index.h"

#include <algorithm>

#include "assets/asset_name.h"
#include "base/ascii.h"
#include "base/utf8.h"

namespace tova {

const GraphicEntry* find_graphic_entry(std::span<const GraphicEntry> entries,
                                       std::string_view name) {
  constexpr size_t kMaxKeyBytes = 32;
  const std::string_view file = last_path_component(name);
  const std::string key = ascii_upper(file.substr(0, std::min(file.find('.'), kMaxKeyBytes)));
  const auto found = std::ranges::find(entries, key, &GraphicEntry::name);
  return found == entries.end() ? nullptr : &*found;
}

std::optional<std::string> graphic_entry_file_name(const GraphicEntry::FileNameField& field) {
  const std::string_view name = until_nul({field.data(), field.size()});
  if (!is_valid_utf8(name)) return std::nullopt;
  return std::string(name);
}

}  // namespace tova
