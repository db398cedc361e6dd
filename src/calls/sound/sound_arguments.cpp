/*
 * Turns a name operand into a sound through the caller's `load`, or stops a category, and answers
 * the script with a value.
 */
#include "calls/sound/sound_arguments.h"

#include "base/log.h"

namespace tova {

ExtcallOutcome play_category_sound(CallContext& call, SoundKey key, i32 name_operand,
                                   const std::function<bool(const std::string&)>& load) {
  const auto name = call.strings().resolve_resource_name(name_operand);
  if (!name) return Value{0};
  if (*name == "#") {
    TOVA_TRACE("[trace-audio] open category={} slot={} sentinel=# action=noop",
               static_cast<u16>(key.category), key.slot);
  }
  // An empty name or "#" succeeds without calling `load`, so whatever the slot already holds is
  // left alone.
  return Value{name->empty() || *name == "#" || load(*name) ? key.slot : 0};
}

ExtcallOutcome stop_category(CallContext& call, SoundKey key, QelSoundGroup group) {
  stop_audio_category(sounds(call), key, group);
  return Value{1};
}

}  // namespace tova
