// A slot's loop, kept in frames for the mixer and in PCM bytes for scripts, and the numbered
// fields of the older engine's sound objects.
#include "audio/audio_backend.h"
#include "base/arithmetic.h"

namespace tova {
namespace {

// Multiplies as unsigned, so a huge product wraps instead of being undefined, and the low 32 bits
// are kept. 1000 frames of 4 bytes are 4000.
i32 to_bytes(i64 frames, u16 block_align) {
  return static_cast<i32>(static_cast<u64>(frames) * block_align);
}

// Needs slot.playing. It counts in the source format's rate and frame size: 0.5 s at 44100 Hz with
// 4-byte frames is byte 88200.
i32 play_cursor_bytes(const SoundSlot& slot) {
  const SourceFormat& format = slot.source_format;
  // The margin keeps a position of whole frames whole on its way through seconds.
  const double frames = slot.playing->link->position_seconds * format.sample_rate + 1e-6;
  return to_bytes(trunc_sat<i64>(frames), format.block_align);
}

Result<i32> buffer_cursor(const SoundSlot& slot) {
  if (!slot.is_playing()) return -1;
  if (slot.is_music_or_movie()) {
    return fail("native streaming ring-buffer play cursor is unavailable");
  }
  if (!slot.source_format.is_wave_or_ogg() || slot.source_format.native_block_align == 0) {
    return fail("native buffer cursor byte format unavailable");
  }
  return play_cursor_bytes(slot);
}

// Gives 1 while the sound fades in or waits to resume, 2 while it fades towards a pause or stop,
// and 0 otherwise.
i32 fade_direction(const SoundSlot& slot) {
  if (!slot.playing) return 0;
  const SoundMode mode = slot.playing->control->state;
  if (mode == SoundMode::FadingIn || mode == SoundMode::AwaitingResume) return 1;
  return slot.playing->is_fading_out() ? 2 : 0;
}

}  // namespace

Result<LoopFrames> AudioBackend::get_slot_loop_frames(AudioHandle handle) const {
  return TOVA_TRY(loaded_slot(handle))->loop_frames;
}

// Clamps the end to the sound but takes the start as it is, since region() turns a start at or
// past the end into the whole sound. A sound already playing is not touched; play_handle reads
// these frames at the next start.
Result<> AudioBackend::set_slot_loop_frames(AudioHandle handle, LoopFrames frames) {
  SoundSlot& slot = *TOVA_TRY(loaded_slot(handle));
  frames.end = std::min(frames.end, static_cast<i64>(slot.frame_count()));
  slot.loop_frames = frames;
  if (const u16 block_align = slot.source_format.native_block_align) {
    slot.native_loop_start = to_bytes(frames.start, block_align);
    slot.native_loop_end = to_bytes(frames.end, block_align);
    // An end of 0 counts as no loop set, so play_range makes no cut from it.
    slot.native_loop_set = frames.end > 0;
  }
  return {};
}

Result<> AudioBackend::set_slot_loop_bytes(AudioHandle handle, i32 start, i32 end) {
  SoundSlot& slot = *TOVA_TRY(loaded_slot(handle));
  // Stored before any check, and for every group, because selectors 1 and 2 report these values
  // back.
  slot.native_loop_start = start;
  slot.native_loop_end = end;
  slot.native_loop_set = true;
  if (!slot.source_format.has_layout() || !slot.is_music()) return {};
  slot.loop_frames.start = TOVA_TRY(slot.frame_at(start));
  slot.loop_frames.end = TOVA_TRY(slot.frame_at(end));
  // A looping sound gets the new region while it plays, through the link it shares with the mixer.
  if (slot.loop_mode != 0 && slot.playing) {
    slot.playing->link->loop_region = slot.loop_frames.region();
  }
  return {};
}

Result<> AudioBackend::apply_native_range(AudioHandle handle, NativeRange range) {
  SoundSlot& slot = *TOVA_TRY(loaded_slot(handle));
  if (!range.enabled || !slot.is_music()) return {};
  if (!slot.source_format.has_layout()) return fail("PCM source format is unavailable");
  // Checked before it is stored, so a rejected offset leaves the slot as it was. play_range
  // applies it at the next start.
  TOVA_TRY(slot.frame_at(range.initial_offset));
  slot.native_initial_offset = range.initial_offset;
  // Not the format's `data_bytes`: those are half of this in a mono Ogg file, and can overstate.
  const i32 whole = saturate<i32>(slot.frame_count() * slot.source_format.native_block_align);
  return set_slot_loop_bytes(handle, range.loop_start,
                             range.loop_end != 0 ? range.loop_end : whole);
}

Result<> AudioBackend::set_slot_pcm_metadata(AudioHandle handle, const SourceFormat& format) {
  SoundSlot& slot = *TOVA_TRY(loaded_slot(handle));
  slot.source_format = format;
  // A default for selector 2 to report. native_loop_set stays false, so play_range does not cut
  // there.
  if (slot.is_music() && !slot.native_loop_set) {
    slot.native_loop_end = static_cast<i32>(format.data_bytes);
  }
  return {};
}

Result<i32> AudioBackend::query_native_sound(AudioHandle handle, i32 selector) const {
  const auto found = slot_ref(handle);
  // A handle that finds no slot answers 0 to every selector instead of failing.
  if (!found) return 0;
  const SoundSlot& slot = **found;
  const SourceFormat& format = slot.source_format;
  const bool loaded = slot.source.has_value();
  // An empty slot answers 0; only a loaded one fails.
  const auto unsupported = [&]() -> Result<i32> {
    if (!loaded) return 0;
    return fail("native sound selector {} needs unimplemented resource/streaming metadata",
                selector);
  };

  switch (selector) {
    case 0: return slot.native_initial_offset;
    case 1: return slot.native_loop_start;
    case 2:
      if (loaded && slot.is_music() && !slot.native_loop_set && !format.has_layout()) {
        return fail("native default loop end needs original decoded PCM byte length");
      }
      return slot.native_loop_end;
    case 3:
    case 11:
    case 22: return unsupported();
    case 4:
      if (!loaded || slot.is_music_or_movie()) return unsupported();
      if (!format.is_wave_or_ogg()) return fail("native buffer byte size unavailable");
      return static_cast<i32>(format.data_bytes);
    // The unsigned difference still holds after the clock has wrapped: 5 minus 4294967290 gives
    // 11.
    case 5: return slot.is_playing() ? static_cast<i32>(*clock_ - slot.action_clock) : -1;
    case 6: return buffer_cursor(slot);
    case 7: return loaded;
    case 8: return slot.is_playing();
    case 9: return static_cast<i32>(slot.loop_mode);
    case 10:
      if (loaded && !format.is_wave_or_ogg()) return fail("native source format flag unavailable");
      return loaded && format.kind == SourceKind::Ogg;
    case 12: return slot.paused;
    case 13: return slot.current_native_status();
    case 14: return slot.volume_group.value;
    case 15: return fade_direction(slot);
    case 16: return static_cast<i32>(slot.action_fade_ms);
    case 17: return slot.reserved;
    // A reserved slot counts as in use even before it has a source.
    case kSelectorInUse: return !slot.is_free();
    case 19: return slot.is_duplicate ? 0 : unsupported();
    case 20: return static_cast<i32>(slot.action_clock);
    case 21: return loaded ? slot.channel_raw : 0;
    case 23:
      if (!slot.is_playing() || !slot.is_music()) return unsupported();
      // The cursor is computed with block_align, so it matches the native byte offsets only if
      // both sizes agree.
      if (!format.is_wave_or_ogg() || format.block_align != format.native_block_align) {
        return fail("native source cursor byte alignment unavailable");
      }
      return play_cursor_bytes(slot);
    default: return 0;
  }
}

}  // namespace tova
