#!/usr/bin/env bash
# Compiles the engine, the game kit and the sample for Windows with MinGW, to see that they can;
# the tests, benchmarks and fuzz targets make POSIX calls of their own. Nothing is linked: Debian
# builds none of SDL2, libepoxy, libpng, libjpeg-turbo, libsndfile, libmpg123, FreeType or Highway
# for Windows (fmt and spdlog could do with their headers), but their headers are portable. Run
# `make` first, for the generated headers.
set -euo pipefail
cd "$(dirname "$0")/.."

out=build-windows
native=/usr/include/$(g++ -dumpmachine)

# Only the libraries' headers may be seen, not the C library's that lie beside them.
rm -rf $out && mkdir -p $out/include/SDL2
ln -s /usr/include/{CLI,epoxy,fmt,hwy,spdlog,tl,KHR} /usr/include/freetype2/* \
  /usr/include/libpng16/*.h /usr/include/{jerror,jmorecfg,jpeglib,sndfile}.h \
  "$native"/{jconfig,mpg123,fmt123}.h $out/include
# SDL's installed configuration describes Linux; all that its headers need to know is this.
printf '#include <SDL_platform.h>\n#define STDC_HEADERS 1\n#define HAVE_STDINT_H 1\n' \
  >$out/include/SDL2/_real_SDL_config.h

# The objects are written, not thrown away, so that ccache can keep them for the next run.
compiler=(x86_64-w64-mingw32-g++-posix)
! command -v ccache >/dev/null || compiler=(ccache "${compiler[@]}")
find src tools examples -type d -printf "$out/objects/%p\n" | xargs mkdir -p
# Any file will do for the embedded face.
find src tools examples -name '*.cpp' -printf "-c %p -o $out/objects/%p.o\n" |
  xargs -P "${JOBS:-$(nproc)}" -L 1 "${compiler[@]}" \
    -std=c++20 -Wall -Wextra -Wshadow -Werror -Wno-missing-field-initializers \
    -Isrc -Itools -Ibuild/src/generated -isystem $out/include -isystem /usr/include/SDL2 \
    -DSPDLOG_COMPILED_LIB -DSPDLOG_FMT_EXTERNAL -DTOVA_VERSION='"0"' -DTOVA_BUILT_IN_FACE='"Makefile"'
x86_64-w64-mingw32-windres -Isrc/app src/app/tova.rc $out/tova.rc.o
echo "The engine, the game kit and the sample compile for Windows"
