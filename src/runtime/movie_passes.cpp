/*
 * Advances the open movies, puts their pictures on the sprites that show them, and takes the
 * full-screen movie from its start through a skip and fade to its end. That movie is an entry in
 * the store and a sprite of its own, both named by `movies.full_screen`; while this is set the
 * script is held, so each way out goes through `end_full_screen_movie`. The soundtracks are synced
 * last, after the frame's changes of volume and removals.
 */
#include "runtime/movie_passes.h"

#include "gfx/sprite_ops.h"

namespace tova {
namespace {

constexpr u32 kFadeMs = 1000;
constexpr u8 kAltKey = 0x12;
constexpr u8 kEnterKey = 0x0D;

void end_full_screen_movie(World& world) {
  MoviePlayback& movies = world.runtime.movies;
  // Does nothing when no movie covers the screen, so callers need not ask first.
  if (const auto ended = std::exchange(movies.full_screen, std::nullopt)) {
    remove_movie_sprite(movies.store, ended->movie);
    remove_sprite(world.sprites, ended->sprite);
  }
}

// Gives nothing for a movie that is open but on no sprite; it still advances, and its picture goes
// nowhere.
std::optional<SpriteHandle> sprite_showing(const Runtime& runtime, MSpriteHandle movie) {
  const auto& full_screen = runtime.movies.full_screen;
  if (full_screen && full_screen->movie == movie) return full_screen->sprite;
  for (const auto& [slot, record] : runtime.stage.slots) {
    if (record.movie && record.movie->handle == movie) return record.sprite;
  }
  return std::nullopt;
}

void advance_movies(World& world, u32 elapsed_ms) {
  for (const auto& [handle, movie] : world.runtime.movies.store.movies) {
    movie->soundtrack.allow_retry();
    if (!movie->advance(elapsed_ms)) continue;
    const auto target = sprite_showing(world.runtime, handle);
    if (target && replace_sprite_surface(world.sprites, *target, movie->picture(), movie->name())) {
      Sprite& sprite = *find_sprite(world.sprites, *target);
      sprite.source_kind = SpriteSource::Movie;
      sprite.source_arg = handle.value;
    }
  }
}

bool asks_to_skip(const InputState& input, const FullScreenMovie& shown) {
  // Alt and Enter held together never skip, not even when Escape is pushed in the same frame.
  if (input.vk_down[kAltKey] && input.vk_down[kEnterKey]) return false;
  return input.pushed(key_bit::kEscape | key_bit::kMouseRight |
                      (shown.skipped_by_advance ? key_bit::kAdvance : 0));
}

void run_full_screen_movie(World& world) {
  MoviePlayback& movies = world.runtime.movies;
  FullScreenMovie& shown = *movies.full_screen;
  MovieSprite* const movie = movies.store.find(shown.movie);
  if (!movie || movie->state() == MovieState::Finished) return end_full_screen_movie(world);

  const u32 now_ms = world.runtime.clock_ms;
  // The first request fixes the start of the fade; later presses do not move it.
  if (!shown.fade_start_ms && asks_to_skip(world.input, shown)) shown.fade_start_ms = now_ms;
  if (!shown.fade_start_ms) return;
  // Unsigned subtraction holds when the clock wraps: a start of 0xFFFFFF00 and a present of 0x100
  // give 512 ms.
  const u32 faded_ms = now_ms - *shown.fade_start_ms;
  if (faded_ms >= kFadeMs) return end_full_screen_movie(world);
  // After 250 ms the percentage is 75, the alpha 75 * 255 / 100 = 191, and the volume three
  // quarters of the group's.
  const i32 percent = 100 - trunc_sat(static_cast<float>(faded_ms) / kFadeMs * 100);
  set_sprite_alpha(world.sprites, shown.sprite, static_cast<u8>(percent * 255 / 100));
  movie->soundtrack.set_volume(percent * movie_group_volume(world.audio, movies.volume_type) / 100);
}

}  // namespace

Result<> start_full_screen_movie(World& world, AssetSource file, bool skipped_by_advance) {
  end_full_screen_movie(world);
  MoviePlayback& movies = world.runtime.movies;
  const MSpriteHandle handle =
      TOVA_TRY(open_movie_sprite(movies.store, world.audio, world.budget, world.work,
                                 std::move(file.name), std::move(file.file)));
  MovieSprite& movie = *movies.store.find(handle);
  const RgbaImage& picture = movie.picture();
  const auto sprite = create_rgba_sprite(world.sprites, handle.value, picture, {},
                                         std::numeric_limits<i32>::max(), movie.name());
  // The start still counts as a success here: the movie is closed again, `full_screen` stays empty
  // and the script runs on.
  if (!sprite) {
    remove_movie_sprite(movies.store, handle);
    return {};
  }
  const auto ratio = [](u32 to, u32 from) {
    return static_cast<float>(to) / static_cast<float>(from);
  };
  // Each axis is scaled on its own, so the picture fills the screen whatever its shape: 640x480 on
  // 1280x720 gives 2 and 1.5.
  set_sprite_media_link(world.sprites, *sprite,
                        Vec2f{ratio(world.logical_size.width, picture.width),
                              ratio(world.logical_size.height, picture.height)});
  movies.full_screen = {*sprite, handle, skipped_by_advance};
  movie.soundtrack.set_volume(movie_group_volume(world.audio, movies.volume_type));
  movie.play(0);
  return {};
}

void update_movies(World& world, u32 elapsed_ms) {
  MoviePlayback& movies = world.runtime.movies;
  advance_movies(world, elapsed_ms);
  if (movies.holds_script()) {
    run_full_screen_movie(world);
    // The input is taken even in the frame that ends the movie, so the press that skipped it
    // reaches nothing else.
    consume_frame_input(world.input);
    world.input.wheel = 0;
  }
  sync_movie_soundtracks(movies.store, world.audio);
}

void clear_movies(World& world) {
  end_full_screen_movie(world);
  for (auto& [slot, record] : world.runtime.stage.slots) record.movie.reset();
  world.runtime.movies.store.movies.clear();
}

}  // namespace tova
