// Writes "The Lighthouse", Tova's sample game, into the folder that the command line names. All of
// it is made here: script, pictures, music and movie.
#include <fmt/format.h>

#include "gamekit/movie_writer.h"
#include "menu_art.h"
#include "scenery.h"
#include "sounds.h"
#include "story.h"

int main(int argc, char** argv) try {
  using namespace tova;
  if (argc != 2) throw std::invalid_argument("usage: write_sample FOLDER");

  const gamekit::GameFolder folder(argv[1]);
  sample::write_scenery(folder);
  sample::write_menu_art(folder);
  sample::write_sounds(folder);
  folder.write("data/beam.mpg", gamekit::encode_movie(sample::kBeamFrames, sample::beam_frame));
  folder.write("SYSTEM.INI", "[graphics]\ndef_cg_width=1280\ndef_cg_height=720\n");
  folder.write_script(sample::lighthouse_script());
  return 0;
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
