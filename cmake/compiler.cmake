set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_CXX_FLAGS_RELEASE "-O3 -DNDEBUG")

# The Linux release program is linked with the functions that a start runs laid out first, in the
# order in which they first run, and without the code and data that nothing reaches
# (src/CMakeLists.txt): scattered over the program as they were, nearly each function that a start
# called was a page fault of its own. The linker can only move and drop what has a section of its
# own, so each function and datum gets one. Only lld takes such an order; without it the program is
# linked as before, and starts slower.
set(TOVA_START_ORDER OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT TOVA_SANITIZE)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld TOVA_HAVE_LLD)
  if(TOVA_HAVE_LLD)
    set(TOVA_START_ORDER ON)
    string(PREPEND CMAKE_CXX_FLAGS_RELEASE "-ffunction-sections -fdata-sections ")
  else()
    message(WARNING "lld is not installed (scripts/install-packages.sh installs it): the program "
                    "is linked without the order of its start's functions, and starts slower")
  endif()
endif()

# Fused multiply-adds would make pixels and samples differ from one processor to the next.
add_compile_options(-ffp-contract=off)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Werror -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 raises these inside std::string and std::optional on correct code.
  add_compile_options(-Wno-restrict -Wno-maybe-uninitialized)
else()
  # TOVA_TRY is a statement expression.
  add_compile_options(-Wno-gnu-statement-expression)
endif()

if(TOVA_SANITIZE)
  add_compile_options(-fsanitize=${TOVA_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=${TOVA_SANITIZE})
  if(TOVA_SANITIZE MATCHES "undefined")
    add_compile_options(-fsanitize=float-cast-overflow)
  endif()
endif()
if(TOVA_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_program(CCACHE ccache)
if(CCACHE)
  # Paths inside the project are hashed as relative ones, and the build folder not at all, so that
  # another clone finds the cache too. Its debugging information may then name the other's folder.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
                                  CCACHE_NOHASHDIR=1 ${CCACHE})
endif()
