// The backlog with the window and the icons that show it.
#pragma once

#include "ui/history/backlog.h"
#include "ui/history/history_icons.h"
#include "ui/history/history_window.h"

namespace tova {

struct History {
  HistoryBacklog backlog;
  HistoryWindow window;
  HistoryIconState icons;
  i32 current_checkpoint_id = kNoCheckpoint;  // stamped on each new line
};

}  // namespace tova
