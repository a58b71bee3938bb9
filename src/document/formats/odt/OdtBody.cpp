// The body of an ODT package: the element walker, paragraphs and headings, text with its
// character formatting, spans, links, bookmarks, fields, notes, frames with pictures and text
// boxes, tables read as paragraphs, tables of contents, and headers and footers.
#include <algorithm>
#include <charconv>

#include "document/formats/WesternText.h"
#include "document/formats/odt/OdtReader.h"
#include "document/formats/odt/TOdtReader.h"
#include "document/formats/zip/PackageDamage.h"
#include "document/io/ReaderServices.h"
#include "document/io/TLoadContext.h"
#include "foundation/StyleNames.h"
#include "document/model/ContentTags.h"
#include "document/model/FieldInstructions.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocObjectImage.h"
#include "document/model/TDocState.h"
#include "document/model/TField.h"
#include "document/model/TSection.h"
#include "foundation/CharTables.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/TFontManager.h"
#include "foundation/TMemory.h"
#include "foundation/TOptions.h"
#include "foundation/TStyleList.h"
#include "foundation/Utf8.h"
#include "platform/IPictureDecoder.h"

namespace tessarin {

namespace {

constexpr int32_t TocKind = 13;
constexpr int32_t HyperlinkKind = 88;
constexpr int32_t StyleRefKind = 10;
// A twip is 1/1440 inch, so 15 twips to the pixel is 96 pixels to the inch: a picture 200 pixels
// wide counts as 3000 twips.
constexpr int32_t TwipsPerPixel = 15;
constexpr uint8_t TextBoxReadState = 60;

bool IsSet(int32_t value) { return value != UndefValue; }

// An empty paragraph gives 0, which the callers here treat as a paragraph that still lacks its
// end.
uint8_t LastPlainCode(const TPar& par) { return par.Length() > 0 ? par.Plain().Data()[par.Length() - 1] : 0; }

// Content holds tags and text, Plain one byte for each thing that takes up a place. Both must grow
// together, because Length and LastPlainCode look only at the plain side.
void AppendParEnd(TPar& par) {
  AppendTag(par.Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
  par.Plain().AppendByte(PlainCode::ParEnd);
}

// While either state holds, ReadParagraph starts no sections for master pages. ReadNote tests the
// same two states itself and leaves notes out.
bool IsFragmentDocument(const TDoc& doc) { return doc.HasState(205) || doc.HasState(212); }

// Elements whose content is read as running text of the paragraph.
bool IsTransparent(std::string_view name) {
  // Names are compared whole. An element that is neither listed here nor handled by name in
  // ReadElement is passed over with all its content, so a new text element must be added in one of
  // the two places for its text to appear.
  static constexpr std::string_view names[] = {
      "draw:g", "text:index-body", "text:index-title", "text:sequence", "text:bookmark-ref", "text:reference-ref",
      "text:note-ref", "text:numbered-paragraph", "text:conditional-text", "text:drop-down", "text:text-input",
      "text:user-defined", "text:user-field-get", "text:template-name", "text:author-name", "text:author-initials",
      "text:printed-by", "text:editing-cycles", "text:editing-duration", "text:page-continuation",
      "text:bibliography-mark", "text:sequence-ref", "text:table-index", "text:table-count", "text:image-count",
      "text:object-count", "text:paragraph-count", "text:meta", "text:soft-page-break", "text:illustration-index",
      "text:alphabetical-index", "text:user-index", "text:object-index", "text:bibliography", "text:ruby",
      "text:ruby-base", "text:hidden-text", "text:placeholder", "text:variable-get", "text:variable-set",
      "text:expression", "text:sequence-ref", "text:database-display", "text:sheet-name", "text:tracked-changes-none",
      "office:annotation-none", "draw:text-box", "text:tracked-changes-none"};
  if (name.starts_with("text:sender-")) return true;
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Drawn shapes: the reader shows pictures and the text of text boxes, not these.
bool IsDrawingShape(std::string_view name) {
  // ReadElement counts a shape and does not go below it. A group, draw:g, is transparent instead,
  // so the shapes inside it are reached and counted one by one.
  static constexpr std::string_view names[] = {
      "draw:rect",    "draw:line",      "draw:polyline",    "draw:polygon", "draw:regular-polygon",
      "draw:path",    "draw:circle",    "draw:ellipse",     "draw:connector", "draw:caption",
      "draw:measure", "draw:custom-shape", "draw:control",  "dr3d:scene"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// An embedded object is a chart when the body in its folder of the package is one. A member
// that cannot be unpacked says nothing: the object is not read either way.
bool IsChartObject(const TUnpackedZip& zip, std::u16string_view href) {
  // The reference is brought to the form of member names: "./Object 1/" becomes "Object 1", and
  // the member looked for is "Object 1/content.xml".
  std::string folder = WideToUtf8(href);
  while (folder.starts_with("./")) folder.erase(0, 2);
  while (folder.ends_with("/")) folder.pop_back();
  if (folder.empty() || !IsSafeMemberName(folder)) return false;
  const TPackedFile* entry = zip.Find(folder + "/content.xml");
  if (!entry) return false;
  try {
    // The tag is searched for in the raw text without parsing the member, and without its closing
    // bracket, since attributes or a namespace declaration may follow the name.
    return zip.Extract(*entry, TOdtReader::MaxPartSize).find("<office:chart") != std::string::npos;
  } catch (const TZipError&) {
    return false;
  }
}

}  // namespace

// A header, footer or note is read into a list of its own: the paragraph being built, the
// formats, the mode and the list in force are set aside and brought back, also on failure.
class TOdtStoryScope {
public:
  TOdtStoryScope(TOdtReader& reader, std::vector<TParPtr>& pars, int32_t mode)
      : R(reader), FParList(reader.FParList), FCurrentPar(reader.FContext.CurrentPar), FInParagraph(reader.FInParagraph),
        FBase(reader.FBase), FCurrent(reader.FCurrent), FEmitted(reader.FEmitted), FMode(reader.FMode),
        FList(reader.FCurrentList), FListLevel(reader.FListLevel), FInListItem(reader.FInListItem),
        FInListHeader(reader.FInListHeader), FLastWasBlank(reader.FLastWasBlank), FDeferred(std::move(reader.FDeferred)),
        FWorkingDeferred(reader.FWorkingDeferred), FOpenFields(reader.FContext.OpenFields.size()),
        FBookmarks(reader.FBookmarks.size()), FPars(pars) {
    // A vector that was moved from may hold anything, so it is emptied explicitly. With the
    // working flag down as well, the story's own paragraphs queue and read their text boxes inside
    // the story and not in the text around it.
    reader.FDeferred.clear();
    reader.FWorkingDeferred = false;
    reader.FInParagraph = false;
    reader.FMode = mode;
    reader.FCurrentList = nullptr;
    reader.FListLevel = -1;
    reader.FInListItem = reader.FInListHeader = false;
    reader.FParList = &pars;
    // The story begins with one open paragraph, as the main text does, so text and tags always
    // have a CurrentPar to go to. The list keeps pointers, so its growth does not move the
    // paragraphs themselves.
    pars.push_back(NewPar(&reader.FDoc));
    reader.FContext.CurrentPar = pars.back().get();
    reader.FContext.CurrentPar->Format() = reader.FDefaultPar;
  }
  TOdtStoryScope(const TOdtStoryScope&) = delete;
  TOdtStoryScope& operator=(const TOdtStoryScope&) = delete;
  ~TOdtStoryScope() {
    // Fields opened in the story and never closed must not stay open in the surrounding text. They
    // end in the story's last paragraph, the latest opened first, so that nested fields close from
    // the inside out. The caller's list must therefore outlive this scope and still hold that
    // paragraph.
    std::vector<TField*>& open = R.FContext.OpenFields;
    if (open.size() > FOpenFields) {
      TPar* last = FPars.empty() ? nullptr : FPars.back().get();
      for (size_t i = open.size(); i > FOpenFields; --i)
        if (last) AppendTag(last->Content(), TagKinds::FieldEnd, open[i - 1]->TagRef());
      open.resize(FOpenFields);
    }
    // Tested for growth first: a bookmark end inside the story may have closed a bookmark begun
    // outside it, and a plain resize would then add empty entries.
    if (R.FBookmarks.size() > FBookmarks) R.FBookmarks.resize(FBookmarks);
    R.FParList = FParList;
    R.FContext.CurrentPar = FCurrentPar;
    R.FInParagraph = FInParagraph;
    R.FBase = FBase;
    R.FCurrent = FCurrent;
    R.FEmitted = FEmitted;
    R.FMode = FMode;
    R.FCurrentList = FList;
    R.FListLevel = FListLevel;
    R.FInListItem = FInListItem;
    R.FInListHeader = FInListHeader;
    R.FLastWasBlank = FLastWasBlank;
    R.FDeferred = std::move(FDeferred);
    R.FWorkingDeferred = FWorkingDeferred;
  }

private:
  TOdtReader& R;
  std::vector<TParPtr>* FParList;
  TPar* FCurrentPar;
  bool FInParagraph;
  TCharFormat FBase, FCurrent, FEmitted;
  int32_t FMode;
  TAutoList* FList;
  int32_t FListLevel;
  bool FInListItem, FInListHeader, FLastWasBlank;
  std::vector<const TXML*> FDeferred;
  bool FWorkingDeferred;
  size_t FOpenFields;
  size_t FBookmarks;
  std::vector<TParPtr>& FPars;
};

// --- paragraph lists ---

int32_t TOdtReader::ParListCount() const { return FParList ? int32_t(FParList->size()) : FDoc.StoryCount(Story::Main); }

// The index counts from 0 within the story being filled; for the main text it is shifted by the
// story's first paragraph in the document. Callers keep it below ParListCount.
TPar& TOdtReader::ParListAt(int32_t index) const {
  return FParList ? *(*FParList)[size_t(index)] : FDoc.Par(FDoc.StoryFirstPar(Story::Main) + index);
}

// The last paragraph of the list is the one being built, so the one before it is at count - 2:
// with 5 paragraphs the current one has index 4 and this returns index 3.
TPar* TOdtReader::PreviousPar() const {
  const int32_t count = ParListCount();
  return count >= 2 ? &ParListAt(count - 2) : nullptr;
}

// Every finished paragraph is followed at once by a new open one. That is why a story read to its
// end has an empty paragraph left over, which ReadNote and ReadHeaderFooter take off again.
void TOdtReader::StartNextParagraph() {
  if (!FParList) {
    FContext.StartParagraph();
  } else {
    FParList->push_back(NewPar(&FDoc));
    FContext.CurrentPar = FParList->back().get();
  }
  FContext.CurrentPar->Format() = FDefaultPar;
}

void TOdtReader::EndParagraph() {
  AppendParEnd(*FContext.CurrentPar);
  StartNextParagraph();
}

void TOdtReader::AppendSpecial(uint8_t code) {
  TPar& par = *FContext.CurrentPar;
  AppendTag(par.Content(), TagKinds::SpecialChar, code);
  par.Plain().AppendByte(code);
  // A blank after a tab or another special character is meant and must not collapse. The line
  // break sets the flag back to true after its call.
  FLastWasBlank = false;
}

// The bytes go unchanged into both streams, so they must already be codes of the page that the
// font in force shows. InPageFont takes care of that for text outside plain ASCII.
void TOdtReader::AppendBytes(std::string_view bytes) {
  if (bytes.empty()) return;
  TPar& par = *FContext.CurrentPar;
  par.Content().AppendBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
  par.Plain().AppendBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
  FLastWasBlank = bytes.back() == ' ';
}

// Length counts the plain side only, so format tags alone still count as nothing. Once reading has
// moved on to another paragraph the answer is false, since something was ended in between.
bool TOdtReader::ParagraphAddedNothing(const TPar* startPar, int32_t startLength) const {
  return FContext.CurrentPar == startPar && startPar->Length() == startLength;
}

// --- formats and text ---

void TOdtReader::EmitCharFormat() {
  // Each value is taken from FCurrent, else from FBase, else from the defaults, and gets a tag
  // only where it differs from what the tags so far have set. A call without a change writes
  // nothing, and the call after a span writes just the values the span had altered.
  TPar& par = *FContext.CurrentPar;
  for (int32_t v = CharValue::Count - 1; v >= 0; --v) {
    int32_t value = FCurrent[v];
    if (!IsSet(value)) value = FBase[v];
    if (!IsSet(value)) value = DefCharFormat()[v];
    if (value != FEmitted[v]) {
      AppendTag(par.Content(), uint8_t(v), value);
      FEmitted[v] = value;
    }
  }
}

// Letters, digits and signs the Western page holds as their own codes and that mean nothing
// special: a word of them goes into the text in one step.
inline bool IsOdtPlainWordChar(char16_t c) { return (c > 0x20 && c < 0x80) || (c >= 0xA1 && c <= 0xFF && c != 0xAD); }

namespace {

// Western plain text with no two blanks together: nothing in it collapses or is special. The
// passes have no early exit and combine their tests bit by bit, so that they take many
// characters at a time.
bool IsOdtSingleBlankText(std::u16string_view text) {
  // Sees only blanks within the text. Whether the first one follows a blank already in the
  // paragraph is for the caller to test with FLastWasBlank.
  unsigned doubleBlank = 0;
  for (size_t i = 1; i < text.size(); ++i) doubleBlank |= unsigned(text[i] == u' ') & unsigned(text[i - 1] == u' ');
  return doubleBlank == 0 && IsWesternPlainText(text);
}

}  // namespace

// Wraps the text in a font that can show the code page, when the cache names one other than the
// font in force. The font is put back right after, so FEmitted stays true without being touched
// and the next EmitCharFormat compares against the right value.
template <class TAppend>
void TOdtReader::InPageFont(int32_t codePage, const TAppend& append) {
  const int32_t font = FEmitted[CharValue::Font];
  const int32_t entry = FPageFonts.FontFor(font, codePage);
  const bool switched = entry >= 0 && entry != font;
  if (switched) AppendTag(FContext.CurrentPar->Content(), CharValue::Font, entry);
  append();
  if (switched) AppendTag(FContext.CurrentPar->Content(), CharValue::Font, font);
}

// The text must not be empty, as its last character is read; both callers in AppendText have
// tested that.
void TOdtReader::AppendOdtWesternText(std::u16string_view text) {
  InPageFont(1252, [&] { AppendWesternCodes(*FContext.CurrentPar, text, FParRoom); });
  FLastWasBlank = text.back() == u' ';
}

void TOdtReader::AppendText(std::u16string_view text) {
  // Text costs one unit for eight characters plus one for the call: 100 characters cost 13, and an
  // empty text still costs 1, so masses of tiny elements count too.
  Spend(int64_t(text.size()) / 8 + 1);
  // Kept from call to call: a long document has thousands of runs of text.
  std::u16string& segment = FTextSegment;
  TCodePageRuns& runs = FTextRuns;
  segment.clear();
  // Writes what the segment has gathered and empties it. It has to run before a special character
  // is appended, or that character would land ahead of the text that precedes it.
  const auto flush = [&]() {
    if (segment.empty()) return;
    // Western text, nearly all text, is what the split of it would make: one run of the
    // Western page holding the text's codes.
    if (FWesternStaysCodes == 1 && IsWesternCodeText(segment)) {
      AppendOdtWesternText(segment);
      segment.clear();
      return;
    }
    SplitByCodePage(segment, runs);
    size_t start = 0;
    for (size_t k = 0; k < runs.Ends.size(); ++k) {
      const size_t end = std::min<size_t>(size_t(runs.Ends[k]), runs.Text.size());
      const int32_t codePage = runs.CodePages[k];
      // Characters in such a run are taken from the segment and not from the split bytes: as a
      // special code where one exists, else as a tag with the character and one placeholder byte
      // in the plain text, so that each still takes up one place.
      if (codePage == CodePageDefault) {
        for (size_t i = start; i < end && i < segment.size(); ++i) {
          const uint8_t special = SpecialCharKind(segment[i]);
          if (special != NoSpecialChar) {
            AppendSpecial(special);
          } else {
            TPar& par = *FContext.CurrentPar;
            AppendTag(par.Content(), TagKinds::UnicodeChar, int32_t(segment[i]));
            par.Plain().AppendByte(PlainCode::UnicodeChar);
          }
        }
      } else {
        InPageFont(codePage, [&] { AppendBytes(std::string_view(runs.Text).substr(start, end - start)); });
      }
      start = end;
    }
    segment.clear();
  };
  // Western text whose blanks are single and do not follow one already in the paragraph, the
  // text of nearly every run, goes over as it is.
  if (FWesternStaysCodes == 0) FWesternStaysCodes = WesternTextSplitsAsItsCodes() ? 1 : 2;
  // Only the first character can collide with a blank already there. After "x ", the text "a b"
  // goes over whole, while " a" takes the loop below and loses its blank.
  if (FWesternStaysCodes == 1 && !text.empty() && !(FLastWasBlank && text[0] == u' ') && IsOdtSingleBlankText(text)) {
    AppendOdtWesternText(text);
    return;
  }
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t c = text[i];
    // Words and the single blanks between them, most of any text, go over in one step; a
    // blank that follows a word cannot collapse into the one before it.
    if (IsOdtPlainWordChar(c)) {
      // In "ab  cd" this step takes "ab " and stops at the second blank, because a blank stands
      // before it. The blank is then dropped against the end of the segment, "cd" is appended, and
      // the segment holds "ab cd".
      size_t j = i + 1;
      while (j < n && (IsOdtPlainWordChar(text[j]) || (text[j] == u' ' && text[j - 1] != u' '))) ++j;
      segment.append(text.substr(i, j - i));
      // One less than the end of the word, because the loop adds one.
      i = j - 1;
      continue;
    }
    // Blanks, tabs and line ends of the file collapse into one blank; text:s and text:tab
    // stand for the ones meant.
    if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
    if (c == u' ') {
      // FLastWasBlank speaks for the paragraph, so it matters only while the segment is empty.
      // After that the segment's own last character is what comes before the blank.
      if (FLastWasBlank && segment.empty()) continue;
      if (!segment.empty() && segment.back() == u' ') continue;
    }
    const uint8_t special = c >= 0x80 ? SpecialCharKind(c) : NoSpecialChar;
    if (special != NoSpecialChar) {
      flush();
      AppendSpecial(special);
    } else if (c >= 0x20) {
      // Control characters below a blank, other than the tab and line ends turned into blanks
      // above, match neither branch and are left out.
      segment += c;
    }
  }
  // Noted before flush empties the segment. They are needed because the placeholder branch of
  // flush leaves FLastWasBlank as it was. A text that ends in a special character has an empty
  // segment here and keeps the false that AppendSpecial set.
  const bool endsBlank = !segment.empty() && segment.back() == u' ';
  const bool any = !segment.empty();
  flush();
  if (any) FLastWasBlank = endsBlank;
}

// --- the walker ---

void TOdtReader::ReadElements(const TXML& element) {
  // The depth is lowered by a destructor, so the early return and a thrown error leave the count
  // balanced as well.
  ++FDepth;
  struct TLeave {
    int32_t& Depth;
    ~TLeave() { --Depth; }
  } leave{FDepth};
  // The trees are at most MaxXmlDepth deep; notes and headers add a few levels each.
  if (FDepth > 4 * MaxXmlDepth) return;
  for (const auto& child : element.Children) ReadElement(*child);
}

void TOdtReader::ReadElement(const TXML& e) {
  Spend(1);
  const std::string_view name = e.Name;
  if (name == TextNodeName) {
    AppendText(e.Text);
  } else if (name == "text:p" || name == "text:h") {
    ReadParagraph(e);
  } else if (name == "text:span") {
    ReadSpan(e);
  } else if (name == "text:a" || name == "draw:a") {
    ReadHyperlink(e);
  } else if (name == "text:s") {
    // Without a count the element stands for one blank. A count outside 1 to 65535 adds none,
    // which bounds the string a single small element can ask for, and the count is charged as work
    // before the string is made.
    int32_t count = 1;
    if (e.HasAttr("text:c")) {
      double number = 0;
      ParseOdtNumber(e.AttrAscii("text:c"), number);
      count = number >= 1 && number <= 65535 ? int32_t(number) : 0;
    }
    Spend(count);
    if (count > 0) {
      // Written directly and not through AppendText, which would collapse the blanks into one.
      AppendBytes(std::string(size_t(count), ' '));
      FLastWasBlank = true;
    }
  } else if (name == "text:tab") {
    AppendSpecial(PlainCode::Tab);
  } else if (name == "text:line-break") {
    // In a paragraph of alignment 3 with no tab table and no tab character so far, the first break
    // gets a tab before it. That tab is then found by the search, so later breaks of the same
    // paragraph add none.
    const TPar& par = *FContext.CurrentPar;
    const TParFormat& format = par.Format();
    const bool hasTab = std::find(par.Plain().Data(), par.Plain().Data() + par.Length(), PlainCode::Tab) != par.Plain().Data() + par.Length();
    if (format[ParValue::Alignment] == 3 && (!IsSet(format[ParValue::TabTable]) || format[ParValue::TabTable] < 0) && !hasTab)
      AppendSpecial(PlainCode::Tab);
    AppendSpecial(PlainCode::LineBreak);
    // Set after AppendSpecial, which clears it: blanks at the start of the new line are to be
    // dropped as at the start of a paragraph.
    FLastWasBlank = true;
  } else if (name == "text:bookmark" || name == "text:bookmark-start" || name == "text:bookmark-end") {
    ReadBookmark(e);
  } else if (name == "text:note") {
    const std::string noteClass = e.AttrAscii("text:note-class");
    // A note without a class is left out; any class other than "footnote" is read as an endnote.
    if (!noteClass.empty()) ReadNote(e, noteClass != "footnote");
  } else if (name == "draw:frame") {
    ReadFrame(e);
  } else if (name == "text:list") {
    ReadList(e);
  } else if (name == "text:list-item" || name == "text:list-header") {
    ReadListItem(e);
  } else if (name == "text:section") {
    ReadSection(e);
  } else if (name == "table:table") {
    const TXML& style = Named(Content().FindChild("office:automatic-styles"), "style:style", e.Attr("table:style-name"));
    // A page change asked for by the table's style cannot be made here, as the table has no
    // paragraph yet. It is left in FPendingMasterPage for the next paragraph of the main text,
    // here the first one in the cells.
    if (FMode == 0 && !style.IsEmpty()) {
      if (style.HasAttr("style:master-page-name")) FPendingMasterPage = style.Attr("style:master-page-name");
      else if (style.FindChild("style:table-properties").AttrAscii("fo:break-before") == "page") FPendingMasterPage = u"Standard";
    }
    ++FSkipped.Tables;
    ReadElements(e);
  } else if (name == "table:table-row" || name == "table:table-cell" || name == "table:table-header-rows" ||
             name == "table:table-rows" || name == "table:table-row-group" || name == "table:table-header-columns" ||
             name == "table:covered-table-cell") {
    // Rows and cells add nothing of their own, so the paragraphs of a table follow each other cell
    // by cell in file order.
    ReadElements(e);
  } else if (name == "text:table-of-content") {
    ReadTableOfContents(e);
  } else if (name == "text:page-number") {
    ReadField(e, 33, "PAGE");
  } else if (name == "text:page-count") {
    ReadField(e, 26, "NUMPAGES");
  } else if (name == "text:word-count") {
    ReadField(e, 27, "NUMWORDS");
  } else if (name == "text:character-count") {
    ReadField(e, 28, "NUMCHARS");
  } else if (name == "text:date") {
    ReadField(e, 31, "DATE");
  } else if (name == "text:time") {
    ReadField(e, 32, "TIME");
  } else if (name == "text:creation-date" || name == "text:creation-time") {
    ReadField(e, 21, "CREATEDATE");
  } else if (name == "text:modification-date" || name == "text:modification-time") {
    ReadField(e, 22, "SAVEDATE");
  } else if (name == "text:print-date" || name == "text:print-time") {
    ReadField(e, 23, "PRINTDATE");
  } else if (name == "text:title") {
    ReadField(e, 15, "TITLE");
  } else if (name == "text:subject") {
    ReadField(e, 16, "SUBJECT");
  } else if (name == "text:initial-creator") {
    ReadField(e, 17, "AUTHOR");
  } else if (name == "text:keywords") {
    ReadField(e, 18, "KEYWORDS");
  } else if (name == "text:description") {
    ReadField(e, 19, "COMMENTS");
  } else if (name == "text:creator") {
    ReadField(e, 20, "LASTSAVEDBY");
  } else if (name == "text:file-name") {
    ReadField(e, 29, e.AttrAscii("text:display") == "full" ? "FILENAME \\p" : "FILENAME");
  } else if (name == "text:chapter") {
    // The level is held to 1 to 9, so 0 becomes 1 and 12 becomes 9. The name "Heading n" is
    // provisional: FixChapterFields later puts in the style that the document's headings of that
    // level really use, and the flag tells it there is work.
    std::string level = e.AttrAscii("text:outline-level");
    double number = 0;
    ParseOdtNumber(level, number);
    level = std::to_string(std::clamp(int32_t(number), 1, 9));
    FChapterFieldsRead = true;
    ReadField(e, StyleRefKind, "STYLEREF \"Heading " + level + "\"");
  } else if (IsTransparent(name)) {
    ReadElements(e);
  } else if (IsDrawingShape(name)) {
    ++FSkipped.Shapes;
  }
}

// --- paragraphs ---

void TOdtReader::ReadParagraph(const TXML& element) {
  // A paragraph inside another comes from a text box or the like. The one being built cannot be
  // interrupted, so the inner element is queued and read once the outer paragraph has ended.
  if (FInParagraph) {
    FDeferred.push_back(&element);
    FInListItem = false;
    return;
  }
  TPar& par = *FContext.CurrentPar;
  // Outline levels count from 0 here, and 9 means body text. A heading without a level is 0; a
  // given "3" becomes 2, "12" becomes 9, and a value that does not begin with a digit also gives
  // 9.
  int32_t outline = element.Name == "text:h" ? 0 : 9;
  if (element.HasAttr("text:outline-level")) {
    double number = 0;
    const std::string text = element.AttrAscii("text:outline-level");
    ParseOdtNumber(text, number);
    outline = text.empty() || !(text[0] >= '0' && text[0] <= '9') ? 9 : std::clamp(int32_t(number) - 1, 0, 9);
  }
  std::u16string styleName = element.Attr("text:style-name");
  if (element.Name == "text:h" && styleName.empty() && outline < 9) styleName = u"Heading " + Utf8ToWide(std::to_string(outline + 1));
  const TOdtStyle* style = nullptr;
  // The document's named styles are searched before the automatic ones; ReadSpan does it the other
  // way round.
  int32_t found = FindStyle(FDocPar, false, styleName);
  if (found >= 0) style = &FDocPar[size_t(found)];
  else if ((found = FindStyle(FAutoPar, true, styleName)) >= 0) style = &FAutoPar[size_t(found)];
  TParFormat format = style ? style->Par : FDefaultPar;
  // Without a style of that name, the paragraph takes the format of the style at index 0 of the
  // document's style list, and FDefaultPar if there is no such style. Its characters are treated
  // the same way below.
  if (!style) {
    for (const TOdtStyle& candidate : FDocPar)
      if (candidate.DocIndex == 0) {
        format = candidate.Par;
        break;
      }
    format[ParValue::Style] = 0;
  }
  // Set after the style's format was copied, so the element's own level wins over the style's.
  format[ParValue::OutlineLevel] = outline;
  // A reference to a list the document does not have is cleared, so that no later lookup goes
  // astray.
  if (!IsSet(format[ParValue::AutoList]) || !FDoc.ListOfRef(format[ParValue::AutoList])) {
    format[ParValue::AutoList] = 0;
    format[ParValue::ListLevel] = 0;
  }
  format[ParValue::Table] = 0;
  // Belongs between the reset above, which would undo a list given to the paragraph, and the
  // filling with defaults below, after which unset values can no longer be told from set ones.
  ApplyListMembership(format, style);
  for (int32_t v = 0; v < ParValue::Count; ++v)
    if (!IsSet(format[v])) format[v] = DefParFormat()[v];
  par.Format() = format;
  FBase = style ? style->Char : FDefaultChar;
  if (!style)
    for (const TOdtStyle& candidate : FDocPar)
      if (candidate.DocIndex == 0) {
        FBase = candidate.Char;
        break;
      }
  // The tags of each paragraph start over from the program's defaults. The first EmitCharFormat
  // therefore writes every value in which the style departs from them, whatever the paragraph
  // before had set.
  FEmitted = DefCharFormat();
  FCurrent = FBase;
  EmitCharFormat();
  // Makes blanks at the start of the paragraph collapse away.
  FLastWasBlank = true;
  // The first paragraph of a note takes the start tag and mark that ReadNote prepared. They go in
  // only now because the paragraph's format and its character tags had to be settled first.
  // Clearing the flag keeps them out of the note's other paragraphs.
  if (FNotePrefixPending) {
    par.Content().AppendBuffer(reinterpret_cast<const uint8_t*>(FNotePrefixContent.data()), int32_t(FNotePrefixContent.size()));
    par.Plain().AppendBuffer(reinterpret_cast<const uint8_t*>(FNotePrefixPlain.data()), int32_t(FNotePrefixPlain.size()));
    if (format[ParValue::FirstIndent] != 0) AppendSpecial(PlainCode::Tab);
    FNotePrefixPending = false;
    FLastWasBlank = true;
  }
  // Sections are started only from the main text. A pending master page comes first, then the
  // style's own; a mere page break before the paragraph counts as "Standard" only if the last
  // section itself came from a master page. The pending name is used up by one paragraph, so the
  // next does not start another section.
  if (FMode == 0 && !FParList && !IsFragmentDocument(FDoc)) {
    std::u16string master = FPendingMasterPage;
    if (master.empty() && style) master = style->MasterPage;
    const TSection& last = FDoc.Section(FDoc.SectionCount() - 1);
    if (master.empty() && format[ParValue::PageBreakBefore] == 1 && FSectionMasters.count(&last)) master = u"Standard";
    if (!master.empty()) {
      StartMasterPageSection(master);
      FSectionMasters[&FDoc.Section(FDoc.SectionCount() - 1)] = master;
    }
    FPendingMasterPage.clear();
  }
  // The paragraph's text, known before it is read, gets its room at once; the paragraph's own
  // format counts as a span.
  int64_t textSize = 0;
  int64_t spanCount = 0;
  // Only direct text and the text of first-level spans is counted. Text deeper down or in links is
  // missed, so the figure is an estimate for reserving room and not a limit.
  for (const auto& child : element.Children) {
    if (std::string_view(child->Name) == TextNodeName) {
      textSize += int64_t(child->Text.size());
    } else if (std::string_view(child->Name) == "text:span") {
      ++spanCount;
      for (const auto& inner : child->Children)
        if (std::string_view(inner->Name) == TextNodeName) textSize += int64_t(inner->Text.size());
    }
  }
  FParRoom.Expect(textSize, spanCount + 1);
  FInParagraph = true;
  {
    // The flag has to be down before the queue below is worked off, or ReadParagraph would only
    // queue the deferred elements again. The destructor also lowers it when reading fails.
    struct TLeave {
      bool& Flag;
      ~TLeave() { Flag = false; }
    } leave{FInParagraph};
    ReadElements(element);
  }
  EndParagraph();
  if (!FDeferred.empty() && !FWorkingDeferred) {
    // Only the outermost paragraph works off the queue; those read from it see this flag and leave
    // their own additions to the loop. The list in force is set aside so that text box paragraphs
    // do not become items of the list around the frame.
    FWorkingDeferred = true;
    TAutoList* list = FCurrentList;
    const int32_t level = FListLevel;
    FCurrentList = nullptr;
    FListLevel = -1;
    // Paragraphs and lists of text boxes follow the paragraph that holds them; their own
    // text boxes join the same queue.
    for (size_t i = 0; i < FDeferred.size(); ++i) {
      // Refers to the XML element and not to the queue's slot: reading it may add to the queue and
      // move its storage. For the same reason the loop asks for the size anew on each pass.
      const TXML& deferred = *FDeferred[i];
      if (deferred.Name == "text:list") ReadList(deferred);
      else ReadParagraph(deferred);
    }
    FDeferred.clear();
    FCurrentList = list;
    FListLevel = level;
    FWorkingDeferred = false;
  }
}

void TOdtReader::ReadSpan(const TXML& element) {
  const std::u16string name = element.Attr("text:style-name");
  const TOdtStyle* style = nullptr;
  int32_t found = FindStyle(FAutoChar, true, name);
  if (found >= 0) style = &FAutoChar[size_t(found)];
  else if ((found = FindStyle(FDocChar, false, name)) >= 0) style = &FDocChar[size_t(found)];
  // Text of an unknown style is still read, in the format around it.
  if (!style) {
    ReadElements(element);
    return;
  }
  const TCharFormat base = FBase;
  const TCharFormat current = FCurrent;
  const TCharFormat own = style->OwnChar;
  // Only what the style itself sets is laid over FCurrent, so nested spans add up: italic inside
  // bold gives both. The copies taken before bring the outer format back afterwards.
  for (int32_t v = 0; v < CharValue::Count; ++v)
    if (IsSet(own[v])) FCurrent[v] = own[v];
  EmitCharFormat();
  ReadElements(element);
  FBase = base;
  FCurrent = current;
  EmitCharFormat();
}

namespace {

void ForgetOpenField(TLoadContext& context, TField& field) {
  std::vector<TField*>& open = context.OpenFields;
  // Searched from the back, where the field opened last stands. Taking next before base turns the
  // reverse iterator into a forward one to the same element. A field that is not in the list
  // changes nothing.
  const auto found = std::find(open.rbegin(), open.rend(), &field);
  if (found != open.rend()) open.erase(std::next(found).base());
}

}  // namespace

void TOdtReader::ReadHyperlink(const TXML& element) {
  const std::u16string href = element.Attr("xlink:href");
  if (href.empty()) {
    ReadElements(element);
    return;
  }
  // "a.odt#sec" splits into the address "a.odt" and the bookmark "sec", "#sec" gives an empty
  // address, and without "#" the whole text is the address.
  const size_t hash = href.find(u'#');
  const std::u16string url = href.substr(0, hash);
  const std::u16string bookmark = hash == std::u16string::npos ? std::u16string() : href.substr(hash + 1);
  const std::u16string instruction = BuildHyperlinkInstructionW(url, bookmark, u"");
  TField* field = AddFieldFromInstruction(FContext, instruction, HyperlinkKind, FMode == 3);
  // Remembered for LinkOutlineTargets, which needs to know how deep the headings go that the table
  // of contents holding this link lists.
  if (field) FHyperlinkTocLimits[field] = FTocLevelLimit;
  const TPar* startPar = FContext.CurrentPar;
  const int32_t startLength = startPar->Length();
  const TCharFormat base = FBase;
  const TCharFormat current = FCurrent;
  if (!FInToc) {
    // A link shows as the program shows links; the entries of a table of contents keep theirs.
    const TCharFormat link = OptionsExist() ? Options().Edit.HyperlinkFormat : TEditOptions().HyperlinkFormat;
    FCurrent[CharValue::Underline] = link[CharValue::Underline];
    FCurrent[CharValue::FontColor] = link[CharValue::FontColor];
    EmitCharFormat();
  }
  ReadElements(element);
  // A link that added no text gets a blank, so the field has something to stand on.
  if (field && ParagraphAddedNothing(startPar, startLength)) AppendBytes(" ");
  FBase = base;
  FCurrent = current;
  EmitCharFormat();
  // Without a field the content was read all the same and the formats are already restored; only
  // the end tag falls away.
  if (!field) return;
  AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldEnd, field->TagRef());
  ForgetOpenField(FContext, *field);
}

void TOdtReader::ReadBookmark(const TXML& element) {
  // Cut the same way for start and end, so that a long name still finds its partner.
  const std::u16string name = element.Attr("text:name").substr(0, 255);
  if (name.empty()) return;
  TPar& par = *FContext.CurrentPar;
  if (element.Name == "text:bookmark-end") {
    for (auto it = FBookmarks.rbegin(); it != FBookmarks.rend(); ++it) {
      Spend(1);
      if (it->Name != name) continue;
      TField& field = *it->Field;
      // An end met before the new paragraph has text belongs to the paragraph before, or the
      // bookmark would reach into one that is not part of it. If the bookmark also starts in this
      // paragraph, the end stays here, as it may not come before its start.
      TPar* target = &par;
      if (!(par.Length() > 0 || LeadingTagsHaveFieldStart(par, field)))
        if (TPar* previous = PreviousPar()) target = previous;
      AppendTag(target->Content(), TagKinds::FieldEnd, field.TagRef());
      ForgetOpenField(FContext, field);
      FBookmarks.erase(std::next(it).base());
      return;
    }
    return;
  }
  // The first start of a name wins; later ones are ignored, as are bookmarks in headers and
  // footers.
  if (FMode == 3 || !FBookmarkNames.insert(name).second) return;
  auto bookmark = std::make_unique<TField>();
  bookmark->Class = FieldClass::Bookmark;
  bookmark->Instruction = name;
  TField& added = FDoc.AddField(std::move(bookmark));
  AppendTag(par.Content(), TagKinds::FieldStart, added.TagRef());
  if (element.Name == "text:bookmark") {
    AppendTag(par.Content(), TagKinds::FieldEnd, added.TagRef());
    return;
  }
  // Kept in two lists: OpenFields lets the end of a story close it, FBookmarks finds it again by
  // the name in its end element.
  FContext.OpenFields.push_back(&added);
  FBookmarks.push_back({&added, name});
}

// --- fields ---

void TOdtReader::ReadField(const TXML& element, int32_t kind, std::string instruction) {
  if (kind == 33 || kind == 26 || kind == 27 || kind == 28) {
    if (element.HasAttr("style:num-format")) {
      static constexpr const char* formats[] = {"Arabic", "alphabetic", "ALPHABETIC", "roman", "ROMAN"};
      // The result of OdtNumberKind is an index into the five names, so it must lie in 0 to 4, and
      // the order of the names must follow it.
      instruction += std::string(" \\* ") + formats[OdtNumberKind(element.AttrAscii("style:num-format"))];
    }
  } else if ((kind >= 21 && kind <= 23) || kind == 31 || kind == 32) {
    if (element.HasAttr("style:data-style-name")) {
      const std::u16string picture = DatePicture(element.Attr("style:data-style-name"));
      instruction += " \\@ \"" + WideToAnsi(picture, CodePageDefault) + "\"";
    }
  }
  TField* field = AddFieldFromInstruction(FContext, instruction, kind, FMode == 3);
  const TPar* startPar = FContext.CurrentPar;
  const int32_t startLength = startPar->Length();
  // The value stored in the file becomes the field's result. It is read even when no field could
  // be made, so the text is kept.
  ReadElements(element);
  if (!field) return;
  if (ParagraphAddedNothing(startPar, startLength)) AppendBytes(" ");
  AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldEnd, field->TagRef());
  ForgetOpenField(FContext, *field);
}

void TOdtReader::ReadTableOfContents(const TXML& element) {
  TField* field = AddFieldFromInstruction(FContext, "TOC \\h \\o \"1-9\"", TocKind, FMode == 3);
  const TXML& source = element.FindChild("text:table-of-content-source");
  if (source.HasAttr("text:outline-level")) {
    double number = 0;
    const std::string text = source.AttrAscii("text:outline-level");
    ParseOdtNumber(text, number);
    // The limit admits outline levels below it: 3 means levels 0 to 2, the first three heading
    // levels. A value that does not begin with a digit gives 9, which admits every heading.
    FTocLevelLimit = text.empty() || !(text[0] >= '0' && text[0] <= '9') ? 9 : std::clamp(int32_t(number), 0, 9);
  }
  const bool saved = FInToc;
  // Tells ReadHyperlink to leave the entries in their own format. Only the index body is read
  // below, so the entry templates in the source element never reach the text.
  FInToc = true;
  const TPar* startPar = FContext.CurrentPar;
  const int32_t startLength = startPar->Length();
  ReadElements(element.FindChild("text:index-body"));
  FInToc = saved;
  if (!field) return;
  if (ParagraphAddedNothing(startPar, startLength)) AppendBytes(" ");
  AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldEnd, field->TagRef());
  ForgetOpenField(FContext, *field);
}

void TOdtReader::LinkOutlineTargets() {
  // All bookmark names are gathered before any link is judged, because a bookmark may come later
  // in the field list than the link to it. The set also keeps the names made below unique.
  std::set<std::u16string> names;
  std::vector<TField*> pending;
  for (int32_t i = 0; i < FDoc.FieldCount(); ++i) {
    TField& field = FDoc.Field(i);
    if (field.Class == FieldClass::Bookmark) names.insert(field.Instruction);
  }
  for (int32_t i = 0; i < FDoc.FieldCount(); ++i) {
    TField& field = FDoc.Field(i);
    if (field.Class != FieldClass::Field || field.Type != HyperlinkKind) continue;
    const THyperlinkInstruction link = ParseHyperlinkInstruction(field.Instruction);
    // The bookmark as the file names it: a heading's text may hold any character.
    const std::u16string& bookmark = link.BookmarkW;
    // "|outline" has 8 characters, so something must stand before it. A link whose full name
    // exists as a bookmark already has its target and is left alone.
    if (bookmark.size() > 8 && bookmark.ends_with(u"|outline") && !names.count(bookmark)) pending.push_back(&field);
  }
  if (pending.empty()) return;
  size_t next = 0;
  int32_t counter = 1;
  const int32_t first = FDoc.StoryFirstPar(Story::Main);
  for (int32_t i = 0; i < FDoc.StoryCount(Story::Main) && next < pending.size(); ++i) {
    Spend(1);
    TPar& par = FDoc.Par(first + i);
    const auto limit = FHyperlinkTocLimits.find(pending[next]);
    const int32_t levelLimit = limit == FHyperlinkTocLimits.end() ? 9 : limit->second;
    // Links and headings are paired by order, not by text: each waiting link takes the next main
    // text paragraph whose level is below its limit. With limit 2 and levels 0, 2, 1 the first
    // link gets the first paragraph and the second link the third.
    if (par.Format()[ParValue::OutlineLevel] >= levelLimit) continue;
    std::u16string name;
    do {
      // Written by hand: GCC 12 warns falsely about a string joined to "h".
      char digits[16] = {'h'};
      char* end = std::to_chars(digits + 1, digits + sizeof digits, counter++).ptr;
      name.assign(digits, end);
    } while (names.count(name));
    names.insert(name);
    auto bookmark = std::make_unique<TField>();
    bookmark->Class = FieldClass::Bookmark;
    bookmark->Instruction = name;
    TField& added = FDoc.AddField(std::move(bookmark));
    // Both tags go in at position 0, so the end is inserted first and the start then lands before
    // it.
    InsertTag(par.Content(), 0, TagKinds::FieldEnd, added.TagRef());
    InsertTag(par.Content(), 0, TagKinds::FieldStart, added.TagRef());
    TField& link = *pending[next++];
    const THyperlinkInstruction old = ParseHyperlinkInstruction(link.Instruction);
    // Only the bookmark is replaced; address and tooltip are carried over from the old
    // instruction.
    link.Instruction = BuildHyperlinkInstructionW(old.URLW, name, old.Tooltip);
  }
}

void TOdtReader::FixChapterFields() {
  if (!FChapterFieldsRead) return;
  // The heading style of each level is the one most paragraphs of that level use.
  TStyleList& sheet = FDoc.Styles();
  const int32_t count = sheet.Count();
  // Level 9, body text, stands for every style not found among those read from the file, so such
  // styles are never chosen.
  std::vector<int32_t> levels(size_t(count), 9);
  for (const TOdtStyle& style : FDocPar)
    if (style.DocIndex >= 0 && style.DocIndex < count) levels[size_t(style.DocIndex)] = style.Par[ParValue::OutlineLevel];
  std::vector<int64_t> uses(size_t(count), 0);
  const int32_t first = FDoc.StoryFirstPar(Story::Main);
  for (int32_t i = 0; i < FDoc.StoryCount(Story::Main); ++i) {
    const int32_t style = FDoc.Par(first + i).Format()[ParValue::Style];
    if (style >= 0 && style < count && levels[size_t(style)] >= 0 && levels[size_t(style)] < 9) ++uses[size_t(style)];
  }
  std::array<int32_t, 9> chosen;
  chosen.fill(-1);
  // Runs from the last style down and replaces only on strictly more uses, so of two styles used
  // equally often the one with the higher index stays. A style without uses is never taken.
  for (int32_t i = count - 1; i >= 0; --i) {
    const int32_t level = levels[size_t(i)];
    if (level < 0 || level >= 9 || uses[size_t(i)] == 0) continue;
    int32_t& best = chosen[size_t(level)];
    if (best < 0 || uses[size_t(i)] > uses[size_t(best)]) best = i;
  }
  for (int32_t i = 0; i < FDoc.FieldCount(); ++i) {
    TField& field = FDoc.Field(i);
    if (field.Class != FieldClass::Field || field.Type != StyleRefKind) continue;
    const TStyleRefInstruction reference = ParseStyleRefInstruction(sheet, field.Instruction);
    if (reference.StyleIndex < 0 || reference.StyleIndex >= count) continue;
    const std::string& name = sheet.Style(reference.StyleIndex).Name;
    if (name.empty() || name.back() < '1' || name.back() > '9') continue;
    // The level is read from the last digit of the style's name: "Heading 3" looks at entry 2. If
    // no used style has that level, the instruction stays as it is.
    const int32_t best = chosen[size_t(name.back() - '1')];
    if (best >= 0) field.Instruction = u"STYLEREF \"" + StyleNameToWide(sheet.Style(best).Name) + u"\"";
  }
}

// --- notes ---

void TOdtReader::ReadNote(const TXML& element, bool endnote) {
  // Notes are read only from the main text; one inside a note, header or footer is left out with
  // its content.
  if (FMode != 0 || FDoc.HasState(212) || FDoc.HasState(205)) return;
  TPushedState noTextBox(FDoc.State(), TextBoxReadState, false);
  const bool inParagraph = FInParagraph;
  const TXML& citation = element.FindChild("text:note-citation");
  const bool automatic = !citation.HasAttr("text:label");
  auto newReference = std::make_unique<TField>();
  newReference->Class = FieldClass::NoteReference;
  TField& reference = FDoc.AddField(std::move(newReference));
  // Taken before the mark is written, as the value to go back to: the mark's own script tags do
  // not pass through FEmitted.
  const uint8_t script = uint8_t(FEmitted[CharValue::Script]);
  // Used twice, for the mark in the text and for the one that begins the note. An automatic note
  // gets the mark code, a labelled one its label as text, with "?" in place of an empty label.
  const auto writeCitation = [&]() {
    const bool raise = FEmitted[CharValue::Script] != 1;
    if (raise) AppendTag(FContext.CurrentPar->Content(), CharValue::Script, 1);
    if (automatic) {
      AppendSpecial(PlainCode::NoteMark);
    } else {
      const TPar* startPar = FContext.CurrentPar;
      const int32_t startLength = startPar->Length();
      FInParagraph = true;
      ReadElements(citation);
      if (ParagraphAddedNothing(startPar, startLength)) AppendBytes("?");
    }
    if (raise) AppendTag(FContext.CurrentPar->Content(), CharValue::Script, script);
  };
  AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldStart, reference.TagRef());
  if (automatic) reference.Flags |= FieldFlags::AutoNumbered;
  writeCitation();
  AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldEnd, reference.TagRef());

  auto newText = std::make_unique<TField>();
  newText->Class = FieldClass::NoteText;
  // Reference and note text are tied both ways, so that each leads to the other.
  newText->NoteRef = &reference;
  newText->NoteType = endnote ? 1 : 0;
  TField& text = FDoc.AddField(std::move(newText));
  reference.NoteText = &text;

  // Declared outside the scope, whose destructor still closes open fields in the last of these
  // paragraphs.
  std::vector<TParPtr> pars;
  std::exception_ptr stopped;
  {
    TOdtStoryScope scope(*this, pars, endnote ? 2 : 1);
    // The note's first paragraph begins with the note text's start and its mark.
    TPar& first = *FContext.CurrentPar;
    AppendTag(first.Content(), TagKinds::FieldStart, text.TagRef());
    FEmitted = DefCharFormat();
    writeCitation();
    FInParagraph = false;
    // The note's start and mark are built in the open paragraph, then lifted out as bytes and the
    // paragraph cleared. ReadParagraph puts them back behind the character tags of the note's
    // first paragraph, which are not known yet.
    FNotePrefixContent.assign(reinterpret_cast<const char*>(first.Content().Data()), size_t(first.Content().Count()));
    FNotePrefixPlain.assign(reinterpret_cast<const char*>(first.Plain().Data()), size_t(first.Plain().Count()));
    first.Content().Clear();
    first.Plain().Clear();
    FNotePrefixPending = true;
    // If no paragraph of the note took the prefix, it must not turn up in the next paragraph of
    // the main text.
    struct TDrop {
      bool& Pending;
      ~TDrop() { Pending = false; }
    } drop{FNotePrefixPending};
    try {
      ReadElements(element.FindChild("text:note-body"));
    } catch (const TAbort&) {
      throw;
    } catch (...) {
      // An error that stops the reading keeps the note as far as it was read.
      stopped = std::current_exception();
    }
    // Takes off the open paragraph that EndParagraph left behind. If nothing remains, a note of a
    // single blank is made, so that the start tag and the closing tag below have a paragraph to
    // stand in.
    if (pars.back()->Length() == 0) pars.pop_back();
    if (pars.empty()) {
      pars.push_back(NewPar(&FDoc));
      TPar& only = *pars.back();
      only.Format() = FDefaultPar;
      AppendTag(only.Content(), TagKinds::FieldStart, text.TagRef());
      const uint8_t blank = ' ';
      only.Content().AppendBuffer(&blank, 1);
      only.Plain().AppendBuffer(&blank, 1);
      AppendParEnd(only);
    }
  }
  TPar& last = *pars.back();
  // Runs after the scope has closed the story's open fields, so the note's end tag comes behind
  // theirs and encloses them.
  if (LastPlainCode(last) != PlainCode::ParEnd) AppendParEnd(last);
  AppendTag(last.Content(), TagKinds::FieldEnd, text.TagRef());
  for (TParPtr& par : pars) FContext.AddStoryPar(endnote ? Story::Endnotes : Story::Footnotes, std::move(par));
  // The scope only brings back what it found, and writing a label had already set the flag to true
  // by then. The value from before the note is restored here.
  FInParagraph = inParagraph;
  // Held back until the note is complete and stored, so the document has matching start and end
  // tags even when reading stops here.
  if (stopped) std::rethrow_exception(stopped);
}

