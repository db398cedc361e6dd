// Where TrueType faces come from: the system's fonts, the game's `fonts` folder or the command
// line.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/files.h"
#include "base/text_encoding.h"

namespace tova {

class TrueTypeFace;

enum class FaceStyle : u8 { Serif, Sans, Any };

// The first of the well-known system faces that is installed, else the built-in one.
std::shared_ptr<const TrueTypeFace> load_default_font();

// The folder's .ttf files, sorted by bytes.
std::vector<Path> scan_font_directory(const Path& folder);

// `font_file` alone when it is given, else the game's own faces.
std::vector<Path> collect_font_faces(const Path& game_root, const std::optional<Path>& font_file);

// Goes by the file names: the style's word, and "cn" for the Chinese languages.
std::optional<Path> choose_fallback_face(std::span<const Path> candidates, TextLanguage language,
                                         FaceStyle style);

}  // namespace tova
