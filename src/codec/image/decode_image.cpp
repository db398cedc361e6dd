/*
 * Picks a decoder from a file's first bytes, turns a failed allocation into an ordinary error, and
 * bounds the length of an image file. It also holds the size check that the format decoders share
 * and run before they allocate their pixels.
 */
#include "codec/image/decode_image.h"

#include <algorithm>
#include <new>

#include "codec/image/image_formats.h"

namespace tova {
namespace {

Result<RgbaImage> decode_by_signature(ByteSpan bytes) {
  const std::string_view start = as_chars(bytes);
  if (start.starts_with("BM")) return decode_bmp(bytes);
  if (start.starts_with("\x89PNG")) return decode_png(bytes);
  if (start.starts_with("\xFF\xD8\xFF")) return decode_jpeg(bytes);
  // TGA comes last because it is only guessed from header fields, and a guess must not take a file
  // that has a real signature.
  if (looks_like_tga(bytes)) return decode_tga(bytes);
  return fail("not a BMP, TGA, PNG or JPEG image (VRX, GE and VRX3 images are not supported)");
}

}  // namespace

Result<> check_image_size(std::string_view format, i64 width, i64 height) {
  if (is_valid_image_size(width, height)) return {};
  return fail("{} image size {}x{} is out of range", format, width, height);
}

// Each picture is bounded, but the machine may still have less memory than the largest takes.
Result<DecodedImage> decode_image(ByteSpan bytes) {
  try {
    return DecodedImage(TOVA_TRY(decode_by_signature(bytes)));
  } catch (const std::bad_alloc&) {
    return fail("there is not enough memory to decode the picture");
  }
}

u64 largest_image_file(ByteSpan head) {
  constexpr u64 kLargest = 2 * kMaxImagePixels * kBytesPerPixel;
  // The cap also holds for a BMP, whose header may claim far more than a valid picture needs.
  return std::min(bmp_file_bytes(head).value_or(kLargest), kLargest);
}

}  // namespace tova
