// TSection.h — one section of a document's main text: its columns, page, header and footer
// areas, page numbering and note options, with the number-format tables these use.
#pragma once
#include <array>
#include <cstdint>

#include "document/layout/TPageParams.h"
#include "document/model/DocPos.h"
#include "document/model/TagObjects.h"

namespace tessarin {

class TDoc;
class TField;

// The six header/footer areas of a section. The odd slots stand for all pages while the even
// slot of their kind is empty.
namespace HeaderFooterSlot {
enum : int32_t {
  EvenHeader = 0,
  OddHeader = 1,
  EvenFooter = 2,
  OddFooter = 3,
  FirstHeader = 4,
  FirstFooter = 5,
  Count = 6,
};
}  // namespace HeaderFooterSlot

inline bool IsHeaderSlot(int32_t slot) {
  return slot == HeaderFooterSlot::EvenHeader || slot == HeaderFooterSlot::OddHeader ||
         slot == HeaderFooterSlot::FirstHeader;
}

// The built-in styles "header" and "footer" that new areas are given.
constexpr int32_t HeaderStyleId = 31;
constexpr int32_t FooterStyleId = 32;
inline int32_t HeaderFooterStyleId(int32_t slot) { return IsHeaderSlot(slot) ? HeaderStyleId : FooterStyleId; }

// How a section writes its page numbers. These codes are also the number kinds of field
// results (decimal, letters, roman), so a page number goes to that conversion unchanged.
namespace PageNumberFormat {
enum : uint8_t {
  Decimal = 0,
  LowerLetters = 1,
  UpperLetters = 2,
  LowerRoman = 3,
  UpperRoman = 4,
};
}  // namespace PageNumberFormat

// How notes are numbered. Field results number "by format" with this same table, which is
// also the one document files use; it is not the page-number table.
namespace NoteNumberFormat {
enum : int32_t {
  Arabic = 0,
  UpperRoman = 1,
  LowerRoman = 2,
  UpperLetters = 3,
  LowerLetters = 4,
  Symbols = 9,
};
}  // namespace NoteNumberFormat

// Between the two tables: 1 to 4 swap ends (lower letters are 1 on one side and 4 on the other,
// upper roman 4 and 1), everything else is decimal. Symbols have no page-number form.
int32_t PageNumberFormatToNumberFormat(int32_t pageNumberFormat);
int32_t NumberFormatToPageNumberFormat(int32_t numberFormat);

namespace NotePosition {
enum : uint8_t {
  EndOfSection = 0,  // endnotes
  BottomOfPage = 1,  // footnotes
  BeneathText = 2,   // footnotes
  EndOfDocument = 3,  // endnotes
};
}  // namespace NotePosition

namespace NoteRestart {
enum : uint8_t { Continuous = 0, EachSection = 1, EachPage = 2 };
}  // namespace NoteRestart

struct TNoteOptions {
  uint8_t Position = 0;      // NotePosition
  int32_t NumberFormat = 0;  // NoteNumberFormat
  int32_t StartNumber = 0;
  uint8_t Restart = 0;       // NoteRestart; endnotes never restart on each page

  friend bool operator==(const TNoteOptions&, const TNoteOptions&) = default;
};

// Section-break tags carry the section that ends at them, so a section is a tag object. Its
// index and paragraph span belong to the document's section index and are valid after
// TDoc::UpdateSections; the rest is the section's format, which readers and editing set.
class TSection : public TTagObject {
public:
  // All values zero, as readers expect before they fill a section.
  explicit TSection(TDoc& doc);

  TDoc& Doc() const { return *FDoc; }
  int32_t Index() const { return FIndex; }
  int32_t FirstPar() const { return FFirstPar; }  // paragraphs of the main story
  int32_t LastPar() const { return FLastPar; }

  // One column of equal width, 720 between columns, a next-page break; default page;
  // decimal page numbers continuing from the section before; footnotes at the bottom of the
  // page and endnotes at the end of the document, both starting at 1 and never restarting.
  void SetDefaults();
  // Copies the format: columns, page, page numbering and note options; not the areas, the
  // index or the paragraph span.
  void Assign(const TSection& other);
  // The page parameters are those of the section whose page this section starts on.
  TColumnBounds GetColumnBounds(int32_t column) const;

  // The break kind says how the section ends: a continuous break (0) starts no new page.
  TColumnSettings Format{};
  TPageParams PageParams{};
  std::array<TField*, HeaderFooterSlot::Count> HeaderFooter{};  // class-5 fields of the header/footer story
  uint8_t PageNumberFormat = 0;
  // The file set a page-number format here that differs from the section before's.
  uint8_t PageNumberFormatChanges = 0;
  int32_t PageNumberStart = 0;  // -1 continues from the section before
  TNoteOptions Footnotes;
  TNoteOptions Endnotes;
  // The lowest and highest page number its paragraphs stand on; TDoc::UpdateSectionPageSpans.
  int32_t FirstPageNumber = 0;
  int32_t LastPageNumber = 0;
  // Pagination ended a continuous section's page because the section's footnotes stand on it.
  bool FootnotesEndPage = false;

private:
  friend class TDoc;

  TDoc* FDoc;
  int32_t FIndex = 0;
  int32_t FFirstPar = 0;
  int32_t FLastPar = 0;
};

// True when the range's Finish lies behind the section's last paragraph, or on that
// paragraph's ending character or behind it: a range ending there needs no new break.
bool RangeReachesSectionEnd(const TSection& section, const TDocRange& range);

}  // namespace tessarin
