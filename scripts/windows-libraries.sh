#!/usr/bin/env bash
# Cross-builds every library that Tova links, for x86_64-w64-mingw32, from Debian's own source
# packages into one static prefix, and writes beside them the CMake toolchain file, a meson cross
# file and a pkg-config that sees only the prefix. Prints the prefix's path.
#
# The sources come through apt's own tools, but with a source list and package lists of this
# recipe's own in the cache folder, on the mirror that the machine's apt already uses, so the
# machine's apt configuration is left as it is. The prefix is kept, keyed by a hash of this file,
# the cross compiler and the source versions, so a second run builds nothing. It always stands at
# the same path, because its .pc and CMake files hold absolute paths.
set -euo pipefail

host=x86_64-w64-mingw32
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tova/windows
prefix=$cache/prefix
jobs=${JOBS:-$(nproc)}

# Source package and the libraries it gives, in the order they are built.
packages=(
  zlib libpng1.6 libjpeg-turbo freetype
  libogg libvorbis flac opus libsndfile mpg123
  libsdl2 libepoxy highway fmtlib spdlog cli11 tl-expected googletest
)

log() { echo "[windows-libraries] $*" >&2; }

# Two builds at once, from two clones, would build into the one prefix together.
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9

# --- apt, on lists of its own ---------------------------------------------------------------------
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/nonexistent
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=$(id -un)" -q
)
# The machine's own binary archives tell the mirror and the suites; their keys stay trusted.
sources=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
  sort -u | sed 's/^/deb-src /')
if [[ -z $sources ]]; then
  echo "apt knows no Debian archive to take the libraries' sources from" >&2
  exit 1
fi
if [[ $sources != "$(cat "$apt_dir/sources.list" 2>/dev/null)" ]] ||
  [[ -z $(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mmin -1440 -print -quit) ]]; then
  echo "$sources" >"$apt_dir/sources.list"
  log "Updating the source package lists"
  apt-get "${apt_options[@]}" update >&2 ||
    [[ -n $(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -print -quit) ]]
fi

# Every version that the lists give for a source package, the newest first, each with the archive
# that lists it, as "VERSION URI SUITE/COMPONENT".
listed_versions() {
  apt-cache "${apt_options[@]}" madison "$1" | awk -F' [|] ' '$3 ~ / Sources$/ {
      sub(/ Sources$/, "", $3); gsub(/ /, "", $2); print $2, $3 }' | sort -u -k1,1r -k2 |
    sort -s -r -V -k1,1
}

# --- the key --------------------------------------------------------------------------------------
declare -A versions
key_text=$(cat "$0"; "$host-g++-posix" --version | head -1; "$host-gcc-posix" -dumpfullversion)
for package in "${packages[@]}"; do
  versions[$package]=$(listed_versions "$package")
  if [[ -z ${versions[$package]} ]]; then
    echo "apt lists no source package $package" >&2
    exit 1
  fi
  key_text+=$'\n'"$package"$'\n'"${versions[$package]}"
done
# The headers that stand in for a source that the mirror has lost.
key_text+=$'\n'$(dpkg-query -W -f '${Package} ${Version}\n' libexpected-dev libcli11-dev 2>/dev/null || true)
key=$(sha256sum <<<"$key_text" | cut -c1-16)
if [[ $(cat "$prefix/key" 2>/dev/null) == "$key" ]]; then
  echo "$prefix"
  exit 0
fi

log "Building the libraries into $prefix"
rm -rf "$prefix" "$cache/sources"
mkdir -p "$prefix/bin" "$cache/sources"
sources_dir=$cache/sources

# --- the tools that the builds, and later Tova's, use ---------------------------------------------
cat >"$prefix/bin/pkg-config" <<EOF
#!/bin/sh
# Sees only the prefix, and always links statically.
PKG_CONFIG_LIBDIR='$prefix/lib/pkgconfig:$prefix/share/pkgconfig' PKG_CONFIG_PATH= \\
  PKG_CONFIG_SYSROOT_DIR= exec pkg-config --static "\$@"
EOF
chmod +x "$prefix/bin/pkg-config"

