// The story content of a DOCX package: paragraphs and runs with their formats, fields,
// bookmarks, hyperlinks, notes, headers and footers, text boxes and pictures.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "document/formats/WesternText.h"
#include "document/formats/docx/DocxValues.h"
#include "document/formats/docx/TDocxReader.h"
#include "document/formats/zip/PackageDamage.h"
#include "document/io/ReaderServices.h"
#include "document/io/TLoadContext.h"
#include "document/model/ContentTags.h"
#include "document/model/FieldInstructions.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocObjectImage.h"
#include "document/model/TDocState.h"
#include "document/model/TField.h"
#include "foundation/CharTables.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "platform/IPictureDecoder.h"

namespace tessarin {

namespace {

// The model's flag that is set while a text box is read and cleared while a header, footer or
// note is read.
constexpr uint8_t TextBoxReadState = 60;
constexpr int32_t TocKind = 13;
constexpr int32_t HyperlinkKind = 88;
constexpr int32_t IncludePictureKind = 67;
constexpr int32_t PageKind = 33;
constexpr int32_t IndexEntryKind = 4;
constexpr int32_t KindFromInstruction = 255;
// A screen of 96 pixels to the inch and 1440 twips to the inch give 15 twips a pixel, so a picture
// 200 pixels wide is 3000 twips wide.
constexpr int32_t TwipsPerPixel = 15;
// One inch, for a metafile whose header gives no positive extent in that direction.
constexpr int32_t DefaultPictureSide = 1440;

bool IsSet(int32_t value) { return value != UndefValue; }

// Tells which values EmitRunFormat reduces to 0 or 1 when they come from a character style. The
// test is by range, so it relies on the order in which CharValue numbers its members.
bool IsToggleValue(int32_t index) {
  return (index >= CharValue::Bold && index <= CharValue::DoubleStrike) ||
         (index >= CharValue::SmallCaps && index <= CharValue::Engrave);
}

// Looks at the descendants only, not at the element itself, and stops at the first match. Beyond
// the depth limit the answer is false, so a tree nested too deep counts as not holding the
// element.
bool HoldsElement(const TXML& element, std::string_view name, int32_t depth) {
  if (depth > TDocxReader::MaxXmlDepth) return false;
  for (const auto& child : element.Children)
    if (child->Name == name || HoldsElement(*child, name, depth + 1)) return true;
  return false;
}

// What of a drawing the reader does not show: its charts, and its shapes other than text
// boxes (whose text is read) and pictures of their own (a group's pictures are not).
void NoteSkippedDrawing(const TXML& element, TSkippedContent& skipped, bool inGroup, int32_t depth) {
  if (depth > TDocxReader::MaxXmlDepth) return;
  for (const auto& child : element.Children) {
    const std::string_view name = child->Name;
    if (name == "c:chart" || name == "cx:chart") {
      ++skipped.Charts;
    } else if (name == "dgm:relIds" || (name == "pic:pic" && inGroup)) {
      // A picture counts here only inside a group; one that stands alone falls to the last branch,
      // which merely looks through its children.
      ++skipped.Shapes;
    } else if (name == "wps:wsp") {
      // A shape is judged as a whole and not descended into: with a text box somewhere below it
      // adds nothing, without one it adds one, whatever else it holds.
      if (!HoldsElement(*child, "w:txbxContent", depth + 1)) ++skipped.Shapes;
    } else if (name == "v:shape" || name == "v:rect" || name == "v:roundrect" || name == "v:oval" ||
               name == "v:line" || name == "v:polyline" || name == "v:arc" || name == "v:curve") {
      if (!HoldsElement(*child, "w:txbxContent", depth + 1)) ++skipped.Shapes;
    } else {
      // Once a group has been entered, inGroup stays true for everything below it, so a picture
      // several groups deep is still counted.
      NoteSkippedDrawing(*child, skipped,
                         inGroup || name == "wpg:wgp" || name == "wpg:grpSp" || name == "wpc:wpc" || name == "v:group",
                         depth + 1);
    }
  }
}

// Property elements belong to the element that holds them; met anywhere else they add nothing.
bool IsPropertyElement(std::string_view name) {
  static constexpr std::string_view names[] = {"w:pPr",   "w:rPr",    "w:tblPr", "w:tblGrid", "w:trPr", "w:tcPr",
                                               "w:tblPrEx", "w:sdtPr", "w:sdtEndPr", "w:instrText", "w:delText",
                                               "w:fldData", "w:customXmlPr", "w:smartTagPr"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool IsFragmentDocument(const TDoc& doc) {
  return doc.HasState(205) || doc.HasState(212);  // LoadState::FragmentDocument, HeaderFooterContent
}

// Ends a paragraph that need not be the current one and begins no new one, unlike EndParagraph.
// The tag in the content and the byte in the plain text must go in together, since other code
// judges the paragraph by its last plain byte.
void AppendParEnd(TPar& par) {
  AppendTag(par.Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
  par.Plain().AppendByte(PlainCode::ParEnd);
}

// Gives 0 for an empty paragraph, so callers can compare the result with a code without testing
// the length first.
uint8_t LastPlainCode(const TPar& par) { return par.Length() > 0 ? par.Plain().Data()[par.Length() - 1] : 0; }

// Lowers only the letters A to Z after conversion to the default code page. ReadBookmarkStart
// treats two names with the same folded form as one bookmark, so "Intro" and "INTRO" collide.
std::string FoldedName(std::u16string_view name) {
  std::string folded = WideToAnsi(name, CodePageDefault);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return folded;
}

// "12pt", "1.5in": points unless the unit is inches, as EMU; nothing for two characters or less.
std::optional<int64_t> VmlLength(std::string_view value) {
  // Two characters cannot hold both a digit and a two-letter unit. "12pt" gives 12 * 12700 =
  // 152400 EMU and "1.5in" gives 1.5 * 914400 = 1371600 EMU.
  if (value.size() <= 2) return std::nullopt;
  const bool inches = value.substr(value.size() - 2) == "in";
  // The file's numbers use '.' whatever the process locale.
  const std::string_view number = value.substr(0, value.size() - 2);
  double amount = 0;
  const std::from_chars_result read = std::from_chars(number.data(), number.data() + number.size(), amount);
  // The range test is written as a negated comparison so that a NaN fails it too. The upper bound
  // keeps the later multiplication far inside what int64_t can hold.
  if (read.ptr == number.data() || read.ec != std::errc() || !(amount >= 0 && amount < 1e6)) return std::nullopt;
  return int64_t(amount * (inches ? 914400.0 : 12700.0));
}

// Percentage that brings a side of the given twips to the wanted EMU. An inch is 914400 EMU or
// 1440 twips, and the factor 100 is already taken out of the 914400: 1828800 EMU over 1440 twips
// is 1828800 * 1440 / (1440 * 9144) = 200. The result stays within 1 and 1000, and a side without
// a size keeps 100.
int32_t ScaleOf(int64_t emu, int32_t twips) {
  if (twips <= 0) return 100;
  return int32_t(std::clamp<int64_t>(emu * 1440 / (int64_t(twips) * 9144), 1, 1000));
}

}  // namespace

// A header, footer, note or text box is read into a list of its own: the paragraph being
// built, the run formats, the open fields and the table being read around it are set aside
// and brought back, also when reading fails.
class TDocxStoryScope {
public:
  // Moving the rows out leaves the reader's FRow null, so table formatting of the surrounding row
  // is not applied inside the story. FParBase, FRun and FEmitted are only copied, as the first
  // paragraph read in the story sets them anew. The vector passed in must outlive the scope.
  TDocxStoryScope(TDocxReader& reader, std::vector<TParPtr>& pars)
      : FReader(reader),
        FParList(reader.FParList),
        FCurrentPar(reader.FContext.CurrentPar),
        FCurrentPart(reader.FCurrentPart),
        FInParagraph(reader.FInParagraph),
        FParBase(reader.FParBase),
        FRun(reader.FRun),
        FEmitted(reader.FEmitted),
        FFields(std::move(reader.FFields)),
        FIgnoredFieldDepth(reader.FIgnoredFieldDepth),
        FPendingNoteMark(reader.FPendingNoteMark),
        FOpenFields(reader.FContext.OpenFields.size()),
        FBookmarks(reader.FBookmarks.size()),
        FTableDepth(reader.FTableDepth),
        FTextBoxOfMainText(reader.FTextBoxOfMainText),
        FGrid(std::move(reader.FGrid)),
        FRowTemplate(std::move(reader.FRowTemplate)),
        FRow(std::move(reader.FRow)),
        FGridPos(reader.FGridPos),
        FTableStyles(std::move(reader.FTableStyles)),
        FCnfStyle(reader.FCnfStyle),
        FHasCnfStyle(reader.FHasCnfStyle),
        FPars(pars) {
    reader.FFields.clear();
    reader.FIgnoredFieldDepth = 0;
    reader.FPendingNoteMark = nullptr;
    reader.FTableDepth = 0;
    reader.FTextBoxOfMainText = false;
    reader.FGrid.clear();
    reader.FTableStyles.clear();
    reader.FCnfStyle.clear();
    reader.FHasCnfStyle = false;
    reader.FInParagraph = false;
    reader.FParList = &pars;
    // The story begins with one empty paragraph, so CurrentPar is valid before anything is read.
    // Paragraphs are held by pointer, so CurrentPar also survives growth of the list.
    pars.push_back(NewPar(&reader.FDoc));
    reader.FContext.CurrentPar = pars.back().get();
    reader.FContext.CurrentPar->Format() = reader.FDefaultPar;
  }
  TDocxStoryScope(const TDocxStoryScope&) = delete;
  TDocxStoryScope& operator=(const TDocxStoryScope&) = delete;
  // Runs on normal exit and when an exception passes, so the surrounding paragraph can go on in
  // both cases. The open fields are closed first, while the story's paragraphs are still at hand.
  ~TDocxStoryScope() {
    TDocxReader& r = FReader;
    // Fields and bookmarks the story left open end in its last paragraph.
    std::vector<TField*>& open = r.FContext.OpenFields;
    if (open.size() > FOpenFields) {
      TPar* last = FPars.empty() ? nullptr : FPars.back().get();
      // Innermost first, so that the end tags nest properly. A caller may have emptied the list by
      // now; the fields are then dropped from the open ones without an end tag.
      for (size_t i = open.size(); i > FOpenFields; --i)
        if (last) AppendTag(last->Content(), TagKinds::FieldEnd, open[i - 1]->TagRef());
      open.resize(FOpenFields);
    }
    // A bookmark end met after the story can no longer match a bookmark begun inside it.
    if (r.FBookmarks.size() > FBookmarks) r.FBookmarks.resize(FBookmarks);
    r.FParList = FParList;
    r.FContext.CurrentPar = FCurrentPar;
    r.FCurrentPart = FCurrentPart;
    r.FInParagraph = FInParagraph;
    r.FParBase = FParBase;
    r.FRun = FRun;
    // EmitRunFormat writes only differences from FEmitted, so this must again describe what the
    // surrounding paragraph last received, not what the story did.
    r.SetEmitted(FEmitted);
    r.FFields = std::move(FFields);
    r.FIgnoredFieldDepth = FIgnoredFieldDepth;
    r.FPendingNoteMark = FPendingNoteMark;
    r.FTableDepth = FTableDepth;
    r.FTextBoxOfMainText = FTextBoxOfMainText;
    r.FGrid = std::move(FGrid);
    r.FRowTemplate = std::move(FRowTemplate);
    r.FRow = std::move(FRow);
    r.FGridPos = FGridPos;
    r.FTableStyles = std::move(FTableStyles);
    r.FCnfStyle = FCnfStyle;
    r.FHasCnfStyle = FHasCnfStyle;
  }

  // The paragraph begun after the last paragraph end is no part of the story, unless a row end
  // needs a paragraph behind it.
  void DropTrailingEmptyPar() {
    // A story keeps at least one paragraph. The row in front is recognised both by its table value
    // and by its closing code, and either one is enough to keep the empty paragraph.
    if (FPars.size() > 1 && FPars.back()->Length() == 0 && FPars[FPars.size() - 2]->Format()[ParValue::Table] == 0 &&
        LastPlainCode(*FPars[FPars.size() - 2]) != PlainCode::RowEnd)
      FPars.pop_back();
  }

private:
  TDocxReader& FReader;
  std::vector<TParPtr>* FParList;
  TPar* FCurrentPar;
  const TDocxPart* FCurrentPart;
  bool FInParagraph;
  TCharFormat FParBase;
  TCharFormat FRun;
  TCharFormat FEmitted;
  std::vector<TDocxReader::TOpenField> FFields;
  int32_t FIgnoredFieldDepth;
  TField* FPendingNoteMark;
  size_t FOpenFields;
  size_t FBookmarks;
  int32_t FTableDepth;
  bool FTextBoxOfMainText;
  std::vector<int32_t> FGrid;
  std::unique_ptr<TTableRow> FRowTemplate;
  std::unique_ptr<TTableRow> FRow;
  int32_t FGridPos;
  std::vector<const TXML*> FTableStyles;
  std::string FCnfStyle;
  bool FHasCnfStyle;
  std::vector<TParPtr>& FPars;
};

// --- paragraph lists ---

bool TDocxReader::InMainText() const { return FCurrentPart == FMainPart && (!FParList || FTextBoxOfMainText); }

// Without a list of its own the reader writes to the document's main story, so the count and the
// index of ParListAt refer to that story and not to all paragraphs of the document.
int32_t TDocxReader::ParListCount() const {
  return FParList ? int32_t(FParList->size()) : FDoc.StoryCount(Story::Main);
}

TPar& TDocxReader::ParListAt(int32_t index) const {
  return FParList ? *(*FParList)[size_t(index)] : FDoc.Par(FDoc.StoryFirstPar(Story::Main) + index);
}

// The current paragraph is the last of its list, so the one before it is at count - 2. Null when
// the current paragraph is the only one.
TPar* TDocxReader::PreviousPar() const {
  const int32_t count = ParListCount();
  return count >= 2 ? &ParListAt(count - 2) : nullptr;
}

// Changes FContext.CurrentPar: a reference taken from it earlier goes on naming the finished
// paragraph. The new paragraph has only the default format until ReadParagraph gives it its own.
void TDocxReader::StartNextParagraph() {
  if (!FParList) {
    FContext.StartParagraph();
  } else {
    FParList->push_back(NewPar(&FDoc));
    FContext.CurrentPar = FParList->back().get();
  }
  FContext.CurrentPar->Format() = FDefaultPar;
}

// The kind and value go to the content, the code to the plain text. For a plain paragraph end both
// are the same code, while a section break carries the section's reference as its value.
void TDocxReader::EndParagraph(uint8_t kind, int32_t value, uint8_t code) {
  TPar& par = *FContext.CurrentPar;
  AppendTag(par.Content(), kind, value);
  par.Plain().AppendByte(code);
  StartNextParagraph();
}

void TDocxReader::AppendSpecial(uint8_t code) {
  TPar& par = *FContext.CurrentPar;
  AppendTag(par.Content(), TagKinds::SpecialChar, code);
  par.Plain().AppendByte(code);
}

// The character itself is only in the content; the plain text gets one placeholder byte, so one
// character still adds one to the paragraph's length.
void TDocxReader::AppendUnicode(char16_t ch) {
  TPar& par = *FContext.CurrentPar;
  AppendTag(par.Content(), TagKinds::UnicodeChar, int32_t(ch));
  par.Plain().AppendByte(PlainCode::UnicodeChar);
}

// The bytes go unchanged into content and plain text, so they must already be in the code page of
// the font emitted before them.
void TDocxReader::AppendBytes(std::string_view bytes) {
  if (bytes.empty()) return;
  TPar& par = *FContext.CurrentPar;
  par.Content().AppendBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
  par.Plain().AppendBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
}

void TDocxReader::AppendPicture(TDocObject& picture) {
  TPar& par = *FContext.CurrentPar;
  AppendTag(par.Content(), TagKinds::Picture, picture.TagRef());
  par.Plain().AppendByte(PlainCode::Picture);
}

// An end tag adds nothing to the plain text, so it does not change the paragraph's length. With
// toCurrent false it goes behind the end of the previous paragraph, which keeps the field from
// reaching into a paragraph just begun; without a previous one it stays in the current.
void TDocxReader::AppendFieldEnd(TField& field, bool toCurrent) {
  TPar* target = FContext.CurrentPar;
  if (!toCurrent)
    if (TPar* previous = PreviousPar()) target = previous;
  AppendTag(target->Content(), TagKinds::FieldEnd, field.TagRef());
}

// Searches from the back because the field closed is usually among the last opened, and charges
// Spend for the entries passed. A field that is no longer in the list is left alone.
void TDocxReader::ForgetOpenField(TField& field) {
  std::vector<TField*>& open = FContext.OpenFields;
  const auto found = std::find(open.rbegin(), open.rend(), &field);
  Spend(std::distance(open.rbegin(), found) + 1);
  // The base of a reverse iterator points one element behind it, so the iterator is advanced once
  // to erase the very entry found.
  if (found != open.rend()) open.erase(std::next(found).base());
}

// --- formats ---

void TDocxReader::EmitRunFormat() {
  // With the same run, paragraph base and contents-field state as at the last call, the result
  // would be the same, and the loop over all values is spared.
  if (FEmitKnown && FRun == FEmitRun && FParBase == FEmitParBase && FInTocField == FEmitInToc)
    return;
  const TStyleList& charStyles = *FContext.TempStyles;
  // The run's own character style goes before the one of the paragraph. An index outside the style
  // list counts as no style.
  const int32_t styleIndex = IsSet(FRun[CharValue::CharStyle]) ? FRun[CharValue::CharStyle] : FParBase[CharValue::CharStyle];
  const TStyle* style = styleIndex >= 0 && styleIndex < charStyles.Count() ? &charStyles.Style(styleIndex) : nullptr;
  const TCharFormat& styleFormat =
      style && size_t(styleIndex) < FCharStyleFormats.size() ? FCharStyleFormats[size_t(styleIndex)] : UndefCharFormat();
  // Inside a table of contents the Hyperlink style gives neither its underline nor its font
  // colour; both then come from the paragraph base.
  const bool hyperlinkHeld = style && FInTocField && SameStyleName(style->Name, "Hyperlink");
  TPar& par = *FContext.CurrentPar;
  // Each value is taken from the first source that has it: the run, its character style, the
  // paragraph base, the model's default. If the run leaves bold unset and its style sets it, the
  // style wins even though the paragraph base says 0.
  for (int32_t v = CharValue::Count - 1; v >= 0; --v) {
    int32_t value = FRun[v];
    if (!IsSet(value) && style && v != CharValue::CharStyle &&
        !(hyperlinkHeld && (v == CharValue::Underline || v == CharValue::FontColor))) {
      value = styleFormat[v];
      if (IsSet(value) && IsToggleValue(v)) value = value != 0 ? 1 : 0;
    }
    if (!IsSet(value)) value = FParBase[v];
    if (!IsSet(value)) value = DefCharFormat()[v];
    // Only changes become tags. If FEmitted already holds the size wanted, nothing is written for
    // it, which is why FEmitted must match the paragraph being written to.
    if (value != FEmitted[v]) {
      AppendTag(par.Content(), uint8_t(v), value);
      FEmitted[v] = value;
    }
  }
  FEmitKnown = true;
  FEmitInToc = FInTocField;
  FEmitRun = FRun;
  FEmitParBase = FParBase;
}

// --- the dispatcher ---

void TDocxReader::ReadChildren(const TXML& element) {
  for (const auto& child : element.Children) ReadElement(*child);
}

// Routes an element to its reader. A name not listed here is looked through, so the paragraphs and
// runs inside wrapping elements are read as if the wrapper were not there; only property elements
// are passed over with all they hold.
void TDocxReader::ReadElement(const TXML& e) {
  // The trees are at most MaxXmlDepth deep; text boxes and notes add a few levels each.
  if (FElementDepth > 4 * MaxXmlDepth) return;
  Spend(1);
  ++FElementDepth;
  // Lowers the depth again on every way out, exceptions included, so a failed part does not use up
  // depth for what is read after it.
  struct TLeave {
    int32_t& Depth;
    ~TLeave() { --Depth; }
  } leave{FElementDepth};
  const std::string_view name = e.Name;
  if (name == "w:p") ReadParagraph(e);
  else if (name == "w:r") ReadRun(e);
  else if (name == "w:tbl") ReadTable(e);
  else if (name == "w:tr") ReadRow(e);
  else if (name == "w:tc") ReadCell(e);
  else if (name == "w:hyperlink") ReadHyperlink(e);
  else if (name == "w:fldSimple") ReadSimpleField(e);
  else if (name == "w:bookmarkStart") ReadBookmarkStart(e);
  else if (name == "w:bookmarkEnd") ReadBookmarkEnd(e);
  else if (name == "w:sectPr") {
    // Taken only at the level of the main text. The properties of earlier sections sit inside a
    // paragraph's pPr, which is not looked through, and ReadParagraph fetches them itself.
    if (FCurrentPart == FMainPart && !FParList && !FInParagraph && FTableDepth == 0) ReadSectPr(e);
  } else if (name == "w:txbxContent") ReadTextBox(e);
  else if (name == "w:moveFrom") {
    // Moved text shows at its new place only, as deleted text shows nowhere.
  } else if (name == "mc:AlternateContent") {
    // Choice and fallback say the same twice: the text boxes of the fallback, else the choice,
    // whose drawings give theirs.
    const TXML& fallback = e.FindChild("mc:Fallback");
    std::vector<const TXML*> textBoxes;
    FindTextBoxes(fallback, textBoxes, 0);
    if (!textBoxes.empty()) {
      ReadTextBoxes(textBoxes);
      // Charts and shapes are counted in the choice alone, although the text came from the
      // fallback, so that one drawing is not counted twice.
      NoteSkippedDrawing(e.FindChild("mc:Choice"), FSkipped, false, 0);
    } else if (!e.FindChild("mc:Choice").IsEmpty()) ReadChildren(e.FindChild("mc:Choice"));
    else ReadChildren(fallback);
  } else if (!IsPropertyElement(name)) ReadChildren(e);
}

// --- paragraphs and runs ---

void TDocxReader::ReadParagraph(const TXML& p) {
  // A paragraph directly inside another is ignored. The paragraphs of text boxes and notes still
  // get through, because TDocxStoryScope clears the flag for them.
  if (FInParagraph) return;
  TPar& par = *FContext.CurrentPar;
  const TXML& pPr = p.FindWChild("pPr");
  TParFormat format = UndefParFormat();
  ReadParProps(format, pPr, true);
  if (!IsSet(format[ParValue::Style])) format[ParValue::Style] = 0;
  TCharFormat styleChar;
  TParFormat stylePar;
  StyleEffectiveFormats(format[ParValue::Style], &styleChar, &stylePar);
  // The sources follow by rank: the paragraph's own properties, its style, the list level of that
  // style, the table's conditional format, the document's defaults and the model's defaults.
  // Changing the order changes which of them wins.
  MergeParFormatFrom(format, stylePar);
  if (const TListLevel* level = ListLevelOf(stylePar)) MergeParFormatFrom(format, level->ParFormat);
  if (FRow) ApplyConditionalParProps(format);
  MergeParFormatFrom(format, FDefaultPar);
  MergeParFormatFrom(format, DefParFormat());
  DropClearTabs(format);
  // A reference to a list the document does not have is dropped, and without a list the level is 0
  // too.
  if (!IsSet(format[ParValue::AutoList]) || !FDoc.ListOfRef(format[ParValue::AutoList])) format[ParValue::AutoList] = 0;
  if (format[ParValue::AutoList] == 0) format[ParValue::ListLevel] = 0;
  format[ParValue::Table] = 0;
  par.Format() = format;

  // The base is the paragraph style with the document's defaults in its gaps. ReadRun starts from
  // it, and EmitRunFormat falls back to it for values that neither run nor character style sets.
  FParBase = styleChar;
  for (int32_t v = 0; v < CharValue::Count; ++v)
    if (!IsSet(FParBase[v])) FParBase[v] = FDefaultChar[v];
  // The tags of each paragraph are differences from the model's default format, not from the
  // paragraph before. ReadTextBox relies on this when it joins the content of one paragraph to
  // another.
  SetEmitted(DefCharFormat());
  FRun = FParBase;
  EmitRunFormat();

  // The text of the paragraph's runs, known before they are read, gets its room at once.
  int64_t textSize = 0;
  int64_t runCount = 0;
  for (const auto& child : p.Children)
    if (std::string_view(child->Name) == "w:r") {
      ++runCount;
      for (const auto& e : child->Children)
        if (std::string_view(e->Name) == "w:t") textSize += int64_t(e->Text.size());
    }
  // Counts only runs that are direct children; those inside hyperlinks or other wrappers are
  // missing from it, so the sums are an estimate for reserving room and not a limit.
  FParRoom.Expect(textSize, runCount);

  // While this is set, a nested paragraph is ignored, section properties are not taken, and
  // ReadTextBox knows that it has a paragraph to split.
  FInParagraph = true;
  ReadChildren(p);
  FInParagraph = false;
  // A custom note mark with no text behind it is still open here and has to end before the
  // paragraph does.
  CloseNoteMark();

  // The paragraph mark's own format.
  FRun = UndefCharFormat();
  if (FRow) ApplyConditionalRunProps(FRun);
  // Read after the conditional table format, so the mark's own properties come on top. The tags
  // must stand in front of the paragraph end to apply to it.
  ReadRunProps(FRun, pPr.FindWChild("rPr"));
  EmitRunFormat();

  const TXML& sectPr = pPr.FindWChild("sectPr");
  // These properties describe the section that ends with this paragraph. They are read into the
  // document's last section, the break refers to that section, and only then is a new one added
  // for the text that follows. In tables, notes, text boxes, headers and fragments the paragraph
  // ends in the ordinary way.
  if (!sectPr.IsEmpty() && FCurrentPart == FMainPart && !FParList && !IsFragmentDocument(FDoc) && FTableDepth == 0) {
    ReadSectPr(sectPr);
    TSection& ending = FDoc.Section(FDoc.SectionCount() - 1);
    EndParagraph(TagKinds::SectionBreak, ending.TagRef(), PlainCode::SectionBreak);
    TSection& next = FDoc.InsertSection(FDoc.SectionCount());
    next.SetDefaults();
    next.Footnotes = FFootnoteOptions;
    next.Endnotes = FEndnoteOptions;
  } else {
    EndParagraph(TagKinds::SpecialChar, PlainCode::ParEnd, PlainCode::ParEnd);
  }
}

void TDocxReader::ReadRun(const TXML& r) {
  FRun = FParBase;
  if (FRow) ApplyConditionalRunProps(FRun);
  const TXML& rPr = r.FindWChild("rPr");
  if (!rPr.IsEmpty()) {
    // A run with properties starts from undefined values and not from the paragraph base: a value
    // already set in FRun beats the character style in EmitRunFormat, so a filled run would hide
    // its style.
    FRun = UndefCharFormat();
    if (FRow) ApplyConditionalRunProps(FRun);
    ReadRunProps(FRun, rPr);
  }
  EmitRunFormat();
  const bool mainText = InMainText();
  for (const auto& child : r.Children) {
    const TXML& e = *child;
    const std::string_view name = e.Name;
    if (name == "w:rPr") continue;
    if (name == "w:t") ReadText(e.Text);
    else if (name == "w:tab" || name == "w:ptab") AppendSpecial(PlainCode::Tab);
    else if (name == "w:br") ReadBreak(e);
    else if (name == "w:noBreakHyphen") AppendSpecial(PlainCode::NonBreakingHyphen);
    else if (name == "w:softHyphen") AppendSpecial(PlainCode::OptionalHyphen);
    else if (name == "w:footnoteRef" || name == "w:endnoteRef") AppendSpecial(PlainCode::NoteMark);
    else if (name == "w:footnoteReference" || name == "w:endnoteReference") {
      // References inside notes, headers and footers are skipped, so a note cannot pull in another
      // note.
      if (mainText) ReadNoteReference(e, name == "w:endnoteReference");
    } else if (name == "w:fldChar") ReadFieldChar(e);
    else if (name == "w:instrText") ReadInstrText(e);
    else if (name == "w:sym") ReadSymbol(e);
    else if (name == "w:pgNum") {
      // The field is complete at once: its result is the placeholder "1", its end tag follows, and
      // it is taken off the open fields so that no later closing adds a second end.
      if (TField* field = AddFieldFromInstruction(FContext, "PAGE", PageKind, FInHeaderFooter)) {
        AppendBytes("1");
        AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldEnd, field->TagRef());
        ForgetOpenField(*field);
      }
    } else if (name == "w:drawing") ReadDrawing(e);
    else if (name == "w:pict" || name == "w:object") ReadVmlPicture(e);
    else ReadElement(e);
  }
}

// Cuts the text into stretches of ordinary characters, collected in a segment, and special
// characters written on their own. Each segment goes through flushPart, which picks the font for
// its code page and writes the bytes.
void TDocxReader::ReadText(std::u16string_view text) {
  // Text inside a field's instruction, a nested field's result among it, is instruction.
  for (auto it = FFields.rbegin(); it != FFields.rend(); ++it)
    if (it->Collecting) {
      it->Instruction += text;
      return;
    }
  // Kept from call to call: a long document has a text element for nearly every word.
  std::u16string& segment = FTextSegment;
  TCodePageRuns& runs = FTextRuns;
  segment.clear();
  const auto flushPart = [&](std::u16string_view part, bool knownWestern) {
    if (part.empty()) return;
    // Western text, nearly all text, is what the split of it would make: the font for the
    // Western page, then the text's codes as bytes.
    if (FWesternStaysCodes == 0) FWesternStaysCodes = WesternTextSplitsAsItsCodes() ? 1 : 2;
    if (FWesternStaysCodes == 1 && (knownWestern || IsWesternCodeText(part))) {
      const int32_t font = FEmitted[CharValue::Font];
      const int32_t entry = FPageFonts.FontFor(font, 1252);
      // A negative entry or the same font leaves the run as it is. Otherwise the new font is put
      // into FRun and emitted before the bytes, because they can only be read in the code page of
      // their font.
      if (entry >= 0 && entry != font) {
        FRun[CharValue::Font] = entry;
        EmitRunFormat();
      }
      AppendWesternCodes(*FContext.CurrentPar, part, FParRoom);
      return;
    }
    SplitByCodePage(part, runs);
    size_t start = 0;
    for (size_t k = 0; k < runs.Ends.size(); ++k) {
      // The same offsets cut the wide text and runs.Text, so the split has to give one byte for
      // each UTF-16 unit. The clamp keeps an end within the part.
      const size_t end = std::min<size_t>(size_t(runs.Ends[k]), part.size());
      const int32_t codePage = runs.CodePages[k];
      // These characters were given no code page of their own, so they are written one by one, as
      // a special character where there is one and otherwise by their Unicode value.
      if (codePage == CodePageDefault) {
        for (size_t i = start; i < end; ++i) {
          const uint8_t special = SpecialCharKind(part[i]);
          if (special != NoSpecialChar) AppendSpecial(special);
          else AppendUnicode(part[i]);
        }
      } else {
        const int32_t font = FEmitted[CharValue::Font];
        const int32_t entry = FPageFonts.FontFor(font, codePage);
        if (entry >= 0 && entry != font) {
          FRun[CharValue::Font] = entry;
          EmitRunFormat();
        }
        AppendBytes(std::string_view(runs.Text).substr(start, end - start));
      }
      start = end;
    }
  };
  const auto flush = [&]() {
    flushPart(segment, false);
    segment.clear();
  };
  // Western text without special characters, the text of nearly every run, goes over as it is.
  if (IsWesternPlainText(text)) {
    flushPart(text, true);
    // The first text after a custom note reference is its mark, so the reference ends behind it.
    // Without a waiting mark the call does nothing.
    CloseNoteMark();
    return;
  }
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    // A run of printable ASCII, most of any text, goes over in one step.
    if (c >= 0x20 && c < 0x80) {
      size_t j = i + 1;
      while (j < n && text[j] >= 0x20 && text[j] < 0x80) ++j;
      segment.append(text.substr(i, j - i));
      // Steps back by one because the loop adds one again. For "abc" followed by a tab, j stops at
      // 3, i becomes 2, and the next turn looks at the tab.
      i = j - 1;
      continue;
    }
    // Tabs, no-break spaces, dashes and the like are special characters of their own.
    const uint8_t special = c == u'\t' || c >= 0x80 ? SpecialCharKind(c) : NoSpecialChar;
    if (special != NoSpecialChar) {
      // The collected text must be written before the special character to keep the order: "a",
      // tab, "b" becomes the byte a, the tab code, then the byte b.
      flush();
      AppendSpecial(special);
    } else if (c >= 0x20) {
      // Control characters below 0x20 other than the tab match neither branch and are dropped.
      segment += c;
    }
  }
  flush();
  CloseNoteMark();
}

void TDocxReader::ReadSymbol(const TXML& sym) {
  std::string fontName;
  sym.GetWAttr("font", fontName);
  const int32_t font = FontIndexOfName(fontName);
  TPar& par = *FContext.CurrentPar;
  const std::string code = DocxWAttr(sym, "char");
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value, 16);
  // The whole attribute has to be hexadecimal and within 1 to FFFF: "F0B7" gives 0xF0B7, while an
  // empty value, "0" or "F0B7x" writes no character.
  const bool parsed = !code.empty() && error == std::errc() && end == code.data() + code.size() && value > 0 && value <= 0xFFFF;
  if (parsed) {
    // The font is switched for this one character by tags of its own, then set back to the emitted
    // one. FEmitted is left untouched and is true again after the second tag.
    if (IsSet(font)) AppendTag(par.Content(), CharValue::Font, font);
    AppendUnicode(char16_t(value));
    if (IsSet(font)) AppendTag(par.Content(), CharValue::Font, FEmitted[CharValue::Font]);
  }
  CloseNoteMark();
}

void TDocxReader::ReadBreak(const TXML& br) {
  const std::string type = DocxWAttr(br, "type");
  uint8_t code = type == "page" ? PlainCode::PageBreak : type == "column" ? PlainCode::ColumnBreak : PlainCode::LineBreak;
  const bool mainText = InMainText();
  // Page and column breaks have a meaning only in the main text outside tables; elsewhere, and in
  // fragments, they become line breaks so that the text is still parted.
  if (code != PlainCode::LineBreak && (!mainText || IsFragmentDocument(FDoc) || FTableDepth > 0)) code = PlainCode::LineBreak;
  AppendSpecial(code);
}

// --- fields ---

void TDocxReader::ReadFieldChar(const TXML& fldChar) {
  // A complex field comes as begin, instruction, separate, result and end, spread over runs.
  // FFields is the stack of those open; an entry collects its instruction until separate or end,
  // and only then is the model's field made, because its kind depends on the whole instruction.
  const std::string type = DocxWAttr(fldChar, "fldCharType");
  const auto anyCollecting = [this]() {
    return std::any_of(FFields.begin(), FFields.end(), [](const TOpenField& f) { return f.Collecting; });
  };
  if (type == "begin") {
    if (int32_t(FFields.size()) >= MaxFieldDepth) {
      // Fields too deep are only counted, so that their end marks are matched with them and do not
      // close a field that is being read.
      ++FIgnoredFieldDepth;
      return;
    }
    FFields.push_back({});
    return;
  }
  if (type != "separate" && type != "end") return;
  if (FIgnoredFieldDepth > 0) {
    if (type == "end") --FIgnoredFieldDepth;
    return;
  }
  if (FFields.empty()) return;
  TOpenField& top = FFields.back();
  // Cleared before the test below, which therefore finds only the fields around this one.
  top.Collecting = false;
  // An outer field is still gathering its instruction, so this field is part of that instruction
  // and gets no field in the model. Its entry is still removed at its end.
  if (anyCollecting()) {
    if (type == "end") FFields.pop_back();
    return;
  }
  const auto create = [&]() {
    top.Field = AddFieldFromInstruction(FContext, top.Instruction, KindFromInstruction, FInHeaderFooter);
    // The position right after the field's start is kept, so that the end can tell whether any
    // result was written.
    top.StartPar = FContext.CurrentPar;
    top.StartLength = FContext.CurrentPar->Length();
    top.StartCount = ParListCount();
    if (top.Field && top.Field->Type == TocKind) FInTocField = true;
  };
  if (type == "separate") {
    if (!top.Field) create();
    return;
  }
  // A field without a separate mark is made at its end. StartPar tells one not yet tried from one
  // for which no field could be made, so the attempt is not repeated.
  if (!top.Field && top.StartPar == nullptr) create();
  if (TField* field = top.Field) {
    TPar& par = *FContext.CurrentPar;
    // Same paragraph, length and paragraph count as at the start mean an empty result; a blank is
    // put in so that the field encloses something.
    if (top.StartPar == &par && top.StartLength == par.Length() && top.StartCount == ParListCount()) AppendBytes(" ");
    // If the result ended with a paragraph end, the current paragraph is still empty and the end
    // tag belongs to the previous one. The tag stays here when there is no previous paragraph or
    // the field is an index entry.
    const bool toCurrent = par.Length() > 0 || ParListCount() == 1 || field->Type == IndexEntryKind;
    AppendFieldEnd(*field, toCurrent);
    ForgetOpenField(*field);
    if (field->Type == TocKind) FInTocField = false;
  }
  FFields.pop_back();
}

void TDocxReader::ReadInstrText(const TXML& instrText) {
  if (FIgnoredFieldDepth > 0) {
    // Instructions of fields beyond the depth limit join the innermost one still read.
    if (!FFields.empty() && FFields.back().Collecting) FFields.back().Instruction += instrText.Text;
    return;
  }
  if (FFields.empty()) return;
  const bool collecting = std::any_of(FFields.begin(), FFields.end(), [](const TOpenField& f) { return f.Collecting; });
  if (!collecting) return;
  // Trimming may have taken the blank that separates two pieces of an instruction.
  std::u16string& instruction = FFields.back().Instruction;
  const std::u16string_view text = instrText.Text;
  // For example "TOC" and "\o" become "TOC \o" and not "TOC\o"; if either side already has the
  // blank, none is added.
  if (!instruction.empty() && !text.empty() && instruction.back() != ' ' && text.front() != ' ') instruction += ' ';
  instruction += text;
}

void TDocxReader::ReadSimpleField(const TXML& fldSimple) {
  const std::u16string instruction = fldSimple.Attr("w:instr");
  TField* field = AddFieldFromInstruction(FContext, instruction, KindFromInstruction, FInHeaderFooter);
  const TPar* startPar = FContext.CurrentPar;
  const int32_t startLength = startPar->Length();
  // The children are the field's stored result. They are read even if no field could be made, so
  // the visible text is kept.
  ReadChildren(fldSimple);
  if (!field) return;
  if (FContext.CurrentPar == startPar && startPar->Length() == startLength) AppendBytes(" ");
  AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldEnd, field->TagRef());
  ForgetOpenField(*field);
}

