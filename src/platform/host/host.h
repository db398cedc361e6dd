// The answers of the computer that the program runs on. Nothing is cached.
#pragma once

#include <initializer_list>

#include "runtime/host_queries.h"

namespace tova {

class Host final : public HostQueries {
 public:
  std::optional<u32> query_system_info(u32 selector) const override;
  std::optional<u64> memory_status_query(u32 selector) const override;
  std::optional<u64> disk_free_query(u32 selector, const Path& path) const override;
  std::optional<u32> network_alive_query() const override;

 private:
  template <typename T>
  static std::optional<T> select(u32 selector, std::initializer_list<T> answers) {
    if (selector >= answers.size()) return std::nullopt;
    return answers.begin()[selector];
  }
};

// While it lives, the console shows the program's UTF-8 log and error lines as they are; then it
// gets back the code page that it had, as it belongs to the shell that started the program. Does
// nothing without a console, and nothing where consoles take UTF-8 anyway.
class Utf8ConsoleOutput {
#ifdef _WIN32
 public:
  Utf8ConsoleOutput();
  ~Utf8ConsoleOutput();
  Utf8ConsoleOutput(const Utf8ConsoleOutput&) = delete;
  Utf8ConsoleOutput& operator=(const Utf8ConsoleOutput&) = delete;

 private:
  u32 previous_code_page_ = 0;  // 0 when there is none to give back
#endif
};

}  // namespace tova
