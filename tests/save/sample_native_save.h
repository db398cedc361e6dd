// A slot file of the older engine with one of everything, laid out by hand. No real one was at hand
// to compare it with.
#pragma once

#include "script/string_bank.h"
#include "support/marked_file.h"

namespace tova::test {
namespace native_sample {

inline void sprite_record(MarkedFile& f, u32 color) {
  f.words(1, color);
  f.mark("sprite x").words(10.9F, 20.F, 0.F, 0, 0, 6, 4, 6, 2, 0, 0, 30, 1.F, 0.F, 0.F, 0.F, 0);
  f.words(11, 21, 0, -1, -1);
  f.zeros(72);
}

inline void script_state(MarkedFile& f) {
  f.words(77);
  f.zeros(4092 + 0x8000);
  f.words(1);
  f.mark("register cursor").words(5);
  f.padded("rain", 255);
  f.mark("second register").padded("\x93\x94", 7 * 255 + 8);
  f.mark("value stack").words(2, 8, 9, 99);
  f.zeros(61 * 4);
  f.words(3, 1, 4);
  f.zeros(511 * 4 + 40);
}

// A button as number 2 of group 1, two effects, and a sprite in slot 3.
inline void scene(MarkedFile& f) {
  f.words(0, 1, 40, 41, 0, 0, 0, 0, 0, 0, kBankHandleBit, 0, 1, -1, 7);
  sprite_record(f, 0x80FFFFFF);
  f.padded("#00FF00", 32 + 125 * 4 + 2 * 4 + 44);
  f.mark("effects").words(0x05);
  f.zeros(2 * 16);
  f.words(0, 1, 0, 0, 0, 0, 0, 1, 0, 9);
  f.mark("end of effects").words(-1);
  f.zeros(128 + 3 * 4);
  f.words(kBankHandleBit);
  sprite_record(f, 0xFFFFFFFF);
  f.zeros(420);
  f.mark("sprite name").padded("#FF0000", 32 + 60 * 4);
}

// Music that plays and music that is only loaded; the first register names a voice on lane 1.
inline void sounds(MarkedFile& f) {
  for (const u32 flags : {0U, 0x20000000U}) {
    f.words(0, kBankHandleBit, flags, 80);
    f.padded("theme", 76);
  }
  f.zeros(116 + 16 * 64 + 384 + 76);
  f.words(0, kBankHandleBit, 1);
  f.zeros(64 + 6 * 76);
}

inline void backlog(MarkedFile& f) {
  f.mark("backlog").words(2);
  for (const char* body : {"The newer line.", "The older line."}) {
    f.padded("Akari", 255);
    f.padded(body, 255);
    f.padded("v01", 32);
  }
  f.zeros(126 * 542);
}

}  // namespace native_sample

// `second_layout` has a word more in the message window and a word less in a child process.
inline MarkedFile sample_native_save(u32 resume_offset, bool second_layout = false) {
  using namespace native_sample;
  MarkedFile f;
  f.words(0, 0);
  f.padded("title", 516);
  f.mark("resume").words(resume_offset, -1, 1, 1, 4, 1, 0xFF0000FF);
  script_state(f);
  scene(f);
  sounds(f);
  backlog(f);
  f.words(1, 1);
  f.zeros(second_layout ? 4 : 0);
  f.words(20, 1, 2, 3, 400, 50, 6, 500, 0);
  f.zeros(2360 + 4 * 4 + 36);
  for (int child = 0; child < 2; ++child) f.write<u32>(1).zeros(second_layout ? 74396 : 74400);
  f.zeros(6 * 4);
  f.words(1);
  f.mark("return address").words(16);
  return f;
}

}  // namespace tova::test
