/*
 * Turns the program's arguments into launch options, or answers a request for help or the version
 * on standard output. The options are tables of names, help texts and callbacks, and parsing and
 * the help both work from these tables. The callbacks hold references into one `LaunchOptions`, so
 * storing a value writes straight into the result. The tables are built before anything is stored,
 * which is why the defaults in the help are those of a fresh configuration. Help and version are
 * looked for first, then the arguments are taken in order, and the game folder is stored last.
 */
#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <span>

#include "base/ascii.h"
#include "platform/host/host.h"
#include "ui/input/key_bits.h"

namespace tova {
namespace {

// A greater width or height is refused, not cut down to this.
constexpr u32 kMaxWindowSide = 16384;

constexpr std::string_view kDescription =
    "Plays a visual novel made for the Quorvel engine family from its own files.";

constexpr std::string_view kEnvironmentHelp = R"(Environment:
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
a fault or on something unsupported.
)";

// Where the help's descriptions begin.
constexpr size_t kHelpColumn = 30;

// What an option does with its value, or with nothing for a flag: an error says what is wrong
// with the value, and the parser puts the option's name before it.
using Store = std::function<Result<>(std::string_view)>;

// `name` and `shape` are views and must point at text that outlives the table, as literals do;
// `help` owns its text because some of it is formatted on the spot.
struct Option {
  std::string_view name;
  std::string_view shape;  // of its value, in the help; empty for a flag, which takes none
  std::string help;
  // For a flag it is called with an empty view.
  Store store;
  // Lets the parser accept the option again, and adds "..." to its line in the help.
  bool repeats = false;
};

struct OptionGroup {
  std::string_view title;
  std::vector<Option> options;
};

// The options moved into their group: a list in braces would copy each, its help and its store.
template <typename... Options>
OptionGroup group_of(std::string_view title, Options&&... options) {
  OptionGroup group{title, {}};
  group.options.reserve(sizeof...(options));
  (group.options.push_back(std::forward<Options>(options)), ...);
  return group;
}

// Splits at the first comma: "12,34" gives x 12 and y 34, while "1,2,3" hands "2,3" to the second
// parse.
std::optional<Vec2i> parse_point(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto x = parse_integer<i32>(text.substr(0, comma));
  const auto y = parse_integer<i32>(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return Vec2i{*x, *y};
}

// The table of keys only vouches for the name; the name itself is kept, since that is what a key
// event carries.
std::optional<std::string> parse_key(std::string_view name) {
  if (!key_bit_for_name(name)) return std::nullopt;
  return std::string(name);
}

// `from_chars` takes no leading plus, so "+1.5" has to lose its sign first.
std::optional<float> parse_wheel(std::string_view text) {
  text = past_plus_sign(text);
  float delta = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, delta);
  // Text left over, as in "1.5x", is refused, and so are "inf" and "nan", which `from_chars` does
  // read.
  if (error != std::errc{} || stop != end || !std::isfinite(delta)) return std::nullopt;
  return delta;
}

// An empty path is refused here, so that a dump given as "5:" is an error.
std::optional<Path> parse_path(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return path_from_utf8(text);
}

// A repeatable option whose values are "FRAME:" and something that `parse` reads.
template <typename T>
Option frame_option(std::string_view name, std::string_view shape, std::vector<AtFrame<T>>& values,
                    std::optional<T> (*parse)(std::string_view), std::string help) {
  // `values` is held by reference and must outlive the option; `shape` and `parse` are copied into
  // the callback.
  const auto store = [=, &values](std::string_view text) -> Result<> {
    // Only the first colon splits, so "3:C:\a.png" is frame 3 and the path "C:\a.png". With no
    // colon at all, `substr` yields the whole text, and the empty `what` gets it refused below.
    const size_t colon = text.find(':');
    // A frame that is no number becomes 0, which no frame has, so that one test refuses both.
    const u64 frame = parse_integer<u64>(text.substr(0, colon)).value_or(0);
    const auto what = colon == text.npos ? std::nullopt : parse(text.substr(colon + 1));
    if (frame == 0 || !what)
      return fail("\"{}\" is not a valid {} (frames count from 1)", text, shape);
    values.push_back({frame, *what});
    return {};
  };
  return {name, shape, std::move(help), store, true};
}

// The first choice is the default.
template <typename T>
Option choice(std::string_view name, std::string_view shape, T& value,
              std::vector<std::pair<std::string_view, T>> choices, const std::string& help) {
  // The help shows this name as the default whatever `value` holds, so the first choice has to
  // match the configuration's initial value.
  const std::string_view first = choices.front().first;
  const auto store = [=, &value](std::string_view text) -> Result<> {
    // The text is lowered but the choices are not, so they must be written in lower case: "SJIS"
    // then finds "sjis".
    const auto found =
        std::ranges::find(choices, ascii_lower(text), &std::pair<std::string_view, T>::first);
    if (found == choices.end()) return fail("{} is none of {}", text, shape);
    value = found->second;
    return {};
  };
  return {name, shape, fmt::format("{} [{}]", help, first), store};
}

// `Target` need only accept assignment from what `path_from_utf8` gives, so an optional field
// would do as well as a plain one.
template <typename Target>
Option path(std::string_view name, Target& target, std::string help) {
  const auto store = [&target](std::string_view text) -> Result<> {
    target = path_from_utf8(text);
    return {};
  };
  return {name, "PATH", std::move(help), store};
}

// Both bounds are included: with 1 and 16384, as for `--width`, 0 and 16385 are refused and 16384
// is stored.
template <typename Target>
Option number(std::string_view name, Target& value, u32 least, u32 most, std::string help) {
  const auto store = [=, &value](std::string_view text) -> Result<> {
    const auto given = parse_integer<u32>(text);
    if (!given || *given < least || *given > most) {
      return fail("{} is no number from {} to {}", text, least, most);
    }
    value = *given;
    return {};
  };
  return {name, "N", std::move(help), store};
}

// The callback ignores its argument, because the parser has already refused a flag that was given
// a value.
Option flag(std::string_view name, bool& value, std::string help) {
  return {name, "", std::move(help), [&value](std::string_view) -> Result<> {
            value = true;
            return {};
          }};
}

// An empty name would be the current folder on Windows, and no folder elsewhere. A quote in the
// name is the end of the command line that "C:\games\some game\" (as completion gives it) took in:
// the backslash before the closing quote keeps the quote, and the options after it, in the name.
Result<> store_game_root(Path& root, std::string_view text) {
  if (text.empty()) return fail("GAME_ROOT: an empty name names no game folder; see tova --help");
  // Elsewhere a quote can be part of a folder's name, so the check is for Windows alone.
  if (kWindowsCommandLine && text.find('"') != std::string_view::npos) {
    return fail(
        "GAME_ROOT: the game folder's name {} holds a quote, which no name can: a backslash "
        "before a closing quote keeps the quote, and what follows, in the name; leave out the "
        "backslash at the end, or double it; see tova --help",
        text);
  }
  // Where the folder is, which tells a player more than a name relative to wherever the program
  // was started from, as a file manager or a shortcut chose.
  root = path_from_utf8(text);
  // With an error code `absolute` reports a failure instead of throwing, and `root` then keeps the
  // name as it was given.
  std::error_code unknown;
  if (Path whole = std::filesystem::absolute(root, unknown); !unknown) root = std::move(whole);
  return {};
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
  if (argument == "--help" || argument == "-h" || argument == "-?") return true;
  return kWindowsCommandLine && (argument == "/?" || equals_ignoring_case(argument, "/help"));
}

// The options refer to `config`, which must stay where it is while they are in use. Its defaults
// are written into the help texts here, so it must not have been changed by any option yet.
OptionGroup game_options(EngineConfig& config) {
  auto title = [&config](std::string_view text) -> Result<> {
    config.title = text;
    return {};
  };
  // `flag` can only set a bool to true, and this one has to be cleared.
  auto no_audio = [&config](std::string_view) -> Result<> {
    config.audio_enabled = false;
    return {};
  };
  return group_of(
      "Options",
      choice("--nls", "sjis|gbk|utf8", config.encoding,
             {{"sjis", TextEncoding::ShiftJis},
              {"gbk", TextEncoding::Gbk},
              {"utf8", TextEncoding::Utf8}},
             "The code page of the game's texts"),
      choice("--lang", "jp|cn|tc", config.language,
             {{"jp", TextLanguage::Jp}, {"cn", TextLanguage::Cn}, {"tc", TextLanguage::Tc}},
             "The language, in games that have several"),
      path("--font-file", config.font_file, "A TrueType face for what the game's fonts lack"),
      number("--width", config.window_width, 1, kMaxWindowSide, "The window's width [the game's]"),
      number("--height", config.window_height, 1, kMaxWindowSide,
             "The window's height [the game's]"),
      Option{"--title", "TEXT", fmt::format("The window's title [{}]", config.title), title},
      Option{"--no-audio", "", "Play no sound", no_audio},
      number("--script-budget", config.script_budget_per_frame, 0, UINT32_MAX,
             fmt::format("Instructions per frame [{}]", config.script_budget_per_frame)),
      number("--fixed-step-ms", config.fixed_step_ms, 1, UINT32_MAX,
             fmt::format("The length of a frame; overrides --frame-ms. The game's clock moves "
                         "{} ms at most a frame",
                         EngineConfig::kLongestStepMs)));
}

// Frame counts and lengths go to the configuration, injected input and dumps to the plan. Repeated
// values keep the order of the command line, which settles which of several waiting clicks that
// are due goes first.
OptionGroup diagnostic_options(LaunchOptions& options) {
  EngineConfig& config = options.config;
  DiagnosticPlan& plan = options.plan;
  return group_of(
      "Diagnostics (F is a frame, from 1; options with an F may repeat)",
      flag("--headless", options.headless, "Run without window or sound device, at full speed"),
      number(
          "--frames", config.diagnostic_frames, 0, UINT32_MAX,
          fmt::format("Stop after N frames [{} headless, else never]", config.diagnostic_frames)),
      number("--frame-ms", config.diagnostic_frame_ms, 1, UINT32_MAX,
             fmt::format("The length of a frame [{}]; the game's clock moves {} ms at most",
                         config.diagnostic_frame_ms, EngineConfig::kLongestStepMs)),
      frame_option("--click", "F:X,Y", plan.clicks, parse_point,
                   "Click the left button, in the game's own pixels"),
      frame_option("--click-when-hit", "F:X,Y", plan.clicks_when_hit, parse_point,
                   "The same, in the first frame from F on that has a button there"),
      frame_option("--key", "F:NAME", plan.keys, parse_key,
                   "Press a key: Enter, Space, Escape, ArrowUp, F1, A, 7, ...; Ctrl in frames "
                   "in a row is held"),
      frame_option("--wheel", "F:DELTA", plan.wheels, parse_wheel,
                   "Turn the wheel; negative is toward you"),
      frame_option("--dump", "F:PATH", plan.dumps, parse_path, "Write the frame as a PNG"));
}

OptionGroup trace_options(TraceSwitches& trace) {
  return group_of("Traces (all but --trace-input also need QEL_LOG=debug)",
                  flag("--trace-input", trace.input, "Input events and each frame's keys"),
                  flag("--trace-script", trace.script, "Each instruction and call"),
                  flag("--trace-text", trace.text, "The message window, each frame"),
                  flag("--trace-buttons", trace.buttons, "The buttons, each frame"),
                  flag("--trace-sprites", trace.sprites, "The sprites, each frame"),
                  flag("--trace-scene", trace.scene, "A summary of each frame's scene"),
                  flag("--trace-render", trace.render, "Each frame's textures and draw commands"));
}

void add_help_line(std::string& help, std::string_view left, std::string_view description) {
  const size_t start = help.size();
  help += "  ";
  help += left;
  // Pads to the column where descriptions begin: "  --width N" has 11 characters and gets 19
  // spaces. The inner minimum keeps the subtraction from wrapping around and leaves at least one
  // space, so a left side of 35 characters still stands apart from its description.
  help.append(kHelpColumn - std::min(kHelpColumn - 1, help.size() - start), ' ');
  help += description;
  help += '\n';
}

std::string help_text(std::span<const OptionGroup> groups) {
  std::string help =
      fmt::format("{}\nUsage: tova [OPTIONS] GAME_ROOT\n\nPositionals:\n", kDescription);
  add_help_line(help, "GAME_ROOT PATH REQUIRED", "The game's folder, which holds Script.src");
  for (const OptionGroup& group : groups) {
    help += fmt::format("\n{}:\n", group.title);
    // Comparing addresses picks out the first group. These two lines are written by hand because
    // neither option is in the tables: the parser answers both before it looks anything up.
    if (&group == groups.data()) {
      add_help_line(help, "-h,--help", "Print this help message and exit");
      add_help_line(help, "--version", "Print the program's version and exit");
    }
    for (const Option& option : group.options) {
      std::string left(option.name);
      if (!option.shape.empty())
        left += fmt::format(" {}{}", option.shape, option.repeats ? " ..." : "");
      add_help_line(help, left, option.help);
    }
  }
  help += '\n';
  help += kEnvironmentHelp;
  return help;
}

// Not through fmt::print, which throws where the output is closed.
void print(const std::string& text) { std::fputs(text.c_str(), stdout); }

// Names must match in full and in case. The pointer leads into `groups` and is good for as long as
// they are; null means that there is no such option.
const Option* find_option(std::span<const OptionGroup> groups, std::string_view name) {
  for (const OptionGroup& group : groups) {
    const auto found = std::ranges::find(group.options, name, &Option::name);
    if (found != group.options.end()) return &*found;
  }
  return nullptr;
}

// "-" alone is a name, as is "-1"; "--" ends the options.
bool is_option(std::string_view argument) {
  // The size is tested first, so `argument[1]` exists when it is read. An empty argument counts as
  // a name, and `store_game_root` then refuses it.
  return argument.size() > 1 && argument.starts_with('-') &&
         !(argument[1] >= '0' && argument[1] <= '9');
}

}  // namespace

