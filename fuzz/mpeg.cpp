// Any bytes through the MPEG demultiplexer and the video decoder, in chunks of any size.
#include "base/log.h"
#include "codec/mpeg/decoder.h"
#include "codec/mpeg/demuxer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tova;
  if (size == 0) return 0;
  log::set_filter("off");
  const size_t chunk_size = 4 + 4 * size_t{data[size - 1]};
  PsDemuxer demuxer;
  Mpeg2Decoder decoder;
  for (size_t at = 0; at < size; at += chunk_size) {
    demuxer.feed({data + at, std::min(chunk_size, size - at)});
    if (at + chunk_size >= size) demuxer.flush();
    while (const auto packet = demuxer.next_packet()) decoder.feed(packet->data, packet->pts);
  }
  decoder.flush();
  // A few bytes can ask for any number of huge pictures, which is slow but no fault.
  for (size_t samples = 0; samples < 1 << 20;) {
    const auto frame = decoder.next_frame();
    if (!frame || !*frame) break;
    samples += (*frame)->planes[0].size();
  }
  return 0;
}
