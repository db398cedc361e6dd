// What the calls of music, effects and voices have in common.
#pragma once

#include "calls/call.h"
#include "runtime/sound_passes.h"

namespace tova {

inline SoundContext sounds(CallContext& call) { return sound_context(call.world); }

// Whether the script is being run through to a later scene.
inline bool skips_scene(const CallContext& call) {
  return scene_or_history_skips(call.world.skip_word());
}

template <auto Setting>
ExtcallOutcome get_sound_setting(CallContext& call) {
  return Value{call.runtime.sound.*Setting};
}

// Answers the slot, or 0 when `load` could not load the name that the operand stands for.
ExtcallOutcome play_category_sound(CallContext& call, SoundKey key, i32 name_operand,
                                   const std::function<bool(const std::string&)>& load);

// The slot is the first of two values, the second of which is not used.
ExtcallOutcome stop_category(CallContext& call, SoundKey key, QelSoundGroup group);

}  // namespace tova
