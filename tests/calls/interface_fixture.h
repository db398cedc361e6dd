// A game for testing what the player touches: it has a pointer to move, and a sheet to make buttons
// of. Unless a test writes a script the VM halts at once, so that queued points stay to be seen.
#pragma once

#include <gmock/gmock.h>

#include "assets/script_image.h"
#include "harness/test_game.h"
#include "ui/buttons/button_geometry.h"

namespace tova::test {

class InterfaceGame : public TestGame {
 public:
  using Arguments = std::vector<gamekit::Argument>;
  static constexpr u32 kNoName = 0x0FFFFFFF;

  // "sheet" has six rows of 100 x 20; the left tenth of each is transparent.
  explicit InterfaceGame(gamekit::ScriptOptions options = {}) : TestGame(options) {
    folder.write_png("sheet", gamekit::paint_image(100, 120, [](u32 x, u32 y) {
                       return x < 10 ? 0 : 0xFF000000 | y / 20;
                     }));
  }

  // A call with its arguments as the handler names them: the reverse of the order of pushing.
  ExtcallOutcome ask(gamekit::Callee callee, const Arguments& arguments = {}) {
    if (script.address() == kScriptHeaderBytes) {
      script.end();
      step();
    }
    return call(callee, {arguments.rbegin(), arguments.rend()});
  }
  i32 answer(gamekit::Callee callee, const Arguments& arguments = {}) {
    return std::get<Value>(ask(callee, arguments)).value;
  }

  // A button of 100 x 20. Its click point is 100 x group + 10 x index; enter adds 1 and leave 2.
  void add_button(ButtonKey key, Vec2i pos, u32 flags = button_flag::kOnPush, bool hover = false) {
    const i32 point = 100 * key.group + 10 * key.index;
    ask("btn_set", {key.group, key.index, "sheet", point, hover ? point + 1 : 0,
                    hover ? point + 2 : 0, flags});
    ask("btn_set_rect", {key.group, key.index, 100, 20, 100, 20});
    ask("btn_set_pos", {key.group, key.index, pos.x, pos.y});
  }

  ButtonState& buttons() { return runtime().buttons; }
  Sprite& sprite(ButtonKey key) {
    return world().sprites.sprites.at(buttons().buttons.at(key).handle);
  }
  i32 row(ButtonKey key) { return sprite(key).src_rect.top / 20; }

  void send(const EngineInput& event) { engine().dispatch_engine_input(event); }
  void point_at(double x, double y) { send(CursorEvent{x, y}); }
  void mouse(bool pressed, u16 button = MouseButtonEvent::kLeft) {
    send(MouseButtonEvent{button, pressed});
  }

  // The points queued in these frames, and before them.
  std::vector<u32> queued_in(int frames) {
    step(frames);
    const auto points = runtime().callback_ring.points();
    std::vector<u32> queued(points.begin(), points.end());
    runtime().callback_ring.clear();
    return queued;
  }

  // Those that a click queues, once every lock after it has run out.
  std::vector<u32> queued_by_click(int x, int y) {
    click(x, y);
    return queued_in(8);
  }
};

}  // namespace tova::test
