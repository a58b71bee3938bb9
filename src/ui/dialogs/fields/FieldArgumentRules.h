// FieldArgumentRules.h — what the Field dialog decides without a widget: the table of fields it
// offers, which entry an existing instruction belongs to, the choices read from instructions,
// whether OK may be pressed, and the argument text built from the choices.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

class TStyleList;

namespace FieldOffer {
enum : uint8_t {
  NoCase = 0x01,
  NumberFormat = 0x02,
  DatePicture = 0x04,
  TimePicture = 0x08,
  Style = 0x10,
  SearchFromBottom = 0x20,
  Bookmark = 0x40,
};
}  // namespace FieldOffer

namespace FieldKind {
enum : uint8_t {
  StyleRef = 10,
  FileName = 29,
  FileSize = 69,
  CreateDate = 21,
  SaveDate = 22,
  PrintDate = 23,
  Page = 33,
  PageRef = 37,
  NoteRef = 72,
  NewField = 255,
};
}  // namespace FieldKind

struct TInsertableFieldInfo {
  uint8_t Kind = 0;
  const char16_t* Switch = u"";
  uint8_t OfferFlags = 0;
  const char16_t* Caption = u"";
  const char16_t* Description = u"";
};
constexpr int32_t InsertableFieldCount = 25;
const std::array<TInsertableFieldInfo, InsertableFieldCount>& InsertableFields();

constexpr int32_t DefaultNumberingItem = 5;

// The state of the dialog's controls, as the argument builder reads it. Empty names and
// pictures mean no item is selected in that list.
struct TFieldChoice {
  int32_t Entry = 0;
  int32_t CaseItem = 0;    // 0 original case .. 4 title case
  int32_t NumberItem = 0;  // 0..4 the formats, 5 default numbering (PAGE and PAGEREF only)
  std::string DatePicture;
  std::string TimePicture;
  std::u16string Style;
  bool FromBottom = false;
  std::u16string Bookmark;
  bool Hyperlink = false;
  bool RelativePosition = false;
  std::u16string NoteBookmark;  // of the chosen note's reference mark
  bool NoteFormatted = true;
  bool NoteHyperlink = false;
};

// Whether the entry offers the default numbering item.
bool OffersDefaultNumbering(int32_t entry);
// The first entry of the kind that fits the instruction's switches ("\p", "\k", "\n"); -1 for a
// kind the dialog does not offer.
int32_t FindFieldEntry(uint8_t kind, std::u16string_view firstArguments);
// The choices the arguments of existing fields give (the first decides the switches; a style or
// bookmark only when all name the same). Unreadable texts leave the defaults.
void ReadFieldChoice(const std::vector<std::u16string>& arguments, const TStyleList* styles,
                     const std::vector<std::string>& datePictures, const std::vector<std::string>& timePictures,
                     TFieldChoice& choice);
// OK is refused for an entry that needs a bookmark the document lacks, or a note reference
// without a chosen note while one field is being made.
bool FieldOkEnabled(int32_t entry, bool documentHasBookmarks, bool noteChosen, size_t fieldCount);
// The arguments for one field; `previous` is that field's current arguments, whose style or
// bookmark stands in when none is chosen. Names and pictures are escaped for the quotes.
std::u16string BuildFieldArguments(const TFieldChoice& choice, std::u16string_view previous);

// The style, bookmark or note bookmark named by arguments of that kind; empty when none.
std::u16string StyleNamedBy(std::u16string_view arguments);
std::u16string BookmarkNamedBy(uint8_t kind, std::u16string_view arguments);

}  // namespace tessarin
