// TSectionSubOperations.h — the sub-operations that change sections: page parameters, column
// formats, whole formattings exchanged or copied, header and footer areas, page numbering,
// note options and notes, and section breaks. Sections are borrowed: a section whose break
// leaves the document comes back as the same object, so the pointers stay good for undo.
#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "document/layout/TPageParams.h"
#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"
#include "document/model/TSection.h"
#include "document/model/TSubOperation.h"

namespace tessarin {

class TField;

// Which part of the page parameters a page-settings change exchanges.
namespace PageParamsMode {
enum : int32_t {
  LeftMargin = 0,
  RightMargin = 1,
  TopMargin = 2,
  BottomMargin = 3,
  HeaderDistance = 4,
  FooterDistance = 5,
  Orientation = 6,  // toggled; undo puts the stored record back
  Whole = 7,
};
}  // namespace PageParamsMode

// One stored record per section of the range, in section order; for the margin and distance
// modes only the one value of the mode is read.
class TChangePageParamsOperation final : public TSubOperation {
public:
  TChangePageParamsOperation(TDoc& doc, const TDocRange& range, int32_t mode);
  void Swap() override;

  std::vector<TPageParams> Stored;
  TDocRange Range;
  int32_t Mode;

private:
  std::vector<TSection*> FSections;
};

// The column format (break kind, columns, line between) of each section of the range.
class TFormatSectOperation final : public TSubOperation {
public:
  // Values of `format` that are UndefValue (ColumnCount, EqualWidth, LineBetween) or 255
  // (SectionBreakKind) keep each section's own; EqualWidth -1 keeps equal widths only for a
  // section of several equal columns and writes the others out as equal widths.
  TFormatSectOperation(TDoc& doc, const TColumnSettings& format, const TDocRange& range);
  void Swap() override;

  std::vector<TColumnSettings> Stored;

private:
  std::vector<TSection*> FSections;
};

// Everything of a section's formatting that deleting a section or merging two moves.
struct TSectFormatting {
  TColumnSettings Format{};
  TPageParams PageParams{};
  std::array<TField*, HeaderFooterSlot::Count> HeaderFooter{};
  uint8_t PageNumberFormat = 0;
  int32_t PageNumberStart = 0;
  TNoteOptions Footnotes;
  TNoteOptions Endnotes;
};
TSectFormatting GetSectFormatting(const TSection& section);
void SetSectFormatting(TSection& section, const TSectFormatting& formatting);

class TExchangeSectFormattingOperation final : public TSubOperation {
public:
  TExchangeSectFormattingOperation(TDoc& doc, TSection& a, TSection& b) : TSubOperation(doc), A(&a), B(&b) {}
  void Swap() override;
  TSection* A;
  TSection* B;
};

// The target takes the source's formatting; undo gives the target its own back.
class TAssignSectOperation final : public TSubOperation {
public:
  TAssignSectOperation(TDoc& doc, TSection& target, TSection& source) : TSubOperation(doc), Target(&target), Source(&source) {}
  void Execute() override;
  void Swap() override;

  TSectFormatting Stored;
  TSection* Target;
  TSection* Source;

private:
  void MarkDirty();
};

class TChangeSectHeadersOperation final : public TSubOperation {
public:
  TChangeSectHeadersOperation(TDoc& doc, TSection& section, const std::array<TField*, HeaderFooterSlot::Count>& areas)
      : TSubOperation(doc), Section(&section), Areas(areas) {}
  void Swap() override;
  TSection* Section;
  std::array<TField*, HeaderFooterSlot::Count> Areas;
};

// One pair (page number format, start) per section of the range, in section order.
class TFormatPageNumberOperation final : public TSubOperation {
public:
  TFormatPageNumberOperation(TDoc& doc, uint8_t format, int32_t start, const TDocRange& range);
  void Swap() override;
  std::vector<std::pair<int32_t, int32_t>> Stored;
  TDocRange Range;

private:
  std::vector<TSection*> FSections;
};

// Footnote and endnote options per section of the range, and the two reference formats. The
// endnote position holds for the whole document.
class TFormatNotesOperation final : public TSubOperation {
public:
  TFormatNotesOperation(TDoc& doc, const TCharFormat& footnoteRef, const TCharFormat& endnoteRef,
                        const TNoteOptions& footnotes, const TNoteOptions& endnotes, const TDocRange& range);
  void Swap() override;

  bool Changed = false;
  std::vector<TNoteOptions> StoredFootnotes;
  std::vector<TNoteOptions> StoredEndnotes;
  TCharFormat FootnoteRef;
  TCharFormat EndnoteRef;

private:
  std::vector<TSection*> FSections;
};

// Footnotes become endnotes and back; the fields are borrowed from the document.
class TConvertNotesOperation final : public TSubOperation {
public:
  TConvertNotesOperation(TDoc& doc, std::vector<TField*> notes) : TSubOperation(doc), Notes(std::move(notes)) {}
  void Swap() override;
  std::vector<TField*> Notes;
};

class TNoteSeparatorOperation final : public TSubOperation {
public:
  TNoteSeparatorOperation(TDoc& doc, uint8_t kind) : TSubOperation(doc), Kind(kind) {}
  void Swap() override;
  uint8_t Kind;
};

// The break kind of the section whose break ends the paragraph.
class TChangeSectBreakOperation final : public TSubOperation {
public:
  TChangeSectBreakOperation(TDoc& doc, int32_t par, uint8_t kind) : TSubOperation(doc), Par(par), Kind(kind) {}
  void Swap() override;
  int32_t Par;
  uint8_t Kind;
};

}  // namespace tessarin
