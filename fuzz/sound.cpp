// A sound file or a voice list, whose members are the file itself.
#include "codec/sound/source_format.h"
#include "codec/sound/voice_list.h"
#include "support/sndfile_leak.h"

using namespace tova;

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  const ByteSpan file(data, size);
  HoldBudget budget;
  (void)load_sound_source(
      file, [&](std::string_view) { return Bytes(data, data + size); }, budget);
  (void)probe_audio_source(file, 44100, size);
  return 0;
}
