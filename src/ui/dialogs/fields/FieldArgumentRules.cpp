/*
 * Translates between the insertable fields a dialog offers and the argument text of a field
 * instruction. One table gives each entry its field kind, its fixed switch and flags for the extra
 * choices it offers, and the entry number is the index into that table. FindFieldEntry picks the
 * entry for an existing field, ReadFieldChoice turns the arguments of one or more fields into a
 * TFieldChoice, and BuildFieldArguments writes the text back. A name or picture left empty in the
 * choice means "keep what the field had", so the builder is also given the previous arguments.
 */
#include "ui/dialogs/fields/FieldArgumentRules.h"

#include "document/model/FieldInstructions.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace {

using namespace FieldOffer;

// CaseItem counts these from 1, with 0 for no case switch: item 4 is "Caps".
constexpr const char16_t* CaseWords[] = {u"Upper", u"Lower", u"FirstCap", u"Caps"};
// NumberItem is the index here. Upper and lower case matter, as "roman" and "ROMAN" are different
// formats.
constexpr const char16_t* NumberWords[] = {u"Arabic", u"alphabetic", u"ALPHABETIC", u"roman", u"ROMAN"};

// Escapes the text before adding the quotes, so that it stays one argument when the instruction is
// split again.
std::u16string Quoted(std::u16string_view text) { return u"\"" + EscapeFieldArgument(text) + u"\""; }

// Puts one space between parts and none in front of the first, so callers need not know whether
// anything came before.
void Append(std::u16string& text, std::u16string_view part) {
  if (!text.empty()) text += u' ';
  text += part;
}

// The "X" stands in for the field name that an instruction starts with. Whole arguments are
// compared, so \n is not found inside a longer word.
bool HasSwitch(std::u16string_view arguments, std::u16string_view name) {
  for (const std::u16string& arg : SplitFieldInstruction(u"X " + std::u16string(arguments)))
    if (arg == name) return true;
  return false;
}

std::u16string Widen(const std::string& text) { return Utf8ToWide(text); }

}  // namespace

// The position in this table is the entry number used by TFieldChoice and the functions below, so
// moving a row changes what a stored number means. Some kinds occur twice and differ only in the
// switch, such as the file name with and without \p; FindFieldEntry tells them apart. The flags
// decide which parts BuildFieldArguments writes.
const std::array<TInsertableFieldInfo, InsertableFieldCount>& InsertableFields() {
  static const std::array<TInsertableFieldInfo, InsertableFieldCount> table{{
      {15, u"", 0, u"Document Title", u"The document title as found in the \"File | Properties...\" dialog"},
      {16, u"", 0, u"Document Subject", u"The document subject as found in the \"File | Properties...\" dialog"},
      {19, u"", 0, u"Document Comments", u"The comments found in the \"File | Properties...\" dialog"},
      {18, u"", 0, u"Document Keywords", u"The keywords found in the \"File | Properties...\" dialog"},
      {17, u"", 0, u"Document Author", u"The author's name as found in the \"File | Properties...\" dialog"},
      {20, u"", 0, u"Last Saved By", u"The name of the user who last saved the document"},
      {29, u"", 0, u"Document Filename", u"The document filename (not including path)"},
      {29, u"\\p", 0, u"Document Filename (including path)", u"The document filename (including path)"},
      {69, u"", NumberFormat, u"Document File Size (in bytes)", u"The document size in bytes"},
      {69, u"\\k", NumberFormat, u"Document File Size (in kilobytes)", u"The document size in kilobytes"},
      {21, u"", DatePicture, u"Creation Date",
       u"The date and time when the document was first saved (\"Created\" item in the \"Tools | Word Count...\" "
       u"dialog)"},
      {22, u"", DatePicture, u"Last Save Date",
       u"The date and time when the document was last saved (\"Modified\" item in the \"Tools | Word Count...\" "
       u"dialog)"},
      {23, u"", DatePicture, u"Print Date",
       u"The date and time when the document was last printed (\"Last printed\" item in the \"Tools | Word "
       u"Count...\" dialog)"},
      {31, u"", DatePicture, u"Current Date", u"The system current date"},
      {32, u"", TimePicture, u"Current Time", u"The system current time"},
      {26, u"", NumberFormat, u"Page Count",
       u"The document total number of pages (as found in the \"Tools | Word Count...\" dialog)"},
      {27, u"", NumberFormat, u"Word Count",
       u"The document total number of words (as found in the \"Tools | Word Count...\" dialog)"},
      {28, u"", NumberFormat, u"Character Count",
       u"The document total number of characters (as found in the \"Tools | Word Count...\" dialog)"},
      {33, u"", NumberFormat, u"Current Page Number", u"The number of the corresponding page"},
      {65, u"", NumberFormat, u"Number of Current Section", u"The number of the corresponding section"},
      {66, u"", NumberFormat, u"Section Page Count", u"The total number of pages in the current section"},
      {37, u"", NoCase | NumberFormat | Bookmark, u"Page Reference",
       u"Number of the page containing the bookmark specified below"},
      {10, u"", Style | SearchFromBottom, u"Style Reference (without numbering)",
       u"Contents of the closest paragraph with style as specified below (without its automatic number, if any)"},
      {10, u"\\n", Style | SearchFromBottom, u"Style Reference (numbering only)",
       u"Number of the closest paragraph with style as specified below (without its trailing periods, if any)"},
      {72, u"", NoCase, u"Note Reference", u"Number of a footnote or endnote"},
  }};
  return table;
}

