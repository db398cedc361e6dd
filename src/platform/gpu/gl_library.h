// OpenGL's functions, found through SDL for the context just made, rather than through a library
// that the program loads as it starts: that library resolved some 3,500 symbols of its own at every
// start, a headless one included, half of all that the loader looked up. The presenter's files
// include this in place of OpenGL's headers and call the functions by their names, which lead
// through a table that `load_gl` fills.
#pragma once

#define GL_GLEXT_PROTOTYPES 1  // for the functions' types, which are never linked
#include <SDL_opengl.h>

#include <string_view>

#include "base/result.h"

// The functions that the presenter calls. One missing here is a link error, as OpenGL is not
// linked.
#define TOVA_GL_FUNCTIONS(X)   \
  X(glAttachShader)            \
  X(glBindBuffer)              \
  X(glBindBufferBase)          \
  X(glBindFramebuffer)         \
  X(glBindSampler)             \
  X(glBindTexture)             \
  X(glBindVertexArray)         \
  X(glBlendEquation)           \
  X(glBlendFunc)               \
  X(glBlitFramebuffer)         \
  X(glBufferData)              \
  X(glBufferSubData)           \
  X(glCheckFramebufferStatus)  \
  X(glClear)                   \
  X(glClearColor)              \
  X(glColorMask)               \
  X(glCompileShader)           \
  X(glCreateProgram)           \
  X(glCreateShader)            \
  X(glDeleteBuffers)           \
  X(glDeleteFramebuffers)      \
  X(glDeleteProgram)           \
  X(glDeleteSamplers)          \
  X(glDeleteShader)            \
  X(glDeleteTextures)          \
  X(glDeleteVertexArrays)      \
  X(glDisable)                 \
  X(glDrawArrays)              \
  X(glEnable)                  \
  X(glEnableVertexAttribArray) \
  X(glFramebufferParameteri)   \
  X(glFramebufferTexture2D)    \
  X(glGenBuffers)              \
  X(glGenFramebuffers)         \
  X(glGenSamplers)             \
  X(glGenTextures)             \
  X(glGenVertexArrays)         \
  X(glGetError)                \
  X(glGetIntegerv)             \
  X(glGetProgramInfoLog)       \
  X(glGetProgramiv)            \
  X(glGetShaderInfoLog)        \
  X(glGetShaderiv)             \
  X(glGetString)               \
  X(glGetStringi)              \
  X(glGetUniformBlockIndex)    \
  X(glLinkProgram)             \
  X(glSamplerParameteri)       \
  X(glScissor)                 \
  X(glShaderSource)            \
  X(glTexImage2D)              \
  X(glTexParameteri)           \
  X(glTexSubImage2D)           \
  X(glUniformBlockBinding)     \
  X(glUseProgram)              \
  X(glVertexAttribPointer)     \
  X(glViewport)

namespace tova {

struct GlFunctions {
// A member named after the function, which no parentheses may hold.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define TOVA_GL_POINTER(name) decltype(&::name) name = nullptr;
  TOVA_GL_FUNCTIONS(TOVA_GL_POINTER)
#undef TOVA_GL_POINTER
};

// Finds the functions for the context that is current; due after each context is made, before any
// of them is called.
Result<> load_gl();

const GlFunctions& gl_functions();

// The version of the current context, as 33 for 3.3.
int gl_version();

bool has_gl_extension(std::string_view name);

}  // namespace tova

