// Sound files for tests and benchmarks: WAV written here, the others by their ordinary encoders.
#pragma once

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "base/byte_io.h"
#include "base/files.h"
#include "support/temp_folder.h"

namespace tova::test {

inline constexpr u32 kWaveRate = 44100;

// 16-bit, with `sample(frame, channel)` between -1 and 1.
inline Bytes wave_file(u32 frames, u16 channels, auto sample) {
  const u32 size = frames * channels * 2;
  ByteWriter file;
  file.append("RIFF").write<u32>(36 + size).append("WAVEfmt ").write<u32>(16).write<u16>(1);
  file.write<u16>(channels).write<u32>(kWaveRate).write<u32>(kWaveRate * channels * 2);
  file.write<u16>(channels * 2).write<u16>(16).append("data").write<u32>(size);
  for (u32 frame = 0; frame < frames; ++frame) {
    for (u16 channel = 0; channel < channels; ++channel) {
      file.write<i16>(static_cast<i16>(std::lround(sample(frame, channel) * 32768)));
    }
  }
  return file.take();
}

inline Bytes flat_wave(u32 ms, double level) {
  return wave_file(ms * kWaveRate / 1000, 2, [=](u32, u16) { return level; });
}

// 440 Hz on the left, 660 Hz on the right.
inline double two_tones(u32 frame, u16 channel) {
  return 0.5 * std::sin(2 * std::numbers::pi * (440 + 220 * channel) * frame / kWaveRate);
}

// Commands that read the first file and write the second.
inline constexpr std::string_view kOggEncoder = R"(oggenc -Q -q 6 "{}" -o "{}")";
inline constexpr std::string_view kFlacEncoder = R"(flac -s "{}" -o "{}")";
inline constexpr std::string_view kMp3Encoder =
    R"(lame --quiet -b 192 --tt x --add-id3v2 "{}" "{}")";

// Why a test that needs them cannot have them here, or null. They are Unix programs, which a
// Windows build's tests cannot run.
#ifdef _WIN32
inline constexpr const char* kNoSoundEncoders = "the sound encoders are Unix programs";
#else
inline constexpr const char* kNoSoundEncoders = nullptr;
#endif

// Empty when the encoder fails.
inline Bytes encoded(std::string_view encoder, ByteSpan wave) {
  if (kNoSoundEncoders) return {};
  const TempFolder temp;
  if (!replace_file(temp / "in.wav", wave)) return {};
  const std::string command =
      fmt::format(fmt::runtime(encoder), path_to_utf8(temp / "in.wav"), path_to_utf8(temp / "out"));
  if (std::system(command.c_str()) != 0) return {};
  return read_whole_file(temp / "out").value();
}

inline Bytes voice_list(std::initializer_list<std::string_view> names) {
  ByteWriter file;
  for (const std::string_view name : names) file.append(name).zeros(32 - name.size());
  return file.take();
}

}  // namespace tova::test
