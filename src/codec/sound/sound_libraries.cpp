#include "codec/sound/sound_libraries.h"

namespace tova {
namespace {

#if defined(_WIN32)

Result<SndfileFunctions> find_sndfile() {
  SndfileFunctions functions;
#define TOVA_SOUND_LINKED(name) TOVA_LIBRARY_LINKED(functions, name);
  TOVA_SNDFILE_FUNCTIONS(TOVA_SOUND_LINKED)
  return functions;
}

Result<Mpg123Functions> find_mpg123() {
  Mpg123Functions functions;
  TOVA_MPG123_FUNCTIONS(TOVA_SOUND_LINKED)
#undef TOVA_SOUND_LINKED
  return functions;
}

#else

#define TOVA_SOUND_FOUND(name) TOVA_LIBRARY_FIND(library, functions, name);

Result<SndfileFunctions> find_sndfile() {
  const LoadedLibrary library =
      TOVA_TRY(load_library("libsndfile.so.1", "the library of WAV, Ogg Vorbis and FLAC sounds"));
  SndfileFunctions functions;
  TOVA_SNDFILE_FUNCTIONS(TOVA_SOUND_FOUND)
  return functions;
}

Result<Mpg123Functions> find_mpg123() {
  const LoadedLibrary library =
      TOVA_TRY(load_library("libmpg123.so.0", "the library of MPEG audio"));
  Mpg123Functions functions;
  TOVA_MPG123_FUNCTIONS(TOVA_SOUND_FOUND)
  return functions;
}

#undef TOVA_SOUND_FOUND

#endif

}  // namespace

Result<const SndfileFunctions*> sndfile_functions() {
  static const LoadedTable<SndfileFunctions> library{find_sndfile()};
  return library.table();
}

Result<const Mpg123Functions*> mpg123_functions() {
  static const LoadedTable<Mpg123Functions> library{find_mpg123()};
  return library.table();
}

}  // namespace tova
