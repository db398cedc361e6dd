/*
 * Defined before the include, this keeps the header from redirecting the libraries' function
 * names, which the finders below need as they are. Loading and lookup share one table per library.
 */
#define TOVA_IMAGE_LIBRARIES_ITSELF
#include "codec/image/image_libraries.h"

namespace tova {
namespace {

TOVA_LIBRARY_FINDER(find_png, PngFunctions, TOVA_PNG_FUNCTIONS, "libpng16.so.16", "the PNG library")
TOVA_LIBRARY_FINDER(find_jpeg, JpegFunctions, TOVA_JPEG_FUNCTIONS, "libjpeg.so.62",
                    "the JPEG library")

}  // namespace

Result<> load_png() { return loaded_table<find_png>().loaded; }
Result<> load_jpeg() { return loaded_table<find_jpeg>().loaded; }

const PngFunctions& png_functions() { return loaded_table<find_png>().functions; }
const JpegFunctions& jpeg_functions() { return loaded_table<find_jpeg>().functions; }

}  // namespace tova