void TDocxReader::ReadHyperlink(const TXML& hyperlink) {
  std::u16string url;
  // Relationship ids are local to a part, so the lookup uses the part being read, which may be a
  // note or header part. A link without a target may still have an anchor within the document.
  if (FCurrentPart) url = Relationship(*FCurrentPart, hyperlink.Attr("r:id")).Attr("Target");
  std::u16string anchor;
  hyperlink.GetWAttrW("anchor", anchor);
  std::u16string tooltip;
  hyperlink.GetWAttrW("tooltip", tooltip);
  const std::u16string instruction = BuildHyperlinkInstructionW(url, anchor, tooltip);
  TField* field = AddFieldFromInstruction(FContext, instruction, HyperlinkKind, FInHeaderFooter);
  const TPar* startPar = FContext.CurrentPar;
  const int32_t startLength = startPar->Length();
  ReadChildren(hyperlink);
  if (!field) return;
  if (FContext.CurrentPar == startPar && startPar->Length() == startLength) AppendBytes(" ");
  AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldEnd, field->TagRef());
  ForgetOpenField(*field);
}

// --- bookmarks ---

void TDocxReader::ReadBookmarkStart(const TXML& element) {
  if (FInHeaderFooter) return;
  std::u16string name;
  element.GetWAttrW("name", name);
  if (name.empty()) return;
  std::string folded = FoldedName(name);
  // The first bookmark of a name wins. A later one gets no field, and its end mark then finds no
  // entry with its id.
  if (!FBookmarkNames.insert(folded).second) return;
  auto bookmark = std::make_unique<TField>();
  bookmark->Class = FieldClass::Bookmark;
  bookmark->Instruction = name;
  TPar& par = *FContext.CurrentPar;
  bookmark->Range.Start = {FDoc.ParCount() - 1, par.Length(), 0, 0};
  bookmark->Range.Finish = bookmark->Range.Start;
  TField& added = FDoc.AddField(std::move(bookmark));
  FContext.OpenFields.push_back(&added);
  // The end element names its bookmark by id alone, so the id is kept beside the field.
  FBookmarks.push_back({&added, element.Attr("w:id")});
  AppendTag(par.Content(), TagKinds::FieldStart, added.TagRef());
}

