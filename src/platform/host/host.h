// The answers of the computer that the program runs on. Nothing is cached.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/host_queries.h"

namespace tova {

class Host final : public HostQueries {
 public:
  std::optional<u32> query_system_info(u32 selector) const override;
  std::optional<u64> memory_status_query(u32 selector) const override;
  std::optional<u64> disk_free_query(u32 selector, const Path& path) const override;
  std::optional<u32> network_alive_query() const override;
  std::chrono::seconds utc_offset(std::chrono::sys_seconds time) const override;

 private:
  template <typename T>
  static std::optional<T> select(u32 selector, std::initializer_list<T> answers) {
    if (selector >= answers.size()) return std::nullopt;
    return answers.begin()[selector];
  }
};

// The program's command line in UTF-8, as the command line parser reads it. Windows hands `main`
// its arguments in the system's code page unless the program's manifest asks for UTF-8, which
// Windows before 10 version 1903 ignore: there a Japanese folder name would arrive as Shift-JIS, or
// as question marks under another code page, and name no folder. So on Windows they are taken from
// the wide command line; elsewhere they are `main`'s own.
class Utf8Arguments {
 public:
  Utf8Arguments(int argc, const char* const* argv);
  Utf8Arguments(const Utf8Arguments&) = delete;  // the pointers lead into the texts
  Utf8Arguments& operator=(const Utf8Arguments&) = delete;
  int count() const { return static_cast<int>(pointers_.size()); }
  const char* const* values() const { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;  // empty where `main`'s own serve
  std::vector<const char*> pointers_;
};

// Windows' command lines: "/?" asks for help, and no name holds a double quote, so one in an
// argument is a quote that a backslash before it took into the name.
#ifdef _WIN32
inline constexpr bool kWindowsCommandLine = true;
#else
inline constexpr bool kWindowsCommandLine = false;
#endif

// Whether the program has a console that no other program shares, as one started from the desktop
// or a file manager has on Windows: what it prints there is gone when it ends. False elsewhere.
bool is_alone_in_its_console();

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
