#define TOVA_SDL_LIBRARY_ITSELF
#include "platform/sdl_library.h"

#include "base/loaded_library.h"

namespace tova {
namespace {

Result<SdlFunctions> find_functions() {
  SdlFunctions functions;
#if defined(_WIN32)
#define TOVA_SDL_LINKED(name) TOVA_LIBRARY_LINKED(functions, name);
  TOVA_SDL_FUNCTIONS(TOVA_SDL_LINKED)
#undef TOVA_SDL_LINKED
#else
  const LoadedLibrary library = TOVA_TRY(load_library("libSDL2-2.0.so.0", "SDL"));
#define TOVA_SDL_FOUND(name) TOVA_LIBRARY_FIND(library, functions, name);
  TOVA_SDL_FUNCTIONS(TOVA_SDL_FOUND)
#undef TOVA_SDL_FOUND
#endif
  return functions;
}

const LoadedTable<SdlFunctions>& loaded_sdl() {
  static const LoadedTable<SdlFunctions> sdl{find_functions()};
  return sdl;
}

}  // namespace

Result<> load_sdl() { return loaded_sdl().loaded; }

const SdlFunctions& sdl_functions() { return loaded_sdl().functions; }

}  // namespace tova
