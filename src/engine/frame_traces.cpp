/*
 * Turns input events and finished frames into lines of text for diagnosis. The `describe`
 * functions format single values, `describe_draw_commands` builds the list of a scene's commands
 * from them, and both the render trace and the debug dump print that list. The sprite, scene and
 * render traces go to the log at debug level, the input traces to standard output and the debug
 * dump to standard error. The world and the frame are only read here.
 */
#include "engine/frame_traces.h"

#include <cstdio>

#include "base/arithmetic.h"
#include "base/debug_text.h"
#include "base/log.h"
#include "base/overloaded.h"
#include "runtime/world.h"

namespace tova {
namespace {

constexpr std::string_view kEngineLog = "qel_vm::engine";

// The visitor needs a case for each kind of event: a new kind in `EngineInput` without one does
// not compile.
std::string describe(const EngineInput& event) {
  return std::visit(Overloaded{
                        [](const KeyEvent& e) {
                          return fmt::format("key={} down={}", in_quotes(e.name), e.down);
                        },
                        [](CursorEvent e) { return fmt::format("cursor=({},{})", e.x, e.y); },
                        [](MouseButtonEvent e) {
                          return fmt::format("button={} pressed={}", e.button, e.pressed);
                        },
                        [](WheelEvent e) { return fmt::format("wheel={}", e.delta); },
                        [](FocusEvent e) { return fmt::format("focused={}", e.focused); },
                        [](ResizeEvent e) { return fmt::format("size={}x{}", e.width, e.height); },
                    },
                    event);
}

// Position and size, where the `PixelRect` form below gives four edges. The same area reads
// (10,20,30x40) here and (10,20,40,60) there.
std::string describe(QuadRect r) { return fmt::format("({},{},{}x{})", r.x, r.y, r.w, r.h); }

std::string describe(PixelRect r) {
  return fmt::format("({},{},{},{})", r.left, r.top, r.right, r.bottom);
}

// The fields that solid quads and sprites share, in one layout, so that lines of both kinds can be
// compared.
std::string describe_quad(std::string_view kind, size_t index, const SpriteDraw& d) {
  return fmt::format("{}[{}] tex={} dst={} uv={} src={} tex_size={}x{} color=({},{},{},{})", kind,
                     index, d.tex, describe(d.dst), describe(d.src_uv), describe(d.src_px),
                     d.tex_size.width, d.tex_size.height, d.color.r, d.color.g, d.color.b,
                     d.color.a);
}

// A solid quad has no source of its own, so one is made up from its size to fill the common
// layout: a quad of 640x480 shows src=(0,0,640,480) and tex_size=640x480, with the whole of the uv
// range. Its `tex` is the default of `SpriteDraw`.
std::string describe_command(size_t index, const SolidQuad& quad) {
  const PixelRect source{0, 0, trunc_sat(quad.dst.w), trunc_sat(quad.dst.h)};
  return describe_quad("solid_quad", index,
                       {.dst = quad.dst,
                        .src_uv = {0, 0, 1, 1},
                        .src_px = source,
                        .color = quad.color,
                        .tex_size = {saturate<u32>(source.right), saturate<u32>(source.bottom)}});
}

// Puts what only sprites have after the common fields. A sprite without an effect shows wave=None.
std::string describe_command(size_t index, const SpriteDraw& d) {
  const std::string wave =
      d.fx ? fmt::format("({},{},{})", d.fx->phase, d.fx->amp_x, d.fx->amp_y) : "None";
  return fmt::format(
      "{} prio={} mode={} opaque={} untinted={} smooth={} rotation=({},{},{}) wave={} cell={}x{} "
      "offset=({},{}) center=({},{}) raw_pos=({},{},{}) scale={}",
      describe_quad("sprite", index, d), d.prio, d.mode, d.opaque, d.untinted, d.smooth,
      d.rotation.x, d.rotation.y, d.rotation.z, wave, d.cell.width, d.cell.height, d.offset.x,
      d.offset.y, d.center.x, d.center.y, d.raw_pos.x, d.raw_pos.y, d.raw_pos.z, d.scale);
}

// Goes through the whole store, hidden sprites included, so a sprite that is missing from the
// picture can still be found here. Position, scale and colour are those of the flattened pose, not
// the raw fields of the sprite.
void trace_sprites(const SpriteStore& store, u64 frame_number) {
  for (const auto& [handle, sprite] : store.sprites) {
    const SpritePose pose = flattened_pose(sprite);
    TOVA_DEBUG(kEngineLog,
               "[trace-sprites] frame={} {} name={} visible={} pos=({},{},{}) prio={} scale={} "
               "color=0x{:08X} src={} mode={} transition={}",
               frame_number, handle, in_quotes(sprite.source_name), sprite.visible, pose.pos.x,
               pose.pos.y, pose.pos.z, draw_priority(sprite), pose.scale, pose.color,
               describe(sprite.src_rect), sprite.draw_mode, sprite.transition);
  }
}

// Shared by the scene trace and the debug dump. The raster layer and the transition show only as
// present or not.
std::string summary(const FrameReport& frame) {
  const SceneFrame& scene = frame.scene;
  return fmt::format(
      "frame={} ms={} steps={} size={}x{} commands={} textures={} raster={} transition={} "
      "status={}",
      frame.number, frame.elapsed_ms, frame.script_steps, scene.width, scene.height,
      scene.commands.size(), scene.textures.size(), scene.raster_layer.has_value(),
      frame.transition.has_value(), scene.status_text);
}

void trace_render(const FrameReport& frame) {
  for (const FrameTexture& texture : frame.scene.textures) {
    TOVA_DEBUG(kEngineLog, "[trace-render] frame={} texture={} revision={} size={}x{}",
               frame.number, texture.id, texture.revision, texture.image.width,
               texture.image.height);
  }
  // The lines are built before the log decides whether to keep them, so this switch costs time
  // even when debug level is off.
  for (const std::string& line : describe_draw_commands(frame.scene)) {
    TOVA_DEBUG(kEngineLog, "[trace-render] frame={} {}", frame.number, line);
  }
}

// Bypasses the log, so it needs no log level. The summary comes first and carries the frame number
// for the lines after it.
void print_debug_dump(const FrameReport& frame) {
  const auto print = [](const std::string& line) { fmt::print(stderr, "[QEL_DEBUG] {}\n", line); };
  print(summary(frame));
  for (const RuntimeEvent& event : frame.events) print(to_string(event));
  for (const std::string& line : describe_draw_commands(frame.scene)) print(line);
}

}  // namespace

// Not flushed here: the flush in `trace_input_frame` sends these lines out together with that of
// the frame which uses the events.
void trace_input_event(const EngineInput& event, u64 frame_number) {
  fmt::print("[trace-input-event] frame={} {}\n", frame_number, describe(event));
}

// The mouse fields for push and pull are derived from the same unmasked words as the key fields.
void trace_input_frame(const InputState& input, u64 frame_number) {
  const u32 push = input.unmasked(input.key_push);
  const u32 pull = input.unmasked(input.key_pull);
  fmt::print(
      "[trace-input] frame={} key_push=0x{:08X} key_on=0x{:08X} key_pull=0x{:08X} mouse_push={} "
      "mouse_on={} mouse_pull={} mouse=({},{})\n",
      frame_number, push, input.unmasked(input.key_on), pull, mouse_byte(push),
      mouse_byte(input.unmasked(input.key_down)), mouse_byte(pull), input.cursor_x, input.cursor_y);
  std::fflush(stdout);  // someone may be watching through a pipe
}

// Runs as the last pass of a frame, when `frame` already holds the new scene. A frame cut short
// before that leaves no trace here.
void trace_finished_frame(const World& world, const TraceSwitches& trace,
                          const FrameReport& frame) {
  if (trace.sprites) trace_sprites(world.sprites, frame.number);
  if (trace.scene) TOVA_DEBUG(kEngineLog, "[trace-scene] {}", summary(frame));
  if (trace.render) trace_render(frame);
  // A chosen frame wins over the general switch: with `debug_frame` at 30 only frame 30 is dumped,
  // whether `debug` is set or not.
  if (trace.debug_frame ? *trace.debug_frame == frame.number : trace.debug) print_debug_dump(frame);
}

std::vector<std::string> describe_draw_commands(const SceneFrame& scene) {
  std::vector<std::string> lines;
  for (const DrawCommand& command : scene.commands) {
    // The count of lines so far is the command's index, read before the new line is added. It runs
    // on across both kinds: solid_quad[0], sprite[1], sprite[2].
    lines.push_back(std::visit(
        [&](const auto& quad) { return describe_command(lines.size(), quad); }, command));
  }
  return lines;
}

}  // namespace tova
