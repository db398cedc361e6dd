/*
 * Fills and serves the table through which the presenter calls OpenGL. The macro above the include
 * keeps the header from redirecting the `gl` names, which `load_gl` needs as declared.
 */
#define TOVA_GL_LIBRARY_ITSELF
#include "platform/gpu/gl_library.h"

#include <charconv>

#include "platform/sdl_library.h"

namespace tova {
namespace {

// One context at a time, made and used on the main thread.
GlFunctions& functions() {
  static GlFunctions found;
  return found;
}

}  // namespace

Result<> load_gl() {
  // Filled aside and copied only when complete, so a failure leaves the earlier table as it was.
  GlFunctions found;
#define TOVA_GL_FOUND(name)                                                       \
  found.name = reinterpret_cast<decltype(&::name)>(SDL_GL_GetProcAddress(#name)); \
  if (!found.name) return fail("the system's OpenGL has no {}", #name);
  TOVA_GL_FUNCTIONS(TOVA_GL_FOUND)
#undef TOVA_GL_FOUND
  functions() = found;
  return {};
}

const GlFunctions& gl_functions() { return functions(); }

// "3.3 Mesa 22.3.6" or "4.6.0 NVIDIA 535.54": the first two numbers.
int gl_version() {
  const auto* text = reinterpret_cast<const char*>(functions().glGetString(GL_VERSION));
  if (text == nullptr) return 0;
  const std::string_view version(text);
  int major = 0, minor = 0;
  // Parsing stops at the first character that is no digit: "4.6.0" gives 4, then 6, and so 46.
  // Text that does not start with a number and a dot gives 0.
  const auto [dot, read] = std::from_chars(version.data(), version.data() + version.size(), major);
  if (read != std::errc() || dot == version.data() + version.size() || *dot != '.') return 0;
  if (std::from_chars(dot + 1, version.data() + version.size(), minor).ec != std::errc()) return 0;
  return 10 * major + minor;
}

bool has_gl_extension(std::string_view name) {
  const GlFunctions& gl = functions();
  GLint count = 0;
  gl.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  // Names are asked for one by one, as a core profile has no single string of them, and compared
  // whole.
  for (GLint i = 0; i < count; ++i) {
    const auto* extension =
        reinterpret_cast<const char*>(gl.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (extension != nullptr && name == extension) return true;
  }
  return false;
}

}  // namespace tova
