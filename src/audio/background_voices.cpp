/*
 * Keeps each background voice in two places that must agree: the sound itself, found by its key
 * through `SoundContext`, and a lane record with the name, loop, pause and pending stop. Playing,
 * pausing and stopping change both, and a faded stop only sets a deadline that `update_bgv_lanes`
 * acts on in a later frame. Capturing reads the records alone, and restoring rebuilds both. Lane
 * numbers index the records directly, and only `restore_bgv_lanes` checks their range.
 */
#include "audio/background_voices.h"

#include "audio/sound_levels.h"
#include "base/arithmetic.h"
#include "base/ascii.h"
#include "base/log.h"

namespace tova {
namespace {

constexpr std::string_view kLog = "qel_vm::runtime::bgv";

SoundKey key_of(i32 lane) { return {SoundCategory::Bgv, lane}; }

// Loads without starting, as `play` keeps its default of false, so the caller can start the sound
// with its own fade or pause. The record is replaced whole, so no pause or pending stop of an
// earlier voice carries over; after a failed load it stays as the caller left it.
std::optional<AudioHandle> load_lane(const SoundContext& context, i32 lane, std::string_view name,
                                     u32 flags) {
  const auto sound =
      load_and_play_category(context, {key_of(lane), sound_group::kBgv, name, flags});
  if (sound) {
    context.state.bgv_lanes[lane] = {.name = std::string(name),
                                     .loop = (flags & sound_flag::kLoop) != 0};
  }
  return sound;
}

void restore_lane(const SoundContext& context, const SavedBgvLane& saved) {
  const auto sound = load_lane(context, saved.lane, saved.name, saved.loop ? sound_flag::kLoop : 0);
  if (!sound) {
    TOVA_WARN(kLog, "[trace-audio] restored BGV slot={} name={} failed", saved.lane, saved.name);
    return;
  }
  if (const auto played = context.audio.play_slot(*sound, saved.loop); !played) {
    TOVA_WARN(kLog, "[trace-audio] restored BGV play failed: {}", played.error());
  }
  // Only after `load_lane`, which writes a fresh record and would wipe the pause, and with no
  // fade, so that a voice saved as paused does not fade out audibly.
  pause_bgv_lane(context, saved.lane, saved.paused, 0);
  // A paused voice is silent already; its stop would replace the pause before that was heard.
  if (saved.stop_pending) stop_bgv_lane(context, saved.lane, saved.paused ? 0 : saved.remaining_ms);
}

}  // namespace

void release_bgv_lane(const SoundContext& context, i32 lane) {
  context.release(key_of(lane));
  // An empty name marks the lane as free, and `capture_bgv_lanes` skips it by that.
  context.state.bgv_lanes[lane] = {};
}

void play_bgv_lane(const SoundContext& context, i32 lane, std::string_view name, u32 flags,
                   u32 fade_in_ms) {
  // Before the name is looked at, since an empty name is a request to free the lane. A `.mix` name
  // does the same and loads nothing.
  release_bgv_lane(context, lane);
  if (name.empty() || ends_with_ignoring_case(name, ".mix")) return;
  apply_bgv_volume(context.state, context.audio);
  const auto sound = load_lane(context, lane, name, flags);
  if (!sound) return;
  const auto played = context.audio.play_handle(*sound, flags & sound_flag::kLoop, fade_in_ms);
  if (!played) TOVA_WARN(kLog, "[trace-audio] BGV play failed: {}", played.error());
}

void stop_bgv_lane(const SoundContext& context, i32 lane, u32 fade_ms) {
  const auto sound = context.sound_of(key_of(lane));
  // With no sound there is nothing to fade, but a record may remain, so the lane is cleared at
  // once in either case.
  if (!sound || fade_ms == 0) return release_bgv_lane(context, lane);
  BgvLane& record = context.state.bgv_lanes[lane];
  // The record outlives this call so that a save made during the fade still knows the voice. At
  // 5000 ms with a fade of 800 the deadline is 5800, and a further stop with a fade replaces it.
  record.loop = false;
  record.stop_pending = true;
  record.stop_deadline = context.now_ms + fade_ms;
  // `sound_of` gave a slot that holds the lane's sound, which cannot fail to stop.
  std::ignore = context.audio.stop_slot_faded(*sound, fade_ms);
}

void pause_bgv_lane(const SoundContext& context, i32 lane, bool paused, u32 fade_ms) {
  const auto sound = context.sound_of(key_of(lane));
  // The exchange runs only when there is a sound, so a pause sent to an empty lane leaves no mark.
  // A repeated pause or resume finds the value already there and does not start its fade again.
  if (sound && std::exchange(context.state.bgv_lanes[lane].paused, paused) != paused) {
    // A live slot, as above; whether it was playing to be paused is of no matter to the lane.
    std::ignore = context.audio.set_slot_paused(*sound, paused, fade_ms);
  }
}

void update_bgv_lanes(const SoundContext& context) {
  for (i32 lane = 0; lane < kBgvLanes; ++lane) {
    const auto sound = context.sound_of(key_of(lane));
    if (!sound) continue;
    const BgvLane& record = context.state.bgv_lanes[lane];
    // Not `slot_playback_state`: by that, a voice that is about to resume has ended.
    const bool ran_out = context.audio.enabled() && !record.loop && !record.paused &&
                         !(*context.audio.slot_ref(*sound))->is_playing();
    // A pending stop waits for its deadline alone, even if the voice runs out earlier or is
    // paused. Without one, a lane ends when an unlooped, unpaused voice no longer plays, which is
    // judged only while audio is enabled.
    if (record.stop_pending ? has_reached(context.now_ms, record.stop_deadline) : ran_out) {
      release_bgv_lane(context, lane);
    }
  }
}

std::vector<SavedBgvLane> capture_bgv_lanes(const SoundState& state, u32 now_ms) {
  // While a restored list is still held it is the answer as it stands, and the live records are
  // not consulted.
  if (state.restored_bgv_lanes) return *state.restored_bgv_lanes;
  std::vector<SavedBgvLane> saved;
  for (i32 lane = 0; lane < kBgvLanes; ++lane) {
    const BgvLane& record = state.bgv_lanes[lane];
    if (record.name.empty()) continue;
    // With a deadline of 5800, a save at 5500 keeps 300 ms. Once the deadline is reached the entry
    // has a pending stop with 0 ms left, which `restore_bgv_lanes` takes as faded out and skips.
    const bool fading = record.stop_pending && !has_reached(now_ms, record.stop_deadline);
    saved.push_back({lane, record.name, record.stop_pending,
                     fading ? record.stop_deadline - now_ms : 0, record.loop, record.paused});
  }
  return saved;
}

void restore_bgv_lanes(const SoundContext& context, std::span<const SavedBgvLane> lanes) {
  for (i32 lane = 0; lane < kBgvLanes; ++lane) {
    release_bgv_lane(context, lane);
    // Releasing leaves the key in the table; removing it makes the lane count as unused as well.
    context.remove(key_of(lane));
  }
  apply_bgv_volume(context.state, context.audio);
  for (const SavedBgvLane& saved : lanes) {
    const bool faded_out = saved.stop_pending && saved.remaining_ms == 0;
    // The lane comes from saved data and would index the records, so an entry outside 0 to 7 is
    // dropped.
    if (saved.lane >= 0 && saved.lane < kBgvLanes && !saved.name.empty() && !faded_out) {
      restore_lane(context, saved);
    }
  }
}

}  // namespace tova