#ifndef TOVA_GL_LIBRARY_ITSELF
#define glAttachShader (::tova::gl_functions().glAttachShader)
#define glBindBuffer (::tova::gl_functions().glBindBuffer)
#define glBindBufferBase (::tova::gl_functions().glBindBufferBase)
#define glBindFramebuffer (::tova::gl_functions().glBindFramebuffer)
#define glBindSampler (::tova::gl_functions().glBindSampler)
#define glBindTexture (::tova::gl_functions().glBindTexture)
#define glBindVertexArray (::tova::gl_functions().glBindVertexArray)
#define glBlendEquation (::tova::gl_functions().glBlendEquation)
#define glBlendFunc (::tova::gl_functions().glBlendFunc)
#define glBlitFramebuffer (::tova::gl_functions().glBlitFramebuffer)
#define glBufferData (::tova::gl_functions().glBufferData)
#define glBufferSubData (::tova::gl_functions().glBufferSubData)
#define glCheckFramebufferStatus (::tova::gl_functions().glCheckFramebufferStatus)
#define glClear (::tova::gl_functions().glClear)
#define glClearColor (::tova::gl_functions().glClearColor)
#define glColorMask (::tova::gl_functions().glColorMask)
#define glCompileShader (::tova::gl_functions().glCompileShader)
#define glCreateProgram (::tova::gl_functions().glCreateProgram)
#define glCreateShader (::tova::gl_functions().glCreateShader)
#define glDeleteBuffers (::tova::gl_functions().glDeleteBuffers)
#define glDeleteFramebuffers (::tova::gl_functions().glDeleteFramebuffers)
#define glDeleteProgram (::tova::gl_functions().glDeleteProgram)
#define glDeleteSamplers (::tova::gl_functions().glDeleteSamplers)
#define glDeleteShader (::tova::gl_functions().glDeleteShader)
#define glDeleteTextures (::tova::gl_functions().glDeleteTextures)
#define glDeleteVertexArrays (::tova::gl_functions().glDeleteVertexArrays)
#define glDisable (::tova::gl_functions().glDisable)
#define glDrawArrays (::tova::gl_functions().glDrawArrays)
#define glEnable (::tova::gl_functions().glEnable)
#define glEnableVertexAttribArray (::tova::gl_functions().glEnableVertexAttribArray)
#define glFramebufferParameteri (::tova::gl_functions().glFramebufferParameteri)
#define glFramebufferTexture2D (::tova::gl_functions().glFramebufferTexture2D)
#define glGenBuffers (::tova::gl_functions().glGenBuffers)
#define glGenFramebuffers (::tova::gl_functions().glGenFramebuffers)
#define glGenSamplers (::tova::gl_functions().glGenSamplers)
#define glGenTextures (::tova::gl_functions().glGenTextures)
#define glGenVertexArrays (::tova::gl_functions().glGenVertexArrays)
#define glGetError (::tova::gl_functions().glGetError)
#define glGetIntegerv (::tova::gl_functions().glGetIntegerv)
#define glGetProgramInfoLog (::tova::gl_functions().glGetProgramInfoLog)
#define glGetProgramiv (::tova::gl_functions().glGetProgramiv)
#define glGetShaderInfoLog (::tova::gl_functions().glGetShaderInfoLog)
#define glGetShaderiv (::tova::gl_functions().glGetShaderiv)
#define glGetString (::tova::gl_functions().glGetString)
#define glGetStringi (::tova::gl_functions().glGetStringi)
#define glGetUniformBlockIndex (::tova::gl_functions().glGetUniformBlockIndex)
#define glLinkProgram (::tova::gl_functions().glLinkProgram)
#define glSamplerParameteri (::tova::gl_functions().glSamplerParameteri)
#define glScissor (::tova::gl_functions().glScissor)
#define glShaderSource (::tova::gl_functions().glShaderSource)
#define glTexImage2D (::tova::gl_functions().glTexImage2D)
#define glTexParameteri (::tova::gl_functions().glTexParameteri)
#define glTexSubImage2D (::tova::gl_functions().glTexSubImage2D)
#define glUniformBlockBinding (::tova::gl_functions().glUniformBlockBinding)
#define glUseProgram (::tova::gl_functions().glUseProgram)
#define glVertexAttribPointer (::tova::gl_functions().glVertexAttribPointer)
#define glViewport (::tova::gl_functions().glViewport)
#endif
