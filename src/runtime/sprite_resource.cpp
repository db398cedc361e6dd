#include "runtime/sprite_resource.h"

#include "base/log.h"

namespace tova {
namespace {

struct SpriteFormat {
  std::string_view extension;
  bool newer_games_only = false;
};

constexpr std::string_view kMovieExtension = ".mpg";
constexpr SpriteFormat kFormats[] = {{".vrx"}, {kMovieExtension}, {".tga"},
                                     {".bmp"}, {".png", true},    {".jpg", true}};

// Each is nothing when the game has no such file. A movie is read as it plays, an image whole.
using FoundResource = std::optional<Result<SpriteResource>>;

FoundResource open_movie(World& world, const std::string& name) {
  auto file = world.resolver.open_asset(name);
  if (!file && file.error().kind == AssetError::Kind::AssetNotFound) return std::nullopt;
  if (!file) return tl::unexpected(Error(file.error()));
  MovieSpriteStore& store = world.runtime.movies.store;
  const auto movie = open_movie_sprite(store, world.audio, world.budget, world.work, file->name,
                                       std::move(file->file));
  if (!movie) {
    return fail("cannot open the movie {}: {}", path_to_utf8(file->path),
                movie.error().with_causes());
  }
  return SpriteResource{{file->name, DecodedImage(store.find(*movie)->picture())}, *movie};
}

FoundResource open_image(const World& world, const std::string& name) {
  const auto file = world.resolver.read_asset(name, largest_image_file);
  if (!file && file.error().kind == AssetError::Kind::AssetNotFound) return std::nullopt;
  if (!file) return tl::unexpected(Error(file.error()));
  auto image = decode_image_resource(*file, world.resolver);
  if (!image) return tl::unexpected(image.error());
  return SpriteResource{{file->name, std::move(*image)}};
}

}  // namespace

Result<SpriteResource> find_sprite_resource(World& world, std::string_view name) {
  const bool newer_game = world.assets.newer_dialect || world.assets.script_calls_time;
  std::optional<Error> last_error;
  std::vector<std::string> tried;
  for (const SpriteFormat& format : kFormats) {
    if (format.newer_games_only && !newer_game) continue;
    const std::string file = fmt::format("{}{}", name, format.extension);
    tried.push_back(shown_name(file));
    auto resource =
        format.extension == kMovieExtension ? open_movie(world, file) : open_image(world, file);
    if (!resource) continue;
    // Each that is found but cannot be used is told of once: here when another is found after it,
    // else by the caller.
    if (last_error) {
      TOVA_WARN(log::kRuntime, "[trace-sprite] {}; {} is tried instead", last_error->with_causes(),
                shown_name(file));
    }
    if (*resource) return std::move(*resource);
    last_error = resource->error();
  }
  if (last_error) return tl::unexpected(*last_error);
  // Names match in any case, and the name itself, with no extension, is never a picture.
  return fail("sprite resource {} not found: none of {} in {}", shown_name(name),
              fmt::join(tried, ", "), path_to_utf8(world.resolver.game_root()));
}

}  // namespace tova
