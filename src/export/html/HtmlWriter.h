// HtmlWriter.h — a whole document as one HTML page: the main text and then the two note
// stories, formats as CSS, tables, links that lead both ways between note references and
// notes, pictures as files beside the page, horizontal lines and symbol-font characters drawn
// into small pictures. The page is UTF-8.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/FormatRecords.h"

namespace tessarin {

class IDocWriteOutput;
class TDoc;
struct TDocWriteContext;

// The picture files of one export, relative to the page's folder.
struct THtmlPictureNames {
  std::string Prefix;  // empty, or the pictures folder ending in "/"
  std::vector<std::string> Names;
  // The index in Names of each picture object (and of the background picture, index 0).
  std::unordered_map<const void*, int32_t> IndexOf;
};

struct THtmlPageSettings {
  std::u16string Title;
  std::u16string Keywords;
  std::u16string Author;
  THtmlPictureNames Pictures;
  // A copy for the clipboard: the fragment marks around the body, pictures by "file://" paths.
  bool ClipboardMode = false;
  int32_t BackgroundColor = INT32_MIN;  // INT32_MIN none
  std::filesystem::path BackgroundPicture;  // copied over the first picture name
  bool SmartColors = true;
  int32_t HyperlinkColor = 0xFF0000;
  int32_t HyperlinkUnderline = 1;
  // The document's own file, against whose folder relative link targets are resolved.
  std::filesystem::path PreviousFileName;
  // Glyph pictures are named after this count (milliseconds since start when not given).
  std::function<uint32_t()> TickCount;
  std::string Generator;  // the generator meta's text; the program's name and version when empty
};

// Writes the page; pageFile is the page's path, beside which the picture files go. Throws what
// the output or a picture file throws.
void WriteHtmlPage(TDoc& doc, IDocWriteOutput& output, const std::filesystem::path& pageFile,
                   const THtmlPageSettings& settings);

// The settings of the page TDoc::Write writes as HTML while the scope lives.
class THtmlPageScope {
public:
  explicit THtmlPageScope(const THtmlPageSettings& settings);
  THtmlPageScope(const THtmlPageScope&) = delete;
  THtmlPageScope& operator=(const THtmlPageScope&) = delete;
  ~THtmlPageScope();

private:
  const THtmlPageSettings* FPrevious;
};

// The save routine's HTML writer: 0 on success, 2 when anything failed.
uint8_t WriteHtml(TDocWriteContext& context);
// Makes WriteHtml the writer TDoc::Write runs for the HTML flag.
void RegisterHtmlWriter();

}  // namespace tessarin
