// Counts what a presenter would have to upload again: sprite surfaces that are new, or whose pixels
// have changed, since the last count. Header-only, so that benchmarks can use it too.
#pragma once

#include <map>

#include "gfx/sprite_store.h"

namespace tova::test {

class SurfaceWatch {
 public:
  size_t count_changes(const SpriteStore& sprites) {
    std::map<SpriteSurfaceId, u64> now;
    size_t changed = 0;
    for (const auto& [id, surface] : sprites.pictures.surfaces()) {
      now.emplace(id, surface.revision);
      const auto known = seen_.find(id);
      changed += known == seen_.end() || known->second != surface.revision;
    }
    seen_ = std::move(now);
    return changed;
  }

 private:
  std::map<SpriteSurfaceId, u64> seen_;
};

}  // namespace tova::test
