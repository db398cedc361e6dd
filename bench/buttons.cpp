// The buttons' input pass over a full screen of them, with the cursor on one.
#include <benchmark/benchmark.h>

#include "ui/buttons/button_definition.h"
#include "ui/buttons/button_ops.h"
#include "ui/buttons/button_pass.h"

namespace tova {
namespace {

void input_pass_of_128_buttons(benchmark::State& state) {
  const auto groups = static_cast<i32>(state.range(0));
  ButtonState buttons;
  HoldBudget budget;
  SpriteStore sprites{budget};
  CallbackRing callbacks;
  AudioBackend audio;
  const CoreAssets assets;
  for (i32 i = 0; i < 128; ++i) {
    // With 16 groups button 17 falls in group 1; with one group they all share group 0.
    const ButtonKey key{i % groups, i};
    define_button(buttons, sprites, {}, 0,
                  {.key = key, .name = "bk_white", .entry_flag = button_flag::kPixelTest});
    // Eight columns 140 apart and sixteen rows 40 apart: button 127 stands at (980, 600).
    move_buttons(buttons, sprites, key, {i % 8 * 140, i / 8 * 40});
  }
  InputState input;
  // This is 40 right of and 20 below the corner of button 60, which stands at (560, 280).
  input.apply_event(CursorEvent{600, 300});
  const ButtonContext context{buttons, sprites, callbacks, audio, assets};
  for (auto _ : state) benchmark::DoNotOptimize(update_buttons_input(context, input, false));
}
BENCHMARK(input_pass_of_128_buttons)->ArgName("groups")->Arg(1)->Arg(16);

}  // namespace
}  // namespace tova
