// The decoder of WMA versions 1 and 2, mono or stereo. A packet is one frame or, with the bit
// reservoir, a superframe: the tail of a frame, whole frames, and the head of the next.
#pragma once

#include <memory>

#include "codec/asf/asf_header.h"
#include "codec/wma/v12/code_tables.h"
#include "codec/wma/wma_decoder.h"

namespace tova {

// `tables` must outlive the decoder.
WmvResult<std::unique_ptr<WmaDecoder>> open_wma12_decoder(
    const AsfAudioStream& stream, const wma12::CodeTables& tables = wma12::built_in_tables());

}  // namespace tova
