#include "app/headless_loop.h"

namespace tova {

Result<> run_headless(Engine& engine, const LaunchOptions& options) {
  Diagnostics diagnostics(engine, options.plan, "[headless]");
  while (engine.frame().number < options.config.diagnostic_frames &&
         !engine.status().is_terminal()) {
    TOVA_TRY(diagnostics.run_frame());
  }
  return diagnostics.finish();
}

}  // namespace tova
