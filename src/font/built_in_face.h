// The TrueType file that the build embeds in the program; TOVA_BUILT_IN_FACE says which.
#pragma once

#include "base/types.h"

namespace tova {

ByteSpan built_in_face_bytes();

}  // namespace tova
