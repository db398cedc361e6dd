// The verbs of the story, as the system calls that they stand for.
#pragma once

#include <string>

#include "gamekit/script_builder.h"

namespace tova::sample {

using gamekit::Point;
using gamekit::ScriptBuilder;

// Sprite slots, from the back to the front.
namespace slot {
inline constexpr int kBackground = 0, kAkari = 10, kCat = 11, kTitle = 20, kShade = 60,
                     kHeading = 61, kThumbnails = 62, kNotice = 63;
}

enum Transition { kFade = 1, kBlur = 2, kBox = 3, kWhiteOut = 5, kMosaic = 6 };

struct Option {
  std::string text;
  Point leads_to;
};

class Director {
 public:
  explicit Director(ScriptBuilder& script) : s_(script) {}

  void next_frame();

  void show(int slot, const char* picture, int x = 0, int y = 0);
  void transition(Transition kind, int ms);
  void hop(int slot);

  // Clears the stage and changes to another background.
  void scene(const char* background, Transition kind = kFade, int ms = 900);

  void say(const std::string& name, const std::string& line);
  void tell(const std::string& line) { say("", line); }
  // Keeps what the player has read so far, as a choice is where a player may stop.
  void choose(const std::vector<Option>& options);

  // The lines read, the settings and the system memory, for the next run.
  void keep_system_data();

  void music(const char* name);
  void stop_music();
  void sound(const char* name);
  void movie(const char* name);

 private:
  ScriptBuilder& s_;
};

}  // namespace tova::sample
