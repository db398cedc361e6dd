#include "codec/mpeg/prediction.h"

// Highway compiles this file once for each instruction set, which lets the compiler use the
// widest vectors for the plain loops too.
#define TOVA_CODEC_MPEG_INTERPOLATORS_HERE
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "codec/mpeg/prediction.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "codec/mpeg/prediction_inl.h"

#if HWY_ONCE
namespace tova::mpeg {

HWY_EXPORT(predict);

Predictor chosen_predictor() { return &HWY_DYNAMIC_DISPATCH(predict); }

}  // namespace tova::mpeg
#endif
