// The image index, graphic.dat: for a resource name, the file that holds its picture and how the
// picture is placed.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/types.h"

namespace tova {

struct GraphicEntry {
  using FileNameField = std::array<char, 64>;  // NUL-terminated unless full

  std::string name;  // upper case, at most 32 bytes
  FileNameField image_file{};
  FileNameField animation_file{};
  u32 flags = 0;
  i32 priority_steps = 0;
  i32 dx = 0;
  i32 dy = 0;
  i32 scale_percent = 100;
  u32 tint = 0;  // RGB in the low 24 bits
};

// The entry named as `name`'s last path component, cut at its first dot; null when there is none.
const GraphicEntry* find_graphic_entry(std::span<const GraphicEntry> entries,
                                       std::string_view name);

// The field up to its first NUL; nothing when that is not text.
std::optional<std::string> graphic_entry_file_name(const GraphicEntry::FileNameField& field);

}  // namespace tova
