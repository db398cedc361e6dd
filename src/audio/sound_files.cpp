/*
 * Turns a name into decoded audio: load_sound_file resolves it to an asset, and decode_sound_file
 * decodes that, handing the codec a callback that resolves any member it asks for.
 */
#include "audio/sound_files.h"

#include "codec/sound/voice_list.h"

namespace tova {

Result<DecodedSound> decode_sound_file(const AssetResolver& resolver, HoldBudget& budget,
                                       const Asset& file) {
  const auto member_bytes = [&](std::string_view member) -> Result<Bytes> {
    return TOVA_TRY(resolver.resolve_asset_name(member, kAudioExtensions)).bytes;
  };
  DecodedSound sound =
      TOVA_TRY(load_sound_source(file.bytes, member_bytes, budget, resolver.work()));
  // Reached only after a successful decode, and charged by the decoded size, not the file's.
  resolver.charge_work(sound.frame_count() * sizeof(StereoFrames::value_type));
  return sound;
}

Result<SoundFile> load_sound_file(const AssetResolver& resolver, HoldBudget& budget,
                                  std::string_view name) {
  const Asset file = TOVA_TRY(resolver.resolve_asset_name(name, kAudioExtensions));
  auto sound = decode_sound_file(resolver, budget, file);
  if (!sound) {
    // An asset without a path is reported by its name instead.
    const Path& path = file.path.empty() ? path_from_utf8(file.name) : file.path;
    return fail("cannot decode {}: {}", path_to_utf8(path), sound.error().with_causes());
  }
  return SoundFile{file.name, std::move(*sound)};
}

}  // namespace tova
