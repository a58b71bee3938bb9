// EbookFonts.h — the font files an eBook carries: for every face and style its text uses, the
// installed file of that family and style, copied into the package with an @font-face rule, so
// the reader shows the book in the fonts it was written in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tessarin {

class IFontSystem;

// How a book names its fonts, as the setting numbers the modes.
enum class TEbookFontMode : int32_t { DontSave = 0, SaveOnly = 1, Embed = 2 };

// A face and style the book's text is shown in. Face is the name the style sheet uses; Installed
// is the family the program draws it with when that differs (a substitute), else empty.
struct TEbookUsedFont {
  std::string Face;
  std::string Installed;
  int32_t Style = 0;  // bit 0 bold, bit 1 italic
};

struct TEbookFontFile {
  std::string Name;  // "fonts/LiberationSerif-Bold.ttf"
  std::string Data;
};

struct TEbookEmbeddedFonts {
  std::vector<std::string> FaceRules;  // one @font-face rule a line, without the line break
  std::vector<TEbookFontFile> Files;   // sorted by the installed file's path
};

// The files of the installed fonts for the used faces, in the order the faces come; a face
// named in exceptions (compared without regard to case, by its own or its installed family's
// name) is never embedded. Font collections are left out: readers take single fonts only. A file
// that cannot be read is left out and named in problems.
TEbookEmbeddedFonts CollectEmbeddedFonts(IFontSystem& fonts, const std::vector<TEbookUsedFont>& used,
                                         const std::vector<std::string>& exceptions,
                                         std::vector<std::string>& problems);

// The exception list as the setting stores it: names separated by "||" (line breaks).
std::vector<std::string> EbookEmbedExceptions(const std::string& stored);

}  // namespace tessarin
