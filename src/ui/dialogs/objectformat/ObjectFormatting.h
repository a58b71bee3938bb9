// ObjectFormatting.h — what the picture, horizontal-line and page-numbering format commands do
// with the dialogs' answers: the undoable operations that give objects new parameters and
// sections a new page-number format, and the commands that gather what they change.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "document/model/TDocObjFormatParams.h"

namespace tessarin {

class TDoc;
class TDocObject;

// Installs the bodies of otFormatObjects (the editing services' own, ObjectFormatting.h of
// document/editing) and otFormatPageNumbers (slot 0 uint8_t number kind, slot 1 int32_t start,
// -1 continuing) where none is installed yet.
void RegisterObjectFormatBodies();

// The selected pictures (or horizontal lines), the one at the caret first.
std::vector<TDocObject*> SelectedObjectsCaretFirst(TDoc& doc, int32_t kinds);

using TPictureDialog = std::function<bool(const std::vector<TDocObject*>& objects, std::vector<TDocObjFormatParams>& params)>;
// Runs the dialog on copies of the pictures' parameters and changes those that differ as one
// operation. False when nothing changed.
bool FormatSelectedPictures(TDoc& doc, const TPictureDialog& dialog);

// The widest (or the narrowest) text of the sections of the selected ranges, or the text of the
// caret's section, twips.
int32_t AvailableLineWidth(TDoc& doc, bool narrowest);
// The first selected line's parameters through the dialog (which edits them in place for the
// width given), then to every selected line as one operation.
bool FormatSelectedHorzLines(TDoc& doc, const std::function<bool(TDocObjFormatParams& params, int32_t width)>& dialog);

// Insert Horizontal Line: the default formatting, through the dialog unless the options say
// otherwise, pasted at the selection on a line of its own. False when nothing went in.
bool InsertHorizontalLine(TDoc& doc, const std::function<bool(TDocObjFormatParams& params, int32_t width)>& dialog);

// The page-number format of the section of the caret (or of the selection's first range):
// number kind and start (-1 continuing).
struct TPageNumberFormatRecord {
  int32_t Kind = 0;
  int32_t Start = -1;
  bool operator==(const TPageNumberFormatRecord&) const = default;
};
TPageNumberFormatRecord PageNumberFormatAtSelection(TDoc& doc);
// Runs the dialog; a changed record becomes the format of the sections of the selection.
// True on OK.
bool FormatPageNumbersAtSelection(TDoc& doc, const std::function<bool(TPageNumberFormatRecord& record)>& dialog);

}  // namespace tessarin
