// Decodes one slice, a run of macroblocks, into its picture. What a failed slice wrote stays.
#pragma once

#include "codec/mpeg/prediction.h"

namespace tova::mpeg {

// `references` are the forward and the backward one. In a field picture, `row` counts the field's
// own rows.
Mpeg2Result<> decode_slice(const Headers& headers, Mpeg2Frame& target,
                           const std::array<Reference, 2>& references, int row, ByteSpan payload);

}  // namespace tova::mpeg
