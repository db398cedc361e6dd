// Real movie and sound files from other people's encoders. They are not ours to distribute, so
// they lie in the folder that TOVA_MEDIA_DIR names, and what needs them is skipped without it.
#pragma once

#include <optional>

#include "base/environment.h"
#include "base/files.h"

namespace tova::test {

inline std::optional<Bytes> read_media(std::string_view name) {
  const auto folder = env_text("TOVA_MEDIA_DIR");
  if (!folder) return std::nullopt;
  return read_whole_file(Path(*folder) / name).value();
}

}  // namespace tova::test

// Declares `variable` as the bytes of a media file, or skips the test.
#define MEDIA_OR_SKIP(variable, name)                                    \
  const auto variable##_if_there = ::tova::test::read_media(name);       \
  if (!variable##_if_there) GTEST_SKIP() << "TOVA_MEDIA_DIR is not set"; \
  const ::tova::Bytes& variable = *variable##_if_there
