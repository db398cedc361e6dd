// The native sound groups, and the name of one slot in them.
#pragma once

#include <fmt/format.h>

#include <array>

#include "base/handle.h"

namespace tova {

using QelSoundGroup = Handle<"QelSoundGroup", u8>;

namespace sound_group {
inline constexpr QelSoundGroup kMovie{0};
inline constexpr QelSoundGroup kVoice{1};
inline constexpr QelSoundGroup kBgv{2};
inline constexpr QelSoundGroup kBgm{3};
inline constexpr QelSoundGroup kSe{4};
inline constexpr QelSoundGroup kButton{5};
inline constexpr QelSoundGroup kSpare{6};
}  // namespace sound_group

// One entry for each group, in the order of the group numbers: `kMovie` (0) has 2 slots, `kButton`
// (5) has 64.
inline constexpr std::array<size_t, 7> kAudioGroupSlotCounts = {2, 16, 8, 2, 16, 64, 16};

// Names a place, not the sound in it: two equal handles may have been taken for different sounds,
// which is why `SoundContext::record` keeps the slot's generation beside the handle.
struct AudioHandle {
  bool operator==(const AudioHandle&) const = default;

  QelSoundGroup group;
  size_t index = 0;
};

}  // namespace tova

// The base lends only its parsing of the format spec; `format` writes straight to the output, so a
// width or alignment has no effect.
template <>
struct fmt::formatter<tova::AudioHandle> : fmt::formatter<std::string_view> {
  auto format(tova::AudioHandle handle, format_context& context) const {
    return fmt::format_to(context.out(), "AudioHandle {{ group: {}, index: {} }}", handle.group,
                          handle.index);
  }
};
