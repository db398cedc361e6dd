// The older engine's save image: a mirror of that engine's memory, which follows the header and the
// thumbnail in its slot files. It is only ever read.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gfx/geometry.h"
#include "script/vm.h"

namespace tova {

inline constexpr size_t kMaxNativeSaveBytes = 0x200000;

// Texts are bytes of the game's code page.
struct NativeName {
  u32 operand = 0;
  std::optional<std::string> text;  // stands in for a string register
};

// The first words of the 168 bytes, as they lie in the file.
struct NativeSpriteRecord {
  u32 visible;
  u32 color;
  Vec3f position;
  Vec2i offset;
  PixelSize solid_size;
  PixelSize source_size;
  Vec2i center;
  i32 priority_base;
  float scale;
  Vec3f rotation;
  u32 render_mode;
  Vec2i button_pos;
  u32 unused;
  Vec2i button_offset;
};

struct NativeSprite {
  i32 slot = 0;
  NativeName name;
  NativeSpriteRecord record{};
};

struct NativeButton : NativeSprite {
  i32 group = 0;
  i32 gosub_point = 0;
  i32 onmouse_point = 0;
  i32 offmouse_point = 0;
};

struct NativeButtonGroup {
  i32 group = 0;
  i32 normal_image = 0;
  i32 hover_image = 0;
};

// Only those that are playing.
struct NativeTrack {
  u32 channel = 0;
  NativeName name;
};

struct NativeBacklogLine {
  std::string name;
  std::string body;
  std::string voice;
};

struct NativeMessageWindow {
  std::array<i32, 9> words{};
  u32 base_operand = 0;
  u8 alpha = 255;
};

struct NativeSaveImage {
  Words user_mem;
  u32 register_cursor = 0;
  std::array<std::string, 8> registers;
  Words value_stack;
  u32 arg_base = 0;
  Words arg_stack;
  std::vector<NativeButtonGroup> groups;
  std::vector<NativeButton> buttons;
  std::vector<NativeSprite> sprites;
  std::vector<NativeTrack> bgm;
  std::vector<NativeTrack> bgv;
  std::vector<NativeBacklogLine> backlog;  // the newest first
  std::optional<NativeMessageWindow> window;
  Words return_stack;

  // What the image has in use that a snapshot has no place for.
  std::set<std::string_view> leftovers;
};

// Every part of the image, with its `leftovers` noted. `body` must be one image, to the byte.
std::optional<NativeSaveImage> scan_native_save_leftovers(ByteSpan body);

}  // namespace tova
