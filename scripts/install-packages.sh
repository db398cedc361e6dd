#!/usr/bin/env bash
# Installs whichever Debian packages of the named sets are missing: build (the default), test, dev,
# windows.
set -euo pipefail

build=(
  g++ cmake ninja-build pkg-config
  libfmt-dev libspdlog-dev libexpected-dev libcli11-dev libhwy-dev
  libpng-dev libjpeg62-turbo-dev libsndfile1-dev libmpg123-dev
  libfreetype-dev fonts-ipafont-gothic
  libsdl2-dev libepoxy-dev libgl1 libgl1-mesa-dri
)
test=(
  libgtest-dev libgmock-dev
  xvfb xauth xdotool
  vorbis-tools flac lame
)
dev=(
  ccache clang clang-format clang-tidy libclang-rt-14-dev
  libbenchmark-dev libpixman-1-dev liblua5.4-dev lua5.4
  linux-perf valgrind
  g++-mingw-w64-x86-64-posix
)
# The Windows build: its libraries are cross-built from Debian's sources, its tests run under Wine.
windows=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools
  cmake ninja-build meson nasm pkg-config autoconf automake libtool dpkg-dev
  wine64
)

if ! command -v dpkg-query >/dev/null; then
  echo "Not a Debian system: install the equivalents of the packages in $0 yourself." >&2
  exit 0
fi

missing=()
for set in "${@:-build}"; do
  declare -n packages=$set
  for package in "${packages[@]}"; do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
      missing+=("$package")
  done
done
((${#missing[@]})) || exit 0

as_root=()
((EUID == 0)) || as_root=(sudo)
echo "Installing ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"
