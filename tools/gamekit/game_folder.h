// Writes the files of a game into a folder. A failure throws std::runtime_error.
#pragma once

#include "base/files.h"
#include "base/image.h"
#include "gamekit/script_builder.h"

namespace tova::gamekit {

class GameFolder {
 public:
  explicit GameFolder(Path root) : root_(std::move(root)) {}

  const Path& root() const { return root_; }

  // Script.src with its tables and, for the newer dialect, a system DLL that says so.
  void write_script(const ScriptBuilder& script) const;

  void write(std::string_view name, ByteSpan content) const;
  void write(std::string_view name, std::string_view content) const;
  void write_png(std::string_view name, const RgbaImage& image) const;

 private:
  Path root_;
};

// A picture whose pixel (x, y) has the colour 0xAARRGGBB that `paint` gives.
RgbaImage paint_image(u32 width, u32 height, const std::function<u32(u32 x, u32 y)>& paint);

RgbaImage flat_image(u32 width, u32 height, u32 argb);

}  // namespace tova::gamekit
