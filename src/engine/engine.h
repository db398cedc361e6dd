// One loaded game, advanced a frame at a time. The engine knows no window and no real time: the
// shell feeds it input, calls `update`, and presents what `frame` then holds.
#pragma once

#include <functional>
#include <memory>

#include "engine/engine_config.h"
#include "engine/frame_step.h"
#include "runtime/host_queries.h"
#include "runtime/world.h"

namespace tova {

class Engine {
 public:
  static Result<std::unique_ptr<Engine>> load_engine(
      const EngineConfig& config,
      std::unique_ptr<const HostQueries> host = std::make_unique<HostQueries>(),
      std::unique_ptr<AudioOutput> audio_output = std::make_unique<VirtualOutput>());

  void dispatch_engine_input(const EngineInput& input);

  // Advances the virtual clock by the frame step and runs one frame. A fault of the script is
  // logged and shows in `status`; frames go on.
  void update();

  // Turns this frame's presses and releases into plain held state. Due after every update.
  void finish_frame();

  WindowRequests take_window_requests();

  // What the player is to be told since the shell last looked; each has gone to the log.
  std::vector<std::string> take_player_notices() { return world_.notices.take(); }

  // For when the game ends, by its end, its window's closing or a signal: saves that could not be
  // written are tried once more, and those still lost are told of: the run then fails.
  [[nodiscard]] Result<> write_held_saves();

  // From now on the script's share of a frame ends after any call once `asked`, asked when `raised`
  // is set, says that the game is to end, so that the frame in which the player closed it ends
  // soon.
  void end_frames_early_when(const std::atomic<bool>& raised, std::function<bool()> asked) {
    world_.work.end_early_when(raised, std::move(asked));
  }

  const FrameReport& frame() const { return frame_; }
  const RuntimeStatus& status() const { return world_.runtime.main.status; }
  LogicalSize logical_size() const { return world_.logical_size; }
  const EngineConfig& config() const { return config_; }
  World& world() { return world_; }

 private:
  explicit Engine(EngineConfig config) : config_(std::move(config)) {}

  EngineConfig config_;
  World world_;
  FrameReport frame_;
};

}  // namespace tova
