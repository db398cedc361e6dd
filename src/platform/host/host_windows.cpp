/*
 * Answers the runtime's questions about the machine through Win32, and prepares the command line
 * and console for UTF-8. Each query asks the system afresh and gives no value when the call fails,
 * while `utc_offset` falls back to zero. Where a query takes a selector, it is an index into a
 * list of answers, so the order of each list is part of its meaning.
 */
#ifdef _WIN32

#include <windows.h>
// This one needs the types of the one above.
#include <sensapi.h>
#include <shellapi.h>

#include "base/text_encoding.h"
#include "platform/host/host.h"

namespace tova {

std::optional<u32> Host::query_system_info(u32 selector) const {
  constexpr u32 kEdition = 8;
  OSVERSIONINFOEXW v{};
  // Windows reads the size to tell which form of the structure it is given, so it must be set
  // before the call.
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&v))) return std::nullopt;
  DWORD edition = 0;
  // The edition needs a call of its own, made for selector 8 alone, so its failure cannot spoil
  // the other answers.
  if (selector == kEdition && !GetProductInfo(v.dwMajorVersion, v.dwMinorVersion,
                                              v.wServicePackMajor, v.wServicePackMinor, &edition)) {
    return std::nullopt;
  }
  return select<u32>(
      selector, {v.dwMajorVersion, v.dwMinorVersion, v.dwBuildNumber, v.dwPlatformId,
                 v.wServicePackMajor, v.dwMinorVersion, v.wSuiteMask, v.wProductType, edition});
}

std::optional<u64> Host::memory_status_query(u32 selector) const {
  MEMORYSTATUSEX m{};
  m.dwLength = sizeof m;
  if (!GlobalMemoryStatusEx(&m)) return std::nullopt;
  return select<u64>(selector, {m.dwMemoryLoad, m.ullTotalPhys, m.ullAvailPhys, m.ullTotalPageFile,
                                m.ullAvailPageFile, m.ullTotalVirtual, m.ullAvailVirtual,
                                m.ullAvailExtendedVirtual});
}

std::optional<u64> Host::disk_free_query(u32 selector, const Path& path) const {
  ULARGE_INTEGER available, total, free;
  // `c_str` would end at an embedded null, and the query would then answer for a different,
  // shorter path.
  if (path.native().find(L'\0') != std::wstring::npos ||
      !GetDiskFreeSpaceExW(path.c_str(), &available, &total, &free)) {
    return std::nullopt;
  }
  // The first figure is what the calling user may still take, which a quota can hold below the
  // free space of the third.
  return select<u64>(selector, {available.QuadPart, total.QuadPart, free.QuadPart});
}

std::optional<u32> Host::network_alive_query() const {
  DWORD flags = 0;
  // `IsNetworkAlive` gives false both for no network and for failure. Only the last error tells
  // them apart, so an older one must be cleared first.
  SetLastError(ERROR_SUCCESS);
  const bool alive = IsNetworkAlive(&flags);
  if (GetLastError() != ERROR_SUCCESS) return std::nullopt;
  return alive && (flags == NETWORK_ALIVE_LAN || flags == NETWORK_ALIVE_WAN) ? flags : 0;
}

// The zone's rules for the year of `time`, as Windows keeps them.
std::chrono::seconds Host::utc_offset(std::chrono::sys_seconds time) const {
  constexpr i64 kSecondsFrom1601To1970 = 11644473600;
  constexpr i64 kTicksPerSecond = 10000000;
  // FILETIME counts ticks of 100 ns from 1601: time 0 here becomes 116444736000000000.
  const i64 utc_ticks =
      (time.time_since_epoch().count() + kSecondsFrom1601To1970) * kTicksPerSecond;
  const FILETIME utc{static_cast<DWORD>(utc_ticks),
                     static_cast<DWORD>(static_cast<u64>(utc_ticks) >> 32)};
  SYSTEMTIME utc_civil{};
  SYSTEMTIME local_civil{};
  FILETIME local{};
  if (!FileTimeToSystemTime(&utc, &utc_civil) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc_civil, &local_civil) ||
      !SystemTimeToFileTime(&local_civil, &local)) {
    return {};
  }
  // The local civil time was converted as if it were UTC, so the difference is the offset: nine
  // hours ahead gives 324000000000 ticks, or 32400 seconds.
  const i64 local_ticks = static_cast<i64>((u64{local.dwHighDateTime} << 32) | local.dwLowDateTime);
  return std::chrono::seconds((local_ticks - utc_ticks) / kTicksPerSecond);
}

Utf8Arguments::Utf8Arguments(int argc, const char* const* argv) {
  int count = 0;
  if (wchar_t** const words = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) texts_.push_back(decode_wide_lossy(words[i]));
    // The array and its strings are one allocation, released only after every word has been
    // copied.
    LocalFree(words);
  } else {
    // Only when memory runs out; the narrow arguments are then still better than none.
    texts_.assign(argv, argv + argc);
  }
  // Taken once `texts_` is complete, as a growing vector moves its strings and would leave earlier
  // pointers dangling.
  for (const std::string& text : texts_) pointers_.push_back(text.c_str());
}

bool is_alone_in_its_console() {
  DWORD processes[2];
  // The result is the number of attached processes, even when it exceeds the array: a shell and
  // this program give 2. Failure gives 0, which also counts as not alone.
  return GetConsoleProcessList(processes, 2) == 1;
}

Utf8ConsoleOutput::Utf8ConsoleOutput() {
  if (GetConsoleWindow() == nullptr) return;
  const UINT code_page = GetConsoleOutputCP();
  // Remembered only when the switch was made, so the destructor leaves a console that already used
  // UTF-8 untouched.
  if (code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) previous_code_page_ = code_page;
}

Utf8ConsoleOutput::~Utf8ConsoleOutput() {
  if (previous_code_page_ != 0) SetConsoleOutputCP(previous_code_page_);
}

}  // namespace tova

#endif
