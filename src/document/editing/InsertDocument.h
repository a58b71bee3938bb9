// InsertDocument.h — turning a whole document loaded into a hidden TDoc into content that this
// document's insertion primitives accept, and fitting pasted pictures to the space they get.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "foundation/TMemory.h"

namespace tessarin {

class TAutoList;
class TDoc;
class TDocPicture;
class TTagObject;

// A content stream with what it carries that the target does not own yet.
struct TDocumentContent {
  TMemory Stream;
  // Paragraph ends in the stream.
  int32_t ParBreaks = 0;
  // The fields, table rows and sections the stream's tags name, taken out of the source.
  std::vector<std::unique_ptr<TTagObject>> Adopted;
};

// The flag of a document read from a copy whose text reached the end of its last section (a
// whole document, as the RTF writer marks it). Pasting such a copy into an empty document takes
// that section's page, columns, headers and footers and note settings over.
constexpr uint8_t LastSectionReadWholeState = 231;

// Appends the source's main-story content to content.Stream: parCount terminated paragraphs,
// then an unterminated last one as a fragment. Styles the target lacks are imported as an
// undoable step, the lists and embedded objects the content uses change owner, and the
// fields, rows and sections of the content go to content.Adopted. Lists that joined the target
// are appended to newLists (for joining them to neighbouring lists after the insertion). The
// source is left for the caller to free.
void InsertDocumentContent(TDoc& doc, TDoc& source, int32_t parCount, TDocumentContent& content,
                           std::vector<TAutoList*>& newLists);

// Whole paragraphs first..last of the source (the ending character of the last one only with
// withLastEnd) as content for the document, with styles, lists and objects as above. A
// paragraph may be copied more than once: what it carries that the document got already is
// cloned (pictures) or left out (field marks).
void CopySourcePars(TDoc& doc, TDoc& source, int32_t first, int32_t last, bool withLastEnd,
                    TDocumentContent& content, std::vector<TAutoList*>& newLists);

// Gives the document what the content carries just before the insertion primitive runs: the
// insertion's own undo step takes them out and puts them back with the content.
void AdoptContentObjects(TDoc& doc, TDocumentContent& content);

namespace PictureFileFlag {
enum : int32_t {
  Quiet = 1,  // no message boxes
};
}  // namespace PictureFileFlag
extern const char* const CannotOpenPictureFileText;
extern const char* const PictureErrorText;

// A picture file as a picture registered with the document, told by its content whatever its
// name says: PNG and JPEG keep their data, BMP and GIF become PNG, metafiles stay metafiles.
// Its size comes from the picture (96 pixels per inch). nullptr, after an error box unless
// Quiet, when the file is missing or no reader takes it.
TDocPicture* LoadPictureFile(TDoc& doc, const std::filesystem::path& file, int32_t flags);

// Twips available for a picture at the caret.
struct TAvailableArea {
  int32_t Width = 0;
  int32_t Height = 0;
};
// Width: the text width of the layout box that holds the first line of the caret's paragraph
// (a table cell or a column is narrower than the page), or the page's text width while the
// paragraph is not laid out; height: the page's text height there.
TAvailableArea GetAvailableArea(TDoc& doc);
// The scale (percent) that fits a picture of the size (twips) into the area; pictures only
// ever shrink.
int32_t FitScale(int32_t pictureWidth, int32_t pictureHeight, const TAvailableArea& area);

}  // namespace tessarin
