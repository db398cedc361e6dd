/*
 * Runs frames back to back until the configured count, a terminal status or a close request,
 * writing each frame's dumps before the next frame starts.
 */
#include "app/headless_loop.h"

#include "app/close_watch.h"
#include "gfx/compositor.h"
#include "platform/frame_dump.h"

namespace tova {
namespace {

Result<> write_diagnostic_png(const Path& path, const FrameReport& frame) {
  const Result<> written = write_frame_dump_png(path, rasterize_frame(frame.scene, false));
  if (!written) return fail_because(written.error(), "cannot dump frame {}", frame.number);
  return {};
}

}  // namespace

Result<> run_headless(Engine& engine, const LaunchOptions& options, const CloseRequests& closing) {
  FrameDriver frames(engine, options.plan, "[headless]");
  // Given no window check, it starts no timer.
  const CloseWatch watch(engine, closing);
  while (engine.frame().number < options.config.diagnostic_frames &&
         !engine.status().is_terminal() && !closing.requested()) {
    for (const Path& path : frames.run_frame()) {
      // A failed write returns at once, without the closing line that `finish` prints.
      TOVA_TRY(write_diagnostic_png(path, engine.frame()));
    }
  }
  return frames.finish();
}

}  // namespace tova