// Entries for which ReadFieldChoice starts from DefaultNumberingItem instead of 0, which is
// "Arabic". An entry outside the table gives false.
bool OffersDefaultNumbering(int32_t entry) {
  if (entry < 0 || entry >= InsertableFieldCount) return false;
  const uint8_t kind = InsertableFields()[size_t(entry)].Kind;
  return kind == FieldKind::Page || kind == FieldKind::PageRef;
}

// Returns the first row of the kind whose switch agrees with the arguments, or -1, which the other
// functions here accept as "no entry".
int32_t FindFieldEntry(uint8_t kind, std::u16string_view firstArguments) {
  const auto& table = InsertableFields();
  for (int32_t i = 0; i < InsertableFieldCount; ++i) {
    const TInsertableFieldInfo& info = table[size_t(i)];
    if (info.Kind != kind) continue;
    const std::u16string_view own = info.Switch;
    // Skips the row when only one side has the switch. For a file name with \p the test below
    // passes over row 6, whose switch is empty, and accepts row 7.
    if (kind == FieldKind::StyleRef && (own == u"\\n") != HasSwitch(firstArguments, u"\\n")) continue;
    if (kind == FieldKind::FileName && (own == u"\\p") != HasSwitch(firstArguments, u"\\p")) continue;
    if (kind == FieldKind::FileSize && (own == u"\\k") != HasSwitch(firstArguments, u"\\k")) continue;
    return i;
  }
  return -1;
}

// Finds the first argument that is not a switch, or returns an empty text when there is none.
std::u16string StyleNamedBy(std::u16string_view arguments) {
  const std::vector<std::u16string> args = SplitFieldInstruction(u"STYLEREF " + std::u16string(arguments));
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == u"\\*" || args[i] == u"\\@") {
      // \* and \@ take a value, which must be skipped too: in \* MERGEFORMAT "Heading 1" the style
      // would otherwise be read as MERGEFORMAT.
      ++i;
      continue;
    }
    if (!args[i].empty() && args[i].front() != u'\\') return args[i];
  }
  return {};
}

// Note references have their own parser; the other kinds go through the one for REF, whatever
// their real name, as only the bookmark is wanted.
std::u16string BookmarkNamedBy(uint8_t kind, std::u16string_view arguments) {
  const std::u16string instruction = u"REF " + std::u16string(arguments);
  std::u16string name = kind == FieldKind::NoteRef ? ParseNoteRefInstruction(instruction).Bookmark
                                                   : ParseRefInstruction(instruction).Bookmark;
  // The first free argument of a bare switch list is no bookmark.
  if (!name.empty() && name.front() == u'\\') name.clear();
  return name;
}

// Switches and formats are taken from the first field only, while style and bookmark names count
// only when all the fields agree. Parts that the entry does not offer are left as the caller set
// them, and so is the whole choice when there are no arguments or the entry is out of range.
void ReadFieldChoice(const std::vector<std::u16string>& arguments, const TStyleList* styles,
                     const std::vector<std::string>& datePictures, const std::vector<std::string>& timePictures,
                     TFieldChoice& choice) {
  (void)styles;
  if (arguments.empty() || choice.Entry < 0 || choice.Entry >= InsertableFieldCount) return;
  const TInsertableFieldInfo& info = InsertableFields()[size_t(choice.Entry)];
  const std::u16string& first = arguments.front();
  // Gives the common name or an empty one: fields naming "Heading 1" and "Heading 2" give an empty
  // style, and BuildFieldArguments then lets each field keep its own.
  const auto sameForAll = [&](auto nameOf) {
    const std::u16string name = nameOf(first);
    for (const std::u16string& args : arguments)
      if (nameOf(args) != name) return std::u16string();
    return name;
  };
  if (info.Kind == FieldKind::StyleRef) {
    choice.Style = sameForAll([](const std::u16string& a) { return StyleNamedBy(a); });
    choice.FromBottom = HasSwitch(first, u"\\l");
  }
  if (info.Kind == FieldKind::PageRef) {
    const TRefInstruction ref = ParseRefInstruction(u"PAGEREF " + first);
    choice.Hyperlink = ref.Hyperlink;
    choice.RelativePosition = ref.RelativePosition;
    choice.Bookmark = sameForAll([](const std::u16string& a) { return BookmarkNamedBy(FieldKind::PageRef, a); });
  }
  if (info.Kind == FieldKind::NoteRef) {
    const TNoteRefInstruction ref = ParseNoteRefInstruction(u"NOTEREF " + first);
    choice.NoteFormatted = ref.NoteMarkFormat;
    choice.NoteHyperlink = ref.Hyperlink;
    choice.NoteBookmark = sameForAll([](const std::u16string& a) { return BookmarkNamedBy(FieldKind::NoteRef, a); });
  }
  // A picture that is not in the list leaves the choice as it was; if that is empty, the builder
  // takes the picture from the previous arguments.
  if (info.OfferFlags & (DatePicture | TimePicture)) {
    const std::string picture = GetDatePicture(u"X " + first);
    const std::vector<std::string>& list = (info.OfferFlags & DatePicture) ? datePictures : timePictures;
    for (const std::string& item : list) {
      if (item != picture) continue;
      ((info.OfferFlags & DatePicture) ? choice.DatePicture : choice.TimePicture) = item;
    }
  }
  if (info.OfferFlags & NumberFormat) {
    choice.NumberItem = OffersDefaultNumbering(choice.Entry) ? DefaultNumberingItem : 0;
    for (int32_t i = 1; i <= 4; ++i) {
      if (first.find(NumberWords[i]) == std::u16string::npos) continue;
      choice.NumberItem = i;
      break;
    }
  }
  // Stores the index plus 1: \* Lower is found at index 1 and becomes item 2, which the builder
  // turns back into CaseWords[1].
  if (!(info.OfferFlags & NoCase)) {
    choice.CaseItem = 0;
    for (int32_t i = 0; i < 4; ++i) {
      if (first.find(CaseWords[i]) == std::u16string::npos) continue;
      choice.CaseItem = i + 1;
      break;
    }
  }
}

