// The newer dialect's text animations: each pixel of a text block gets the progress value at which
// it appears.
#pragma once

#include <vector>

#include "font/text_block.h"

namespace tova {

struct TextAnimationMode {
  u32 spaceskip = 0;  // not 0: a unit appears whole instead of being swept in
  bool fade = false;
  bool type = false;

  bool operator==(const TextAnimationMode&) const = default;
};

struct RevealOrder {
  // What is left of the alpha of the block's pixel number `index`.
  u32 revealed_alpha(size_t index, u32 alpha, u32 progress) const;

  std::vector<u16> order;
  u32 total = 0;  // the progress at which the reveal is complete
  bool fade = false;
  bool type = false;
};

RevealOrder build_reveal_order(const TextAnimationMode& mode, const TextBlock& block, u16 effect);

}  // namespace tova
