#define TOVA_SDL_LIBRARY_ITSELF
#include "platform/sdl_library.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

namespace tova {
namespace {

struct LoadedSdl {
  SdlFunctions functions;
  Result<> loaded;
};

#if defined(_WIN32)
LoadedSdl load() {
  LoadedSdl sdl;
#define TOVA_SDL_LINKED(name) sdl.functions.name = &::name;
  TOVA_SDL_FUNCTIONS(TOVA_SDL_LINKED)
#undef TOVA_SDL_LINKED
  return sdl;
}
#else
LoadedSdl load() {
  // Never closed: SDL's threads and its libraries' handlers may outlast any owner.
  void* const library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) return {{}, fail("cannot load SDL: {}", dlerror())};
  LoadedSdl sdl;
#define TOVA_SDL_FOUND(name)                                                       \
  sdl.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  if (!sdl.functions.name) return {{}, fail("SDL has no {}", #name)};
  TOVA_SDL_FUNCTIONS(TOVA_SDL_FOUND)
#undef TOVA_SDL_FOUND
  return sdl;
}
#endif

const LoadedSdl& loaded_sdl() {
  static const LoadedSdl sdl = load();
  return sdl;
}

}  // namespace

Result<> load_sdl() { return loaded_sdl().loaded; }

const SdlFunctions& sdl_functions() { return loaded_sdl().functions; }

}  // namespace tova
