# Every library comes from the system; scripts/install-packages.sh installs them on Debian. For
# Windows, scripts/windows-libraries.sh builds them and writes the toolchain file that finds them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
if(NOT WIN32)
  # Windows converts code pages itself.
  find_package(Iconv REQUIRED)
endif()
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(tl-expected REQUIRED)
find_package(CLI11 REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
if(WIN32)
  # A static FreeType needs its zlib, which FindFreetype does not name.
  find_package(ZLIB REQUIRED)
  set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
endif()
pkg_check_modules(sdl2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(sndfile REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(mpg123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(highway REQUIRED IMPORTED_TARGET libhwy)