// --- headers and footers ---

void TOdtReader::ReadHeaderFooter(const TXML& element, int32_t slot, TSection& section, const TSection* previous) {
  section.HeaderFooter[size_t(slot)] = nullptr;
  TPushedState noTextBox(FDoc.State(), TextBoxReadState, false);
  if (element.IsEmpty() || element.AttrAscii("style:display") == "false") {
    // An empty slot lets the previous section's header or footer show through. An empty area is
    // thus needed only where the previous section has one to hide.
    if (!previous || !previous->HeaderFooter[size_t(slot)]) return;
    // An empty area of its own keeps the previous section's from showing.
    auto area = std::make_unique<TField>();
    area->Class = FieldClass::HeaderFooter;
    TField& added = FDoc.AddField(std::move(area));
    TParPtr par = NewPar(&FDoc);
    par->Format() = FDefaultPar;
    AppendTag(par->Content(), TagKinds::FieldStart, added.TagRef());
    AppendParEnd(*par);
    AppendTag(par->Content(), TagKinds::FieldEnd, added.TagRef());
    section.HeaderFooter[size_t(slot)] = &added;
    FContext.AddStoryPar(Story::HeadersFooters, std::move(par));
    return;
  }
  auto area = std::make_unique<TField>();
  area->Class = FieldClass::HeaderFooter;
  std::vector<TParPtr> pars;
  {
    TOdtStoryScope scope(*this, pars, 3);
    AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldStart, area->TagRef());
    ReadElements(element);
    // At least one paragraph is kept for the test below. Length ignores tags, so a paragraph
    // holding only the area's start tag counts as empty and the slot then stays null.
    if (pars.size() > 1 && pars.back()->Length() == 0) pars.pop_back();
  }
  if (pars.size() == 1 && pars.back()->Length() == 0) return;
  TField& added = FDoc.AddField(std::move(area));
  TPar& last = *pars.back();
  if (LastPlainCode(last) != PlainCode::ParEnd) AppendParEnd(last);
  AppendTag(last.Content(), TagKinds::FieldEnd, added.TagRef());
  // The section refers to the field, and the paragraphs carrying its start and end tags go to the
  // common story of headers and footers.
  section.HeaderFooter[size_t(slot)] = &added;
  for (TParPtr& par : pars) FContext.AddStoryPar(Story::HeadersFooters, std::move(par));
}

