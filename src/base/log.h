// The leveled log on standard error. A record has a target, a path such as "qel_vm::runtime", by
// which the filter selects. While a level is off everywhere, its records cost one branch and their
// arguments are not evaluated.
#pragma once

#include <fmt/format.h>

#include <atomic>
#include <functional>
#include <string_view>

namespace tova::log {

enum class Level { Off, Error, Warn, Info, Debug };

// The target of the script runtime and its system calls. Others are named where they are used.
inline constexpr std::string_view kRuntime = "qel_vm::runtime";

// Takes comma-separated items, each a level ("warn"), a target with its level ("qel_vm=debug") or
// a bare target, which gets every level. The longest target that begins a record's target decides;
// without any, only errors pass.
void set_filter(std::string_view filter);

// Sends the records that pass the filter to `sink`; an empty one restores standard error. A message
// keeps its first 4 KiB, and says how many bytes it left out.
using Sink = std::function<void(Level, std::string_view target, std::string_view message)>;
void set_sink(Sink sink);

namespace detail {
inline std::atomic<Level> most_verbose = Level::Error;
bool passes_filter(Level level, std::string_view target);
[[gnu::cold]] void write_formatted(Level level, std::string_view target, fmt::string_view format,
                                   fmt::format_args args);

template <typename... Args>
void write(Level level, std::string_view target, fmt::format_string<Args...> format,
           Args&&... args) {
  write_formatted(level, target, format, fmt::make_format_args(args...));
}
}  // namespace detail

inline bool enabled(Level level, std::string_view target) {
  return level <= detail::most_verbose.load(std::memory_order_relaxed) &&
         detail::passes_filter(level, target);
}

}  // namespace tova::log

#define TOVA_LOG(level, target, ...)                                                            \
  (::tova::log::enabled(level, target) ? ::tova::log::detail::write(level, target, __VA_ARGS__) \
                                       : void())

#define TOVA_ERROR(target, ...) TOVA_LOG(::tova::log::Level::Error, target, __VA_ARGS__)
#define TOVA_WARN(target, ...) TOVA_LOG(::tova::log::Level::Warn, target, __VA_ARGS__)
#define TOVA_INFO(target, ...) TOVA_LOG(::tova::log::Level::Info, target, __VA_ARGS__)
#define TOVA_DEBUG(target, ...) TOVA_LOG(::tova::log::Level::Debug, target, __VA_ARGS__)

// A debug record of the runtime's target: the usual "[trace-...]" line.
#define TOVA_TRACE(...) TOVA_DEBUG(::tova::log::kRuntime, __VA_ARGS__)
