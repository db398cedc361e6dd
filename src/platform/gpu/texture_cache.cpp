/*
 * Reconciles a map of OpenGL textures with each frame and reports what differs, from which the
 * presenter works out the area to redraw. `update` removes stale entries, then hands each of the
 * frame's textures to `upload`, which creates a texture, replaces some rows or does nothing.
 * Uploading changes the texture binding, so a draw must bind its own afterwards.
 */
#include "platform/gpu/texture_cache.h"

#include "base/log.h"
#include "base/lookup.h"

namespace tova {
namespace {

// Tests the longer side: with a limit of 16384, a 20000x100 image is refused. `cmp_less_equal`
// keeps the comparison right between signed and unsigned.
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

TextureChanges TextureCache::update(const SceneFrame& frame) {
  TextureChanges changes;
  std::erase_if(entries_, [&](const auto& entry) {
    if (frame.find_texture(entry.first)) return false;
    // What was drawn with a dropped texture has to be redrawn too, so its removal counts as a
    // change.
    changes[entry.first] = ChangedRows::all();
    return true;
  });
  for (const FrameTexture& texture : frame.textures) {
    const Result<ChangedRows> uploaded = upload(texture);
    if (!uploaded) {
      TOVA_ERROR(kRendererLog, "failed to upload scene texture {}: {}", texture.id,
                 uploaded.error());
      // Its sprites were drawn, unless it failed before too.
      if (entries_.erase(texture.id) != 0) changes[texture.id] = ChangedRows::all();
    } else if (!uploaded->empty()) {
      changes[texture.id] = *uploaded;
    }
  }
  return changes;
}

const TextureCache::Entry* TextureCache::find(SceneTextureId id) const {
  return find_in(entries_, id);
}

Result<ChangedRows> TextureCache::upload(const FrameTexture& texture) {
  TOVA_TRY(check_frame_texture(texture));
  const RgbaImage& image = texture.image;
  const auto [found, is_new] = entries_.try_emplace(texture.id);
  Entry& entry = found->second;
  ChangedRows rows;
  if (is_new || entry.image.width != image.width || entry.image.height != image.height) {
    if (const Result<> fits = check_device_limit(image); !fits) {
      // Without this an empty entry would stay behind, and `update` would report a change for a
      // texture that was never drawn.
      if (is_new) entries_.erase(found);
      return tl::unexpected(fits.error());
    }
    // The new texture is left bound, which `upload_new_pixels` relies on.
    entry.texture = GlObject::texture();
    upload_new_pixels(image);
    rows = ChangedRows::all();
  } else if (!entry.image.pixels.shares_with(image.pixels)) {
    // A line of text that is being revealed changes a few glyphs a frame.
    rows = changed_rows(entry.image, image);
    if (!rows.empty()) {
      glBindTexture(GL_TEXTURE_2D, entry.texture.name());
      // Rows 40 up to but not including 72 upload 32 full-width rows, read from the start of row
      // 40.
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(rows.first),
                      static_cast<GLsizei>(image.width),
                      static_cast<GLsizei>(rows.end - rows.first), GL_RGBA, GL_UNSIGNED_BYTE,
                      image.pixel(0, rows.first));
    }
  }
  // Stored even when no row differs, so that the next frame sharing these pixels skips the
  // comparison.
  entry.image = image;
  return rows;
}

}  // namespace tova
