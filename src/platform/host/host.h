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

}  // namespace tova
