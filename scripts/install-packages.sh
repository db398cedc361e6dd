#!/usr/bin/env bash
# Installs whichever Debian packages of the named sets are missing: build (the default), test, dev,
# windows.
set -euo pipefail

build=(
  g++ lld cmake ninja-build pkg-config
  libfmt-dev libspdlog-dev libexpected-dev libcli11-dev libhwy-dev
  libpng-dev libjpeg62-turbo-dev libsndfile1-dev libmpg123-dev
  libfreetype-dev fonts-ipafont-gothic
  libsdl2-dev libgl1 libgl1-mesa-dri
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

# Another apt may hold its lock, as on a machine just started, which updates itself: this one then
# waits for it a while, saying so, before it gives up.
lock_wait_seconds=900
apt_get() {
  local errors waited=0 holder
  errors=$(mktemp)
  until "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$errors"; do
    holder=$(sed -n 's/^E: Could not get lock \(.*\)\. It is held by \(.*\)$/\2 holds \1/p' "$errors")
    if [[ -z $holder ]] || ((waited >= lock_wait_seconds)); then
      cat "$errors" >&2
      rm -f "$errors"
      return 1
    fi
    ((waited)) || echo "Waiting for another program to finish with apt ($holder)," \
      "for $((lock_wait_seconds / 60)) minutes at most" >&2
    sleep 5
    waited=$((waited + 5))
  done
  cat "$errors" >&2
  rm -f "$errors"
}

echo "Installing ${missing[*]}"
apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"
