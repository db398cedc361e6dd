// Where TrueType faces come from: the system's fonts, the game's `fonts` folder or the command
// line.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "assets/asset_resolver.h"
#include "base/files.h"
#include "base/text_encoding.h"

namespace tova {

class TrueTypeFace;

enum class FaceStyle : u8 { Serif, Sans, Any };

// The first of the well-known system faces that is installed, else the built-in one, found when
// the face is first used.
std::shared_ptr<const TrueTypeFace> load_default_font();

// `font_file` alone when it is given, else the .ttf files of the game's `fonts` folder, sorted by
// bytes, as the resolver lists them: a face there that links out of the game folder is none.
std::vector<Path> collect_font_faces(const AssetResolver& resolver,
                                     const std::optional<Path>& font_file);

// Goes by the file names: the style's word, and "cn" for the Chinese languages.
std::optional<Path> choose_fallback_face(std::span<const Path> candidates, TextLanguage language,
                                         FaceStyle style);

}  // namespace tova
