// FreeType, which the program loads when it first reads a TrueType face rather than as it starts:
// with the libraries that it brings, of PNG, zlib and Brotli, it is four libraries, which a start
// that draws no text never uses. The face's file includes this in place of FreeType's headers and
// calls its functions by their names, which lead through a table that `load_freetype` fills. On
// Windows the program links FreeType, and the table holds its functions.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "base/loaded_library.h"
#include "base/result.h"

// The functions that the program calls. One missing here is a link error, as FreeType is not
// linked.
#define TOVA_FREETYPE_FUNCTIONS(X) \
  X(FT_Done_FreeType)              \
  X(FT_Get_Char_Index)             \
  X(FT_Get_Sfnt_Table)             \
  X(FT_Init_FreeType)              \
  X(FT_Load_Glyph)                 \
  X(FT_New_Memory_Face)            \
  X(FT_Outline_Get_Bitmap)         \
  X(FT_Outline_Get_CBox)

namespace tova {

struct FreetypeFunctions {
  TOVA_FREETYPE_FUNCTIONS(TOVA_LIBRARY_MEMBER)
};

// Loads FreeType the first time, and gives the same answer after that. No FreeType function may be
// called before it has succeeded.
Result<> load_freetype();

const FreetypeFunctions& freetype_functions();

}  // namespace tova

#ifndef TOVA_FREETYPE_LIBRARY_ITSELF
#define FT_Done_FreeType (::tova::freetype_functions().FT_Done_FreeType)
#define FT_Get_Char_Index (::tova::freetype_functions().FT_Get_Char_Index)
#define FT_Get_Sfnt_Table (::tova::freetype_functions().FT_Get_Sfnt_Table)
#define FT_Init_FreeType (::tova::freetype_functions().FT_Init_FreeType)
#define FT_Load_Glyph (::tova::freetype_functions().FT_Load_Glyph)
#define FT_New_Memory_Face (::tova::freetype_functions().FT_New_Memory_Face)
#define FT_Outline_Get_Bitmap (::tova::freetype_functions().FT_Outline_Get_Bitmap)
#define FT_Outline_Get_CBox (::tova::freetype_functions().FT_Outline_Get_CBox)
#endif
