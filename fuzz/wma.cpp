// Stream parameters, then packets, for all three WMA formats. Whatever comes out must be finite.
// The top bit of the first byte has WMA 1 and 2 read with the codes of the format that we have.
#include <cmath>
#include <cstdlib>

#include "base/byte_io.h"
#include "codec/wma/pro/wma_pro_decoder.h"
#include "codec/wma/v12/wma12_decoder.h"
#include "support/wma_stand_in_tables.h"

using namespace tova;

namespace {

AsfAudioStream read_stream(u8 kind, ByteReader& input) {
  AsfAudioStream stream{.format_tag = static_cast<u16>(kWma1FormatTag + kind % 3),
                        .channels = static_cast<u16>(input.read<u8>() % 9),
                        .sample_rate = input.read<u32>() % 200'000,
                        .bit_rate = input.read<u16>() * 8U,
                        .block_align = input.read<u8>(),
                        .extradata = Bytes(18)};
  for (const size_t field : {0U, 2U, 4U, 14U}) stream.extradata[field] = input.read<u8>();
  return stream;
}

void feed(WmaDecoder& decoder, ByteSpan data) {
  const auto block = decoder.decode_packet(data, 0);
  if (!block || !*block) return;
  for (const float sample : (*block)->samples) {
    if (!std::isfinite(sample)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  ByteReader input({data, size});
  const u8 kind = input.read<u8>();
  const AsfAudioStream stream = read_stream(kind, input);
  const auto& wma12_tables = kind & 0x80 ? wma12::built_in_tables() : test::stand_in_wma12_tables();
  const auto decoder = stream.format_tag == kWmaProFormatTag
                           ? open_wma_pro_decoder(stream, test::stand_in_wma_pro_tables())
                           : open_wma12_decoder(stream, wma12_tables);
  if (!decoder) return 0;
  while (input.remaining() >= stream.block_align) feed(**decoder, input.take(stream.block_align));
  feed(**decoder, {});
  return 0;
}
