// Glyphs that have been scaled or rasterised before. A game uses a few thousand, far below the
// budget, so a cache that does fill up simply starts again.
#pragma once

#include <unordered_map>

#include "base/lookup.h"
#include "font/glyph.h"

namespace tova {

class GlyphCache {
 public:
  SharedGlyph find(u64 key) const { return value_in(glyphs_, key).value_or(nullptr); }

  SharedGlyph store(u64 key, GlyphBitmap glyph) {
    const size_t size = sizeof glyph + glyph.coverage.size();
    if (bytes_ + size > kBudgetBytes) {
      glyphs_.clear();
      bytes_ = 0;
    }
    bytes_ += size;
    return glyphs_[key] = std::make_shared<const GlyphBitmap>(std::move(glyph));
  }

 private:
  static constexpr size_t kBudgetBytes = size_t{8} << 20;

  std::unordered_map<u64, SharedGlyph> glyphs_;
  size_t bytes_ = 0;
};

}  // namespace tova
