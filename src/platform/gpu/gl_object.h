// Ownership of OpenGL's objects. The context must be current for as long as any of them lives.
#pragma once

#include <string_view>
#include <utility>

#include "base/result.h"
#include "platform/gpu/gl_library.h"

namespace tova {

class GlObject {
 public:
  static GlObject buffer();
  static GlObject vertex_array();
  static GlObject framebuffer();

  // Bound on return, and still without pixels.
  static GlObject texture();

  // Clamps to the edge; `filter` is GL_NEAREST or GL_LINEAR.
  static GlObject sampler(GLint filter);

  // Each source follows shaders/prelude.glsl. The uniform block is at binding 0.
  static Result<GlObject> program(std::string_view vertex_source, std::string_view fragment_source);

  GlObject() = default;
  GlObject(GlObject&& other) noexcept { *this = std::move(other); }
  GlObject& operator=(GlObject&& other) noexcept {
    std::swap(name_, other.name_);
    std::swap(release_, other.release_);
    return *this;
  }
  ~GlObject() {
    if (name_ != 0) release_(name_);
  }

  GLuint name() const { return name_; }

 private:
  GlObject(GLuint name, void (*release)(GLuint)) : name_(name), release_(release) {}

  static Result<GlObject> shader(GLenum stage, std::string_view source);

  GLuint name_ = 0;
  void (*release_)(GLuint) = nullptr;
};

}  // namespace tova
