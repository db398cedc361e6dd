// Collects the log's messages for as long as it lives.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "base/log.h"

namespace tova::test {

class LogCapture {
 public:
  explicit LogCapture(std::string_view filter = "debug") {
    log::set_filter(filter);
    log::set_sink([this](log::Level, std::string_view, std::string_view message) {
      lines_.emplace_back(message);
    });
  }
  // The sink holds this object's address, so the object must stay where it was made; deleting the
  // copy rules out a move too.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture() {
    // The sink goes while lines_ still exists, as a message after that would be appended to a
    // destroyed vector.
    log::set_sink({});
    log::set_filter("");
  }

  const std::vector<std::string>& lines() const { return lines_; }

  // How many messages hold `text`.
  auto count(std::string_view text) const {
    return std::ranges::count_if(
        lines_, [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }
  bool contains(std::string_view text) const { return count(text) > 0; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace tova::test
