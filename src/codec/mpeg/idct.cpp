#include "codec/mpeg/idct.h"

// Highway compiles this file once for each instruction set.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "codec/mpeg/idct.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "codec/mpeg/idct_inl.h"

#if HWY_ONCE
namespace tova::mpeg {

HWY_EXPORT(transform_block);

InverseDct chosen_inverse_dct() { return &HWY_DYNAMIC_DISPATCH(transform_block); }

}  // namespace tova::mpeg
#endif
