/*
 * Gives the load's outcome and the function table from the same `loaded_table<find_freetype>()`,
 * with the header's call-redirecting macros turned off by the define.
 */
#define TOVA_FREETYPE_LIBRARY_ITSELF
#include "font/freetype_library.h"

namespace tova {
namespace {

TOVA_LIBRARY_FINDER(find_freetype, FreetypeFunctions, TOVA_FREETYPE_FUNCTIONS, "libfreetype.so.6",
                    "FreeType")

}  // namespace

Result<> load_freetype() { return loaded_table<find_freetype>().loaded; }

const FreetypeFunctions& freetype_functions() { return loaded_table<find_freetype>().functions; }

}  // namespace tova
