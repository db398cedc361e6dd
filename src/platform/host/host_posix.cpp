#ifndef _WIN32

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <limits>
#include <map>

#include "base/lookup.h"
#include "platform/host/host.h"

namespace tova {
namespace {

// What a 64-bit process can address.
constexpr u64 kAddressSpaceBytes = u64{1} << 47;

// The kernel's memory figures by name, in bytes; empty where there is no such file.
std::map<std::string, u64> read_meminfo() {
  std::map<std::string, u64> figures;
  std::ifstream file("/proc/meminfo");
  std::string name;
  for (u64 kibibytes = 0; file >> name >> kibibytes;) {
    figures[name] = kibibytes * 1024;
    file.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return figures;
}

bool is_connected(const ifaddrs& interface) {
  return interface.ifa_addr && (interface.ifa_flags & IFF_RUNNING) &&
         !(interface.ifa_flags & IFF_LOOPBACK) &&
         (interface.ifa_addr->sa_family == AF_INET || interface.ifa_addr->sa_family == AF_INET6);
}

}  // namespace

// Scripts compare these with Windows versions, so the kernel's own number would mislead them. This
// is what every current Windows workstation tells a program that declares no version: 6.2.9200.
std::optional<u32> Host::query_system_info(u32 selector) const {
  return select<u32>(selector, {6, 2, 9200, 2, 0, 2, 0x100, 1, 0x30});
}

std::optional<u64> Host::memory_status_query(u32 selector) const {
  const long pages = sysconf(_SC_PHYS_PAGES);
  if (pages <= 0) return std::nullopt;
  const u64 total = static_cast<u64>(pages) * static_cast<u64>(sysconf(_SC_PAGESIZE));
  const auto figures = read_meminfo();
  const u64 available = std::min(value_in(figures, "MemAvailable:").value_or(total), total);
  // As on Windows, the page file figures include the physical memory.
  return select<u64>(selector, {(total - available) * 100 / total, total, available,
                                total + value_in(figures, "SwapTotal:").value_or(0),
                                available + value_in(figures, "SwapFree:").value_or(0),
                                kAddressSpaceBytes, kAddressSpaceBytes, 0});
}

std::optional<u64> Host::disk_free_query(u32 selector, const Path& path) const {
  struct statvfs disk {};
  if (path.native().find('\0') != std::string::npos || statvfs(path.c_str(), &disk) != 0) return {};
  const u64 block = disk.f_frsize;
  return select<u64>(selector,
                     {disk.f_bavail * block, disk.f_blocks * block, disk.f_bfree * block});
}

std::optional<u32> Host::network_alive_query() const {
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return std::nullopt;
  const ifaddrs* connected = interfaces;
  while (connected && !is_connected(*connected)) connected = connected->ifa_next;
  const u32 answer = !connected ? 0 : connected->ifa_flags & IFF_POINTOPOINT ? 2 : 1;
  freeifaddrs(interfaces);
  return answer;
}

std::chrono::seconds Host::utc_offset(std::chrono::sys_seconds time) const {
  const auto seconds = static_cast<std::time_t>(time.time_since_epoch().count());
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return {};
  return std::chrono::seconds(local.tm_gmtoff);
}

Utf8Arguments::Utf8Arguments(int argc, const char* const* argv) : pointers_(argv, argv + argc) {}

bool is_alone_in_its_console() { return false; }

}  // namespace tova

#endif
