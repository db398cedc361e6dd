// The name of an open movie. Handles count up from 1 and are never reused.
#pragma once

#include "base/handle.h"

namespace tova {

using MSpriteHandle = Handle<"MSpriteHandle">;

}  // namespace tova
