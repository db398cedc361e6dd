/*
 * Runs the fuzzer's bytes through the shared video-object driver with `open_wmv3`.
 */
#include "video_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const tova::u8* data, size_t size) {
  return tova::fuzz_video_objects({data, size}, tova::open_wmv3);
}
