// Finds a script's sound among the game's files, and decodes it.
#pragma once

#include "assets/asset_resolver.h"
#include "codec/sound/decoded_sound.h"

namespace tova {

inline constexpr std::string_view kAudioExtensions[] = {"", ".ogg", ".wav", ".wma", ".mix"};
// A background voice is never a voice list.
inline constexpr auto kBgvExtensions = std::span(kAudioExtensions).first<4>();

// A voice list's members come from the resolver. What is decoded is held against the budget.
Result<DecodedSound> decode_sound_file(const AssetResolver& resolver, HoldBudget& budget,
                                       const Asset& file);

// A file found but not decoded fails with its path and the reason.
struct SoundFile {
  std::string name;  // as found
  DecodedSound sound;
};
Result<SoundFile> load_sound_file(const AssetResolver& resolver, HoldBudget& budget,
                                  std::string_view name);

}  // namespace tova
