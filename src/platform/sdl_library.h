// SDL, which the program loads when it first opens a window or a sound device rather than as it
// starts: SDL brings some fifty libraries of windowing systems and sound servers with it, and
// loading them was half of a headless start, which uses none of them. The platform's files include
// this in place of SDL's own header and call SDL's functions by their names, which lead through a
// table that `load_sdl` fills. On Windows the program links SDL, and the table holds its functions.
#pragma once

#include <SDL.h>

#include "base/loaded_library.h"
#include "base/result.h"

// The functions that the program calls. One missing here is a link error, as SDL is not linked.
#define TOVA_SDL_FUNCTIONS(X)       \
  X(SDL_CloseAudioDevice)           \
  X(SDL_CreateRGBSurfaceWithFormat) \
  X(SDL_CreateWindow)               \
  X(SDL_DestroyWindow)              \
  X(SDL_FillRect)                   \
  X(SDL_FreeSurface)                \
  X(SDL_GL_CreateContext)           \
  X(SDL_GL_DeleteContext)           \
  X(SDL_GL_GetProcAddress)          \
  X(SDL_GL_ResetAttributes)         \
  X(SDL_GL_SetAttribute)            \
  X(SDL_GL_SetSwapInterval)         \
  X(SDL_GL_SwapWindow)              \
  X(SDL_GetCurrentVideoDriver)      \
  X(SDL_GetDisplayBounds)           \
  X(SDL_GetError)                   \
  X(SDL_GetWindowDisplayIndex)      \
  X(SDL_GetWindowFlags)             \
  X(SDL_GetWindowPosition)          \
  X(SDL_GetWindowSize)              \
  X(SDL_GetWindowSizeInPixels)      \
  X(SDL_GetWindowSurface)           \
  X(SDL_InitSubSystem)              \
  X(SDL_OpenAudioDevice)            \
  X(SDL_PauseAudioDevice)           \
  X(SDL_PeepEvents)                 \
  X(SDL_PollEvent)                  \
  X(SDL_PumpEvents)                 \
  X(SDL_QuitSubSystem)              \
  X(SDL_SetHint)                    \
  X(SDL_SetWindowFullscreen)        \
  X(SDL_SetWindowPosition)          \
  X(SDL_SetWindowSize)              \
  X(SDL_ShowSimpleMessageBox)       \
  X(SDL_ShowWindow)                 \
  X(SDL_StopTextInput)              \
  X(SDL_UpdateWindowSurfaceRects)   \
  X(SDL_UpperBlit)                  \
  X(SDL_setenv)

namespace tova {

struct SdlFunctions {
  TOVA_SDL_FUNCTIONS(TOVA_LIBRARY_MEMBER)
};

// Loads SDL the first time, and gives the same answer after that. No SDL function may be called
// before it has succeeded.
Result<> load_sdl();

const SdlFunctions& sdl_functions();

}  // namespace tova

#ifndef TOVA_SDL_LIBRARY_ITSELF
#define SDL_CloseAudioDevice (::tova::sdl_functions().SDL_CloseAudioDevice)
#define SDL_CreateRGBSurfaceWithFormat (::tova::sdl_functions().SDL_CreateRGBSurfaceWithFormat)
#define SDL_CreateWindow (::tova::sdl_functions().SDL_CreateWindow)
#define SDL_DestroyWindow (::tova::sdl_functions().SDL_DestroyWindow)
#define SDL_FillRect (::tova::sdl_functions().SDL_FillRect)
#define SDL_FreeSurface (::tova::sdl_functions().SDL_FreeSurface)
#define SDL_GL_CreateContext (::tova::sdl_functions().SDL_GL_CreateContext)
#define SDL_GL_DeleteContext (::tova::sdl_functions().SDL_GL_DeleteContext)
#define SDL_GL_GetProcAddress (::tova::sdl_functions().SDL_GL_GetProcAddress)
#define SDL_GL_ResetAttributes (::tova::sdl_functions().SDL_GL_ResetAttributes)
#define SDL_GL_SetAttribute (::tova::sdl_functions().SDL_GL_SetAttribute)
#define SDL_GL_SetSwapInterval (::tova::sdl_functions().SDL_GL_SetSwapInterval)
#define SDL_GL_SwapWindow (::tova::sdl_functions().SDL_GL_SwapWindow)
#define SDL_GetCurrentVideoDriver (::tova::sdl_functions().SDL_GetCurrentVideoDriver)
#define SDL_GetDisplayBounds (::tova::sdl_functions().SDL_GetDisplayBounds)
#define SDL_GetError (::tova::sdl_functions().SDL_GetError)
#define SDL_GetWindowDisplayIndex (::tova::sdl_functions().SDL_GetWindowDisplayIndex)
#define SDL_GetWindowFlags (::tova::sdl_functions().SDL_GetWindowFlags)
#define SDL_GetWindowPosition (::tova::sdl_functions().SDL_GetWindowPosition)
#define SDL_GetWindowSize (::tova::sdl_functions().SDL_GetWindowSize)
#define SDL_GetWindowSizeInPixels (::tova::sdl_functions().SDL_GetWindowSizeInPixels)
#define SDL_GetWindowSurface (::tova::sdl_functions().SDL_GetWindowSurface)
#define SDL_InitSubSystem (::tova::sdl_functions().SDL_InitSubSystem)
#define SDL_OpenAudioDevice (::tova::sdl_functions().SDL_OpenAudioDevice)
#define SDL_PauseAudioDevice (::tova::sdl_functions().SDL_PauseAudioDevice)
#define SDL_PeepEvents (::tova::sdl_functions().SDL_PeepEvents)
#define SDL_PollEvent (::tova::sdl_functions().SDL_PollEvent)
#define SDL_PumpEvents (::tova::sdl_functions().SDL_PumpEvents)
#define SDL_QuitSubSystem (::tova::sdl_functions().SDL_QuitSubSystem)
#define SDL_SetHint (::tova::sdl_functions().SDL_SetHint)
#define SDL_SetWindowFullscreen (::tova::sdl_functions().SDL_SetWindowFullscreen)
#define SDL_SetWindowPosition (::tova::sdl_functions().SDL_SetWindowPosition)
#define SDL_SetWindowSize (::tova::sdl_functions().SDL_SetWindowSize)
#define SDL_ShowSimpleMessageBox (::tova::sdl_functions().SDL_ShowSimpleMessageBox)
#define SDL_ShowWindow (::tova::sdl_functions().SDL_ShowWindow)
#define SDL_StopTextInput (::tova::sdl_functions().SDL_StopTextInput)
#define SDL_UpdateWindowSurfaceRects (::tova::sdl_functions().SDL_UpdateWindowSurfaceRects)
#define SDL_UpperBlit (::tova::sdl_functions().SDL_UpperBlit)
#define SDL_setenv (::tova::sdl_functions().SDL_setenv)
#endif
