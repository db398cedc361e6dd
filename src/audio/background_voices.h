// Eight lanes of voices that go on beside the current line. A lane is 0 to 7.
#pragma once

#include "audio/category_sounds.h"

namespace tova {

// An empty name only frees the lane.
void play_bgv_lane(const SoundContext& context, i32 lane, std::string_view name, u32 flags,
                   u32 fade_in_ms);
void stop_bgv_lane(const SoundContext& context, i32 lane, u32 fade_ms);
void pause_bgv_lane(const SoundContext& context, i32 lane, bool paused, u32 fade_ms);
void release_bgv_lane(const SoundContext& context, i32 lane);

// Each frame: frees the lanes that have ended or faded out.
void update_bgv_lanes(const SoundContext& context);

// The lanes in use, and the way back. A restored voice starts from its beginning.
std::vector<SavedBgvLane> capture_bgv_lanes(const SoundState& state, u32 now_ms);
void restore_bgv_lanes(const SoundContext& context, std::span<const SavedBgvLane> lanes);

}  // namespace tova