void TDocxReader::ReadBookmarkEnd(const TXML& element) {
  const std::u16string id = element.Attr("w:id");
  // From the back, so that of several open bookmarks with the same id the latest is closed. An id
  // that matches none is ignored.
  for (auto it = FBookmarks.rbegin(); it != FBookmarks.rend(); ++it) {
    Spend(1);
    if (it->Id != id) continue;
    TField& field = *it->Field;
    TPar& par = *FContext.CurrentPar;
    // A bookmark that ends at the very start of a paragraph is closed in the one before, unless it
    // also begins in this paragraph; its end would otherwise come ahead of its start.
    AppendFieldEnd(field, par.Length() > 0 || LeadingTagsHaveFieldStart(par, field));
    ForgetOpenField(field);
    FBookmarks.erase(std::next(it).base());
    return;
  }
}

// --- notes ---

void TDocxReader::CloseNoteMark() {
  if (!FPendingNoteMark) return;
  AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldEnd, FPendingNoteMark->TagRef());
  FPendingNoteMark = nullptr;
}

void TDocxReader::ReadNoteReference(const TXML& element, bool endnote) {
  if (FDoc.HasState(212)) return;  // LoadState::HeaderFooterContent: notes have nowhere to go
  const TDocxPart* part = endnote ? FEndnotesPart : FFootnotesPart;
  TPushedState noTextBox(FDoc.State(), TextBoxReadState, false);
  // Two references may follow each other without text between them; the first one has to be closed
  // before the second begins.
  CloseNoteMark();
  auto newReference = std::make_unique<TField>();
  newReference->Class = FieldClass::NoteReference;
  TField& reference = FDoc.AddField(std::move(newReference));
  AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldStart, reference.TagRef());
  // A custom mark is the text that follows the reference, so the reference stays open until
  // CloseNoteMark. An automatic one gets its mark and its end here.
  const bool custom = DocxTrue(DocxWAttr(element, "customMarkFollows"));
  if (!custom) {
    reference.Flags |= FieldFlags::AutoNumbered;
    AppendSpecial(PlainCode::NoteMark);
    AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldEnd, reference.TagRef());
  }

  auto newText = std::make_unique<TField>();
  newText->Class = FieldClass::NoteText;
  newText->NoteRef = &reference;
  newText->NoteType = endnote ? 1 : 0;
  TField& text = FDoc.AddField(std::move(newText));
  reference.NoteText = &text;

  std::vector<TParPtr> pars;
  {
    TDocxStoryScope scope(*this, pars);
    // Set after the scope has saved the old part, so that ids of links and pictures in the note
    // are looked up in the notes part. The scope's end brings the old part back.
    if (part) FCurrentPart = part;
    AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldStart, text.TagRef());
    const size_t kind = endnote ? 1 : 0;
    // The notes part is walked once for each kind and indexed by id, which spares a search for
    // each reference. Of notes with the same id, emplace keeps the first.
    if (part && !FNotesIndexed[kind]) {
      FNotesIndexed[kind] = true;
      for (const auto& child : part->Tree().Children)
        if (child->Name == (endnote ? "w:endnote" : "w:footnote")) FNoteIndex[kind].emplace(child->Attr("w:id"), child.get());
    }
    // A note is read for its first reference only: a package must not multiply one note's
    // text by referring to it again and again.
    const std::u16string id = element.Attr("w:id");
    const auto note = FNoteIndex[kind].find(id);
    if (note != FNoteIndex[kind].end() && FNotesRead[kind].insert(id).second) ReadChildren(*note->second);
    if (pars.back()->Length() == 0) pars.pop_back();
    // A note that is missing, has no content or was already read leaves nothing. One blank
    // paragraph is made for it, with a new start tag, since the first one went away with the
    // dropped paragraph.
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
  last.Format()[ParValue::Table] = 0;
  // The text ends with a paragraph end, and the field's end tag comes behind it, so the field
  // encloses the note's paragraphs whole.
  if (LastPlainCode(last) != PlainCode::ParEnd) AppendParEnd(last);
  AppendTag(last.Content(), TagKinds::FieldEnd, text.TagRef());
  const int32_t story = endnote ? Story::Endnotes : Story::Footnotes;
  for (TParPtr& par : pars) FContext.AddStoryPar(story, std::move(par));
  // Has to come after the scope's block: the scope puts back the earlier FPendingNoteMark at its
  // end and would overwrite this one.
  if (custom) FPendingNoteMark = &reference;
}