cat >"$prefix/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $host-gcc-posix)
set(CMAKE_CXX_COMPILER $host-g++-posix)
set(CMAKE_RC_COMPILER $host-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)
set(CMAKE_FIND_ROOT_PATH "$prefix" /usr/$host)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_PREFIX_PATH "$prefix")
set(PKG_CONFIG_EXECUTABLE "$prefix/bin/pkg-config" CACHE FILEPATH "")
# Programs that the build itself runs, such as the sample's writer.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
# Nothing but system DLLs at run time: the C++ runtime and the threads go into each program.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
EOF

cat >"$prefix/cross.meson" <<EOF
[binaries]
c = '$host-gcc-posix'
cpp = '$host-g++-posix'
ar = '$host-ar'
strip = '$host-strip'
windres = '$host-windres'
pkg-config = '$prefix/bin/pkg-config'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF

export PKG_CONFIG=$prefix/bin/pkg-config
# Some libraries' configure steps run a test program through the toolchain's Wine, which would
# otherwise make a Windows of its own in the home folder. This one is dropped at the end.
export WINEPREFIX=$cache/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
cmake_build() {  # SOURCE_DIR [cmake options...]
  local source=$1
  shift
  cmake -G Ninja -S "$source" -B "$source/build-windows" --log-level=WARNING \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" >&2
  cmake --build "$source/build-windows" -j "$jobs" >&2
  cmake --install "$source/build-windows" >&2
}
autotools_build() {  # SOURCE_DIR [configure options...]
  local source=$1
  shift
  (
    cd "$source"
    [[ -x configure ]] || autoreconf -fi >&2
    CC=$host-gcc-posix CXX=$host-g++-posix ./configure -q --host=$host --prefix="$prefix" --disable-shared --enable-static "$@" >&2
    make -s -j "$jobs" >&2
    make -s install >&2
  )
}

# --- the sources ----------------------------------------------------------------------------------
# Some versions that the lists name are missing from the mirror: the next listed one does then. Each
# is asked of its own archive alone, as apt would otherwise take any archive that lists it.
fetch() {  # PACKAGE: prints the folder of its unpacked source
  local package=$1 newest version uri suite
  newest=${versions[$package]%% *}
  while read -r version uri suite; do
    echo "deb-src $uri ${suite%%/*} ${suite#*/}" >"$apt_dir/one.list"
    if (cd "$sources_dir" && apt-get "${apt_options[@]}" -o "Dir::Etc::SourceList=$apt_dir/one.list" \
      source --only-source "$package=$version" >>"$sources_dir/$package.log" 2>&1); then
      find "$sources_dir" -maxdepth 1 -type d -name "${package}-*" -print -quit
      echo "$package $version" >>"$prefix/sources"
      [[ $version == "$newest" ]] ||
        echo "$package: $newest is missing from the mirror, so $version is built" |
        tee -a "$prefix/sources" >&2
      return 0
    fi
    find "$sources_dir" -maxdepth 1 -name "${package}[-_]*" -exec rm -rf {} +
  done <<<"${versions[$package]}"
  # Some have only lost their Debian part there: then the upstream source that it would change.
  read -r version uri suite <<<"${versions[$package]}"
  echo "deb-src $uri ${suite%%/*} ${suite#*/}" >"$apt_dir/one.list"
  (cd "$sources_dir" && apt-get "${apt_options[@]}" -o "Dir::Etc::SourceList=$apt_dir/one.list" \
    source --download-only --only-source "$package=$version" >>"$sources_dir/$package.log" 2>&1) ||
    true
  local upstream
  upstream=$(find "$sources_dir" -maxdepth 1 -name "${package}_*.orig.tar.*" ! -name '*.asc' \
    ! -name '*orig-*' -print -quit)
  [[ -n $upstream ]] || return 1
  mkdir "$sources_dir/$package-upstream"
  tar -xf "$upstream" -C "$sources_dir/$package-upstream" --strip-components=1
  echo "$sources_dir/$package-upstream"
  echo "$package $version, without its Debian changes, which are missing from the mirror" |
    tee -a "$prefix/sources" >&2
}

