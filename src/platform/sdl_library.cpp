/*
 * Loads SDL and hands out its function table; this macro keeps the header from redirecting SDL's
 * names here.
 */
#define TOVA_SDL_LIBRARY_ITSELF
#include "platform/sdl_library.h"

namespace tova {
namespace {

TOVA_LIBRARY_FINDER(find_sdl, SdlFunctions, TOVA_SDL_FUNCTIONS, "libSDL2-2.0.so.0", "SDL")

}  // namespace

Result<> load_sdl() { return loaded_table<find_sdl>().loaded; }

const SdlFunctions& sdl_functions() { return loaded_table<find_sdl>().functions; }

}  // namespace tova
