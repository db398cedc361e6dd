/*
 * Finds the fonts to draw with: a default face from the system or the program itself, the
 * candidate files of a game, and the best match among those by file name.
 */
#include "font/face_files.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/utf8.h"
#include "font/truetype_face.h"

namespace tova {
namespace {

// Only where this platform keeps its fonts: elsewhere a name such as "C:/Windows/..." would be a
// file below whatever folder the program was started in.
#if defined(_WIN32)
constexpr std::string_view kSystemFaces[] = {
    "C:/Windows/Fonts/msyh.ttc",
    "C:/Windows/Fonts/msgothic.ttc",
};
#elif defined(__APPLE__)
constexpr std::string_view kSystemFaces[] = {
    "/System/Library/Fonts/Supplemental/Arial Unicode.ttf",
    "/Library/Fonts/Arial Unicode.ttf",
    "/System/Library/Fonts/ヒラキ\u3099ノ角コ\u3099シック W4.ttc",
    "/System/Library/Fonts/Hiragino Sans GB.ttc",
};
#else
constexpr std::string_view kSystemFaces[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/noto/NotoSansCJK-Regular.ttc",
};
#endif

// Only the stem is lowered, so `word` must be lower case. An empty word matches any name, even one
// that is not valid UTF-8.
bool stem_contains(const Path& path, std::string_view word) {
  const std::string stem = ascii_lower(path_to_utf8(path.stem()));
  return word.empty() || (is_valid_utf8(stem) && stem.find(word) != std::string::npos);
}

}  // namespace

// A file that cannot be read or parsed gives way to the next, and the built-in face comes last.
std::shared_ptr<const TrueTypeFace> load_default_font() {
  return TrueTypeFace::on_first_use([] {
    for (const std::string_view path : kSystemFaces) {
      auto bytes = read_whole_file(path_from_utf8(path));
      if (!bytes) continue;
      if (auto face = TrueTypeFace::parse(std::move(*bytes))) return face;
    }
    return TrueTypeFace::built_in();
  });
}

// A given file is the sole candidate, and the game's folder is then not searched.
std::vector<Path> collect_font_faces(const AssetResolver& resolver,
                                     const std::optional<Path>& font_file) {
  return font_file ? std::vector{*font_file} : resolver.files_in_folder("fonts", ".ttf");
}

// Style counts for more than language: both are wanted first, then style alone, language alone,
// and at last the first candidate. So only an empty list gives nothing. For Jp the language word
// is empty and rules nothing out.
std::optional<Path> choose_fallback_face(std::span<const Path> candidates, TextLanguage language,
                                         FaceStyle style) {
  constexpr std::string_view kAnything;
  // Indexed by the value of `FaceStyle`, so the order must follow that enum.
  constexpr std::string_view kStyleWords[] = {"serif", "sans", kAnything};
  const std::string_view language_word = language == TextLanguage::Jp ? kAnything : "cn";
  for (const std::string_view style_wanted : {kStyleWords[static_cast<size_t>(style)], kAnything}) {
    for (const std::string_view language_wanted : {language_word, kAnything}) {
      for (const Path& path : candidates) {
        if (stem_contains(path, style_wanted) && stem_contains(path, language_wanted)) return path;
      }
    }
  }
  return std::nullopt;
}

}  // namespace tova
