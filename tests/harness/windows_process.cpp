/*
 * Starts a program with `CreateProcessW` and waits for it to end, doing by hand what a shell does
 * elsewhere. `shell_words` cuts a command into words, which `run_windows_program` joins again into
 * the one quoted line that Windows takes. Beside that line it passes a block of variables and
 * three inheritable handles for the standard streams. Texts arrive as UTF-8 and are made wide on
 * the way.
 */
#ifdef _WIN32

#include "harness/windows_process.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tova::test {

// Quotes join what they touch, so a'b c'd is the one word "ab cd". Double quotes and backslashes
// are ordinary characters here, which leaves Windows paths whole.
std::vector<std::string> shell_words(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from `word`, so that '' still gives an empty word.
  bool in_word = false;
  bool quoted = false;
  for (const char c : command) {
    if (c == '\'') {
      quoted = !quoted;
      in_word = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\n')) {
      if (in_word) words.push_back(std::move(word));
      // A moved-from string has no specified content, so it is emptied before the next word.
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

namespace {

std::wstring wide(std::string_view text) { return path_from_utf8(text).native(); }

// As the C runtime splits a command line: quoted, with the backslashes before a quote doubled.
void append_argument(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  line += L'"';
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character is known. One before a quote becomes
    // three, 2 * 1 + 1, the last of which escapes the quote; before anything else they stay as
    // they are.
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

std::wstring name_of(std::wstring_view variable) {
  // The search starts at 1 because Windows keeps entries such as "=C:=C:\dir", whose name begins
  // with the sign itself.
  std::wstring name(variable.substr(0, variable.find(L'=', 1)));
  // Windows ignores case in these names, so a new PATH must replace an existing Path.
  std::ranges::transform(name, name.begin(), [](wchar_t c) { return towupper(c); });
  return name;
}

// This process's variables, less those that are given anew, then the new ones.
std::wstring environment_with(const std::vector<std::string>& variables) {
  std::vector<std::wstring> added;
  for (const std::string& variable : variables) added.push_back(wide(variable));
  std::wstring block;
  wchar_t* const own = GetEnvironmentStringsW();
  for (const wchar_t* entry = own; *entry != L'\0'; entry += wcslen(entry) + 1) {
    const bool replaced = std::ranges::any_of(
        added, [&](const std::wstring& variable) { return name_of(variable) == name_of(entry); });
    if (!replaced) block.append(entry).push_back(L'\0');
  }
  FreeEnvironmentStringsW(own);
  for (const std::wstring& variable : added) block.append(variable).push_back(L'\0');
  // Each entry ends with a zero, and one more ends the block.
  block.push_back(L'\0');
  return block;
}

class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {
    // `CreateFileW` reports failure with the first value, other calls with null. After a throw
    // here the destructor does not run, so no invalid handle is closed.
    if (handle_ == INVALID_HANDLE_VALUE || handle_ == nullptr) {
      throw std::runtime_error("cannot open a stream for a program");
    }
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { CloseHandle(handle_); }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

OwnedHandle inheritable_file(const Path& path, DWORD access, DWORD disposition) {
  // TRUE lets a child inherit the handle; it takes effect together with the TRUE passed to
  // `CreateProcessW`.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return OwnedHandle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

int run_windows_program(const Path& program, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& variables, const Path& out, const Path& log,
                        bool own_console) {
  std::wstring line;
  append_argument(line, program.native());
  for (const std::string& argument : arguments) append_argument(line, wide(argument));
  std::wstring environment = environment_with(variables);

  // Reading from NUL ends at once, so a program that reads its input does not hang.
  const OwnedHandle input = inheritable_file(L"NUL", GENERIC_READ, OPEN_EXISTING);
  const OwnedHandle output = inheritable_file(out, GENERIC_WRITE, CREATE_ALWAYS);
  const OwnedHandle errors = inheritable_file(log, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.get();
  startup.hStdOutput = output.get();
  startup.hStdError = errors.get();
  PROCESS_INFORMATION process{};
  // Wine has been seen to refuse a start now and then while many programs start at once; a
  // second try a moment later tells that apart from a program that cannot start at all.
  for (int attempt = 1;; ++attempt) {
    // `CreateProcessW` may write into the command line, hence the mutable string, and needs the
    // flag to read the variables as wide characters.
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT | (own_console ? CREATE_NEW_CONSOLE : 0),
                       environment.data(), nullptr, &startup, &process)) {
      break;
    }
    if (attempt == 2) {
      throw std::runtime_error("cannot start " + path_to_utf8(program) + ": Windows error " +
                               std::to_string(GetLastError()));
    }
    Sleep(1000);
  }
  // Closing this handle does not stop the thread; just the process handle is needed for the wait.
  CloseHandle(process.hThread);
  const OwnedHandle running(process.hProcess);
  WaitForSingleObject(running.get(), INFINITE);
  DWORD exit_code = 0;
  if (!GetExitCodeProcess(running.get(), &exit_code)) return -1;
  // Large codes turn negative: 0xC0000005, an access violation, comes back as -1073741819.
  return static_cast<int>(exit_code);
}

}  // namespace tova::test

#endif
