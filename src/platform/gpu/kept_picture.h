// The picture last drawn, kept off the screen. What a window shows after its buffers are swapped is
// undefined, so a frame that changes only part of the picture draws that part here, and the whole
// is copied into the window.
#pragma once

#include "platform/gpu/gl_object.h"
#include "platform/viewport.h"

namespace tova {

class KeptPicture {
 public:
  // Makes room for a picture of this size. Gives false when what was kept is lost, and so must be
  // drawn whole again, or when there is no room: then the picture is drawn in the window itself.
  bool resize(PixelSize size);

  // Draws from now on into the picture, and gives where its bottom left corner lies.
  Vec2i bind(const Viewport& viewport) const;

  // Puts the picture into the window, and black round it.
  void show(const Viewport& viewport) const;

  // Draws from now on into the window, over the picture shown there, leaving the window's alpha
  // as it is.
  void draw_over(const Viewport& viewport) const;

  bool is_kept() const { return framebuffer_.name() != 0; }

 private:
  GlObject framebuffer_;
  GlObject pixels_;
  PixelSize size_;
};

}  // namespace tova
