/*
 * Puts scripts, raw data and pictures on disk under one root, and paints pictures in memory from a
 * function of the pixel's position. Everything written ends in the text form of write, the one
 * place that makes folders and checks the stream.
 */
#include "gamekit/game_folder.h"

#include <fstream>
#include <stdexcept>

#include "codec/image/png_encoder.h"

namespace tova::gamekit {

void GameFolder::write_script(const ScriptBuilder& script) const {
  write("Script.src", script.script_src());
  write("Point.dat", script.point_dat());
  write("Text.dat", script.text_dat());
  if (script.options().newer_dialect) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero bytes inside the literal; as a plain C string it would end
    // after "MZ".
    write("dll/system.dll", "MZ\0QelSystemPathInit\0QelGetChangeWindowModeTime\0"sv);
  }
}

void GameFolder::write(std::string_view name, ByteSpan content) const {
  write(name, as_chars(content));
}

void GameFolder::write(std::string_view name, std::string_view content) const {
  const Path path = root_ / path_from_utf8(name);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  // The flush belongs to the check: a full disk may show only when the buffer is emptied, and the
  // destructor would swallow that.
  if (!(file << content << std::flush)) {
    throw std::runtime_error("cannot write " + path_to_utf8(path));
  }
}

void GameFolder::write_png(std::string_view name, const RgbaImage& image) const {
  const Result<Bytes> png = encode_png(image);
  if (!png) throw std::runtime_error(png.error().with_causes());
  write(name, *png);
}

RgbaImage paint_image(u32 width, u32 height, const std::function<u32(u32 x, u32 y)>& paint) {
  RgbaImage image = RgbaImage::transparent(width, height).value();
  u8* out = image.pixels.edit().data();
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      const u32 argb = paint(x, y);
      // Stores red, green, blue, alpha: 0xFF2060C0 becomes the bytes 20 60 C0 FF.
      for (const int shift : {16, 8, 0, 24}) *out++ = static_cast<u8>(argb >> shift);
    }
  }
  return image;
}

RgbaImage flat_image(u32 width, u32 height, u32 argb) {
  return paint_image(width, height, [argb](u32, u32) { return argb; });
}

}  // namespace tova::gamekit
