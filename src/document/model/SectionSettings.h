// SectionSettings.h — what the page-setup style dialogs and the page-number dialog hand to the
// document: the settings that TDoc::ApplyPageParams gives the sections of a scope, and the
// options of TDoc::InsertPageNumbers.
#pragma once
#include <cstdint>

#include "document/layout/TPageParams.h"
#include "foundation/FormatRecords.h"
#include "document/model/TSection.h"

namespace tessarin {

// What TDoc::ApplyPageParams applies.
namespace ApplyMode {
enum : int32_t {
  PageParams = 0,     // page parameters; kind "change page settings"
  SectionFormat = 1,  // the column format block; kind "format sections"
  NoteOptions = 2,    // footnote and endnote options; kind "footnotes/endnotes"
};
}  // namespace ApplyMode

// Only the part that the mode names is read. In the page parameters UndefValue leaves an int32
// value as each section has it, and 255 one of the four flags.
struct TSectionSettings {
  TPageParams PageParams{};
  TColumnSettings Format{};
  TNoteOptions Footnotes;
  TNoteOptions Endnotes;
  TCharFormat FootnoteRef;
  TCharFormat EndnoteRef;
};

namespace PageNumberAlignment {
enum : int32_t { Left = 0, Centre = 1, Right = 2, Inside = 3, Outside = 4 };
}  // namespace PageNumberAlignment

// The choices of the page-number dialog.
struct TPageNumberOptions {
  int32_t Side = 0;  // 0 the headers, otherwise the footers
  int32_t Alignment = PageNumberAlignment::Right;
  bool ShowOnFirstPage = true;
};

}  // namespace tessarin
