// The real program on the sample game, as a player meets it: started from nothing until its first
// picture is shown, then playing its opening, and at rest in its window. A figure is the median of
// several runs, as the machine may be busy with other work.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>

#include "counting_loop.h"
#include "harness/sample_game.h"
#include "harness/virtual_display.h"

namespace tova {
namespace {

using Clock = std::chrono::steady_clock;
using test::SampleGame;
using test::VirtualDisplay;

double seconds_between(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double>(end - start).count();
}

double seconds_of(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

struct Usage {
  double seconds = 0;      // until it ended
  double cpu_seconds = 0;  // its own and the kernel's for it
  double peak_mib = 0;
  double page_faults = 0;  // minor and major
};

// The real program, with its log thrown away, and its standard output too unless it is `read`.
// The shell hands its process on to the program, so the usage is the program's own.
class Program {
 public:
  enum Output { Discarded, Read };

  Program(const std::string& environment, const SampleGame& game, const std::string& options,
          Output output = Discarded)
      : command_(fmt::format("exec env {} '{}' '{}' {} {} 2>/dev/null", environment, TOVA_PROGRAM,
                             game.folder.root().string(), options,
                             output == Discarded ? ">/dev/null" : "")) {
    int ends[2] = {-1, -1};
    if (output == Read && pipe(ends) != 0) throw std::runtime_error("cannot make a pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("cannot start the program");
    if (pid_ == 0) {
      if (output == Read) dup2(ends[1], STDOUT_FILENO);
      execl("/bin/sh", "sh", "-c", command_.c_str(), nullptr);
      _exit(EXIT_FAILURE);
    }
    if (output == Read) {
      close(ends[1]);
      output_.reset(fdopen(ends[0], "r"));
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Clock::time_point start() const { return start_; }

  // Reads its output until a line that begins so; false when it ends first.
  bool await_line(std::string_view start) {
    std::array<char, 512> line{};
    while (std::fgets(line.data(), line.size(), output_.get())) {
      if (std::string_view(line.data()).starts_with(start)) return true;
    }
    return false;
  }

  double cpu_seconds_so_far() const {
    std::ifstream stat(fmt::format("/proc/{}/stat", pid_));
    std::string field;
    for (int skipped = 0; skipped < 13; ++skipped) stat >> field;  // up to the times in user mode
    double user = 0, kernel = 0;
    stat >> user >> kernel;
    return (user + kernel) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  Usage wait() const {
    int status = 0;
    rusage usage{};
    if (wait4(pid_, &status, 0, &usage) != pid_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      throw std::runtime_error("the program failed: " + command_);
    }
    return {.seconds = seconds_between(start_, Clock::now()),
            .cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime),
            .peak_mib = static_cast<double>(usage.ru_maxrss) / 1024};
  }

 private:
  std::string command_;
  Clock::time_point start_ = Clock::now();
  pid_t pid_ = -1;
  std::unique_ptr<FILE, decltype(&std::fclose)> output_{nullptr, std::fclose};
};

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

struct Presenter {
  const char* environment = nullptr;  // none for a headless run
  const char* options = "";
};
constexpr Presenter kHeadless{};
constexpr Presenter kSoftware{"QEL_RENDERER=software"};
constexpr Presenter kOpenGl{"QEL_RENDERER=opengl"};
// Whichever the program chooses for this machine.
constexpr Presenter kChosen{"QEL_RENDERER="};
// In a window half as large again as the game's picture, which smooths what it magnifies.
constexpr Presenter kSoftware1080p{"QEL_RENDERER=software", "--width 1920 --height 1080"};
constexpr Presenter kOpenGl1080p{"QEL_RENDERER=opengl", "--width 1920 --height 1080"};

// Sound goes to SDL's silent device, which takes the mixed samples as a real one would.
std::string window_environment(const VirtualDisplay& display, const Presenter& presenter) {
  return fmt::format("DISPLAY={} SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy {}", display.name(),
                     presenter.environment);
}

// A white screen, which the window leaves as it is until the program shows its first frame: the
// title's fade begins in black. Closing the window paints the screen white again.
class WatchedScreen {
 public:
  bool is_blank() const { return test::rgba_at(display_.screenshot(), 640, 360) == kWhite; }

  void await(bool blank) const {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    while (is_blank() != blank) {
      if (Clock::now() > deadline) throw std::runtime_error("the screen did not change");
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

  const VirtualDisplay& display() const { return display_; }

 private:
  static constexpr test::Rgba kWhite{255, 255, 255, 255};
  VirtualDisplay display_{{1280, 720}, "-wr"};
};

// From the start of the process until its first frame is shown. The CPU time and the memory are
// those of a run that closes right after that frame. A window is watched in another run, which
// stays open long enough to be seen.
void first_frame(benchmark::State& state, const Presenter& presenter) {
  constexpr int kRuns = 11;
  const SampleGame game;
  const std::optional<WatchedScreen> screen =
      presenter.environment ? std::make_optional<WatchedScreen>() : std::nullopt;
  const std::string environment =
      screen ? window_environment(screen->display(), presenter) : std::string();
  const std::string options = screen ? "--frames {}" : "--headless --frames {}";
  for (auto _ : state) {
    std::vector<double> seconds, cpu_seconds, peak_mib;
    for (int run = 0; run < kRuns; ++run) {
      const Usage usage = Program(environment, game, fmt::format(fmt::runtime(options), 1)).wait();
      cpu_seconds.push_back(usage.cpu_seconds);
      peak_mib.push_back(usage.peak_mib);
      if (!screen) {
        seconds.push_back(usage.seconds);
        continue;
      }
      screen->await(true);
      const Program watched(environment, game, fmt::format(fmt::runtime(options), 60));
      screen->await(false);
      seconds.push_back(seconds_between(watched.start(), Clock::now()));
      watched.wait();
    }
    state.counters["ms"] = median(seconds) * 1000;
    state.counters["cpu_ms"] = median(cpu_seconds) * 1000;
    state.counters["MiB"] = median(peak_mib);
  }
}
BENCHMARK_CAPTURE(first_frame, headless, kHeadless)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(first_frame, software, kSoftware)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(first_frame, opengl, kOpenGl)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(first_frame, chosen, kChosen)->Iterations(1)->Unit(benchmark::kSecond);

// The sample read through to both endings in 6,000 frames headless, a page turned every 50 frames:
// the play whose instructions docs/performance.md counts.
void read_through_headless(benchmark::State& state) {
  constexpr int kRuns = 5;
  std::string options = "--headless --frames 6000";
  const auto click = [&](const char* how, int frame, Vec2i at) {
    options += fmt::format(" --{} {}:{},{}", how, frame, at.x, at.y);
  };
  click("click-when-hit", 1, SampleGame::kStart);
  for (int frame = 150; frame < 2450; frame += 50)
    click("click", frame, SampleGame::kClimbTheTower);
  click("click-when-hit", 2450, SampleGame::kStart);
  for (int frame = 2550; frame < 6000; frame += 50)
    click("click", frame, SampleGame::kGoToTheBeach);
  for (auto _ : state) {
    std::vector<double> cpu_seconds, peak_mib;
    for (int run = 0; run < kRuns; ++run) {
      const SampleGame game;
      const Usage usage = Program("", game, options).wait();
      cpu_seconds.push_back(usage.cpu_seconds);
      peak_mib.push_back(usage.peak_mib);
    }
    state.counters["cpu_ms"] = median(cpu_seconds) * 1000;
    state.counters["times_real_time"] = 6000 * 0.016 / median(cpu_seconds);  // 16 ms a frame
    state.counters["MiB"] = median(peak_mib);
  }
}
BENCHMARK(read_through_headless)->Iterations(1)->Unit(benchmark::kSecond);

// The opening of the story, clicked through, with the music playing: the title fading in from
// black and a figure fading in over the scene, and three lines being revealed. The frames are
// found in the program's trace of its input, which it writes as each frame begins, and a figure
// is the CPU time that a part takes per second of play.
void window_playing(benchmark::State& state, const Presenter& presenter) {
  constexpr int kRuns = 5;
  using Frames = std::pair<u64, u64>;  // from the first up to the second
  const std::map<std::string, std::vector<Frames>> parts = {
      {"crossfade_core_percent", {{10, 52}, {604, 632}}},
      {"reveal_core_percent", {{126, 232}, {406, 520}, {640, 724}}}};
  const VirtualDisplay display({1920, 1080});
  for (auto _ : state) {
    std::map<std::string, std::vector<double>> figures;
    for (int run = 0; run < kRuns; ++run) {
      const SampleGame game;
      Program program(window_environment(display, presenter), game,
                      fmt::format("--frames 740 --trace-input --click-when-hit 1:{},{} "
                                  "--click 400:640,300 --click 600:640,300 {}",
                                  SampleGame::kStart.x, SampleGame::kStart.y, presenter.options),
                      Program::Read);
      struct Moment {
        double cpu_seconds = 0;
        Clock::time_point when;
      };
      std::map<u64, Moment> moments;
      for (const auto& [name, spans] : parts) {
        for (const auto& [first, end] : spans) moments[first], moments[end];
      }
      for (auto& [frame, moment] : moments) {
        if (!program.await_line(fmt::format("[trace-input] frame={} ", frame))) {
          return state.SkipWithError("the program ended early");
        }
        moment = {program.cpu_seconds_so_far(), Clock::now()};
      }
      while (program.await_line("")) {
      }
      program.wait();
      for (const auto& [name, spans] : parts) {
        double cpu_seconds = 0, seconds = 0;
        for (const auto& [first, end] : spans) {
          cpu_seconds += moments[end].cpu_seconds - moments[first].cpu_seconds;
          seconds += seconds_between(moments[first].when, moments[end].when);
        }
        figures[name].push_back(100 * cpu_seconds / seconds);
      }
    }
    for (const auto& [name, values] : figures) state.counters[name] = median(values);
  }
}
BENCHMARK_CAPTURE(window_playing, software, kSoftware)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_playing, opengl, kOpenGl)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_playing, chosen, kChosen)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_playing, software_1080p, kSoftware1080p)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_playing, opengl_1080p, kOpenGl1080p)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// A whole process, started without a shell, from its start until it has ended; its output is
// thrown away.
Usage run_alone(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const int output : {STDOUT_FILENO, STDERR_FILENO}) {
    posix_spawn_file_actions_addopen(&actions, output, "/dev/null", O_WRONLY, 0);
  }
  const Clock::time_point start = Clock::now();
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (failed != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    throw std::runtime_error("cannot run " + arguments[0]);
  }
  return {.seconds = seconds_between(start, Clock::now()),
          .cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime),
          .peak_mib = static_cast<double>(usage.ru_maxrss) / 1024,
          .page_faults = static_cast<double>(usage.ru_minflt + usage.ru_majflt)};
}

// Lua 5.4's own interpreter is the yardstick of two things: starting a game whose script ends at
// once, headless, against the interpreter starting on nothing, and the counting loop of the script
// benchmark. The four run in turns, as whole processes. The ratios are of the processes' own time,
// which other work on the machine does not count in ("cpu"), and of the time from the start to the
// end ("wall"), with each one's start taken off for the loop's, and the starts' page faults.
void against_lua(benchmark::State& state) {
  constexpr int kRuns = 15;
  test::TestGame empty;
  empty.script.end();
  empty.write_script();
  test::TestGame loop;
  bench::write_counting_loop(loop.script);
  loop.write_script();
  const std::string lua_loop = (loop.temp / "count.lua").string();
  std::ofstream(lua_loop) << bench::kLuaLoop << "assert(count(" << bench::kRounds << ") == 1)\n";
  const auto headless = [](const test::TestGame& game, u64 budget) {
    return std::vector<std::string>{
        TOVA_PROGRAM, game.folder.root().string(), "--headless",          "--frames",
        "1",          "--script-budget",           std::to_string(budget)};
  };
  const std::vector<std::vector<std::string>> programs = {
      headless(empty, 16384),
      {"lua5.4", "-e", ""},
      headless(loop, 2 * bench::kLoopInstructions),
      {"lua5.4", lua_loop}};
  for (auto _ : state) {
    std::vector<std::vector<double>> seconds(programs.size()), cpu_seconds(programs.size()),
        page_faults(programs.size());
    for (int run = 0; run < kRuns; ++run) {
      for (size_t i = 0; i < programs.size(); ++i) {
        const Usage usage = run_alone(programs[i]);
        seconds[i].push_back(usage.seconds);
        cpu_seconds[i].push_back(usage.cpu_seconds);
        page_faults[i].push_back(usage.page_faults);
      }
    }
    std::vector<double> ms, cpu_ms;
    for (const auto& figures : seconds) ms.push_back(median(figures) * 1000);
    for (const auto& figures : cpu_seconds) cpu_ms.push_back(median(figures) * 1000);
    state.counters["start_cpu_ms"] = cpu_ms[0];
    state.counters["lua_start_cpu_ms"] = cpu_ms[1];
    state.counters["start_cpu_times_lua"] = cpu_ms[0] / cpu_ms[1];
    state.counters["start_page_faults"] = median(page_faults[0]);
    state.counters["lua_start_page_faults"] = median(page_faults[1]);
    state.counters["loop_cpu_ms"] = cpu_ms[2];
    state.counters["lua_loop_cpu_ms"] = cpu_ms[3];
    state.counters["loop_cpu_times_lua"] = cpu_ms[2] / cpu_ms[3];
    state.counters["start_wall_times_lua"] = ms[0] / ms[1];
    state.counters["loop_wall_times_lua"] = (ms[2] - ms[0]) / (ms[3] - ms[1]);
  }
}
BENCHMARK(against_lua)->Iterations(1)->Unit(benchmark::kSecond);

// Waiting for a click under the first line, with the music playing.
void window_at_rest(benchmark::State& state, const Presenter& presenter) {
  constexpr std::chrono::seconds kUntilAtRest{6}, kAtRest{10};  // the line takes 3 seconds
  const SampleGame game;
  const VirtualDisplay display;
  for (auto _ : state) {
    const Program program(window_environment(display, presenter), game,
                          fmt::format("--frames 1250 --click-when-hit 1:{},{}",
                                      SampleGame::kStart.x, SampleGame::kStart.y));
    std::this_thread::sleep_until(program.start() + kUntilAtRest);
    const double before = program.cpu_seconds_so_far();
    std::this_thread::sleep_for(kAtRest);
    const double after = program.cpu_seconds_so_far();
    state.counters["core_percent"] = 100 * (after - before) / kAtRest.count();
    state.counters["MiB"] = program.wait().peak_mib;
  }
}
BENCHMARK_CAPTURE(window_at_rest, software, kSoftware)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_at_rest, opengl, kOpenGl)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_at_rest, chosen, kChosen)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tova