// --- headers and footers ---

void TDocxReader::ReadHeaderFooter(int32_t slot, std::u16string_view id) {
  if (FCurrentPart != FMainPart || FParList || IsFragmentDocument(FDoc)) return;
  const TDocxPart* part = LoadRelatedPart(id, true);
  if (!part) return;
  TPushedState noTextBox(FDoc.State(), TextBoxReadState, false);
  // The field is given to the document only once there is content. Moving the unique_ptr leaves
  // the object where it is, so the start tag written before goes on naming the same field.
  auto area = std::make_unique<TField>();
  area->Class = FieldClass::HeaderFooter;
  std::vector<TParPtr> pars;
  {
    TDocxStoryScope scope(*this, pars);
    FCurrentPart = part;
    FInHeaderFooter = true;
    AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldStart, area->TagRef());
    // TDocxStoryScope does not save FInHeaderFooter, so it is cleared here by hand also when
    // reading fails; otherwise bookmarks in the rest of the text would be ignored.
    try {
      ReadChildren(part->Tree());
    } catch (...) {
      FInHeaderFooter = false;
      throw;
    }
    FInHeaderFooter = false;
    scope.DropTrailingEmptyPar();
  }
  // An empty header or footer adds nothing, and its field is freed with area.
  if (pars.size() == 1 && pars.back()->Length() == 0) return;
  TField& added = FDoc.AddField(std::move(area));
  TPar& last = *pars.back();
  last.Format()[ParValue::Table] = 0;
  if (LastPlainCode(last) != PlainCode::ParEnd) AppendParEnd(last);
  AppendTag(last.Content(), TagKinds::FieldEnd, added.TagRef());
  // The area belongs to the last section, the one whose properties are being read.
  FDoc.Section(FDoc.SectionCount() - 1).HeaderFooter[size_t(slot)] = &added;
  for (TParPtr& par : pars) FContext.AddStoryPar(Story::HeadersFooters, std::move(par));
}

