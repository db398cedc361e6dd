/*
 * Ties each table of functions to the shared library that provides it, and hands out the table, or
 * the reason it could not be loaded, through one getter per library.
 */
#include "codec/sound/sound_libraries.h"

namespace tova {
namespace {

TOVA_LIBRARY_FINDER(find_sndfile, SndfileFunctions, TOVA_SNDFILE_FUNCTIONS, "libsndfile.so.1",
                    "the library of WAV, Ogg Vorbis and FLAC sounds")
TOVA_LIBRARY_FINDER(find_mpg123, Mpg123Functions, TOVA_MPG123_FUNCTIONS, "libmpg123.so.0",
                    "the library of MPEG audio")

}  // namespace

Result<const SndfileFunctions*> sndfile_functions() { return loaded_table<find_sndfile>().table(); }

Result<const Mpg123Functions*> mpg123_functions() { return loaded_table<find_mpg123>().table(); }

}  // namespace tova
