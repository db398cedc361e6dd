/*
 * Appends each outer message at the chain's end, so with_causes reads it from the back.
 */
#include "base/result.h"

namespace tova {

std::string Error::with_causes() const {
  return fmt::to_string(fmt::join(chain_.rbegin(), chain_.rend(), ": "));
}

Error Error::wrapped(std::string message) const {
  Error outer = *this;
  outer.chain_.push_back(std::move(message));
  return outer;
}

}  // namespace tova