// --- text boxes ---

void TDocxReader::ReadTextBox(const TXML& txbxContent) {
  if (!FInParagraph) {
    // Not inside a paragraph: its paragraphs simply follow.
    ReadChildren(txbxContent);
    return;
  }
  TPushedState textBox(FDoc.State(), TextBoxReadState, true);
  // The text box is worked into the story at this point: its first paragraph is joined to the
  // holding one, the others follow as paragraphs of their own, and a new paragraph takes up the
  // rest of the text.
  TPar& holding = *FContext.CurrentPar;
  const TParFormat holdingFormat = holding.Format();
  const bool mainText = InMainText();
  const int32_t tableDepth = FTableDepth;
  std::vector<TParPtr> pars;
  {
    TDocxStoryScope scope(*this, pars);
    // The text box's paragraphs join the story that holds it: notes and breaks are read as
    // there, and a table inside a cell keeps to that cell as a nested table does.
    FTextBoxOfMainText = mainText;
    // Set after the scope is built, because its constructor resets both values.
    FTableDepth = tableDepth;
    ReadChildren(txbxContent);
    if (pars.back()->Length() == 0) pars.pop_back();
  }
  if (pars.empty()) return;
  const TCharFormat& defaults = DefCharFormat();
  // The first paragraph's tags are differences from the default format. Without this reset,
  // formats still in force in the holding paragraph, bold for one, would run on into the text box.
  for (int32_t v = CharValue::Count - 1; v >= 0; --v) AppendTag(holding.Content(), uint8_t(v), defaults[v]);
  TPar& first = *pars.front();
  holding.Content().AppendBuffer(first.Content().Data(), first.Content().Count());
  holding.Plain().AppendBuffer(first.Plain().Data(), first.Plain().Count());
  // The paragraph takes the format of the text box's first paragraph but keeps its own table
  // value, and the others get the same one, so all of them stay in the cell that holds the
  // drawing.
  const int32_t table = holdingFormat[ParValue::Table];
  holding.Format() = first.Format();
  holding.Format()[ParValue::Table] = table;
  for (size_t i = 1; i < pars.size(); ++i) {
    pars[i]->Format()[ParValue::Table] = table;
    if (FParList) {
      pars[i]->SetDoc(&FDoc);
      FParList->push_back(std::move(pars[i]));
    } else {
      FDoc.AppendPar(Story::Main, std::move(pars[i]));
    }
  }
  // The text after the text box goes on in a paragraph of the holding paragraph's format.
  if (LastPlainCode(ParListAt(ParListCount() - 1)) != PlainCode::ParEnd) AppendParEnd(ParListAt(ParListCount() - 1));
  StartNextParagraph();
  FContext.CurrentPar->Format() = holdingFormat;
  // The scope has brought back the run's format, and a fresh paragraph starts from the defaults,
  // so the format is written out again for the text that follows.
  SetEmitted(DefCharFormat());
  EmitRunFormat();
}

