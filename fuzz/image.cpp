#include <algorithm>
#include <cstdlib>

#include "codec/image/decode_image.h"

extern "C" int LLVMFuzzerTestOneInput(const tova::u8* data, size_t size) {
  const tova::ByteSpan bytes(data, size);
  // Bounding a file by its kind reads its header, whole or damaged.
  static_cast<void>(tova::largest_image_file(bytes.first(std::min<size_t>(size, 256))));
  const auto image = tova::decode_image(bytes);
  if (image && image->pixels.size() != image->stride() * image->height) std::abort();
  return 0;
}
