/*
 * Derives from a slot's stored settings what playback and script queries need: a mixer region from
 * loop frames, a frame from a byte offset, and a status that comes from the control while a sound
 * is held.
 */
#include "audio/sound_slot.h"

#include "base/arithmetic.h"
#include "base/overloaded.h"

namespace tova {

LoopRegion LoopFrames::region() const {
  if (start < 0 || start >= end) return LoopRegion::whole();
  return {saturate<u32>(start), saturate<u32>(end)};
}

i32 SoundSlot::current_native_status() const {
  if (!playing) return native_status;
  if (is_music_or_movie() && playing->control->finished) return sound_status::kIdle;
  return playing->control->native_status;
}

u32 SoundSlot::sample_rate() const {
  return std::visit([](const auto& sound) { return sound.sample_rate; }, *source);
}

u64 SoundSlot::frame_count() const {
  return std::visit(Overloaded{[](const DecodedSound& sound) { return sound.frame_count(); },
                               [](const StreamSource& stream) { return stream.frame_count; }},
                    *source);
}

double SoundSlot::playback_rate() const {
  // A frequency of 22050 on a 44100 Hz source gives 0.5. The max keeps the divisor from being
  // zero.
  return frequency == 0 ? 1.0 : static_cast<double>(frequency) / std::max(sample_rate(), 1U);
}

Result<u32> SoundSlot::frame_at(i32 byte_offset) const {
  if (byte_offset < 0) return fail("negative native PCM byte offset");
  if (source_format.native_block_align == 0) {
    return fail("source PCM seek alignment is unavailable");
  }
  // Rounds down: byte 4002 at 4 bytes a frame is frame 1000.
  return static_cast<u32>(byte_offset) / source_format.native_block_align;
}

void SoundSlot::drop_source() {
  source.reset();
  reserved = false;
  // Entries that recorded the old generation no longer match this slot.
  ++generation;
}

}  // namespace tova
