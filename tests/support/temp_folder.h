// A fresh folder that is removed with all it holds. Header-only, so that benchmarks and fuzz
// targets can use it too.
#pragma once

#include <cstdlib>
#include <fstream>
#include <random>

#include "base/files.h"

namespace tova::test {

// Why a test cannot make links to files and folders here, or null.
#ifdef _WIN32
inline constexpr const char* kNoLinks =
    "a link needs a privilege on Windows, and Wine cannot make one";
#else
inline constexpr const char* kNoLinks = nullptr;
#endif

class TempFolder {
 public:
  TempFolder() {
#ifdef _WIN32
    // Windows has no mkdtemp: random names until one is new.
    std::random_device random;
    for (int tries = 0; tries < 100; ++tries) {
      std::error_code error;
      path_ = std::filesystem::temp_directory_path() / fmt::format("tova-{:08x}", random());
      if (std::filesystem::create_directory(path_, error)) return;
    }
    std::abort();
#else
    std::string name = std::filesystem::temp_directory_path() / "tova-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) std::abort();
    path_ = name;
#endif
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const Path& path() const { return path_; }
  Path operator/(const Path& name) const { return path_ / name; }

  // Writes a file, with the folders that lead to it, and gives its path.
  Path write(const Path& name, std::string_view content) const {
    Path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }
  Path write(const Path& name, ByteSpan content) const { return write(name, as_chars(content)); }

 private:
  Path path_;
};

}  // namespace tova::test
