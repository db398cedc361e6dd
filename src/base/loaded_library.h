// Libraries that the program loads when it first needs them rather than as it starts: one loaded
// at start costs every start, a headless one or one of a game that never plays a sound, the time
// to map it and the libraries that it brings and to resolve their symbols. The program calls such
// a library through a table of the functions that it uses, filled when the library is first
// needed; on Windows, where the program links its libraries, the table holds the linked functions.
//
// A table is a struct with one member for each function of a list (`TOVA_LIBRARY_MEMBER`), a
// function made by `TOVA_LIBRARY_FINDER` fills it, and `loaded_table` keeps what that gave.
#pragma once

#include "base/result.h"

namespace tova {

// A library opened by the system's loader, which stays loaded: its threads and handlers may outlast
// any owner. Only on systems where the program does not link the library.
struct LoadedLibrary {
  void* handle = nullptr;
  std::string_view what;
};

// Opens the library of the file named `file` (such as "libsndfile.so.1"), found as the system finds
// libraries; `what` names it in failures, as "SDL" or "the PNG library".
Result<LoadedLibrary> load_library(const char* file, std::string_view what);

// The address of the function `name`, or a failure naming the library and the function.
Result<void*> find_in_library(const LoadedLibrary& library, const char* name);

// What filling a table gave, kept for every later call.
template <typename Functions>
struct LoadedTable {
  explicit LoadedTable(Result<Functions> found) {
    if (found) {
      functions = *found;
    } else {
      loaded = tl::unexpected(found.error());
    }
  }

  Result<const Functions*> table() const {
    if (!loaded) return tl::unexpected(loaded.error());
    return &functions;
  }

  Functions functions;
  Result<> loaded;
};

// The table that `find` fills, filled the first time and the same after that, whichever thread
// asks first.
template <auto find>
const auto& loaded_table() {
  using Functions = typename decltype(find())::value_type;
  static const LoadedTable<Functions> table{find()};
  return table;
}

}  // namespace tova

// A member named after the function, which no parentheses may hold.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define TOVA_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;

// `Result<Functions> finder()`, which fills a table of the functions of `list` from the library of
// the file `file`, or, on Windows, with the linked functions. A function is looked up by its name
// as the library's header spells it after its own macros, which may give a function another name.
#if defined(_WIN32)
#define TOVA_LIBRARY_FINDER(finder, Functions, list, file, what) \
  ::tova::Result<Functions> finder() {                           \
    Functions functions;                                         \
    list(TOVA_LIBRARY_LINKED) return functions;                  \
  }
#define TOVA_LIBRARY_LINKED(name) functions.name = &::name;
#else
#define TOVA_LIBRARY_FINDER(finder, Functions, list, file, what)                      \
  ::tova::Result<Functions> finder() {                                                \
    const ::tova::LoadedLibrary library = TOVA_TRY(::tova::load_library(file, what)); \
    Functions functions;                                                              \
    list(TOVA_LIBRARY_FOUND) return functions;                                        \
  }
#define TOVA_LIBRARY_FOUND(name)                        \
  functions.name = reinterpret_cast<decltype(&::name)>( \
      TOVA_TRY(::tova::find_in_library(library, TOVA_LIBRARY_NAME(name))));
#endif
#define TOVA_LIBRARY_NAME(name) #name
