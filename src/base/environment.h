// Switches read from the process's environment.
#pragma once

#include <optional>
#include <string>

#include "base/types.h"

namespace tova {

std::optional<std::string> env_text(const char* name);

// Whether the variable is "1" or "true", in any case.
bool env_flag(const char* name);

// A decimal or 0x-prefixed hexadecimal number; white space round it is ignored.
std::optional<u32> env_u32(const char* name);

}  // namespace tova
