#include <cstdlib>

#include "codec/image/decode_image.h"

extern "C" int LLVMFuzzerTestOneInput(const tova::u8* data, size_t size) {
  const auto image = tova::decode_image({data, size});
  if (image && image->pixels.size() != image->stride() * image->height) std::abort();
  return 0;
}
