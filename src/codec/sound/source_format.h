// The PCM layout of a sound file as the older engine saw it. Scripts give positions in its bytes.
#pragma once

#include "base/result.h"
#include "codec/sound/decoded_sound.h"

namespace tova {

enum class SourceKind : u8 { Wave, Ogg, Wma, Other, MixList = 255 };

struct SourceFormat {
  bool has_layout() const { return kind != SourceKind::MixList; }
  bool is_wave_or_ogg() const { return kind == SourceKind::Wave || kind == SourceKind::Ogg; }

  u32 sample_rate = 0;
  u32 avg_bytes_per_sec = 0;
  u32 data_bytes = 0;
  u16 format_tag = 0;
  u16 channels = 0;
  u16 bits_per_sample = 0;
  u16 block_align = 0;
  u16 extra_size = 0;
  u16 native_block_align = 0;  // bytes per frame in a script's positions; 0 when there is no such
  SourceKind kind = SourceKind::MixList;
};

// `sound` is what `bytes` decoded to. A voice list has no layout.
Result<SourceFormat> probe_source_format(ByteSpan bytes, const DecodedSound& sound);

Result<SourceFormat> probe_audio_source(ByteSpan bytes, u32 sample_rate, u64 frame_count);

}  // namespace tova
