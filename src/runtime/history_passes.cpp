#include "runtime/history_passes.h"

#include "assets/script_image.h"
#include "ui/history/history_view.h"
#include "ui/message/display_text.h"

namespace tova {

HistorySources history_sources(const World& world) {
  const Runtime& runtime = world.runtime;
  return {runtime.history.backlog, runtime.text, runtime.fonts, world.strings()};
}

void append_history_record(World& world, const LineArgs& line) {
  const Runtime& runtime = world.runtime;
  History& history = world.runtime.history;
  if (!history.backlog.recording_enabled || names_nothing(line.text_id)) return;

  const HistoryRecord record{.line = line,
                             .saved_pc = saturating_sub<u32>(runtime.vm.pc, kScriptHeaderBytes),
                             .icon_mode = runtime.text.icon_mode,
                             .base_resource = runtime.text.base_resource,
                             .text_mode = runtime.text.text_mode,
                             .time_ms = runtime.clock_ms};
  const HistoryIconEntry icons{
      history.icons.secondary_enabled ? history.current_checkpoint_id : kNoCheckpoint,
      history.icons.face_shown};
  history.backlog.append(record, resolve_history_strings(world.strings(), line), icons);
}

void rasterize_history_text(World& world) {
  Runtime& runtime = world.runtime;
  show_history_window(runtime.history.window, history_sources(world), world.sprites,
                      runtime.stage.priority_cursor);
}

}  // namespace tova
