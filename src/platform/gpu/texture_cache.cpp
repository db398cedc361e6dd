#include "platform/gpu/texture_cache.h"

#include "base/log.h"
#include "base/lookup.h"

namespace tova {
namespace {

Result<> check_device_limit(const RgbaImage& image) {
  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  if (std::cmp_less_equal(std::max(image.width, image.height), limit)) return {};
  return fail("{}x{} is above the device's limit of {}", image.width, image.height, limit);
}

}  // namespace

void upload_new_pixels(const RgbaImage& image) {
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(image.width),
               static_cast<GLsizei>(image.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.pixels.data());
}

void TextureCache::update(const SceneFrame& frame) {
  std::erase_if(entries_, [&](const auto& entry) { return !frame.find_texture(entry.first); });
  for (const FrameTexture& texture : frame.textures) {
    if (const Result<> uploaded = upload(texture); !uploaded) {
      TOVA_ERROR(kRendererLog, "failed to upload scene texture {}: {}", texture.id,
                 uploaded.error());
      entries_.erase(texture.id);
    }
  }
}

const TextureCache::Entry* TextureCache::find(SceneTextureId id) const {
  return find_in(entries_, id);
}

Result<> TextureCache::upload(const FrameTexture& texture) {
  TOVA_TRY(check_frame_texture(texture));
  const RgbaImage& image = texture.image;
  Entry& entry = entries_[texture.id];
  if (entry.image.width != image.width || entry.image.height != image.height) {
    TOVA_TRY(check_device_limit(image));
    entry.texture = GlObject::texture();
    upload_new_pixels(image);
  } else if (entry.image.pixels != image.pixels) {  // free when they are the same buffer
    glBindTexture(GL_TEXTURE_2D, entry.texture.name());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(image.width),
                    static_cast<GLsizei>(image.height), GL_RGBA, GL_UNSIGNED_BYTE,
                    image.pixels.data());
  }
  entry.image = image;
  return {};
}

}  // namespace tova
