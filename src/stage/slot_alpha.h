// A slot's alpha: what the script set, plus the deltas that have ended, plus the part of each
// running delta that is due by now.
#pragma once

#include "stage/stage_context.h"

namespace tova {

// Counts the running deltas of the slot's present sprite.
u8 slot_alpha(const SpriteSlot& record, u32 now_ms);

// Counts every running delta; `fallback` stands in when the script has set no alpha.
u8 effective_slot_alpha(const SpriteSlot& record, u8 fallback, u32 now_ms);

// Makes the slot's sprite show `slot_alpha`.
void sprite_action_helper(const StageContext& context, i32 slot);

// Hands the deltas that waited for it to the slot's new sprite.
void action_alpha_delta(const StageContext& context, i32 slot);

// Forgets what the script and the actions did to the slot's alpha.
inline void clear_slot_actions(SpriteSlot& record) { record.alpha = {}; }

// The running deltas' step of one frame.
void commit_alpha_deltas(const StageContext& context);

}  // namespace tova
