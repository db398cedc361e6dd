#include "base/loaded_library.h"

#if !defined(_WIN32)
#include <dlfcn.h>

namespace tova {

Result<LoadedLibrary> load_library(const char* file, std::string_view what) {
  void* const handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  // The system's message names the file and why it could not be loaded.
  if (!handle) return fail("cannot load {}: {}", what, dlerror());
  return LoadedLibrary{handle, what};
}

Result<void*> find_in_library(const LoadedLibrary& library, const char* name) {
  void* const found = dlsym(library.handle, name);
  if (!found) return fail("{} has no {}", library.what, name);
  return found;
}

}  // namespace tova
#endif
