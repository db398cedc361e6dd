// A whole ASF file: every stream's objects, and its sound.
#include "codec/asf/asf_audio_player.h"

using namespace tova;

// Reads streams 0 to 3 to their ends, then the decoded sound. An error doesn't stop either loop,
// only a successful empty result does, so the readers must get past each error to finish.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  const ByteSpan file(data, size);
  const auto header = parse_asf_header(file);
  if (!header) return 0;
  for (u8 stream = 0; stream < 4; ++stream) {
    AsfStreamReader reader(file, *header, stream);
    for (auto object = reader.next_object(); !object || *object;) object = reader.next_object();
  }
  if (auto player = open_asf_audio(file)) {
    for (auto chunk = player->next_samples(); !chunk || *chunk;) chunk = player->next_samples();
  }
  return 0;
}
