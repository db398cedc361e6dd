/*
 * Decides which log records pass and writes them, to a sink if one is set and otherwise to
 * standard error. The state is one Logger, made at its first use and guarded by its mutex.
 * set_filter fills its table of levels and publishes the most verbose of them, so that enabled can
 * turn a record away by one atomic load before passes_filter takes the lock. Records that pass
 * both go to write_formatted.
 */
#include "base/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "base/ascii.h"
#include "base/utf8.h"

namespace tova::log {
namespace {

constexpr size_t kMaxMessageBytes = 4096;

struct Logger {
  // Made for the first record that it writes: a run that logs nothing sets up no formatter.
  spdlog::logger& standard_error() {
    // The caller must hold the mutex: neither this check nor the _st sink does any locking.
    if (!writer) {
      writer.emplace("tova", std::make_shared<spdlog::sinks::stderr_sink_st>());
      writer->set_pattern("[%H:%M:%S.%e %l] %v");
      // The default level of spdlog, info, would drop debug records that the filter has let
      // through.
      writer->set_level(spdlog::level::trace);
    }
    return *writer;
  }

  std::mutex mutex;
  // Of the targets that begin a record's target, this order visits the longest first.
  std::map<std::string, Level, std::greater<>> levels{{"", Level::Error}};
  Sink sink;
  std::optional<spdlog::logger> writer;
};

Logger& logger() {
  static Logger instance;
  return instance;
}

std::optional<Level> parse_level(std::string_view name) {
  constexpr std::pair<std::string_view, Level> kNames[] = {
      {"off", Level::Off},   {"error", Level::Error}, {"warn", Level::Warn},
      {"info", Level::Info}, {"debug", Level::Debug}, {"trace", Level::Debug},
  };
  for (const auto& [known, level] : kNames) {
    if (equals_ignoring_case(name, known)) return level;
  }
  return std::nullopt;
}

spdlog::level::level_enum to_spdlog(Level level) {
  switch (level) {
    case Level::Warn: return spdlog::level::warn;
    case Level::Info: return spdlog::level::info;
    case Level::Debug: return spdlog::level::debug;
    default: return spdlog::level::err;
  }
}

}  // namespace

void set_filter(std::string_view filter) {
  const std::scoped_lock lock(logger().mutex);
  auto& levels = logger().levels;
  // Nothing of an earlier filter stays. The empty target begins every target, so passes_filter
  // finds an entry for each record.
  levels = {{"", Level::Error}};
  for (const std::string_view item : split(filter, ',')) {
    const size_t equals = item.find('=');
    const std::string name(trim_ascii(item.substr(0, equals)));
    if (equals != std::string_view::npos) {
      if (const auto level = parse_level(trim_ascii(item.substr(equals + 1))))
        levels[name] = *level;
    } else if (const auto level = parse_level(name)) {
      levels[""] = *level;
    } else if (!name.empty()) {
      levels[name] = Level::Debug;
    }
  }
  // For "warn,qel_vm=debug" this gives Debug: an info record of another target then passes the
  // atomic check, and passes_filter turns it away.
  Level most_verbose = Level::Off;
  for (const auto& [target, level] : levels) most_verbose = std::max(most_verbose, level);
  detail::most_verbose = most_verbose;
}

void set_sink(Sink sink) {
  const std::scoped_lock lock(logger().mutex);
  logger().sink = std::move(sink);
}

bool detail::passes_filter(Level level, std::string_view target) {
  const std::scoped_lock lock(logger().mutex);
  for (const auto& [prefix, allowed] : logger().levels) {
    if (target.starts_with(prefix)) return level <= allowed;
  }
  return false;
}

void detail::write_formatted(Level level, std::string_view target, fmt::string_view format,
                             fmt::format_args args) {
  // A record may quote what a game gave, a name or a text of megabytes: the line keeps its start.
  constexpr size_t kCharacterBytes = 4;  // room for the character that the cut may fall in
  std::string message(kMaxMessageBytes + kCharacterBytes, '\0');
  // The size is that of the whole text, even when the buffer is too short for it. Of 5000 ASCII
  // bytes, 4100 are stored, 4096 are kept, and the note says 904.
  const size_t length = fmt::vformat_to_n(message.data(), message.size(), format, args).size;
  message.resize(std::min(length, message.size()));
  if (length > kMaxMessageBytes) {
    message.resize(cut_to_bytes(message, kMaxMessageBytes).size());
    message += fmt::format("... ({} bytes more)", length - message.size());
  }
  // Formatting is done by now, so the lock covers only the output. A sink runs under this lock and
  // must neither log nor call set_sink, as the mutex is not recursive.
  const std::scoped_lock lock(logger().mutex);
  if (logger().sink) {
    logger().sink(level, target, message);
  } else {
    logger().standard_error().log(to_spdlog(level), "{}: {}", target, message);
  }
}

}  // namespace tova::log
