// A slot file of the older engine: its header, and an image of zeros with some words changed.
#include <fuzzer/FuzzedDataProvider.h>

#include "save/native_image.h"
#include "save/slot_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tova;
  (void)parse_native_save_header({data, size});

  FuzzedDataProvider input(data, size);
  Bytes image(input.ConsumeIntegralInRange<size_t>(1, 0x40000));
  while (input.remaining_bytes() > 0) {
    const size_t at = input.ConsumeIntegral<u16>() * size_t{4} + input.ConsumeIntegralInRange(0, 3);
    image[at % image.size()] = input.ConsumeIntegral<u8>();
  }
  (void)parse_native_save_image(image);
  return 0;
}
