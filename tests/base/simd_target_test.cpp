// The program's own choice of instruction set, against the entries that the vector code runs and
// against the SIMD library's choice on the same processor.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "base/simd_target_test.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace tova::test::HWY_NAMESPACE {

long long compiled_for() { return HWY_TARGET; }

}  // namespace tova::test::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <gtest/gtest.h>

#include "base/simd_target.h"

namespace tova::test {

TOVA_SIMD_EXPORT(compiled_for);

namespace {

TEST(SimdTarget, TheChosenEntryIsTheCodeCompiledForThatInstructionSet) {
  const std::vector<i64> targets = simd::targets_to_compare();
  ASSERT_FALSE(targets.empty());
  EXPECT_EQ(TOVA_SIMD_CALL(compiled_for)(), targets.front());
  for (const i64 target : targets) {
    simd::limit_targets_for_test(target);
    EXPECT_EQ(TOVA_SIMD_CALL(compiled_for)(), target) << hwy::TargetName(target);
  }
  // One that the file was not compiled for takes the portable code.
  simd::limit_targets_for_test(HWY_SCALAR);
  EXPECT_EQ(TOVA_SIMD_CALL(compiled_for)(), targets.back());
  simd::limit_targets_for_test(0);
  EXPECT_EQ(TOVA_SIMD_CALL(compiled_for)(), targets.front());
}

TEST(SimdTarget, ChoosesAsTheLibraryDoesOnThisProcessor) {
  EXPECT_EQ(simd::targets_to_compare(), hwy::SupportedAndGeneratedTargets());
}

}  // namespace
}  // namespace tova::test
#endif
