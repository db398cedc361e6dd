/*
 * Works out the PCM layout of a sound file. A WAVE file is described by its own chunks, while a
 * compressed sound gets the layout that its decoded samples would have, computed from channels,
 * bits, rate and frame count. The kind is tested in a fixed order: voice list, ASF, WAVE, then
 * whatever open_sound_reader() recognises. Sizes that do not fit the layout's fields are errors,
 * not cut short.
 */
#include "codec/sound/source_format.h"

#include <limits>

#include "base/byte_io.h"
#include "codec/asf/asf_audio_player.h"
#include "codec/sound/sound_reader.h"
#include "codec/sound/voice_list.h"

namespace tova {
namespace {

constexpr u16 kPcmTag = 1;
constexpr u16 kFloatTag = 3;

bool is_wave(ByteSpan bytes) {
  const std::string_view text = as_chars(bytes);
  return text.size() >= 12 && text.starts_with("RIFF") && text.substr(8, 4) == "WAVE";
}

SourceFormat read_wave_format(ByteSpan body) {
  ByteReader fields(body);
  SourceFormat format{.kind = SourceKind::Wave};
  format.format_tag = fields.read<u16>();
  format.channels = fields.read<u16>();
  format.sample_rate = fields.read<u32>();
  format.avg_bytes_per_sec = fields.read<u32>();
  format.block_align = fields.read<u16>();
  format.bits_per_sample = fields.read<u16>();
  format.extra_size = fields.read<u16>();  // 0 when the chunk ends before it
  if (format.format_tag == kPcmTag || format.format_tag == kFloatTag) {
    // For other tags this stays 0, which says that scripts have no byte positions in the sound.
    format.native_block_align = format.block_align;
  }
  return format;
}

// Walks the chunks after the 12-byte RIFF header, until too little is left for another chunk
// header. The caller must have checked with is_wave() that those 12 bytes exist. Of repeated
// chunks the last one counts.
Result<SourceFormat> probe_wave(ByteSpan bytes) {
  std::optional<SourceFormat> format;
  std::optional<u32> data_bytes;
  for (ByteReader chunks(bytes.subspan(12)); chunks.remaining() >= 8;) {
    const std::string_view id = as_chars(chunks.take(4));
    const u32 size = chunks.read<u32>();
    const ByteSpan body = chunks.take(size);
    // Checked before the body is used: a chunk that claims more than the file holds fails the
    // whole probe.
    if (chunks.failed()) return fail("truncated WAVE chunk");
    if (id == "fmt " && size >= 16) format = read_wave_format(body);
    if (id == "data") data_bytes = size;
    // Chunks are padded to an even length: a body of 5 bytes is followed by one more.
    chunks.skip(size % 2);
  }
  if (!format) return fail("WAVE fmt chunk absent");
  if (format->block_align == 0 || format->channels == 0) {
    return fail("invalid WAVE channel/block layout");
  }
  if (!data_bytes) return fail("WAVE data chunk absent");
  format->data_bytes = *data_bytes;
  return *format;
}

// The layout that a compressed sound has once it is decoded.
Result<SourceFormat> decoded_layout(SourceKind kind, u32 channels, u16 bits, u32 rate, u64 frames) {
  constexpr u16 kOggNativeBlockAlign = 4;  // even for mono
  // Bits are rounded up to whole bytes: two channels of 16 bits make 2 * 2 = 4 bytes a frame.
  const u64 block_align = u64{channels} * ((bits + 7U) / 8);
  if (!std::in_range<u16>(block_align)) return fail("PCM block alignment overflow");
  if (block_align == 0) return fail("zero PCM block alignment");
  // Must come before the products below, which could otherwise wrap round and pass the 32-bit
  // check. It divides by the block size, so zero is ruled out first.
  if (frames > std::numeric_limits<u64>::max() / block_align) {
    return fail("decoded PCM byte size overflow");
  }
  if (!std::in_range<u32>(rate * block_align)) return fail("PCM average byte rate overflow");
  // With 4-byte frames, 1073741823 frames are the most that fit.
  if (!std::in_range<u32>(frames * block_align)) {
    return fail("number too large to fit in target type");
  }
  return SourceFormat{
      .sample_rate = rate,
      .avg_bytes_per_sec = static_cast<u32>(rate * block_align),
      .data_bytes = static_cast<u32>(frames * block_align),
      .format_tag = kPcmTag,
      .channels = static_cast<u16>(channels),
      .bits_per_sample = bits,
      .block_align = static_cast<u16>(block_align),
      .native_block_align =
          kind == SourceKind::Ogg ? kOggNativeBlockAlign : static_cast<u16>(block_align),
      .kind = kind,
  };
}

}  // namespace

// `sample_rate` and `frame_count` describe the decoded sound. A WAVE file ignores both, as its
// header has its own figures.
Result<SourceFormat> probe_audio_source(ByteSpan bytes, u32 sample_rate, u64 frame_count) {
  if (begins_like_asf(bytes)) {
    const auto player = open_asf_audio(bytes);
    if (!player) return fail("WMA format metadata: {}", player.error());
    return decoded_layout(SourceKind::Wma, player->channels(), 16, sample_rate, frame_count);
  }
  if (is_wave(bytes)) return probe_wave(bytes);

  // The reader is opened for its facts alone and is gone after this statement, so the info is
  // copied.
  const SoundInfo info = TOVA_TRY(open_sound_reader(bytes))->info();
  if (as_chars(bytes).starts_with("OggS")) {
    // The count that the Ogg file claims goes before the caller's.
    return decoded_layout(SourceKind::Ogg, info.channels, 16, sample_rate,
                          info.frame_count.value_or(frame_count));
  }
  return decoded_layout(SourceKind::Other, info.channels, info.bits_per_sample, sample_rate,
                        frame_count);
}

Result<SourceFormat> probe_source_format(ByteSpan bytes, const DecodedSound& sound) {
  // A default SourceFormat has the kind MixList, and so no layout.
  if (parse_mix_list(bytes)) return SourceFormat{};
  return probe_audio_source(bytes, sound.sample_rate, sound.frame_count());
}

}  // namespace tova
