// The libraries of PNG and JPEG pictures, which the program loads when it first reads or writes a
// picture of theirs rather than as it starts: a start that shows no picture never uses them. The
// picture files' readers include this in place of the libraries' headers and call their functions
// by their names, which lead through tables that `load_png` and `load_jpeg` fill. On Windows the
// program links them, and the tables hold their functions.
#pragma once

// clang-format off
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs it first
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
// clang-format on

#include "base/loaded_library.h"
#include "base/result.h"

// The functions that the program calls, some through the libraries' own macros (`png_jmpbuf`,
// `jpeg_create_decompress`). One missing here is a link error, as neither library is linked.
#define TOVA_PNG_FUNCTIONS(X)    \
  X(png_create_info_struct)      \
  X(png_create_read_struct)      \
  X(png_destroy_read_struct)     \
  X(png_error)                   \
  X(png_get_error_ptr)           \
  X(png_get_image_height)        \
  X(png_get_image_width)         \
  X(png_get_io_ptr)              \
  X(png_image_write_to_memory)   \
  X(png_longjmp)                 \
  X(png_read_info)               \
  X(png_read_row)                \
  X(png_read_update_info)        \
  X(png_set_add_alpha)           \
  X(png_set_expand)              \
  X(png_set_gray_to_rgb)         \
  X(png_set_interlace_handling)  \
  X(png_set_keep_unknown_chunks) \
  X(png_set_longjmp_fn)          \
  X(png_set_option)              \
  X(png_set_read_fn)             \
  X(png_set_strip_16)

#define TOVA_JPEG_FUNCTIONS(X) \
  X(jpeg_CreateDecompress)     \
  X(jpeg_destroy_decompress)   \
  X(jpeg_mem_src)              \
  X(jpeg_read_header)          \
  X(jpeg_read_scanlines)       \
  X(jpeg_start_decompress)     \
  X(jpeg_std_error)

namespace tova {

struct PngFunctions {
  TOVA_PNG_FUNCTIONS(TOVA_LIBRARY_MEMBER)
};

struct JpegFunctions {
  TOVA_JPEG_FUNCTIONS(TOVA_LIBRARY_MEMBER)
};

// Each loads its library the first time, and gives the same answer after that. None of its
// functions may be called before it has succeeded.
Result<> load_png();
Result<> load_jpeg();

const PngFunctions& png_functions();
const JpegFunctions& jpeg_functions();

}  // namespace tova

#ifndef TOVA_IMAGE_LIBRARIES_ITSELF
#define png_create_info_struct (::tova::png_functions().png_create_info_struct)
#define png_create_read_struct (::tova::png_functions().png_create_read_struct)
#define png_destroy_read_struct (::tova::png_functions().png_destroy_read_struct)
#define png_error (::tova::png_functions().png_error)
#define png_get_error_ptr (::tova::png_functions().png_get_error_ptr)
#define png_get_image_height (::tova::png_functions().png_get_image_height)
#define png_get_image_width (::tova::png_functions().png_get_image_width)
#define png_get_io_ptr (::tova::png_functions().png_get_io_ptr)
#define png_image_write_to_memory (::tova::png_functions().png_image_write_to_memory)
#define png_longjmp (::tova::png_functions().png_longjmp)
#define png_read_info (::tova::png_functions().png_read_info)
#define png_read_row (::tova::png_functions().png_read_row)
#define png_read_update_info (::tova::png_functions().png_read_update_info)
#define png_set_add_alpha (::tova::png_functions().png_set_add_alpha)
#define png_set_expand (::tova::png_functions().png_set_expand)
#define png_set_gray_to_rgb (::tova::png_functions().png_set_gray_to_rgb)
#define png_set_interlace_handling (::tova::png_functions().png_set_interlace_handling)
#define png_set_keep_unknown_chunks (::tova::png_functions().png_set_keep_unknown_chunks)
#define png_set_longjmp_fn (::tova::png_functions().png_set_longjmp_fn)
#define png_set_option (::tova::png_functions().png_set_option)
#define png_set_read_fn (::tova::png_functions().png_set_read_fn)
#define png_set_strip_16 (::tova::png_functions().png_set_strip_16)
#define jpeg_CreateDecompress (::tova::jpeg_functions().jpeg_CreateDecompress)
#define jpeg_destroy_decompress (::tova::jpeg_functions().jpeg_destroy_decompress)
#define jpeg_mem_src (::tova::jpeg_functions().jpeg_mem_src)
#define jpeg_read_header (::tova::jpeg_functions().jpeg_read_header)
#define jpeg_read_scanlines (::tova::jpeg_functions().jpeg_read_scanlines)
#define jpeg_start_decompress (::tova::jpeg_functions().jpeg_start_decompress)
#define jpeg_std_error (::tova::jpeg_functions().jpeg_std_error)
#endif
