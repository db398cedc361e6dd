/*
 * Runs the fuzzer's bytes through the shared video-object driver on a WMV2 decoder, with code
 * tables that are built once and reused for every input.
 */
#include "codec/wmv/wmv2/inter_codes.h"
#include "video_objects.h"

using namespace tova;

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  // Stand-in codes, so that P macroblocks are reached.
  static const auto codes = [] {
    std::vector<wmv::Code> types;
    // The values 0 to 127 use up all 128 patterns of 7 bits.
    for (u32 i = 0; i < 128; ++i) types.push_back({i, 7});
    const wmv::wmv2::MvCode mvs[] = {{1, 0}, {2, 0x2020}, {3, 0x3F01}};
    return wmv::wmv2::InterCodes::build({types, types, types}, {mvs, mvs}).value();
  }();
  return fuzz_video_objects({data, size}, [](u32 width, u32 height, ByteSpan extradata) {
    return wmv::wmv2::open_with_codes(width, height, extradata, &codes);
  });
}
