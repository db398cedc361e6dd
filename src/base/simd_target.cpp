#include "base/simd_target.h"

#include <atomic>
#include <bit>

#if HWY_ARCH_X86
#include <cpuid.h>
#endif

namespace tova::simd {
namespace {

#if HWY_ARCH_X86

// Where the processor tells of each extension: leaf 1's ECX and EDX, leaf 7's EBX and ECX.
namespace leaf1_ecx {
constexpr u32 kSse3 = 1u << 0, kPclmul = 1u << 1, kSsse3 = 1u << 9, kFma = 1u << 12,
              kSse41 = 1u << 19, kSse42 = 1u << 20, kAes = 1u << 25, kOsXsave = 1u << 27,
              kAvx = 1u << 28, kF16c = 1u << 29;
}
namespace leaf1_edx {
constexpr u32 kSse2 = 1u << 26;
}
namespace leaf7_ebx {
constexpr u32 kBmi = 1u << 3, kAvx2 = 1u << 5, kBmi2 = 1u << 8, kAvx512f = 1u << 16,
              kAvx512dq = 1u << 17, kAvx512bw = 1u << 30, kAvx512vl = 1u << 31;
}
namespace leaf7_ecx {
constexpr u32 kVbmi = 1u << 1, kVbmi2 = 1u << 6, kVaes = 1u << 9, kVpclmulqdq = 1u << 10,
              kVnni = 1u << 11, kBitalg = 1u << 12, kVpopcntdq = 1u << 14;
}
// The registers whose state the system saves between threads, by XGETBV: the vector registers of
// 128 and 256 bits, and the masks and upper halves and sixteen more registers of 512 bits.
constexpr u64 kSavesYmm = 0x6, kSavesZmm = 0xE0;

constexpr bool has(u32 reg, u32 bits) { return (reg & bits) == bits; }

u64 saved_registers() {
  u32 low = 0, high = 0;
  asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return u64{low} | (u64{high} << 32);
}

// What each instruction set is compiled with, checked as the compiler's target options name it, and
// then whether the system saves the registers that it uses.
i64 processor_targets() {
  u32 eax = 0, ebx = 0, ecx1 = 0, edx1 = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx1, &edx1)) return 0;
  u32 ebx7 = 0, ecx7 = 0, edx7 = 0;
  if (__get_cpuid_max(0, nullptr) >= 7) __cpuid_count(7, 0, eax, ebx7, ecx7, edx7);

  i64 targets = 0;
  const bool ssse3 = has(edx1, leaf1_edx::kSse2) && has(ecx1, leaf1_ecx::kSse3 | leaf1_ecx::kSsse3);
  if (!ssse3) return targets;
  targets |= HWY_SSSE3;
  if (!has(ecx1, leaf1_ecx::kSse41 | leaf1_ecx::kSse42 | leaf1_ecx::kPclmul | leaf1_ecx::kAes)) {
    return targets;
  }
  targets |= HWY_SSE4;
  if (!has(ecx1, leaf1_ecx::kOsXsave)) return targets;
  const u64 saved = saved_registers();
  if (!has(ecx1, leaf1_ecx::kAvx | leaf1_ecx::kFma | leaf1_ecx::kF16c) ||
      !has(ebx7, leaf7_ebx::kAvx2 | leaf7_ebx::kBmi | leaf7_ebx::kBmi2) ||
      (saved & kSavesYmm) != kSavesYmm) {
    return targets;
  }
  targets |= HWY_AVX2;
  if (!has(ebx7, leaf7_ebx::kAvx512f | leaf7_ebx::kAvx512vl | leaf7_ebx::kAvx512dq |
                     leaf7_ebx::kAvx512bw) ||
      (saved & kSavesZmm) != kSavesZmm) {
    return targets;
  }
  targets |= HWY_AVX3;
  if (has(ecx7, leaf7_ecx::kVbmi | leaf7_ecx::kVbmi2 | leaf7_ecx::kVaes | leaf7_ecx::kVpclmulqdq |
                    leaf7_ecx::kVnni | leaf7_ecx::kBitalg | leaf7_ecx::kVpopcntdq)) {
    targets |= HWY_AVX3_DL;
  }
  return targets;
}

#else

// Elsewhere the code compiled for the processor that the program is built for.
i64 processor_targets() { return HWY_STATIC_TARGET; }

#endif

i64 processor_runs() {
  static const i64 targets = processor_targets() | HWY_EMU128 | HWY_SCALAR;
  return targets;
}

// In the form of `HWY_CHOSEN_TARGET_MASK_TARGETS`, with the portable code's bit, so that the lowest
// bit set after the mask of a file's compiled instruction sets is its table's entry; 0 until the
// first call.
std::atomic<i64> chosen{0};

i64 chosen_form(i64 targets) {
  return HWY_CHOSEN_TARGET_SHIFT(targets) | HWY_CHOSEN_TARGET_MASK_SCALAR;
}

}  // namespace

std::size_t table_entry(i64 compiled) {
  i64 form = chosen.load(std::memory_order_relaxed);
  if (form == 0) {
    form = chosen_form(processor_runs());
    chosen.store(form, std::memory_order_relaxed);
  }
  return static_cast<std::size_t>(std::countr_zero(static_cast<u64>(form & compiled)));
}

std::vector<i64> targets_to_compare() {
  std::vector<i64> targets;
  const i64 both = processor_runs() & HWY_TARGETS;
  for (u64 left = static_cast<u64>(both); left != 0; left &= left - 1) {
    targets.push_back(static_cast<i64>(left & -left));
  }
  return targets;
}

void limit_targets_for_test(i64 targets) {
  chosen.store(targets == 0 ? chosen_form(processor_runs()) : chosen_form(targets),
               std::memory_order_relaxed);
}

}  // namespace tova::simd
