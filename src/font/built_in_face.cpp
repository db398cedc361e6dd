#include "font/built_in_face.h"

#ifdef _WIN32
#define TOVA_READ_ONLY_SECTION ".section .rdata,\"dr\""
#else
#define TOVA_READ_ONLY_SECTION ".section .rodata"
#endif

// The assembler reads the file itself: as an array initialiser it would take minutes to compile.
asm(TOVA_READ_ONLY_SECTION
    "\n"
    ".balign 16\n"
    ".globl tova_face_begin, tova_face_end\n"
    "tova_face_begin:\n"
    ".incbin \"" TOVA_BUILT_IN_FACE
    "\"\n"
    "tova_face_end:\n"
    ".text\n");

extern "C" const tova::u8 tova_face_begin[];
extern "C" const tova::u8 tova_face_end[];

namespace tova {

ByteSpan built_in_face_bytes() { return {tova_face_begin, tova_face_end}; }

}  // namespace tova