// Each option takes its value from the same argument after "=", or from the next one, which then
// cannot begin with "--"; an option that does not repeat can be given once. The arguments after
// "--" are all names.
Result<std::variant<LaunchOptions, NothingToRun>> parse_command_line(int argc,
                                                                     const char* const* argv) {
  // Declared before the groups, whose callbacks write into it; it must not be moved from until the
  // last value is stored.
  LaunchOptions options;
  const OptionGroup groups[] = {game_options(options.config), diagnostic_options(options),
                                trace_options(options.config.trace)};
  // Skips the program's name. With an `argc` of 0 the minimum makes the range empty instead of
  // starting it past its end.
  const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
  // Without a "--" this is the number of arguments, and all of them are searched for options.
  const size_t options_end = std::ranges::find(arguments, "--") - arguments.begin();
  const auto before_end = std::span(arguments).first(options_end);
  // Help is given wherever it is asked for before "--", even in the place of a value, as in
  // "--title -h", and it hides mistakes in the other arguments.
  if (std::ranges::any_of(before_end, asks_for_help)) {
    print(help_text(groups));
    return NothingToRun{};
  }
  if (std::ranges::find(before_end, "--version") != before_end.end()) {
    print("tova " TOVA_VERSION "\n");
    return NothingToRun{};
  }

  std::optional<std::string_view> game_root;
  std::vector<std::string_view> seen;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Only the first "--" is dropped; a second one is taken as a name.
    if (i == options_end) continue;
    if (i > options_end || !is_option(argument)) {
      if (game_root) {
        return fail("{} is a second game folder, after {}; see tova --help", argument, *game_root);
      }
      game_root = argument;
      continue;
    }
    // The first "=" splits, so "--title=a=b" stores "a=b". Without one, `equals` is `npos` and the
    // name is the whole argument.
    const size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const Option* const option = find_option(groups, name);
    if (!option) return fail("{} is no option of tova; see tova --help", name);
    // `seen` compares names without their values, so "--width=800 --width 900" is caught too.
    if (!option->repeats && std::ranges::find(seen, name) != seen.end()) {
      return fail("{} is given more than once; see tova --help", name);
    }
    seen.push_back(name);
    std::string_view value;
    if (option->shape.empty()) {
      // The sign itself is what counts: "--headless=" is refused although nothing follows it.
      if (equals != std::string_view::npos) return fail("{} takes no value; see tova --help", name);
    } else if (equals != std::string_view::npos) {
      // May be empty: "--title=" passes on an empty text and does not reach for the next argument.
      value = argument.substr(equals + 1);
    } else if (i + 1 < options_end && !arguments[i + 1].starts_with("--")) {
      // Stepping `i` keeps the value from being read again as an argument of its own. One leading
      // dash is allowed, so "--title -x" stores "-x"; a value with two needs the "=" form.
      value = arguments[++i];
    } else {
      return fail("{} needs a value, {}; see tova --help", name, option->shape);
    }
    if (const Result<> stored = option->store(value); !stored) {
      return fail("{}: {}; see tova --help", name, stored.error());
    }
  }
  // Checked after the loop, so a mistake in an option is reported before a missing folder.
  if (!game_root) return fail("{}", kNoGameFolder);
  TOVA_TRY(store_game_root(options.config.game_root, *game_root));
  // The number of frames alone cannot show this, since it has a default that the user may also
  // type.
  options.frames_given = std::ranges::find(seen, "--frames") != seen.end();
  return options;
}

}  // namespace tova
