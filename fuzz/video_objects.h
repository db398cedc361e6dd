// Feeds a WMV decoder. The input is a width and a height of up to 64, then pieces that each follow
// a length byte: the extradata, then the media objects.
#pragma once

#include "codec/wmv/video_decoder.h"

namespace tova {

template <typename Open>
int fuzz_video_objects(ByteSpan input, Open open) {
  if (input.size() < 3) return 0;
  ByteSpan rest = input.subspan(2);
  const auto next_piece = [&] {
    const ByteSpan piece = rest.subspan(1, std::min<size_t>(rest[0], rest.size() - 1));
    rest = rest.subspan(1 + piece.size());
    return piece;
  };
  const auto decoder = open(input[0] % 65U, input[1] % 65U, next_piece());
  while (decoder && !rest.empty()) (void)(*decoder)->decode_video(next_piece(), input[0] > 127, 0);
  return 0;
}

}  // namespace tova
