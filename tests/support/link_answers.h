// What a file system answers of a few paths for the rule on links, made up so that the rule can be
// shown on Windows' answers, as no test can make a junction or a symbolic link there. The paths
// are written as Windows gives them; elsewhere they are read spelt in that system's own way,
// "\\?\C:\Games" as "/C/Games", so that the same answers hold on every system.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/files.h"

namespace tova::test {

inline Path windows_path(std::string_view text) {
#ifdef _WIN32
  return path_from_utf8(text);
#else
  std::string spelt(text);
  if (spelt.starts_with(R"(\\?\)")) spelt.erase(0, 4);
  if (spelt.size() >= 2 && spelt[1] == ':') spelt = '/' + spelt.substr(0, 1) + spelt.substr(2);
  std::ranges::replace(spelt, '\\', '/');
  return spelt;
#endif
}

struct AnsweredPath {
  bool is_link = false;
  std::optional<std::string> ends_at;  // nothing where the path leads nowhere
};

// Each path not given is no link and leads nowhere.
inline files::LinkAnswers answers_of(const std::map<std::string, AnsweredPath>& given) {
  auto paths = std::make_shared<std::map<Path, AnsweredPath>>();
  for (const auto& [path, answer] : given) paths->emplace(windows_path(path), answer);
  const auto answer_of = [paths](const Path& path) {
    const auto found = paths->find(path);
    return found == paths->end() ? AnsweredPath{} : found->second;
  };
  return {.is_link = [=](const Path& path) { return answer_of(path).is_link; },
          .final_path = [=](const Path& path) -> std::optional<Path> {
            const auto ends_at = answer_of(path).ends_at;
            if (!ends_at) return std::nullopt;
            return windows_path(*ends_at);
          }};
}

}  // namespace tova::test
