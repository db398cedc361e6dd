// The full-screen movie, the movies in sprite slots, and their volumes.
#include "base/log.h"
#include "calls/call_tables.h"
#include "calls/sprite/image_calls.h"
#include "runtime/movie_passes.h"

namespace tova {
namespace {

// Plays movies in two ways: movie_play starts one over the full screen from a file, and the msp_
// calls drive movies that stand in sprite slots. A slot's record holds a handle into the shared
// movie store, and slot_movie follows both steps before a call touches the movie. Waiting is done
// by running the call again each frame. The volume calls keep the script's setting in
// runtime.movies and push it to the audio group, while msp_set_volume changes one soundtrack.
constexpr std::string_view kLogTarget = "qel_vm::runtime::movies";
constexpr i32 kMovieSlots = 128;

// Valid slots are 0 to 127.
bool is_movie_slot_number(i32 slot) { return slot >= 0 && slot < kMovieSlots; }

MovieSlotRecord* slot_record(CallContext& call, i32 slot) {
  SpriteSlot* const record = call.runtime.stage.slots.find(slot);
  // The pointer leads into the slot's own record, so fetch it again after anything that may
  // replace or clear the slot.
  return record && record->movie ? &*record->movie : nullptr;
}

MovieSprite* slot_movie(CallContext& call, i32 slot) {
  const MovieSlotRecord* const record = slot_record(call, slot);
  // Null covers three cases: no such slot, a slot without a movie, and a handle that the store no
  // longer knows.
  return record ? call.runtime.movies.store.find(record->handle) : nullptr;
}

bool skips_movie(const World& world) {
  // The prefix names the two-argument function instead of this wrapper.
  return tova::skips_movie(world.skip_word(), world.assets.script_calls_time);
}

std::string without_extension(const std::string& name) {
  const size_t dot = name.find('.');
  // Cuts at the first dot unless a path separator follows it: "op.v2.mpg" becomes "op", while
  // "dir.1/op" stays whole. Without a dot the search starts at npos, finds nothing, and substr
  // returns the full name.
  return name.find_first_of("/\\", dot) == std::string::npos ? name.substr(0, dot) : name;
}

ExtcallOutcome movie_play(CallContext& call, Args<2> args) {
  const auto [operand, flags] = args;
  if (skips_movie(call.world)) return Continue{};
  std::string name = call.resource_name(operand);
  if (name.empty()) return Continue{};
  if (call.world.assets.newer_dialect) name = without_extension(name);

  // The order is a preference: the first file that opens is the one used, and if it fails to
  // start, the later extensions are not tried.
  for (const char* extension : {".wmv", ".mpg", ".avi"}) {
    auto file = call.world.resolver.open_asset(name + extension);
    if (!file) continue;
    // Copied because the file is moved away below and the warning still needs its path.
    const Path path = file->path;
    // Only the low 16 bits of the flags count: 0x10000 passes false, 0x10001 passes true.
    const auto started =
        start_full_screen_movie(call.world, std::move(*file), (flags & 0xFFFF) != 0);
    if (!started) {
      TOVA_WARN(kLogTarget, "movie_play {} failed: {}: {}", name, path_to_utf8(path),
                started.error().with_causes());
    }
    return Continue{};
  }
  TOVA_WARN(kLogTarget,
            "movie_play could not find a supported movie for {0}: none of {0}.wmv, "
            "{0}.mpg, {0}.avi in {1}",
            name, path_to_utf8(call.world.resolver.game_root()));
  return Continue{};
}

ExtcallOutcome msp_set_loop_sp_ep(CallContext& call, Args<8> args) {
  const auto [name, slot, x, y, z, mode, start_ms, end_ms] = args;
  MovieSprite* movie = nullptr;
  if (is_movie_slot_number(slot)) {
    set_slot_image(call, name, slot, {PlacementMode::Pixels, x, y, z, {}, {}});
    // Looked up only after the image is set, as the slot may have held something else before. The
    // result is null when what was loaded is not a movie.
    movie = slot_movie(call, slot);
  }
  if (movie) {
    movie->loop.start_ms = start_ms;
    // An end of 0 keeps the end the movie already has. The bounds are written before play so that
    // playback starts with them.
    if (end_ms != 0) movie->loop.end_ms = end_ms;
    movie->play(mode);
  }
  if (!call.world.assets.newer_dialect) return Continue{};
  return Value{movie != nullptr};
}

ExtcallOutcome msp_cls(CallContext& call, Args<1> args) {
  const auto [slot] = args;
  clear_slots(call, slot);
  return Continue{};
}

// Each later run of `msp_wait`, until the movie has finished.
ExtcallOutcome wait_for_movie(CallContext& call, i32 slot) {
  // The movie is looked up again in each run, since the slot may have been cleared between frames.
  // A missing movie ends the wait.
  const MovieSprite* const movie = slot_movie(call, slot);
  if (!movie || movie->state() == MovieState::Finished || ends_movie_wait(call.world.skip_word())) {
    return Continue{};
  }
  return Wait{1, WaitRequest::Frame(1), RunAgain{slot}};
}

ExtcallOutcome msp_wait(CallContext& call, Args<1> args) {
  const auto [slot] = args;
  MovieSprite* const movie = slot_movie(call, slot);
  if (!movie) return Continue{};
  // Set before the skip test, so the loop mode changes even when the script does not wait.
  movie->loop.mode = 0;
  if (skips_movie(call.world)) return Continue{};
  return Wait{1, WaitRequest::Frame(1), RunAgain{slot}};
}

template <bool Locked>
ExtcallOutcome msp_lock(CallContext& call, Args<1> args) {
  const auto [slot] = args;
  // Needs only the slot's record, so the lock is stored even if the store no longer has the movie.
  if (MovieSlotRecord* record = slot_record(call, slot)) record->locked = Locked;
  TOVA_TRACE("[trace-msprite] {} slot={}", Locked ? "msp_lock" : "msp_unlock", slot);
  return Continue{};
}

ExtcallOutcome msp_play(CallContext& call, Args<2> args) {
  const auto [slot, loop_mode] = args;
  if (MovieSprite* movie = slot_movie(call, slot)) movie->play(loop_mode);
  TOVA_TRACE("[trace-msprite] msp_play slot={} play={}", slot, loop_mode);
  return Continue{};
}

ExtcallOutcome msp_stop(CallContext& call, Args<1> args) {
  const auto [slot] = args;
  if (MovieSprite* movie = slot_movie(call, slot)) movie->stop();
  TOVA_TRACE("[trace-msprite] msp_stop slot={}", slot);
  return Continue{};
}

ExtcallOutcome movie_set_volume_type(CallContext& call, Args<1> args) {
  const auto [type] = args;
  // Keeps the two lowest bits: 5 becomes 1, and -1 becomes 3.
  call.runtime.movies.volume_type = static_cast<u32>(type) & 3;
  return Continue{};
}

ExtcallOutcome apply_movie_volume(CallContext& call) {
  const MoviePlayback& movies = call.runtime.movies;
  // Muting wins over the stored volume without erasing it, so unmuting brings the old level back.
  // Until a script sets a volume, the full level applies.
  const i32 raw = movies.muted ? 0 : movies.volume.value_or(kFullRaw);
  std::ignore = call.world.audio.set_group_volume(sound_group::kMovie, raw);
  return Continue{};
}

ExtcallOutcome movie_set_volume(CallContext& call, Args<1> args) {
  const auto [percent] = args;
  // Stored in hundredths of a percent: 70 becomes 7000, which movie_get_volume divides back to 70.
  // The value is not clamped here, and the product wraps on overflow.
  call.runtime.movies.volume = wrapping_mul(percent, 100);
  return apply_movie_volume(call);
}

ExtcallOutcome movie_get_volume(CallContext& call) {
  // Reports the stored setting, whether muted or not, and 0 while none has been set.
  return Value{call.runtime.movies.volume.value_or(0) / 100};
}

ExtcallOutcome movie_mute(CallContext& call, Args<1> args) {
  const auto [muted] = args;
  call.runtime.movies.muted = muted != 0;
  return apply_movie_volume(call);
}

// What a call about a slot's movie answers when there is none: -1 for an empty slot, else 0.
Value no_movie(const CallContext& call, i32 slot) {
  // The range is tested first, so slot 128 answers -1 whatever stands there.
  return Value{is_movie_slot_number(slot) && call.runtime.stage.slot_sprite(slot) ? 0 : -1};
}

ExtcallOutcome msp_get_state(CallContext& call, Args<1> args) {
  const auto [slot] = args;
  const MovieSprite* const movie = slot_movie(call, slot);
  if (!movie || !is_movie_slot_number(slot)) return no_movie(call, slot);
  return Value{static_cast<u32>(movie->state())};
}

ExtcallOutcome msp_set_volume(CallContext& call, Args<2> args) {
  const auto [slot, percent] = args;
  MovieSprite* const movie = slot_movie(call, slot);
  if (!movie || !is_movie_slot_number(slot)) return no_movie(call, slot);
  // Clamped before scaling: 150 gives 10000 and -5 gives 0.
  movie->soundtrack.set_volume(
      movie_sprite_volume(call.world.audio, std::clamp(percent, 0, 100) * 100));
  return Value{1};
}

constexpr Call kRows[] = {
    {0, "movie_play", pops<2, movie_play>},
    {1, "msp_set_loop_sp_ep", pops<8, msp_set_loop_sp_ep>},
    {2, "msp_cls", pops<1, msp_cls>},
    {3, "msp_wait", without_result<repeats<pops<1, msp_wait>, wait_for_movie>>},
    {4, "msp_lock", pops<1, msp_lock<true>>},
    {5, "msp_unlock", pops<1, msp_lock<false>>},
    {6, "msp_play", pops<2, msp_play>},
    {7, "msp_stop", pops<1, msp_stop>},
    {8, "movie_set_volume_type", pops<1, movie_set_volume_type>, Dialect::Newer},
    {9, "movie_set_volume", pops<1, movie_set_volume>, Dialect::Newer},
    {10, "movie_get_volume", movie_get_volume, Dialect::Newer},
    {11, "movie_mute", pops<1, movie_mute>, Dialect::Newer},
    {12, "msp_get_state", pops<1, msp_get_state>, Dialect::Newer},
    {13, "msp_set_volume", pops<2, msp_set_volume>, Dialect::Newer},
};

}  // namespace

const CallTable kMovieCalls = table_of<call_group::kMovie, kRows>;

}  // namespace tova
