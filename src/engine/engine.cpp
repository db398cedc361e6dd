/*
 * Loads a game into a World and then moves it on one frame per `update`. Loading runs in two
 * steps, files first and then the runtime that is built from them, and a failure in either gives
 * the caller an error and no engine. Afterwards input events gather in the world, `update` runs
 * the frame's passes over them, and `finish_frame` closes that input. Requests to the window wait
 * in the runtime until they are taken.
 */
#include "engine/engine.h"

#include "assets/script_image.h"
#include "audio/sound_levels.h"
#include "base/environment.h"
#include "base/log.h"
#include "engine/frame_traces.h"
#include "runtime/savepoints.h"
#include "runtime/text_passes.h"

namespace tova {
namespace {

// A game without one runs on defaults.
IniDocument open_system_ini(const AssetResolver& resolver) {
  const auto file = resolver.read_asset("SYSTEM.INI", ini_file_bound);
  if (!file) {
    TOVA_WARN(log::kRuntime, "[trace-assets] SYSTEM.INI open failed: {}", file.error());
    return {};
  }
  return parse_ini_text(decode_text_lossy(resolver.encoding(), file->bytes));
}

// The core assets are read through the resolver, so it has to be in its place in the world, and
// tied to the world's work account, before they are loaded.
Result<> load_files(World& world, const EngineConfig& config) {
  world.resolver =
      TOVA_TRY(AssetResolver::open(config.game_root, config.encoding, config.language));
  world.resolver.charge_work_to(world.work);
  world.assets = TOVA_TRY(load_core_assets(world.resolver));
  return {};
}

// Needs the script and memory data that `load_files` left in the world. The logical size comes
// from `runtime.system_ini`, so it is read after the ini has been applied.
Result<> boot_runtime(World& world, const EngineConfig& config) {
  const ScriptHeader header = TOVA_TRY(parse_script_header(world.assets.script));
  Runtime& runtime = world.runtime;
  runtime.main.pc = runtime.vm.entry_pc = header.entry_pc;
  runtime.main.status = {RuntimeStatus::Running, header.entry_pc};
  runtime.vm.tracer = Tracer::from_environment(config.trace.script);
  runtime.vm.memdat = words_from_bytes(world.assets.mem_dat);
  runtime.random = RandomTable::from_clock();
  runtime.text_language = config.language;
  set_profile_mode(world.sprites, world.assets.newer_dialect);

  apply_system_ini(world, open_system_ini(world.resolver));
  load_bitmap_fonts(world, config.font_file);
  world.logical_size = graphics_config(runtime.system_ini);
  load_portable_system_data(system_data(world), world.resolver.game_root());
  return {};
}

}  // namespace

Result<std::unique_ptr<Engine>> Engine::load_engine(const EngineConfig& config,
                                                    std::unique_ptr<const HostQueries> host,
                                                    std::unique_ptr<AudioOutput> audio_output) {
  std::unique_ptr<Engine> engine(new Engine(config));
  // Set in the engine's own copy, where the environment replaces what the caller's config said.
  engine->config_.trace.debug = env_text("QEL_DEBUG") == "1";
  engine->config_.trace.debug_frame = env_u32("QEL_DEBUG_FRAME");
  World& world = engine->world_;
  world.host = std::move(host);
  Result<> loaded;
  try {
    loaded = load_files(world, config);
    if (loaded) loaded = boot_runtime(world, config);
  } catch (const std::bad_alloc&) {
    loaded = fail("there is not enough memory for it");
  }
  if (!loaded) {
    return fail_because(loaded.error(), "cannot load the game in {}",
                        path_to_utf8(config.game_root));
  }
  // Reached only by a game that has loaded; the levels below are applied with or without an
  // output.
  if (config.audio_enabled) world.audio.open_output(std::move(audio_output));
  apply_persisted_audio_levels(world.runtime.sound, world.audio, world.assets.newer_dialect);
  // Until a window says otherwise, the cursor moves in the game's own pixels.
  engine->dispatch_engine_input(ResizeEvent{world.logical_size.width, world.logical_size.height});
  update_frame_geometry(world.input, world.logical_size.width, world.logical_size.height);
  return engine;
}

// An event is traced under the number of the coming frame, since `engine_frame_step` counts up
// before it reads input: events before the first update show frame 1.
void Engine::dispatch_engine_input(const EngineInput& input) {
  if (config_.trace.input) trace_input_event(input, frame_.number + 1);
  if (const auto* focus = std::get_if<FocusEvent>(&input)) {
    world_.runtime.system.window.focused = focus->focused;
  } else {
    world_.input.apply_event(input);
  }
}

// What runs out of memory outside a call, in a pass of the frame, ends that frame alone: the next
// one starts from what the passes before had done.
void Engine::update() {
  try {
    engine_frame_step(world_, config_, frame_);
  } catch (const std::bad_alloc&) {
    TOVA_WARN(log::kRuntime, "frame {} was cut short: there is not enough memory for it",
              frame_.number);
  }
  // The script reads the mode back, with or without a window to take the request.
  WindowSettings& window = world_.runtime.system.window;
  // With no request the mode stays as it was. The request itself is left for
  // `take_window_requests`.
  window.aspect_mode = window.requests.aspect_mode.value_or(window.aspect_mode);
}

// The member hides the free function of the same name, so the call must be qualified.
void Engine::finish_frame() { tova::finish_frame(world_.input); }

Result<> Engine::write_held_saves() { return tova::write_held_saves(world_); }

// Leaves an empty set behind, so that a request is handed over once.
WindowRequests Engine::take_window_requests() {
  return std::exchange(world_.runtime.system.window.requests, {});
}

}  // namespace tova