// --- frames and pictures ---

TDocObject* TOdtReader::LoadPicture(std::u16string_view href) {
  std::string member = WideToUtf8(href);
  while (member.starts_with("./")) member.erase(0, 2);
  if (member.empty() || !IsSafeMemberName(member)) return nullptr;
  const TPackedFile* entry = FZip.Find(member);
  if (!entry) return nullptr;
  const std::optional<std::string> data = ExtractPicture(FZip, *entry, MaxPartSize, FPictureBytes, MaxPictureBytes, FDamage);
  if (!data) return nullptr;
  const std::string& bytes = *data;
  auto picture = std::make_unique<TDocPicture>(&FDoc);
  try {
    picture->Image().AssignPicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // The size is measured on the data the image has kept, not on the member's bytes, so it fits
    // what will be shown.
    const std::vector<uint8_t> kept = picture->Image().ReadFileData();
    int32_t pixelsWide = 0;
    int32_t pixelsHigh = 0;
    TDocObjFormatParams& params = picture->FormatParams();
    if (PictureHeaderSize(kept.data(), kept.size(), pixelsWide, pixelsHigh) && pixelsWide > 0 && pixelsHigh > 0) {
      params.Width = pixelsWide * TwipsPerPixel;
      params.Height = pixelsHigh * TwipsPerPixel;
    } else if (picture->Image().Kind() == ImageKind::Metafile) {
      const TMetafileHeader& header = picture->Image().MetafileHeader();
      // A metafile has no pixel size; an extent that is zero or negative is replaced by 1440
      // twips, one inch.
      params.Width = header.ExtentX > 0 ? header.ExtentX : 1440;
      params.Height = header.ExtentY > 0 ? header.ExtentY : 1440;
    } else {
      return nullptr;
    }
    params.HorzScale = params.VertScale = 100;
  } catch (const std::exception&) {
    // A picture no decoder takes leaves no trace.
    return nullptr;
  }
  // Registered only once the data and size have been accepted. On the earlier returns the picture
  // is simply released and the document never hears of it.
  return &FDoc.ObjectRegistry().RegisterObject(std::move(picture));
}

