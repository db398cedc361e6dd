// The sound's share of a frame, and the sound layer's view of the world.
#pragma once

#include "audio/category_sounds.h"

namespace tova {

struct World;

SoundContext sound_context(World& world);

// Sets the sound clock, so it comes before anything that may start or stop a sound.
void begin_audio_frame(World& world);

// Before the script runs: the sounds of a loaded save, voice panning and the background voices.
void update_script_sounds(World& world);

// Lets `step_ms` pass for an output without a clock of its own, and retires what has ended.
void finish_audio_frame(World& world, u32 step_ms);

// Whether a voice is being heard.
bool any_audio_pending(World& world);

// Plays the voice that a message's string operand names, in place of all other voices.
void text_voice_play(World& world, u32 voice_value, bool loop);

// The same for a line of the history, whose voice is known by name.
void replay_voice(World& world, const std::string& name);

}  // namespace tova