// Collects the outermost text boxes in document order. One inside another is not listed, because
// it is met when the outer one is read.
void TDocxReader::FindTextBoxes(const TXML& element, std::vector<const TXML*>& found, int32_t depth) {
  if (depth > MaxXmlDepth) return;
  for (const auto& child : element.Children) {
    Spend(1);
    if (child->Name == "w:txbxContent") found.push_back(child.get());
    else FindTextBoxes(*child, found, depth + 1);
  }
}

void TDocxReader::ReadTextBoxes(const std::vector<const TXML*>& textBoxes) {
  for (const TXML* textBox : textBoxes) ReadTextBox(*textBox);
}

// --- pictures ---

TDocObject* TDocxReader::ReadPictureRef(const TXML& element) {
  if (element.IsEmpty() || !FCurrentPart) return nullptr;
  std::u16string id;
  if (element.Name == "a:blip") {
    // An embedded picture goes before a linked one; r:link is read only when r:embed is missing.
    if (!element.GetAttr("r:embed", id)) element.GetAttr("r:link", id);
  } else {
    element.GetAttr("r:id", id);
  }
  const TXML& relation = Relationship(*FCurrentPart, id);
  if (relation.IsEmpty()) return nullptr;
  std::u16string target = relation.Attr("Target");
  if (relation.Attr("TargetMode") == u"External") {
    // Linked pictures are left to the load's own rule for fetching them.
    std::string address = WideToAnsi(target, CodePageDefault);
    std::string unescaped;
    for (size_t i = 0; i < address.size(); ++i) {
      if (address.compare(i, 3, "%20") == 0) {
        unescaped += ' ';
        i += 2;
      } else {
        unescaped += address[i];
      }
    }
    const std::string instruction = "INCLUDEPICTURE \"" + unescaped + "\"";
    if (TField* field = AddFieldFromInstruction(FContext, instruction, IncludePictureKind, FInHeaderFooter)) {
      // The blank stands as the field's result. Null is returned although a field was written, so
      // the caller adds no picture for it.
      AppendBytes(" ");
      AppendTag(FContext.CurrentPar->Content(), TagKinds::FieldEnd, field->TagRef());
      ForgetOpenField(*field);
    }
    return nullptr;
  }
  const std::string path = ResolveTarget(FCurrentPart->Path, target);
  const TPackedFile* entry = path.empty() ? nullptr : FZip.Find(path);
  if (!entry) return nullptr;
  const std::optional<std::string> data = ExtractPicture(FZip, *entry, MaxPartSize, FPictureBytes, MaxPictureBytes, FDamage);
  if (!data) return nullptr;
  const std::string& bytes = *data;
  auto picture = std::make_unique<TDocPicture>(&FDoc);
  try {
    picture->Image().AssignPicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // The size is taken from the data the image holds after AssignPicture and not from the
    // package's bytes, so it fits what the model keeps.
    const std::vector<uint8_t> kept = picture->Image().ReadFileData();
    int32_t width = 0;
    int32_t height = 0;
    TDocObjFormatParams& params = picture->FormatParams();
    // A header of 100 by 50 pixels gives 1500 by 750 twips. A metafile has its extents instead;
    // anything else without a readable size is left out.
    if (PictureHeaderSize(kept.data(), kept.size(), width, height)) {
      params.Width = width * TwipsPerPixel;
      params.Height = height * TwipsPerPixel;
    } else if (picture->Image().Kind() == ImageKind::Metafile) {
      const TMetafileHeader& header = picture->Image().MetafileHeader();
      params.Width = header.ExtentX > 0 ? header.ExtentX : DefaultPictureSide;
      params.Height = header.ExtentY > 0 ? header.ExtentY : DefaultPictureSide;
    } else {
      return nullptr;
    }
    params.HorzScale = params.VertScale = 100;
  } catch (const std::exception&) {
    // A picture no reader takes is left out without a word, as the file's other readers do.
    return nullptr;
  }
  // The registry takes ownership; callers get a plain pointer for setting the scale and writing
  // the tag.
  return &FDoc.ObjectRegistry().RegisterObject(std::move(picture));
}

