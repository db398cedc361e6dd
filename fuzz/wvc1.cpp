/*
 * Runs the fuzzer's bytes through the shared driver, blanking the extradata of large pictures.
 */
#include "codec/wmv/vc1/sequence_header.h"
#include "video_objects.h"

using namespace tova;

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  return fuzz_video_objects({data, size}, [](u32 width, u32 height, ByteSpan extradata) {
    // Large pictures find nothing new, and take seconds each.
    const auto headers = wmv::vc1::parse_wvc1_extradata(extradata);
    // A count of 64 passes; extradata that does not parse goes on unchanged.
    const bool large = headers && headers->entered.grid().count() > 64;
    return open_wvc1(width, height, large ? ByteSpan() : extradata);
  });
}
