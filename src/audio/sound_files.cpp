#include "audio/sound_files.h"

#include "codec/sound/voice_list.h"

namespace tova {

Result<DecodedSound> decode_sound_file(const AssetResolver& resolver, const Asset& file) {
  DecodedSound sound =
      TOVA_TRY(load_sound_source(file.bytes, [&](std::string_view member) -> Result<Bytes> {
        return TOVA_TRY(resolver.resolve_asset_name(member, kAudioExtensions)).bytes;
      }));
  resolver.charge_work(sound.frame_count() * sizeof(StereoFrames::value_type));
  return sound;
}

Result<SoundFile> load_sound_file(const AssetResolver& resolver, std::string_view name) {
  const Asset file = TOVA_TRY(resolver.resolve_asset_name(name, kAudioExtensions));
  DecodedSound sound = TOVA_TRY(decode_sound_file(resolver, file));
  return SoundFile{file.name, std::move(sound)};
}

}  // namespace tova
