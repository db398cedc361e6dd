// The WMA Pro decoder, for up to eight channels. Frames run on from packet to packet, and a gap in
// the packets' sequence numbers costs only what was held across it.
#pragma once

#include <memory>

#include "codec/asf/asf_header.h"
#include "codec/wma/pro/code_tables.h"
#include "codec/wma/wma_decoder.h"

namespace tova {

// `tables` must outlive the decoder.
WmvResult<std::unique_ptr<WmaDecoder>> open_wma_pro_decoder(
    const AsfAudioStream& stream, const wmapro::CodeTables& tables = wmapro::built_in_tables());

}  // namespace tova
