// Settings and lists that a script keeps through the system calls and that belong to no subsystem.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "script/vm.h"

namespace tova {

// Scripts push onto some lists and never pop. The oldest entries give way, being needed last.
inline constexpr size_t kMaxListLength = 65536;

template <typename T>
void push_bounded(std::vector<T>& list, T value) {
  if (list.size() == kMaxListLength) list.erase(list.begin(), list.begin() + kMaxListLength / 2);
  list.push_back(value);
}

// What a script has asked of the window since the shell last looked.
struct WindowRequests {
  struct Size {
    u32 width = 1;
    u32 height = 1;
  };

  std::optional<i32> window_mode;  // 0 is a window, anything else the full screen
  std::optional<i32> aspect_mode;  // 0 keeps the game's proportions, anything else stretches
  std::optional<Size> size;        // the window is centred again as well
};

struct WindowSettings {
  WindowRequests requests;
  i32 aspect_mode = 0;
  i32 aspect_position = 0;
  i32 window_change_enabled = 1;
  i32 hide_cursor_ms = 0;
  bool cursor_null = false;
  bool focused = true;
  bool touch_enabled = false;
};

// A file that the script opened. A closed one keeps its place, as handles are not reused.
struct OpenFile {
  bool open = true;
  std::map<u32, std::string> strings;
};

struct SystemState {
  WindowSettings window;
  std::vector<Words> memory_stack;  // saved copies of the temporary memory
  std::vector<i32> list_stack;
  i32 list_pop_mode = 0;
  std::optional<u32> injected_jump_point;  // the next slice starts there
  std::vector<OpenFile> open_files;        // handle 1 is the first
  std::set<std::string> access_set;
  bool profile_entry_refused = false;  // warned of, until an entry fits again
  bool work_process_active = false;
  i32 debug_window_state = 0;
};

}  // namespace tova
