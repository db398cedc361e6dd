#!/usr/bin/env bash
# Compiles the engine for Windows with MinGW, to see that it can. Nothing is linked: Debian has no
# Windows builds of the libraries, but their headers are portable. Run `make` first.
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

# text_encoding.cpp needs iconv.h, which is part of the C library here.
# Any file will do for the embedded face.
find src -name '*.cpp' ! -name text_encoding.cpp -printf '-c %p -o /dev/null\n' |
  xargs -P "${JOBS:-$(nproc)}" -L 1 x86_64-w64-mingw32-g++-posix \
    -std=c++20 -Wall -Wextra -Wshadow -Werror -Wno-missing-field-initializers \
    -Isrc -Ibuild/src/generated -isystem $out/include -isystem /usr/include/SDL2 \
    -DSPDLOG_COMPILED_LIB -DSPDLOG_FMT_EXTERNAL -DTOVA_VERSION='"0"' -DTOVA_BUILT_IN_FACE='"Makefile"'
x86_64-w64-mingw32-windres -Isrc/app src/app/tova.rc $out/tova.rc.o
echo "The engine compiles for Windows"
