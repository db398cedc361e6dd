#include "runtime/sprite_resource.h"

namespace tova {
namespace {

struct SpriteFormat {
  std::string_view extension;
  bool newer_games_only = false;
};

constexpr std::string_view kMovieExtension = ".mpg";
constexpr SpriteFormat kFormats[] = {{".vrx"}, {kMovieExtension}, {".tga"},
                                     {".bmp"}, {".png", true},    {".jpg", true}};

Result<SpriteResource> open_movie(World& world, Asset file) {
  MovieSpriteStore& store = world.runtime.movies.store;
  const MSpriteHandle movie =
      TOVA_TRY(open_movie_sprite(store, world.audio, file.name, std::move(file.bytes)));
  return SpriteResource{{file.name, DecodedImage(store.find(movie)->picture())}, movie};
}

Result<SpriteResource> open_image(const World& world, const Asset& file) {
  return SpriteResource{{file.name, TOVA_TRY(decode_image_resource(file, world.resolver))}};
}

}  // namespace

Result<SpriteResource> find_sprite_resource(World& world, std::string_view name) {
  const bool newer_game = world.assets.newer_dialect || world.assets.script_calls_time;
  std::optional<Error> last_error;
  for (const SpriteFormat& format : kFormats) {
    if (format.newer_games_only && !newer_game) continue;
    const bool is_movie = format.extension == kMovieExtension;
    auto asset = world.resolver.read_asset(fmt::format("{}{}", name, format.extension),
                                           is_movie ? nullptr : largest_image_file);
    if (!asset && asset.error().kind == AssetError::Kind::AssetNotFound) continue;
    if (!asset) {
      last_error = Error(asset.error());
      continue;
    }
    auto resource = is_movie ? open_movie(world, std::move(*asset)) : open_image(world, *asset);
    if (resource) return resource;
    last_error = resource.error();
  }
  if (last_error) return tl::unexpected(*last_error);
  return fail("sprite resource {} not found", name);
}

}  // namespace tova