void TDocxReader::ReadDrawing(const TXML& drawing) {
  const TXML* frame = &drawing.FindChild("wp:inline");
  if (frame->IsEmpty()) frame = &drawing.FindChild("wp:anchor");
  if (frame->IsEmpty()) return;
  const TXML& extent = frame->FindChild("wp:extent");
  // Missing or negative extents become 0, which leaves the scale at 100 in that direction.
  const int64_t cx = std::max(DocxIntOr(extent.AttrAscii("cx"), 0), 0);
  const int64_t cy = std::max(DocxIntOr(extent.AttrAscii("cy"), 0), 0);
  const TXML& graphicData = frame->FindChild("a:graphic").FindChild("a:graphicData");
  const TXML& blip = graphicData.FindChild("pic:pic").FindChild("pic:blipFill").FindChild("a:blip");
  TDocObject* picture = ReadPictureRef(blip);
  if (!picture) {
    // A drawn shape or group of shapes gives the text of its text boxes.
    std::vector<const TXML*> textBoxes;
    FindTextBoxes(graphicData, textBoxes, 0);
    ReadTextBoxes(textBoxes);
    NoteSkippedDrawing(graphicData, FSkipped, false, 0);
    return;
  }
  TDocObjFormatParams& params = picture->FormatParams();
  // The frame's size becomes a percentage of the picture's own: 952500 EMU over 1500 twips is
  // 952500 * 1440 / (1500 * 9144) = 100.
  if (cx > 0) params.HorzScale = ScaleOf(cx, params.Width);
  if (cy > 0) params.VertScale = ScaleOf(cy, params.Height);
  if (!frame->FindChild("tsn:zoomToFitPage").IsEmpty()) params.ZoomToFitPage = 1;
  AppendPicture(*picture);
}

