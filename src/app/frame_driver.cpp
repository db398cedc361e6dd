/*
 * Steps the engine one frame at a time with the planned input, and puts the end of a run into
 * words. `run_frame` sends the releases left by the frame before, then this frame's presses, and
 * only then lets the engine update. Each press queues its release in `releases_`, so a press in
 * the very last frame is never released. `finish` belongs after the last frame, since it measures
 * the dumps against the engine's frame number.
 */
#include "app/frame_driver.h"

#include "ui/buttons/button_geometry.h"

namespace tova {
namespace {

// The middle of a logical pixel in the window's units, which scales back to that very pixel.
double to_client(i32 logical, u32 logical_extent, u32 client_extent) {
  // The half goes away from zero: pixel 10 of 640 in a client 1280 wide gives 10.5 * 1280 / 640 =
  // 21, which scales back to 10.5, inside pixel 10. Likewise -1 becomes -1.5, which truncates to
  // -1.
  return (logical + (logical < 0 ? -0.5 : 0.5)) * client_extent / logical_extent;
}

}  // namespace

std::string in_words(const RuntimeStatus& status) {
  const std::string named = status.text.empty() ? "" : " (" + status.text + ")";
  const auto at = [&](std::string_view doing, std::string_view then = "") {
    return fmt::format("the script {} at 0x{:08X} in Script.src{}", doing, status.pc, then);
  };
  // Every kind listed returns from here but `NotBooted`, which falls through to the last line.
  switch (status.kind) {
    case RuntimeStatus::NotBooted: break;
    case RuntimeStatus::Running: return at("was still running");
    case RuntimeStatus::WaitFrame: return at("waits for time to pass");
    case RuntimeStatus::WaitClick: return at("waits for a click");
    case RuntimeStatus::Halted: return at("has ended");
    case RuntimeStatus::UnsupportedCommand:
      return at("stopped", fmt::format(" on instruction {}{}, which Tova does not support",
                                       status.opcode, named));
    case RuntimeStatus::UnsupportedExtcall:
      // A call stops the script when it cannot be carried out, most often for want of the values
      // it takes; a call that Tova lacks is passed over and does not stop it.
      return at("stopped", fmt::format(" on system call {}{}, which cannot be carried out as the "
                                       "script called it (too few values, or ones it cannot take)",
                                       status.call, named));
    case RuntimeStatus::Faulted: return at("stopped", " on a fault: " + status.text);
  }
  return "the script has not started";
}

std::vector<Path> FrameDriver::run_frame() {
  // The engine still has the number of the frame before, 0 ahead of the first.
  const u64 frame = engine_.frame().number + 1;
  inject(frame);
  engine_.update();
  engine_.finish_frame();
  std::vector<Path> paths;
  for (const auto& dump : plan_.dumps) {
    if (dump.frame == frame) paths.push_back(dump.what);
  }
  return paths;
}

Result<> FrameDriver::finish() const {
  const u64 frames = engine_.frame().number;
  // A click that found its button has been erased, so those still listed never did.
  for (const auto& waiting : plan_.clicks_when_hit) {
    fmt::print("{} click-when-hit at {},{} found no button\n", tag_, waiting.what.x,
               waiting.what.y);
  }
  fmt::print("{} After {} frame{} {}\n", tag_, frames, frames == 1 ? "" : "s",
             in_words(engine_.status()));
  for (const auto& dump : plan_.dumps) {
    // With 8 frames run, a dump for frame 10 fails the run; only the first such dump is named.
    if (dump.frame > frames) {
      return fail("cannot dump frame {}: the run ended with frame {}", dump.frame, frames);
    }
  }
  return {};
}

void FrameDriver::inject(u64 frame) {
  // Emptied before anything new is pressed, so that releases queued below wait for the next frame.
  const std::vector<EngineInput> releases = std::exchange(releases_, {});
  for (const EngineInput& release : releases) {
    // A release held back is dropped, not kept: the key loop below presses the same key again and
    // queues a new one.
    if (!stays_down(release, frame)) engine_.dispatch_engine_input(release);
  }

  for (const auto& point : plan_.clicks) {
    if (point.frame == frame) click(point.what);
  }
  // A click that waits must not merge with another, going down or coming up.
  if (releases.empty() && releases_.empty()) inject_click_when_hit(frame);

  for (const auto& key : plan_.keys) {
    if (key.frame != frame) continue;
    engine_.dispatch_engine_input(KeyEvent{key.what, true});
    releases_.emplace_back(KeyEvent{key.what, false});
  }
  for (const auto& wheel : plan_.wheels) {
    if (wheel.frame == frame) engine_.dispatch_engine_input(WheelEvent{wheel.what});
  }
}

// Ctrl does nothing unless it is held, so it stays down through frames in a row that name it.
bool FrameDriver::stays_down(const EngineInput& release, u64 frame) const {
  // Null for the release of a mouse button, which then never stays down.
  const auto* released = std::get_if<KeyEvent>(&release);
  const auto code = released ? key_bit_for_name(released->name) : std::nullopt;
  if (!code || code->bit != key_bit::kCtrl) return false;
  return std::ranges::any_of(plan_.keys, [&](const auto& key) {
    return key.frame == frame && key.what == released->name;
  });
}

void FrameDriver::inject_click_when_hit(u64 frame) {
  const World& world = engine_.world();
  // A point is due in any frame from its own on. The first one in plan order wins, and at most one
  // is clicked in a frame.
  const auto due = std::ranges::find_if(plan_.clicks_when_hit, [&](const AtFrame<Vec2i>& point) {
    return point.frame <= frame && hit_test_buttons(world.runtime.buttons, world.sprites,
                                                    world.assets, point.what, kAnyButton, true);
  });
  if (due == plan_.clicks_when_hit.end()) return;
  fmt::print("{} click-when-hit at {},{} in frame {}\n", tag_, due->what.x, due->what.y, frame);
  click(due->what);
  // Last, because erasing invalidates `due`.
  plan_.clicks_when_hit.erase(due);
}

void FrameDriver::click(Vec2i point) {
  const PixelSize client = engine_.world().input.client_size;
  const LogicalSize logical = engine_.logical_size();
  // The cursor moves before the button goes down, so that the press falls on the point.
  engine_.dispatch_engine_input(CursorEvent{to_client(point.x, logical.width, client.width),
                                            to_client(point.y, logical.height, client.height)});
  engine_.dispatch_engine_input(MouseButtonEvent{MouseButtonEvent::kLeft, true});
  releases_.emplace_back(MouseButtonEvent{MouseButtonEvent::kLeft, false});
}

}  // namespace tova