// A field that needs a bookmark cannot be confirmed in a document without any. A note reference
// needs a chosen note when there is at most one field; with several, no choice is allowed because
// each can keep its own bookmark.
bool FieldOkEnabled(int32_t entry, bool documentHasBookmarks, bool noteChosen, size_t fieldCount) {
  if (entry < 0 || entry >= InsertableFieldCount) return false;
  const TInsertableFieldInfo& info = InsertableFields()[size_t(entry)];
  if ((info.OfferFlags & Bookmark) && !documentHasBookmarks) return false;
  return !(info.Kind == FieldKind::NoteRef && !noteChosen && fieldCount <= 1);
}

// Writes the parts in a fixed order, each only if the entry offers it. A page reference to "intro"
// with hyperlink and number item 3 gives "intro" \h \* roman \* MERGEFORMAT. An entry outside the
// table gives an empty text.
std::u16string BuildFieldArguments(const TFieldChoice& choice, std::u16string_view previous) {
  if (choice.Entry < 0 || choice.Entry >= InsertableFieldCount) return {};
  const TInsertableFieldInfo& info = InsertableFields()[size_t(choice.Entry)];
  std::u16string text = info.Switch;
  if (info.OfferFlags & Style) {
    // An empty style falls back to the one in the field's previous arguments; the bookmarks below
    // do the same.
    const std::u16string style = choice.Style.empty() ? StyleNamedBy(previous) : choice.Style;
    Append(text, Quoted(style));
  }
  if ((info.OfferFlags & SearchFromBottom) && choice.FromBottom) Append(text, u"\\l");
  if (info.OfferFlags & Bookmark) {
    const std::u16string bookmark = choice.Bookmark.empty() ? BookmarkNamedBy(info.Kind, previous) : choice.Bookmark;
    Append(text, Quoted(bookmark));
  }
  if (info.Kind == FieldKind::PageRef) {
    if (choice.Hyperlink) Append(text, u"\\h");
    if (choice.RelativePosition) Append(text, u"\\p");
  }
  if (info.OfferFlags & (DatePicture | TimePicture)) {
    const std::string& picture = (info.OfferFlags & DatePicture) ? choice.DatePicture : choice.TimePicture;
    // An unlisted picture survives an edit this way; when there was none before either, no \@
    // switch is written.
    const std::string kept = picture.empty() ? GetDatePicture(u"X " + std::u16string(previous)) : picture;
    if (!kept.empty()) Append(text, u"\\@ " + Quoted(Widen(kept)));
  }
  if (!(info.OfferFlags & NoCase) && choice.CaseItem >= 1 && choice.CaseItem <= 4)
    Append(text, std::u16string(u"\\* ") + CaseWords[choice.CaseItem - 1]);
  // The range check keeps the index inside NumberWords; any item outside 0 to 4 writes no number
  // format.
  if ((info.OfferFlags & NumberFormat) && choice.NumberItem >= 0 && choice.NumberItem <= 4)
    Append(text, std::u16string(u"\\* ") + NumberWords[choice.NumberItem]);
  // The note reference row does not carry the Bookmark flag, so its name is written here and its
  // two switches follow it.
  if (info.Kind == FieldKind::NoteRef) {
    const std::u16string bookmark =
        choice.NoteBookmark.empty() ? BookmarkNamedBy(FieldKind::NoteRef, previous) : choice.NoteBookmark;
    Append(text, Quoted(bookmark));
    if (choice.NoteFormatted) text += u" \\f";
    if (choice.NoteHyperlink) text += u" \\h";
  }
  // Added for every valid entry, even when nothing else was chosen. The previous arguments are
  // never copied as a whole, so it does not pile up over repeated edits.
  Append(text, u"\\* MERGEFORMAT");
  return text;
}

}  // namespace tessarin
