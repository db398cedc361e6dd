// Decodes one slice, a run of macroblocks, into its picture. What a failed slice wrote stays.
#pragma once

#include "codec/mpeg/prediction.h"

namespace tova::mpeg {

// The samples that a new picture holds where no slice has drawn.
inline constexpr std::array<u8, 3> kFirstSamples = {0, 128, 128};

// Gives a macroblock of a frame picture its first samples.
void clear_macroblock(Mpeg2Frame& frame, int mb_x, int mb_y);

// `references` are the forward and the backward one. In a field picture, `row` counts the field's
// own rows. A new frame picture is not cleared, as its slices draw all of it: `covered` tells for
// each of its macroblocks whether it holds what a slice drew, and the slice gives a macroblock its
// first samples before it draws only some of them. Empty for a picture that is cleared.
Mpeg2Result<> decode_slice(const Headers& headers, Mpeg2Frame& target,
                           const std::array<Reference, 2>& references, int row, ByteSpan payload,
                           std::span<u8> covered);

}  // namespace tova::mpeg
