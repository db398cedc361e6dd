/*
 * Reads the four-byte header of an MPEG audio frame into its rate, channels and length, and
 * decodes whole frames to float samples through libmpg123. The parser is a free function that
 * shares no state with the decoder. open() has to come first: it makes the handle, sets flags and
 * output format, and opens it as a feed. After that each decode() feeds one frame and takes its
 * samples out.
 */
#include "codec/mpeg/audio_frames.h"

#include "base/bit_reader.h"
#include "codec/sound/sound_libraries.h"

namespace tova {
namespace {

constexpr u32 kMpeg1 = 3;
constexpr u32 kMpeg2 = 2;
constexpr u32 kReservedVersion = 1;
constexpr u32 kSingleChannelMode = 3;

constexpr u32 kSampleRates[] = {44100, 48000, 32000};

// In kbit/s, by layer and index less one.
constexpr u32 kMpeg1BitRates[3][14] = {
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
constexpr u32 kMpeg2BitRates[2][14] = {
    {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};

}  // namespace

Result<MpegAudioHeader> parse_mpeg_audio_header(ByteSpan bytes) {
  if (bytes.size() < 4) return fail("truncated MPEG audio header");
  BitReader bits(bytes);
  if (bits.read(11) != 0x7FF) return fail("invalid MPEG audio sync");
  const u32 version = bits.read(2);
  const int layer = 4 - static_cast<int>(bits.read(2));
  bits.skip(1);  // checksum
  const u32 bit_rate_index = bits.read(4);
  const u32 rate_index = bits.read(2);
  const u32 padding = bits.read(1);
  bits.skip(1);  // private
  // These tests keep the table lookups in range: the remainder is 0 for both index 0 and index 15,
  // which leaves 1 to 14 for the 14 columns, and a layer field of 0 gives layer 4, which has no
  // row.
  if (version == kReservedVersion || layer == 4 || rate_index == 3 || bit_rate_index % 15 == 0) {
    return fail("unsupported MPEG audio header");
  }
  const u32 kbits = (version == kMpeg1 ? kMpeg1BitRates[layer - 1]
                                       : kMpeg2BitRates[layer != 1])[bit_rate_index - 1];
  const u32 rate = kSampleRates[rate_index] / (version == kMpeg1 ? 1 : version == kMpeg2 ? 2 : 4);
  const u32 samples = layer == 1 ? 384 : layer == 3 && version != kMpeg1 ? 576 : 1152;
  const u32 slot_size = layer == 1 ? 4 : 1;
  const u32 slots = samples / 8 / slot_size * 1000 * kbits / rate + padding;
  return MpegAudioHeader{layer, rate, bits.read(2) == kSingleChannelMode ? 1u : 2u,
                         size_t{slots} * slot_size, samples};
}

MpegAudioDecoder::MpegAudioDecoder(const Mpg123Functions& mpg)
    : mpg_(&mpg), handle_(mpg.mpg123_new(nullptr, nullptr), mpg.mpg123_delete) {}

Result<MpegAudioDecoder> MpegAudioDecoder::open() {
  MpegAudioDecoder decoder(*TOVA_TRY(mpg123_functions()));
  const Mpg123Functions& mpg = *decoder.mpg_;
  mpg123_handle* const handle = decoder.handle_.get();
  if (!handle) return fail("out of memory");
  // Each frame that goes in must come out, at once and uncut.
  mpg.mpg123_param(handle, MPG123_FLAGS,
                   MPG123_QUIET | MPG123_NO_READAHEAD | MPG123_NO_RESYNC | MPG123_IGNORE_INFOFRAME,
                   0);
  mpg.mpg123_format_none(handle);
  mpg.mpg123_format2(handle, 0, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mpg.mpg123_open_feed(handle) != MPG123_OK) return fail("{}", mpg.mpg123_strerror(handle));
  return decoder;
}

Result<std::span<const float>> MpegAudioDecoder::decode(ByteSpan frame) {
  unsigned char* samples = nullptr;
  size_t size = 0;
  int status = mpg_->mpg123_feed(handle_.get(), frame.data(), frame.size());
  if (status == MPG123_OK) {
    // A new format is reported without samples, as happens before the first frame, so the call is
    // repeated to get the frame itself.
    do {
      status = mpg_->mpg123_decode_frame(handle_.get(), nullptr, &samples, &size);
    } while (status == MPG123_NEW_FORMAT);
  }
  if (status != MPG123_OK) return fail("{}", mpg_->mpg123_plain_strerror(status));
  return std::span(reinterpret_cast<const float*>(samples), size / sizeof(float));
}

}  // namespace tova
