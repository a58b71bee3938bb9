// WebPageExport.h — what Save As Web Page does around the HTML writer: it names every picture
// of the document for the page's folder, numbers the notes straight through for the time of
// the export, and has the document written as a web page; also the page behind a copy's HTML.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/html/HtmlWriter.h"

namespace tessarin {

class TDoc;
class TSection;

// What the last web page made of a document said about itself: the next page of it says the
// same unless told otherwise. Kept for the session (files do not carry it), by the document's
// serial number, which no later document takes.
struct TSaveAsWebInfo {
  std::u16string Title;
  std::u16string Keywords;
  std::u16string Author;
  std::u16string Extra;  // carried along, never written
};
TSaveAsWebInfo& WebPageInfoOf(const TDoc& doc);

// "<page name>_files/" for a page with its pictures in a folder of their own, else empty.
std::string WebPicturePrefix(const std::filesystem::path& page, bool separateFolder);

struct TWebPictureNaming {
  bool SeparateFolder = true;
  std::filesystem::path Background;  // named first when the file exists
  bool ClipboardMode = false;        // names get the tick count in front of the number
  int32_t FirstPar = 0;              // the paragraphs whose pictures are named
  int32_t LastPar = -1;              // -1: to the end of the endnotes
  std::function<uint32_t()> TickCount;
};

// Names "Img000001.png", "Img000002.jpg", ... (with the prefix) for the background picture, the
// picture bullets and every embedded object in paragraph order; a name whose file already
// exists beside the page is skipped.
THtmlPictureNames NameWebPictures(TDoc& doc, const std::filesystem::path& page, const TWebPictureNaming& naming);

// Footnotes and endnotes numbered straight through while it lives; the sections' own restart
// modes come back at its end, each time with the document laid out again.
class TContinuousNoteNumbers {
public:
  explicit TContinuousNoteNumbers(TDoc& doc);
  TContinuousNoteNumbers(const TContinuousNoteNumbers&) = delete;
  TContinuousNoteNumbers& operator=(const TContinuousNoteNumbers&) = delete;
  ~TContinuousNoteNumbers();

private:
  TDoc& FDoc;
  std::vector<std::pair<uint8_t, uint8_t>> FModes;  // per section: footnote, endnote restart
  bool FChanged = false;
};

// Writes the document as a web page to the file through the save routine: 0 written, 2 not
// (the routine has said why, and no half-written page is left).
uint8_t WriteWebPage(TDoc& doc, const std::filesystem::path& page, const THtmlPageSettings& settings);

// The page of a copy for the clipboard, written into the folder (emptied first) as "clip.htm"
// with its pictures beside it, and returned: no background, smart colours off, the fragment
// marks around the body. Empty when the page could not be written.
std::string WriteClipboardHtml(TDoc& doc, const std::filesystem::path& clipFolder);

}  // namespace tessarin
