// The computer's sound output, whose thread renders the mixer.
#pragma once

#include <memory>

#include "audio/audio_output.h"

namespace tova {

// Nothing is touched until the output is opened.
std::unique_ptr<AudioOutput> make_audio_device();

}  // namespace tova
