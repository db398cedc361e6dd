#include "platform/gpu/kept_picture.h"

namespace tova {
namespace {

GLint bottom_of(const Viewport& viewport) {
  return static_cast<GLint>(viewport.window.height) - viewport.area.bottom;
}

// Leaves the scissor off. The window's alpha is 1 and stays so: some desktops would show what lies
// behind it.
void clear_bars(const Viewport& viewport) {
  glDisable(GL_SCISSOR_TEST);
  if (!viewport.has_bars()) return;
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

bool KeptPicture::resize(PixelSize size) {
  if (size == size_) return is_kept();
  size_ = size;
  framebuffer_ = GlObject::framebuffer();
  // Rows from the top and the channels in the order of a window's own pixels: then Mesa's software
  // rasteriser copies the picture into the window, instead of drawing it there as a texture, which
  // costs as much as drawing the whole frame anew.
  pixels_ = GlObject::texture();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(size.width),
               static_cast<GLsizei>(size.height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.name());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pixels_.name(), 0);
  if (has_gl_extension("GL_MESA_framebuffer_flip_y")) {
    glFramebufferParameteri(GL_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE);
  }
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    framebuffer_ = {};
    pixels_ = {};
    // An error of the allocation would otherwise be taken for one of drawing.
    (void)glGetError();
  }
  return false;
}

Vec2i KeptPicture::bind(const Viewport& viewport) const {
  const auto width = static_cast<GLsizei>(viewport.area.width());
  const auto height = static_cast<GLsizei>(viewport.area.height());
  if (is_kept()) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.name());
    glViewport(0, 0, width, height);
    return {};
  }
  clear_bars(viewport);
  const Vec2i origin{viewport.area.left, bottom_of(viewport)};
  glViewport(origin.x, origin.y, width, height);
  return origin;
}

void KeptPicture::show(const Viewport& viewport) const {
  if (!is_kept()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  clear_bars(viewport);
  const auto width = static_cast<GLint>(viewport.area.width());
  const auto height = static_cast<GLint>(viewport.area.height());
  const GLint left = viewport.area.left;
  const GLint bottom = bottom_of(viewport);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.name());
  glBlitFramebuffer(0, 0, width, height, left, bottom, left + width, bottom + height,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void KeptPicture::draw_over(const Viewport& viewport) const {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glViewport(viewport.area.left, bottom_of(viewport), static_cast<GLsizei>(viewport.area.width()),
             static_cast<GLsizei>(viewport.area.height()));
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}

}  // namespace tova