void TOdtReader::ReadFrame(const TXML& element) {
  const std::string width = element.AttrAscii("svg:width");
  const std::string height = element.AttrAscii("svg:height");
  const std::u16string href = element.FindChild("draw:image").Attr("xlink:href");
  bool shown = false;
  // A frame without both sizes and a reference shows no picture; its object and text box are still
  // looked at below.
  if (!width.empty() && !height.empty() && !href.empty()) {
    if (TDocObject* picture = LoadPicture(href)) {
      shown = true;
      TDocObjFormatParams& params = picture->FormatParams();
      const int64_t twipsWide = std::max(ParseOdtLength(width), 1);
      const int64_t twipsHigh = std::max(ParseOdtLength(height), 1);
      // The frame's size is expressed as a percentage of the picture's natural size: 1500 twips
      // for a picture of 3000 gives 50. The result is held to 1 to 1000, and 64 bits keep the
      // product with 100 from overflowing.
      params.HorzScale = int32_t(std::clamp<int64_t>(twipsWide * 100 / std::max(params.Width, 1), 1, 1000));
      params.VertScale = int32_t(std::clamp<int64_t>(twipsHigh * 100 / std::max(params.Height, 1), 1, 1000));
      TPar& par = *FContext.CurrentPar;
      AppendTag(par.Content(), TagKinds::Picture, picture->TagRef());
      par.Plain().AppendByte(PlainCode::Picture);
      FLastWasBlank = false;
    }
  }
  // An embedded object shows only through a picture standing in for it.
  const TXML& object = element.FindChild("draw:object");
  // Counted as passed over only when no picture stood in for the object, and a chart under its own
  // heading.
  if (!shown && !object.IsEmpty() && IsChartObject(FZip, object.Attr("xlink:href"))) ++FSkipped.Charts;
  else if (!shown && (!object.IsEmpty() || !element.FindChild("draw:object-ole").IsEmpty())) ++FSkipped.Objects;
  // The frame's text box is read whatever became of the picture; its paragraphs follow the
  // paragraph that holds the frame.
  ReadElements(element.FindChild("draw:text-box"));
}

}  // namespace tessarin
