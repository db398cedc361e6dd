/*
 * Puts a 44-byte header for plain PCM before the samples, all of it in memory.
 */
#include "gamekit/wave_file.h"

#include "base/arithmetic.h"
#include "base/byte_io.h"

namespace tova::gamekit {

Bytes wave_file(std::span<const float> samples, int channels, int rate) {
  constexpr u16 kPcm = 1;
  const auto data_bytes = static_cast<u32>(samples.size() * 2);
  ByteWriter out;
  out.append("RIFF").write<u32>(36 + data_bytes).append("WAVEfmt ").write<u32>(16);
  out.write<u16>(kPcm).write<u16>(channels).write<u32>(rate).write<u32>(rate * channels * 2);
  out.write<u16>(channels * 2).write<u16>(16).append("data").write<u32>(data_bytes);
  // Saturation matters at the top: 1.0 scales to 32768 and is held at 32767, while -1.0 fits
  // exactly.
  for (const float sample : samples) out.write<i16>(trunc_sat<i16>(sample * 32768));
  return out.take();
}

}  // namespace tova::gamekit
