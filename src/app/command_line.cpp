#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <cmath>

#include "base/ascii.h"
#include "platform/host/host.h"
#include "ui/input/key_bits.h"

namespace tova {
namespace {

constexpr u32 kMaxWindowSide = 16384;

constexpr const char* kEnvironmentHelp = R"(Environment:
  QEL_LOG                     Log filter: error (the default), warn, info, debug, or TARGET=LEVEL,...
  QEL_RENDERER=software       Draw without the GPU
  QEL_RENDERER=opengl         Draw with OpenGL, even where it draws on the processor
  QEL_RENDER_DUMP=PATH        Write the first frame shown: PNG, or PPM when drawn in software
  QEL_MESSAGE_BOX=off         Tell the player what fails in the log alone, with no message box
  QEL_DEBUG=1                 Describe every frame on standard error
  QEL_DEBUG_FRAME=N           Describe frame N only
  DEBUG_VM=1                  Print each instruction, from DEBUG_VM_PC_START to DEBUG_VM_PC_END
  DEBUG_MEMDAT_WRITE=1        Report each write to the script's data memory

The exit code is 1 when the game cannot be loaded, a dump cannot be written, or the script stops on
a fault or on something unsupported.)";

std::optional<Vec2i> parse_point(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto x = parse_integer<i32>(text.substr(0, comma));
  const auto y = parse_integer<i32>(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return Vec2i{*x, *y};
}

std::optional<std::string> parse_key(std::string_view name) {
  if (!key_bit_for_name(name)) return std::nullopt;
  return std::string(name);
}

std::optional<float> parse_wheel(std::string_view text) {
  float delta = 0;
  if (!CLI::detail::lexical_cast(std::string(text), delta) || !std::isfinite(delta)) return {};
  return delta;
}

std::optional<Path> parse_path(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return path_from_utf8(text);
}

// A repeatable option whose values are "FRAME:" and something that `parse` reads.
template <typename T>
void add_frame_option(CLI::App& group, const std::string& name, const std::string& shape,
                      std::vector<AtFrame<T>>& values, std::optional<T> (*parse)(std::string_view),
                      const std::string& help) {
  const auto store = [=, &values](const std::vector<std::string>& texts) {
    for (const std::string_view text : texts) {
      const size_t colon = text.find(':');
      const u64 frame = parse_integer<u64>(text.substr(0, colon)).value_or(0);
      const auto what = colon == text.npos ? std::nullopt : parse(text.substr(colon + 1));
      if (frame == 0 || !what) {
        throw CLI::ValidationError(
            name, fmt::format("\"{}\" is not a valid {} (frames count from 1)", text, shape));
      }
      values.push_back({frame, *what});
    }
  };
  group.add_option_function<std::vector<std::string>>(name, store, help)
      ->type_name(shape)
      ->allow_extra_args(false);
}

// The first choice is the default.
template <typename T>
void add_choice(CLI::App& app, const std::string& name, T& value,
                const std::vector<std::pair<std::string, T>>& choices, const std::string& help) {
  std::string names;
  for (const auto& choice : choices) names += (names.empty() ? "" : "|") + choice.first;
  const auto store = [=, &value](const std::string& text) {
    const auto found =
        std::ranges::find(choices, ascii_lower(text), &std::pair<std::string, T>::first);
    if (found == choices.end()) throw CLI::ValidationError(name, text + " is none of " + names);
    value = found->second;
  };
  app.add_option_function<std::string>(name, store, help + " [" + choices.front().first + "]")
      ->type_name(names);
}

template <typename Target>
CLI::Option* add_path(CLI::App& app, const std::string& name, Target& path,
                      const std::string& help) {
  const auto store = [&path](const std::string& text) { path = path_from_utf8(text); };
  return app.add_option_function<std::string>(name, store, help)->type_name("PATH");
}

template <typename Target>
CLI::Option* add_number(CLI::App& app, const std::string& name, Target& value, u32 least, u32 most,
                        const std::string& help) {
  const auto store = [=, &value](const std::string& text) {
    const auto number = parse_integer<u32>(text);
    if (!number || *number < least || *number > most) {
      throw CLI::ValidationError(name,
                                 fmt::format("{} is no number from {} to {}", text, least, most));
    }
    value = *number;
  };
  return app.add_option_function<std::string>(name, store, help)->type_name("N");
}

// An empty name would be the current folder on Windows, and no folder elsewhere. A quote in the
// name is the end of the command line that "C:\games\some game\" (as completion gives it) took in:
// the backslash before the closing quote keeps the quote, and the options after it, in the name.
void store_game_root(Path& root, const std::string& text) {
  if (text.empty()) throw CLI::ValidationError("GAME_ROOT", "an empty name names no game folder");
  if (kWindowsCommandLine && text.find('"') != std::string::npos) {
    throw CLI::ValidationError(
        "GAME_ROOT",
        fmt::format("the game folder's name {} holds a quote, which no name can: a backslash "
                    "before a closing quote keeps the quote, and what follows, in the name; leave "
                    "out the backslash at the end, or double it",
                    text));
  }
  // Where the folder is, which tells a player more than a name relative to wherever the program
  // was started from, as a file manager or a shortcut chose.
  root = path_from_utf8(text);
  std::error_code unknown;
  if (Path whole = std::filesystem::absolute(root, unknown); !unknown) root = std::move(whole);
}

// In the words of a player who started the program with no game, as a double-click does.
constexpr std::string_view kNoGameFolder =
    kWindowsCommandLine
        ? "no game folder was given. To play a game, drop its folder, the one that holds "
          "Script.src, on tova.exe, or start tova.exe in a console with the folder's name after "
          "it: tova C:\\games\\story (tova /? lists the options)"
        : "no game folder was given. To play a game, start tova with its folder, the one that "
          "holds Script.src, after it: tova ~/games/story (tova --help lists the options)";

// The ways of asking for the help that a player may know from other programs. On Windows an
// argument that begins with a slash is an option, and no folder.
bool asks_for_help(std::string_view argument) {
  if (argument == "-?") return true;
  return kWindowsCommandLine && (argument == "/?" || equals_ignoring_case(argument, "/help"));
}

void add_game_options(CLI::App& app, EngineConfig& config) {
  app.add_option_function<std::string>(
         "GAME_ROOT",
         [&config](const std::string& text) { store_game_root(config.game_root, text); },
         "The game's folder, which holds Script.src")
      ->type_name("PATH")
      ->required();
  add_choice(
      app, "--nls", config.encoding,
      {{"sjis", TextEncoding::ShiftJis}, {"gbk", TextEncoding::Gbk}, {"utf8", TextEncoding::Utf8}},
      "The code page of the game's texts");
  add_choice(app, "--lang", config.language,
             {{"jp", TextLanguage::Jp}, {"cn", TextLanguage::Cn}, {"tc", TextLanguage::Tc}},
             "The language, in games that have several");
  add_path(app, "--font-file", config.font_file, "A TrueType face for what the game's fonts lack");
  add_number(app, "--width", config.window_width, 1, kMaxWindowSide,
             "The window's width [the game's]");
  add_number(app, "--height", config.window_height, 1, kMaxWindowSide,
             "The window's height [the game's]");
  app.add_option("--title", config.title, fmt::format("The window's title [{}]", config.title));
  app.add_flag_callback(
      "--no-audio", [&config] { config.audio_enabled = false; }, "Play no sound");
  add_number(app, "--script-budget", config.script_budget_per_frame, 0, UINT32_MAX,
             fmt::format("Instructions per frame [{}]", config.script_budget_per_frame));
  add_number(app, "--fixed-step-ms", config.fixed_step_ms, 1, UINT32_MAX,
             fmt::format("The length of a frame; overrides --frame-ms. The game's clock moves "
                         "{} ms at most a frame",
                         EngineConfig::kLongestStepMs));
}

void add_diagnostic_options(CLI::App& app, LaunchOptions& options) {
  EngineConfig& config = options.config;
  DiagnosticPlan& plan = options.plan;
  app.option_defaults()->group("Diagnostics (F is a frame, from 1; options with an F may repeat)");
  app.add_flag("--headless", options.headless, "Run without window or sound device, at full speed");
  add_number(
      app, "--frames", config.diagnostic_frames, 0, UINT32_MAX,
      fmt::format("Stop after N frames [{} headless, else never]", config.diagnostic_frames));
  add_number(app, "--frame-ms", config.diagnostic_frame_ms, 1, UINT32_MAX,
             fmt::format("The length of a frame [{}]; the game's clock moves {} ms at most",
                         config.diagnostic_frame_ms, EngineConfig::kLongestStepMs));
  add_frame_option(app, "--click", "F:X,Y", plan.clicks, parse_point,
                   "Click the left button, in the game's own pixels");
  add_frame_option(app, "--click-when-hit", "F:X,Y", plan.clicks_when_hit, parse_point,
                   "The same, in the first frame from F on that has a button there");
  add_frame_option(app, "--key", "F:NAME", plan.keys, parse_key,
                   "Press a key: Enter, Space, Escape, ArrowUp, F1, A, 7, ...; Ctrl in frames in a "
                   "row is held");
  add_frame_option(app, "--wheel", "F:DELTA", plan.wheels, parse_wheel,
                   "Turn the wheel; negative is toward you");
  add_frame_option(app, "--dump", "F:PATH", plan.dumps, parse_path, "Write the frame as a PNG");
}

void add_trace_options(CLI::App& app, TraceSwitches& trace) {
  app.option_defaults()->group("Traces (all but --trace-input also need QEL_LOG=debug)");
  app.add_flag("--trace-input", trace.input, "Input events and each frame's keys");
  app.add_flag("--trace-script", trace.script, "Each instruction and call");
  app.add_flag("--trace-text", trace.text, "The message window, each frame");
  app.add_flag("--trace-buttons", trace.buttons, "The buttons, each frame");
  app.add_flag("--trace-sprites", trace.sprites, "The sprites, each frame");
  app.add_flag("--trace-scene", trace.scene, "A summary of each frame's scene");
  app.add_flag("--trace-render", trace.render, "Each frame's textures and draw commands");
}

}  // namespace

Result<std::variant<LaunchOptions, NothingToRun>> parse_command_line(int argc,
                                                                     const char* const* argv) {
  LaunchOptions options;
  CLI::App app("Plays a visual novel made for the Quorvel engine family from its own files.",
               "tova");
  app.set_version_flag("--version", "tova " TOVA_VERSION);
  app.footer(kEnvironmentHelp);
  // On Windows the parser would take "/games/x" for an option named so, and a game root lost.
  app.allow_windows_style_options(false);
  add_game_options(app, options.config);
  add_diagnostic_options(app, options);
  add_trace_options(app, options.config.trace);
  std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  std::ranges::replace_if(arguments, asks_for_help, std::string("--help"));
  std::ranges::reverse(arguments);  // as the parser takes them
  try {
    app.parse(arguments);
  } catch (const CLI::Success& answered) {
    app.exit(answered);
    return NothingToRun{};
  } catch (const CLI::RequiredError& error) {
    if (app.count("GAME_ROOT") == 0) return fail("{}", kNoGameFolder);
    return fail("{}; see tova --help", error.what());
  } catch (const CLI::ParseError& error) {
    return fail("{}; see tova --help", error.what());
  }
  options.frames_given = app.count("--frames") > 0;
  return options;
}

}  // namespace tova
