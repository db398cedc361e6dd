#include "runtime/sprite_resource.h"

namespace tova {
namespace {

struct SpriteFormat {
  std::string_view extension;
  bool newer_games_only = false;
};

constexpr SpriteFormat kFormats[] = {{".vrx"}, {".tga"}, {".bmp"}, {".png", true}, {".jpg", true}};

}  // namespace

Result<ImageAsset> find_sprite_resource(World& world, std::string_view name) {
  const bool newer_game = world.assets.dialect || world.assets.script_calls_time;
  std::optional<Error> last_error;
  for (const SpriteFormat& format : kFormats) {
    if (format.newer_games_only && !newer_game) continue;
    const auto asset = world.resolver.read_asset(fmt::format("{}{}", name, format.extension));
    if (!asset) continue;
    auto image = decode_image_resource(*asset, world.resolver);
    if (image) return ImageAsset{asset->name, std::move(*image)};
    last_error = image.error();
  }
  if (last_error) return tl::unexpected(*last_error);
  return fail("sprite resource {} not found", name);
}

}  // namespace tova
