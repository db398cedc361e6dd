// The sound files' libraries, libsndfile for WAV, Ogg Vorbis and FLAC and libmpg123 for MPEG
// audio, loaded when a sound of their kind is first read rather than as the program starts: with
// the codecs that they bring they are ten libraries, whose loading was a sixth of a headless start.
// The readers call them through these tables; on Windows the program links them.
#pragma once

#include <mpg123.h>
#include <sndfile.h>

#include "base/loaded_library.h"
#include "base/result.h"

// The functions that the program calls. One missing here is a link error, as neither library is
// linked.
#define TOVA_SNDFILE_FUNCTIONS(X) \
  X(sf_close) X(sf_error) X(sf_open_virtual) X(sf_readf_float) X(sf_strerror)

#define TOVA_MPG123_FUNCTIONS(X) \
  X(mpg123_decode_frame)         \
  X(mpg123_delete)               \
  X(mpg123_feed)                 \
  X(mpg123_format2)              \
  X(mpg123_format_none)          \
  X(mpg123_getformat)            \
  X(mpg123_length)               \
  X(mpg123_new)                  \
  X(mpg123_open_feed)            \
  X(mpg123_param)                \
  X(mpg123_plain_strerror)       \
  X(mpg123_set_filesize)         \
  X(mpg123_strerror)

namespace tova {

struct SndfileFunctions {
  TOVA_SNDFILE_FUNCTIONS(TOVA_LIBRARY_MEMBER)
};

struct Mpg123Functions {
  TOVA_MPG123_FUNCTIONS(TOVA_LIBRARY_MEMBER)
};

// Each loads its library the first time, and gives the same answer after that: the functions, or
// why the library or one of them could not be found.
Result<const SndfileFunctions*> sndfile_functions();
Result<const Mpg123Functions*> mpg123_functions();

}  // namespace tova
