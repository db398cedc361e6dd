// A 64-bit name for a run of bytes.
#pragma once

#include "base/types.h"

namespace tova {

// SipHash-1-3, with a key of zeros, of the length as eight bytes followed by the bytes.
u64 sip_hash(ByteSpan bytes);

}  // namespace tova