# A library of headers alone is the same for every machine: when the mirror has lost its source, the
# files of its installed Debian package do.
headers_of_installed() {  # SOURCE_PACKAGE BINARY_PACKAGE
  local file
  dpkg-query -W -f '${db:Status-Status}' "$2" 2>/dev/null | grep -qx installed || return 1
  while read -r file; do
    [[ -f $file ]] || continue
    case $file in
      /usr/include/* | /usr/share/cmake/* | /usr/lib/cmake/* | /usr/share/pkgconfig/*)
        mkdir -p "$prefix/$(dirname "${file#/usr/}")"
        cp "$file" "$prefix/${file#/usr/}"
        ;;
    esac
  done < <(dpkg -L "$2")
  echo "$1: no version could be fetched, so the headers of the installed $2" \
    "$(dpkg-query -W -f '${Version}' "$2") are taken" | tee -a "$prefix/sources" >&2
}

for package in "${packages[@]}"; do
  log "$package"
  if ! source=$(fetch "$package"); then
    case $package in
      tl-expected) headers_of_installed "$package" libexpected-dev && continue ;;
      cli11) headers_of_installed "$package" libcli11-dev && continue ;;
    esac
    echo "No listed version of $package could be fetched; see $sources_dir/$package.log" >&2
    exit 1
  fi
  case $package in
    zlib)
      # Its configure refuses MinGW, and its CMake would also build the DLL: only the static target.
      cmake -G Ninja -S "$source" -B "$source/build-windows" --log-level=WARNING \
        -DCMAKE_TOOLCHAIN_FILE="$prefix/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" >&2
      cmake --build "$source/build-windows" --target zlibstatic -j "$jobs" >&2
      mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
      cp "$source/zlib.h" "$source/build-windows/zconf.h" "$prefix/include"
      cp "$source/build-windows/libzlibstatic.a" "$prefix/lib/libz.a"
      cp "$source/build-windows/zlib.pc" "$prefix/lib/pkgconfig"
      ;;
    libpng1.6)
      cmake_build "$source" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_ROOT="$prefix"
      ;;
    libjpeg-turbo)
      cmake_build "$source" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF
      ;;
    freetype)
      cmake_build "$source" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DZLIB_ROOT="$prefix"
      ;;
    libogg | libvorbis)
      cmake_build "$source"
      ;;
    flac)
      cmake_build "$source" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF
      ;;
    opus)
      # Fortified copies would call the C library's __memcpy_chk, which Windows lacks.
      CFLAGS="-O2 -D_FORTIFY_SOURCE=0" autotools_build "$source" --disable-doc \
        --disable-extra-programs
      ;;
    libsndfile)
      # MP3 is libmpg123's, not libsndfile's.
      CFLAGS="-DFLAC__NO_DLL" cmake_build "$source" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_REGTEST=OFF -DENABLE_CPACK=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF \
        -DINSTALL_MANPAGES=OFF -DENABLE_PACKAGE_CONFIG=ON
      ;;
    mpg123)
      autotools_build "$source" --disable-components --enable-libmpg123 --with-cpu=x86-64
      ;;
    libsdl2)
      cmake_build "$source" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
      # Tova is a console program with a main of its own. The flags stand more than once on a line.
      sed -i -e 's/ *-lSDL2main//g' -e 's/ *-mwindows//g' -e 's/ *-Dmain=SDL_main//g' \
        "$prefix/lib/pkgconfig/sdl2.pc"
      ;;
    libepoxy)
      meson setup --cross-file "$prefix/cross.meson" --prefix "$prefix" --libdir lib \
        --buildtype release -Ddefault_library=static -Dtests=false -Ddocs=false -Degl=no \
        -Dglx=no -Dx11=false "$source/build-windows" "$source" >&2
      ninja -C "$source/build-windows" -j "$jobs" install >&2
      ;;
    highway)
      cmake_build "$source" -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF \
        -DHWY_ENABLE_CONTRIB=OFF
      ;;
    fmtlib)
      cmake_build "$source" -DFMT_TEST=OFF -DFMT_DOC=OFF
      ;;
    spdlog)
      cmake_build "$source" -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF \
        -DSPDLOG_BUILD_TESTS=OFF -DSPDLOG_BUILD_BENCH=OFF
      ;;
    cli11)
      cmake_build "$source" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF \
        -DCLI11_BUILD_DOCS=OFF
      ;;
    tl-expected)
      cmake_build "$source" -DEXPECTED_BUILD_TESTS=OFF -DEXPECTED_BUILD_PACKAGE=OFF
      ;;
    googletest)
      cmake_build "$source" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
      ;;
  esac
  rm -rf "$source"
done

rm -rf "$sources_dir" "$WINEPREFIX"
echo "$key" >"$prefix/key"
log "The libraries are in $prefix ($(du -sh "$prefix" | cut -f1))"
echo "$prefix"