void TDocxReader::ReadVmlPicture(const TXML& pict) {
  const TXML* shape = &pict.FindChild("v:shape");
  if (shape->IsEmpty()) shape = &pict.FindChild("v:rect");
  if (shape->IsEmpty()) {
    // A group of shapes, however deep, gives the text of its text boxes.
    std::vector<const TXML*> textBoxes;
    FindTextBoxes(pict, textBoxes, 0);
    ReadTextBoxes(textBoxes);
    NoteSkippedDrawing(pict, FSkipped, false, 0);
    return;
  }
  std::optional<int64_t> width;
  std::optional<int64_t> height;
  const std::string style = shape->AttrAscii("style");
  size_t start = 0;
  // Walks the "name:value" pairs parted by semicolons. A pair without a colon is skipped, a later
  // width or height replaces an earlier one, and a missing last semicolon ends the loop.
  while (start < style.size()) {
    const size_t semicolon = style.find(';', start);
    const std::string pair = style.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start);
    const size_t colon = pair.find(':');
    if (colon != std::string::npos) {
      const std::string name = pair.substr(0, colon);
      const std::string value = pair.substr(colon + 1);
      if (name == "width") width = VmlLength(value);
      else if (name == "height") height = VmlLength(value);
    }
    if (semicolon == std::string::npos) break;
    start = semicolon + 1;
  }
  const TXML& imagedata = shape->FindChild("v:imagedata");
  if (!imagedata.IsEmpty()) {
    TDocObject* picture = ReadPictureRef(imagedata);
    if (!picture) return;
    TDocObjFormatParams& params = picture->FormatParams();
    if (width) {
      params.HorzScale = ScaleOf(*width, params.Width);
      params.VertScale = ScaleOf(height.value_or(0), params.Height);
    }
    params.SetProp(ShapeProp::LockAspectRatio, shape->FindChild("o:lock").AttrAscii("aspectratio") == "t" ? 1 : 0);
    AppendPicture(*picture);
    return;
  }
  if (shape->AttrAscii("o:hr") != "t") {
    // A shape holding a text box gives its text, and so do the shapes and groups beside it.
    std::vector<const TXML*> textBoxes;
    FindTextBoxes(pict, textBoxes, 0);
    ReadTextBoxes(textBoxes);
    NoteSkippedDrawing(pict, FSkipped, false, 0);
    return;
  }
  // A horizontal rule has no picture data; it is built as a picture object whose image is made
  // from its fill colour further down.
  auto line = std::make_unique<TDocPicture>(&FDoc);
  TDocObjFormatParams& params = line->FormatParams();
  // A point is 12700 EMU and 20 twips, so 914400 EMU gives 1440. The limit is applied before
  // narrowing to 32 bits.
  if (width) params.SetProp(ShapeProp::WidthHR, int32_t(std::min<int64_t>(*width * 20 / 12700, 31680)));
  if (height) params.SetProp(ShapeProp::HeightHR, int32_t(std::min<int64_t>(*height * 20 / 12700, 31680)));
  if (shape->HasAttr("o:hrpct")) params.SetProp(ShapeProp::PctHR, DocxIntOr(shape->AttrAscii("o:hrpct"), UndefValue));
  else params.SetProp(ShapeProp::PctHR, 1000);
  if (shape->HasAttr("o:hralign")) {
    const std::string align = shape->AttrAscii("o:hralign");
    // Left and any unknown word give 0.
    params.SetProp(ShapeProp::AlignHR, align == "center" ? 1 : align == "right" ? 2 : 0);
  }
  const std::string fill = shape->AttrAscii("fillcolor");
  // Needs the sign and six digits; whatever follows them is ignored. A shorter value starting with
  // the sign falls to the lookup by name.
  if (fill.size() > 6 && fill[0] == '#') {
    const int32_t color = DocxColor(fill.substr(1, 6));
    if (color != AutoColor) params.SetProp(ShapeProp::FillColor, color);
  } else if (!fill.empty()) {
    const int32_t color = VmlNamedColor(fill);
    // VmlNamedColor answers with this value for a name it does not know, and the fill colour is
    // then left unset.
    if (color != int32_t(0x80000000u)) params.SetProp(ShapeProp::FillColor, color);
  }
  for (const int32_t number : {ShapeProp::ShapeType, ShapeProp::Filled, ShapeProp::StandardHR, ShapeProp::NoShadeHR,
                               ShapeProp::HorizRule})
    params.SetProp(number, 1);
  params.SetProp(ShapeProp::Line, 0);
  // A rule whose height is not positive would not show, so it gets 30 twips, a point and a half.
  if (params.GetProp(ShapeProp::HeightHR) <= 0) params.SetProp(ShapeProp::HeightHR, 30);
  try {
    line->MakeFillColorImage();
  } catch (const std::exception&) {
    // The rule is not yet registered here, so leaving frees it and the paragraph gets no tag.
    return;
  }
  AppendPicture(FDoc.ObjectRegistry().RegisterObject(std::move(line)));
}

}  // namespace tessarin
