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
if(NOT WIN32)
  # On Linux the formatting and the log are compiled into the program from their headers (Windows
  # links them statically): fmt is a shared C++ library, which would keep the C++ runtime shared.
  set_property(TARGET spdlog::spdlog_header_only PROPERTY INTERFACE_LINK_LIBRARIES
                                                          Threads::Threads fmt::fmt-header-only)
endif()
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

# The SIMD library is taken from its headers alone: the program chooses the instruction set itself
# (base/simd_target.h), so that no shared C++ library is loaded at start.
add_library(tova_simd_headers INTERFACE)
target_include_directories(tova_simd_headers SYSTEM INTERFACE
                           $<TARGET_PROPERTY:PkgConfig::highway,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_options(tova_simd_headers INTERFACE
                       $<TARGET_PROPERTY:PkgConfig::highway,INTERFACE_COMPILE_OPTIONS>)
