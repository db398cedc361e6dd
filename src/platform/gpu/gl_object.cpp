/*
 * Makes OpenGL objects, each paired with the function that deletes it. The `gl` names lead through
 * the table in gl_library.h, so `load_gl` must have succeeded for the current context before any
 * of these is called.
 */
#include "platform/gpu/gl_object.h"

#include <shader_sources.h>

#include <array>

namespace tova {
namespace {

template <typename Generate>
GLuint generate(Generate generate_names) {
  GLuint name = 0;
  generate_names(1, &name);
  return name;
}

// Shaders and programs report in the same way, through different functions.
template <typename GetValue, typename GetLog>
Result<> check_built(GLuint name, GLenum status, GetValue get_value, GetLog get_log) {
  // Stays false if the query writes nothing, so that counts as a failure.
  GLint built = GL_FALSE;
  get_value(name, status, &built);
  if (built) return {};
  std::array<char, 1024> log{};
  // One byte less than the array, which starts zeroed, so the log is terminated even if nothing is
  // written.
  get_log(name, log.size() - 1, nullptr, log.data());
  return fail("cannot build a shader: {}", log.data());
}

}  // namespace

GlObject GlObject::buffer() {
  return {generate(glGenBuffers), [](GLuint name) { glDeleteBuffers(1, &name); }};
}

GlObject GlObject::vertex_array() {
  return {generate(glGenVertexArrays), [](GLuint name) { glDeleteVertexArrays(1, &name); }};
}

GlObject GlObject::framebuffer() {
  return {generate(glGenFramebuffers), [](GLuint name) { glDeleteFramebuffers(1, &name); }};
}

GlObject GlObject::texture() {
  GlObject object(generate(glGenTextures), [](GLuint name) { glDeleteTextures(1, &name); });
  glBindTexture(GL_TEXTURE_2D, object.name());
  // Only level 0 counts, so a texture is complete without mipmaps, which the default minifying
  // filter would otherwise demand. The new texture stays bound to `GL_TEXTURE_2D`.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  return object;
}

GlObject GlObject::sampler(GLint filter) {
  GlObject object(generate(glGenSamplers), [](GLuint name) { glDeleteSamplers(1, &name); });
  glSamplerParameteri(object.name(), GL_TEXTURE_MIN_FILTER, filter);
  glSamplerParameteri(object.name(), GL_TEXTURE_MAG_FILTER, filter);
  glSamplerParameteri(object.name(), GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(object.name(), GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return object;
}

Result<GlObject> GlObject::shader(GLenum stage, std::string_view source) {
  GlObject object(glCreateShader(stage), [](GLuint name) { glDeleteShader(name); });
  // The prelude goes first, ahead of the stage's own source. The copy also supplies the
  // terminating zero that a `string_view` need not have and that OpenGL looks for when no lengths
  // are passed.
  const std::string text = std::string(shaders::kPreludeGlsl).append(source);
  const char* const pointer = text.c_str();
  glShaderSource(object.name(), 1, &pointer, nullptr);
  glCompileShader(object.name());
  TOVA_TRY(check_built(object.name(), GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog));
  return object;
}

Result<GlObject> GlObject::program(std::string_view vertex_source,
                                   std::string_view fragment_source) {
  // Both shaders are needed only until the link. OpenGL keeps a deleted shader for as long as a
  // program has it attached, so they may go when this returns.
  const GlObject vertex = TOVA_TRY(shader(GL_VERTEX_SHADER, vertex_source));
  const GlObject fragment = TOVA_TRY(shader(GL_FRAGMENT_SHADER, fragment_source));
  GlObject object(glCreateProgram(), [](GLuint name) { glDeleteProgram(name); });
  glAttachShader(object.name(), vertex.name());
  glAttachShader(object.name(), fragment.name());
  glLinkProgram(object.name());
  TOVA_TRY(check_built(object.name(), GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog));
  const GLuint block = glGetUniformBlockIndex(object.name(), "RasterUniforms");
  // A program that does not use the block has no index for it, which is no error. The others read
  // it from binding point 0, where the buffer must be bound.
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(object.name(), block, 0);
  return object;
}

}  // namespace tova
