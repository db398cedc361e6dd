// "The Lighthouse": one evening, one choice, two endings.
#pragma once

#include "gamekit/script_builder.h"

namespace tova::sample {

gamekit::ScriptBuilder lighthouse_script();

}  // namespace tova::sample
