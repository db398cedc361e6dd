// Finds the picture in a WMV2 media object, which may carry a few bytes ahead of it.
#pragma once

#include "codec/wmv/wmv2/headers.h"
#include "codec/wmv/wmv2/inter_codes.h"

namespace tova::wmv::wmv2 {

// Whether the rest of the header and the start of the first macroblock can be read. What cannot be
// tried for want of `codes` passes.
bool score_wmv2_header(Wmv2HeaderCandidate candidate, const StreamOptions& options,
                       const InterCodes* codes);

// The offset first chosen is kept, and wins wherever it has a header at all.
class StartSearch {
 public:
  std::optional<Wmv2HeaderCandidate> choose_wmv2_start(ByteSpan data, bool key,
                                                       const StreamOptions& options,
                                                       const InterCodes* codes);

 private:
  std::optional<size_t> remembered_offset_;
};

}  // namespace tova::wmv::wmv2
