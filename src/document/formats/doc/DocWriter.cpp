// The frame and the text of the DOC writer: the file information block, the text of every
// story with its character and paragraph property pages and bin tables, the piece table and
// the section table, and the entry point that the save routine runs.
#include "document/formats/doc/DocWriter.h"

#include <algorithm>
#include <cstring>

#include "document/editing/TFieldIndex.h"
#include "document/formats/doc/TWordWriter.h"
#include "document/formats/doc/cfb/CompoundFile.h"
#include "document/io/DocWriters.h"
#include "document/io/TDocLoader.h"
#include "document/model/ContentTags.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocState.h"
#include "document/model/TField.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "document/model/TTableRow.h"
#include "document/model/TagObjects.h"
#include "foundation/CodePages.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/UndefValue.h"

namespace tessarin {

namespace {

// Builds a complete DOC file in memory: FWord collects the text, property pages and section data,
// FTable the tables, and FFib the header fields that point into both. Style references and the
// character width are settled before any text, because runs are stored as differences from the
// paragraph's style and positions depend on the width. Paragraph content is walked tag by tag;
// UseRun and CloseRun cut it into character runs, and these and the paragraph runs fill property
// pages that are queued for the bin tables. The header block is copied over the start of FWord
// last, once the offsets and sizes are known.
bool IsGivenValue(int32_t value) { return value != UndefValue; }

// A range that finishes at offset 0 of a later paragraph takes nothing from it, so the paragraph
// before is the last. Start in 2 and finish at paragraph 5, offset 0 gives 4; a range that both
// starts and finishes in 5 keeps 5.
int32_t WriterLastParOf(const TDocRange& range) {
  return range.Finish.Offset == 0 && range.Finish.Par > range.Start.Par ? range.Finish.Par - 1 : range.Finish.Par;
}

// Falls back to 1252 when there is no font manager, when the font is undefined or out of range, or
// when its page is the default one.
int32_t CodePageOf(int32_t font) {
  if (!FontManagerExists() || !IsGivenValue(font) || font < 0 || font >= FontManager().FontCount()) return 1252;
  const int32_t page = GetFontCodePage(font);
  return page == CodePageDefault ? 1252 : page;
}

// Tests two stretches of consecutive CharValue constants, so reordering those constants changes
// the result.
bool IsToggle(int32_t v) {
  return (v >= CharValue::Bold && v <= CharValue::DoubleStrike) || (v >= CharValue::SmallCaps && v <= CharValue::Engrave);
}

constexpr char16_t ParMark = 13;
const std::string SpecSprm("\x55\x08\x01", 3);  // sprmCFSpec 1

}  // namespace

// --- property pages ---

void TDocPropertyPage::Clear() {
  // Property lists are stored from the top of the page downwards, starting below the last byte,
  // which Bytes fills with the run count.
  FFcs.clear();
  FOffsets.clear();
  FPage.assign(Size, '\0');
  FLow = Size - 1;
  FShared.clear();
}

// Returns false and leaves the page as it was when the run does not fit or does not join the
// previous one; the caller then queues the page and tries again on an empty one.
bool TDocPropertyPage::Add(uint32_t fcStart, uint32_t fcEnd, const std::string& list) {
  // An empty range counts as added, so it does not make the caller start a new page.
  if (fcEnd <= fcStart) return true;
  const int32_t entry = FParagraph ? 13 : 1;
  const int32_t runs = int32_t(FOffsets.size()) + 1;
  // The run count has a single byte in the page.
  if (runs > 255) return false;
  // The header holds one position more than there are runs, plus an entry for each run. The first
  // character run needs 2 * 4 + 1 = 9 bytes, the first paragraph run 2 * 4 + 13 = 21.
  const int32_t header = (runs + 1) * 4 + runs * entry;
  uint8_t offset = 0;
  int32_t low = FLow;
  std::string stored;
  if (!list.empty()) {
    if (FParagraph) {
      std::string padded = list;
      // The length of a paragraph list is stored in 16-bit words, so an odd list gets a zero byte.
      // A list of 5 bytes becomes 6 and is stored as 0, 3 and the 6 bytes.
      if (padded.size() % 2) padded += '\0';
      stored += '\0';
      stored += char(padded.size() / 2);
      stored += padded;
    } else {
      stored += char(std::min<size_t>(list.size(), 255));
      stored += list.substr(0, 255);
    }
    // Runs with identical lists share one stored copy, which lets a page hold more runs.
    const auto found = FShared.find(stored);
    if (found != FShared.end()) {
      offset = found->second;
    } else {
      // The entry keeps half the position in one byte, so the list must start at an even place.
      // With low at 511 and 8 stored bytes, at is 502 and the offset 251.
      const int32_t at = (low - int32_t(stored.size())) & ~1;
      if (at < header) return false;
      low = at;
      offset = uint8_t(at / 2);
    }
  }
  // Needed also for an empty or shared list: it takes no list space, but the header still grows by
  // one run.
  if (header > low) return false;
  // The end of one run doubles as the start of the next, so a page cannot hold a gap.
  if (!FFcs.empty() && FFcs.back() != fcStart) return false;
  // The page changes here, after the last check that can fail. low differs from FLow just when a
  // new list was placed, not when a shared one was found.
  if (!stored.empty() && low != FLow) {
    FPage.replace(size_t(low), stored.size(), stored);
    FShared.emplace(stored, offset);
    FLow = low;
  }
  // The first run adds its start too, which keeps FFcs one entry longer than FOffsets.
  if (FFcs.empty()) FFcs.push_back(fcStart);
  FFcs.push_back(fcEnd);
  FOffsets.push_back(offset);
  return true;
}

// Fills the header into a copy, so the page itself can still take more runs.
std::string TDocPropertyPage::Bytes() const {
  std::string page = FPage;
  const int32_t runs = int32_t(FOffsets.size());
  for (int32_t i = 0; i <= runs; ++i)
    for (int32_t b = 0; b < 4; ++b) page[size_t(4 * i + b)] = char(FFcs[size_t(i)] >> (8 * b) & 0xFF);
  const int32_t entry = FParagraph ? 13 : 1;
  for (int32_t i = 0; i < runs; ++i) {
    const size_t at = size_t((runs + 1) * 4 + i * entry);
    // Offset 0 means that the run has no list. A stored list cannot get it, because lists lie
    // behind the header.
    page[at] = char(FOffsets[size_t(i)]);
    for (int32_t b = 1; b < entry; ++b) page[at + size_t(b)] = '\0';
  }
  page[Size - 1] = char(runs);
  return page;
}

// --- the writer ---

TWordWriter::TWordWriter(TDoc& doc, const TWordWriteSettings& settings) : FDoc(doc), FSettings(settings) {}

TWordWriter::~TWordWriter() = default;

// Stores the value low byte first. FFib must already have its full size, which Build gives it.
void TWordWriter::SetFib(int32_t offset, uint32_t value, int32_t bytes) {
  for (int32_t i = 0; i < bytes; ++i) FFib[size_t(offset + i)] = char(value >> (8 * i) & 0xFF);
}

// Records where the block starts and how long it is in two neighbouring header fields. The start
// must be read before the block is appended. An empty block leaves both fields at zero.
void TWordWriter::PlaceTable(int32_t fibOffset, const std::string& block) {
  if (block.empty()) return;
  SetFib(fibOffset, uint32_t(FTable.size()));
  SetFib(fibOffset + 4, uint32_t(block.size()));
  FTable += block;
}

// An unknown style falls back to entry 0, which exists because Build makes room for at least one
// style.
const TCharFormat& TWordWriter::StyleCharReference(int32_t style) {
  if (style < 0 || size_t(style) >= FStyleChars.size()) style = 0;
  return FStyleChars[size_t(style)];
}

const TParFormat& TWordWriter::StyleParReference(int32_t style) {
  if (style < 0 || size_t(style) >= FStylePars.size()) style = 0;
  return FStylePars[size_t(style)];
}

// The order of the steps matters: style references and text mode come before the text, the piece
// table needs the text's end, and WriteFib must follow everything that appends to FWord.
std::string TWordWriter::Build() {
  FDoc.UpdateSections();
  FDoc.FieldIndex().Refresh();
  FFib.assign(FcMin, '\0');
  // These zero bytes hold the header's place, so that text positions are right from the start.
  FWord.assign(FcMin, '\0');
  NumberFonts();
  NumberStyles();
  CollectPictureBullets();
  // What the reader starts a run and a paragraph from: the defaults with the style's values.
  const TStyleList& styles = FDoc.Styles();
  // At least one entry, since the reference lookups fall back to index 0 even in a document
  // without styles.
  const int32_t styleCount = std::max(styles.Count(), 1);
  FStyleChars.assign(size_t(styleCount), DefCharFormat());
  FStylePars.assign(size_t(styleCount), DefParFormat());
  for (int32_t i = 0; i < styles.Count(); ++i) {
    TCharFormat chars;
    TParFormat pars;
    styles.Style(i).GetEffectiveFormat(&chars, &pars, EffectiveFlag::DifferencesOnly | EffectiveFlag::KeepLanguage);
    TCharFormat& c = FStyleChars[size_t(i)];
    // Set before the style's own values, which may overwrite them. In a style that gives no size,
    // text of size 20 then equals its reference.
    c[CharValue::Size] = 20;
    c[CharValue::Language] = 1033;
    // Values the style leaves undefined keep the default, and toggles keep just their lowest bit.
    // The character style is left out here, as CloseRun leaves it out of the runs.
    for (int32_t v = 0; v < CharValue::Count; ++v)
      if (IsGivenValue(chars[v]) && v != CharValue::CharStyle) c[v] = IsToggle(v) ? chars[v] & 1 : chars[v];
    TParFormat& p = FStylePars[size_t(i)];
    for (int32_t v = 0; v < ParValue::Count; ++v)
      if (IsGivenValue(pars[v])) p[v] = pars[v];
    p[ParValue::Style] = i;
    p[ParValue::Table] = 0;
  }
  // The loop above did not run in this case, so entry 0 still needs the reader's starting size and
  // language.
  if (styles.Count() == 0) {
    FStyleChars[0][CharValue::Size] = 20;
    FStyleChars[0][CharValue::Language] = 1033;
  }
  WriteStyleSheet();
  DecideTextMode();
  // An estimate for the reservation alone, which does not affect the output. Content counts
  // include tag bytes, so it tends to be generous.
  size_t textSize = FcMin;
  for (int32_t p = 0; p < FDoc.ParCount(); ++p) textSize += size_t(FDoc.Par(p).Content().Count());
  FWord.reserve(FUnicode ? 2 * textSize : textSize + textSize / 4);
  WriteAllText();
  WriteNoteTables();
  WriteBookmarks();
  WriteFieldTables();
  WriteLists();
  WritePieceTable();
  WriteFonts();
  WriteDocumentInfo();
  WriteFib();

  // The buffers are moved into the streams, so nothing may read them after this point.
  TCompoundFileWriter file;
  file.SetStream(u"WordDocument", std::move(FWord));
  file.SetStream(u"1Table", std::move(FTable));
  if (!FData.empty()) file.SetStream(u"Data", std::move(FData));
  file.SetStream(u"\x05SummaryInformation", DocSummaryInformation(FDoc.Props()));
  return file.Build();
}

// --- text mode ---

void TWordWriter::DecideTextMode() {
  // One width serves the whole text. The scan covers paragraphs outside the saved range too, so a
  // wide character there also selects two-byte text.
  FUnicode = false;
  for (int32_t i = 0; i < FDoc.FieldCount() && !FUnicode; ++i) {
    const TField& field = FDoc.Field(i);
    if (field.Class != FieldClass::Field) continue;
    for (char16_t ch : field.Instruction)
      if (ch > 127) FUnicode = true;
  }
  for (int32_t p = 0; p < FDoc.ParCount() && !FUnicode; ++p) {
    const TPar& par = FDoc.Par(p);
    const uint8_t* data = par.Content().Data();
    const int32_t count = par.Content().Count();
    // Each paragraph starts again from the default font; font tags then change the page for the
    // bytes behind them.
    int32_t page = CodePageOf(DefCharFormat()[CharValue::Font]);
    for (int32_t i = 0; i < count && !FUnicode;) {
      if (data[i] != 0) {
        const int32_t end = TextRunEnd(data, i, count);
        // In code page 1252 only the euro sign has no 8-bit place in the file.
        if (page == 1252) FUnicode = std::memchr(data + i, 128, size_t(end - i)) != nullptr;
        else FUnicode = std::any_of(data + i, data + end, [](uint8_t b) { return b >= 128; });
        i = end;
        continue;
      }
      // A tag cut off at the end of the content stops the scan of this paragraph.
      if (i + TagSize > count) break;
      const uint8_t kind = TagKind(data + i);
      const int32_t value = TagValue(data + i);
      if (kind == CharValue::Font) page = CodePageOf(value);
      else if (kind == TagKinds::UnicodeChar) FUnicode = true;
      else if (kind == TagKinds::SpecialChar && value >= PlainCode::EnSpace && value <= PlainCode::QuarterEmSpace) FUnicode = true;
      i += TagSize;
    }
  }
}

void TWordWriter::PutChar(char16_t ch) {
  if (FUnicode) {
    PutDocLe(FWord, ch, 2);
  } else {
    // Characters above 255 have no place in 8-bit text and become question marks.
    FWord += char(ch <= 255 ? ch : '?');
  }
}

void TWordWriter::PutBytes(std::string_view bytes) {
  if (bytes.empty()) return;
  // The bytes can be copied as they are, since DecideTextMode keeps 8-bit text for page 1252 and
  // for runs below 128.
  if (!FUnicode) {
    FWord.append(bytes);
    return;
  }
  // Decoding depends on FCodePage, which WriteParagraph must keep in step with the font tags.
  PutWide(AnsiToWide(bytes, FCodePage));
}

void TWordWriter::PutWide(std::u16string_view text) {
  if (FUnicode) {
    for (char16_t ch : text) PutDocLe(FWord, ch, 2);
    return;
  }
  FWord += WideToAnsi(text, 1252);
}

// --- runs ---

void TWordWriter::AddCharRun(uint32_t from, uint32_t to, const std::string& list) {
  if (to <= from) return;
  if (FCharPage.Add(from, to, list)) return;
  FCharPages.push_back({FCharPage.Bytes(), {FCharPage.FirstFc(), FCharPage.LastFc()}});
  FCharPage.Clear();
  if (!FCharPage.Add(from, to, list)) FCharPage.Add(from, to, std::string());
}

void TWordWriter::AddParRun(uint32_t from, uint32_t to, std::string list) {
  if (to <= from) return;
  if (FParPage.Add(from, to, list)) return;
  FParPages.push_back({FParPage.Bytes(), {FParPage.FirstFc(), FParPage.LastFc()}});
  FParPage.Clear();
  // On an empty 512-byte page, a list of 486 bytes still fits: with its two leading bytes it
  // starts at 22, behind the 21 header bytes. A longer one is cut to two bytes, so that the
  // paragraph keeps an entry.
  if (!FParPage.Add(from, to, list)) FParPage.Add(from, to, list.substr(0, 2));
}

// Must be called before the characters it describes are put. The style reference is compared as
// well, because the same format needs a different list under another style.
void TWordWriter::UseRun(const TCharFormat& format, const std::string& extra) {
  const TCharFormat& reference = StyleCharReference(FParStyle);
  if (format == FRunFormat && extra == FRunExtra && reference == FRunReference && FRunNoteMark == FNoteMark) return;
  // The old run must be closed first, while the fields still describe it.
  CloseRun();
  FRunFormat = format;
  FRunExtra = extra;
  FRunReference = reference;
  FRunNoteMark = FNoteMark;
}

void TWordWriter::CloseRun() {
  if (Fc() > FRunStart) {
    // Only what differs from the style is listed, since the reader starts the run from the style's
    // values.
    TCharFormat differences = FRunFormat;
    ClearSameCharValues(differences, FRunReference);
    differences[CharValue::CharStyle] = UndefValue;
    AddCharRun(FRunStart, Fc(), CharList(differences, FRunNoteMark) + FRunExtra);
  }
  // The next run starts exactly where this one ends; a gap would force a new property page.
  FRunStart = Fc();
}

void TWordWriter::WriteMarkedChar(char16_t ch, const TCharFormat& format, const std::string& extra) {
  UseRun(format, extra);
  PutChar(ch);
  // Closing at once keeps two equal marks in a row as two separate runs.
  CloseRun();
}

TParFormat TWordWriter::ParagraphValues(const TPar& par, int32_t style) {
  const TParFormat format = WrittenParFormat(FDoc, par);
  TParFormat values = format;
  ClearSameParValues(values, StyleParReference(style));
  // A value that the list level sets is written even if it equals the style's, or the reader would
  // take the level's. With an indent of 0 in style and paragraph but 360 in the level, the 0 was
  // cleared above and is put back here.
  if (const TAutoList* list = FDoc.ListOfPar(par)) {
    const int32_t level = IsGivenValue(format[ParValue::ListLevel]) ? std::clamp(format[ParValue::ListLevel], 0, 8) : 0;
    const TParFormat& levelFormat = list->Level(level).ParFormat;
    for (int32_t v = 0; v < ParValue::Count; ++v)
      if (IsGivenValue(levelFormat[v]) && v != ParValue::TabTable && v != ParValue::Table && v != ParValue::Style)
        values[v] = format[v];
    values[ParValue::AutoList] = format[ParValue::AutoList];
    values[ParValue::ListLevel] = format[ParValue::ListLevel];
  }
  values[ParValue::Style] = style;
  values[ParValue::Table] = format[ParValue::Table] == 1 ? 1 : UndefValue;
  return values;
}

// Covers everything since the previous paragraph run, so it must be called after the paragraph's
// mark is written.
void TWordWriter::ParagraphRun(int32_t parIndex) {
  const TPar& par = FDoc.Par(parIndex);
  const int32_t style = FParStyle;
  std::string list = ParList(ParagraphValues(par, style), true, true, style, false);
  if (FRowOfPar) list += RowList(*FRowOfPar, FRowPar);
  AddParRun(FParRunStart, Fc(), HugeChecked(std::move(list)));
  FParRunStart = Fc();
}

// Writes one mark with the format and style of the given paragraph. The style, row and note state
// are put back at the end, so the caller's state survives. An index out of range uses paragraph 0.
void TWordWriter::ExtraParagraphMark(int32_t parIndex) {
  if (parIndex < 0 || parIndex >= FDoc.ParCount()) parIndex = 0;
  TPar& par = FDoc.Par(parIndex);
  const int32_t savedStyle = FParStyle;
  const TParFormat& format = par.Format();
  // Must be set before UseRun, which takes its style reference from FParStyle.
  FParStyle = IsGivenValue(format[ParValue::Style]) && format[ParValue::Style] >= 0 &&
                      format[ParValue::Style] < FDoc.Styles().Count()
                  ? format[ParValue::Style]
                  : 0;
  // The format at the paragraph's end: the tags of its content in order.
  TCharFormat mark = DefCharFormat();
  const uint8_t* data = par.Content().Data();
  const int32_t count = par.Content().Count();
  for (int32_t i = 0; i < count;) {
    if (data[i] != 0) {
      i = TextRunEnd(data, i, count);
      continue;
    }
    if (i + TagSize > count) break;
    // Later tags overwrite earlier ones, so the values left are those at the paragraph's end.
    if (IsFormatKind(TagKind(data + i))) mark[TagKind(data + i)] = TagValue(data + i);
    i += TagSize;
  }
  const TTableRow* savedRow = FRowOfPar;
  FRowOfPar = nullptr;
  const int32_t savedNote = FNoteMark;
  FNoteMark = 0;
  UseRun(mark, std::string());
  PutChar(ParMark);
  CloseRun();
  // The extra mark is no table paragraph, whatever the paragraph it copies.
  TParFormat values = ParagraphValues(par, FParStyle);
  values[ParValue::Table] = UndefValue;
  AddParRun(FParRunStart, Fc(), HugeChecked(ParList(values, true, true, FParStyle, false)));
  FParRunStart = Fc();
  FNoteMark = savedNote;
  FRowOfPar = savedRow;
  FParStyle = savedStyle;
}

// --- paragraphs ---

bool TWordWriter::FieldsOpen() const {
  return std::any_of(FOpen.begin(), FOpen.end(), [](const TField* field) { return field->Class == FieldClass::Field; });
}

// In 8-bit text the dashes use their places in page 1252 and the special spaces become plain ones.
// An unknown code writes nothing, though WriteParagraph still counts it as one character.
void TWordWriter::WriteSpecial(int32_t code) {
  switch (code) {
    case PlainCode::ColumnBreak: PutChar(14); break;
    case PlainCode::LineBreak: PutChar(11); break;
    case PlainCode::PageBreak: PutChar(12); break;
    case PlainCode::Tab: PutChar(9); break;
    case PlainCode::NoBreakSpace: PutChar(160); break;
    case PlainCode::NonBreakingHyphen: PutChar(30); break;
    case PlainCode::EmDash: PutChar(FUnicode ? 8212 : 151); break;
    case PlainCode::EnDash: PutChar(FUnicode ? 8211 : 150); break;
    case PlainCode::OptionalHyphen: PutChar(31); break;
    case PlainCode::EnSpace: PutChar(FUnicode ? 8194 : 32); break;
    case PlainCode::EmSpace: PutChar(FUnicode ? 8195 : 32); break;
    case PlainCode::QuarterEmSpace: PutChar(FUnicode ? 8197 : 32); break;
    default: break;
  }
}

// Returns the number of characters written, including marks that have no counterpart in the
// document, because the story lengths in the header must match the text.
int32_t TWordWriter::WriteRange(const TDocRange& range) {
  const int32_t start = Cp();
  if (FDoc.ParCount() == 0) return 0;
  const int32_t last = std::min(WriterLastParOf(range), FDoc.ParCount() - 1);
  for (int32_t p = std::max(range.Start.Par, 0); p <= last; ++p) {
    const TPar& par = FDoc.Par(p);
    const int32_t from = p == range.Start.Par ? range.Start.Offset : 0;
    int32_t to = par.Length();
    // If the finish was at offset 0 of a later paragraph, the loop has ended before it, and the
    // last paragraph keeps its full length.
    if (p == range.Finish.Par) to = std::min(range.Finish.Offset, to);
    WriteParagraph(p, std::max(from, 0), to, p == last);
    if (FSettings.Progress && FStory == 0 && FStoryDepth == 0) FSettings.Progress->UpdateSaveProgress(p);
  }
  // Ends the run with the story, so it does not reach into the text of the next one.
  CloseRun();
  return Cp() - start;
}

// Writes the characters from offset from up to to. A text byte counts as one character, as does a
// tag other than a format or field tag. lastOfRange also closes open fields and completes a cut
// table row.
void TWordWriter::WriteParagraph(int32_t parIndex, int32_t from, int32_t to, bool lastOfRange) {
  TPar& par = FDoc.Par(parIndex);
  // Must come before the content pointer and count are taken, as it may change the content.
  NormalizeParContent(par);
  const TParFormat& format = par.Format();
  FParStyle = IsGivenValue(format[ParValue::Style]) && format[ParValue::Style] >= 0 &&
                      format[ParValue::Style] < FDoc.Styles().Count()
                  ? format[ParValue::Style]
                  : 0;
  FRowOfPar = nullptr;
  const uint8_t* data = par.Content().Data();
  const int32_t count = par.Content().Count();
  FFormat = DefCharFormat();
  int32_t i = 0;
  // A start inside the paragraph needs the formats set before it, so their tags are replayed
  // without writing text.
  if (from > 0) {
    const int32_t startPos = CharStreamPos(par.Content(), from);
    while (i < startPos) {
      if (data[i] != 0) {
        i = TextRunEnd(data, i, count);
        continue;
      }
      if (i + TagSize > count) break;
      if (IsFormatKind(TagKind(data + i))) FFormat[TagKind(data + i)] = TagValue(data + i);
      i += TagSize;
    }
    // The last text run may reach beyond the start, so the position is set exactly.
    i = startPos;
  }
  FCodePage = CodePageOf(FFormat[CharValue::Font]);

  int32_t offset = from;
  int64_t markFc = -1;  // behind the paragraph's mark once it is written
  bool markDeferred = false;
  TCharFormat markFormat{};
  while (i < count) {
    if (data[i] != 0) {
      if (offset >= to) break;
      // Cuts the run at the end of the range: at offset 3 with to at 5, a run of 10 bytes gives 2.
      const int32_t end = std::min(TextRunEnd(data, i, count), i + (to - offset));
      const auto* text = reinterpret_cast<const char*>(data + i);
      // Control bytes that are no tags are left out; most runs have none.
      if (std::all_of(data + i, data + end, [](uint8_t b) { return b >= 32; })) {
        UseRun(FFormat, std::string());
        PutBytes(std::string_view(text, size_t(end - i)));
      } else {
        std::string bytes;
        for (int32_t k = i; k < end; ++k)
          if (data[k] >= 32) bytes += char(data[k]);
        if (!bytes.empty()) {
          UseRun(FFormat, std::string());
          PutBytes(bytes);
        }
      }
      // Bytes left out still count, because offsets are positions in the document and not in the
      // file.
      offset += end - i;
      i = end;
      continue;
    }
    if (i + TagSize > count) break;
    const uint8_t kind = TagKind(data + i);
    const int32_t value = TagValue(data + i);
    // Field ends directly behind the last character are still taken, so that their fields close
    // inside the range.
    if (offset >= to && kind != TagKinds::FieldEnd) break;
    i += TagSize;
    if (IsFormatKind(kind)) {
      FFormat[kind] = value;
      if (kind == CharValue::Font) FCodePage = CodePageOf(value);
      continue;
    }
    if (kind == TagKinds::FieldStart || kind == TagKinds::FieldEnd) {
      if (TField* field = TagObject<TField>(value)) {
        if (kind == TagKinds::FieldStart) FieldStart(*field);
        else FieldEnd(*field);
      }
      continue;
    }
    ++offset;
    switch (kind) {
      case TagKinds::SpecialChar:
        if (value == PlainCode::ParEnd) {
          // The range's last mark waits for the fields still open, which end with the range:
          // their ends after the last mark would make a paragraph of their own.
          if (lastOfRange && FieldsOpen()) {
            markDeferred = true;
            markFormat = FFormat;
            break;
          }
          UseRun(FFormat, std::string());
          PutChar(ParMark);
          markFc = Fc();
        } else if (value == PlainCode::NoteMark) {
          WriteMarkedChar(2, FFormat, SpecSprm);
        } else {
          UseRun(FFormat, std::string());
          WriteSpecial(value);
        }
        break;
      case TagKinds::UnicodeChar:
        UseRun(FFormat, std::string());
        PutChar(FUnicode ? char16_t(uint16_t(value)) : u'?');
        break;
      case TagKinds::SectionBreak: {
        UseRun(FFormat, std::string());
        // The last break of a range and breaks outside the main story become plain paragraph
        // marks. The section that ends with the text is added by WriteAllText.
        const bool ends = lastOfRange || FStory != 0;
        PutChar(ends ? ParMark : 12);
        markFc = Fc();
        if (!ends)
          if (const TSection* section = TagObject<TSection>(value)) FSections.push_back({Cp(), section});
        break;
      }
      case TagKinds::CellEnd:
        UseRun(FFormat, std::string());
        PutChar(7);
        markFc = Fc();
        break;
      case TagKinds::RowEnd:
        UseRun(FFormat, std::string());
        PutChar(7);
        markFc = Fc();
        // Cell and row ends share character 7; the row's property list, added when the paragraph
        // run is written, tells them apart.
        FRowOfPar = TagObject<TTableRow>(value);
        FRowPar = parIndex;
        break;
      case TagKinds::Picture:
      case TagKinds::Object:
        if (TDocObject* object = TagObject<TDocObject>(value)) WritePicture(*object);
        break;
      default: break;
    }
  }
  if (lastOfRange) CloseOpenFields();
  // Closing the fields may have changed the format, so the waiting mark gets back its own. markFc
  // is still negative, and the next step writes the mark.
  if (markDeferred) FFormat = markFormat;
  // Also reached when the range stops before the paragraph's end, so the written text still ends
  // in a mark.
  if (markFc < 0) {
    UseRun(FFormat, std::string());
    PutChar(ParMark);
    markFc = Fc();
  }
  // Field ends behind the mark start the next paragraph; the last paragraph of a range gets a
  // mark of its own after them.
  const uint32_t behind = Fc();
  if (uint32_t(markFc) < behind) {
    // ParagraphRun cannot be used here, as it would end at the current position. This run must end
    // at the mark and leave the field ends to the next paragraph.
    CloseRun();
    std::string list = ParList(ParagraphValues(par, FParStyle), true, true, FParStyle, false);
    if (FRowOfPar) list += RowList(*FRowOfPar, FRowPar);
    AddParRun(FParRunStart, uint32_t(markFc), HugeChecked(list));
    FParRunStart = uint32_t(markFc);
    if (lastOfRange) {
      UseRun(FFormat, std::string());
      PutChar(ParMark);
      CloseRun();
      AddParRun(FParRunStart, Fc(), HugeChecked(ParList(ParagraphValues(par, FParStyle), true, true, FParStyle, false)));
      FParRunStart = Fc();
    }
    FRowOfPar = nullptr;
    return;
  }
  ParagraphRun(parIndex);
  FRowOfPar = nullptr;
  // A range that ends inside a table row closes the row, so that its cells stay a table.
  const bool closesRow = lastOfRange && FStory == 0 && par.Length() > 0 &&
                         par.Plain().Data()[par.Length() - 1] == PlainCode::CellEnd &&
                         !(FSettings.Flags & SaveFlag::NoParEndAfterRow);
  // A saved selection that takes its last paragraph whole ends with a mark of its own, which
  // readers drop as the text's last; the paragraph's own mark then stays a paragraph's end.
  if (lastOfRange && FStory == 0 && !closesRow && FSettings.SelectionSave && to >= par.Length()) {
    ExtraParagraphMark(parIndex);
    return;
  }
  if (closesRow) {
    int32_t rowEnd = parIndex + 1;
    // Looks for the paragraph that ends with a row end and stops where the table does, in which
    // case nothing is added.
    while (rowEnd < FDoc.ParCount() && FDoc.Par(rowEnd).Format()[ParValue::Table] != 0 &&
           !(FDoc.Par(rowEnd).Length() > 0 && FDoc.Par(rowEnd).Plain().Data()[FDoc.Par(rowEnd).Length() - 1] == PlainCode::RowEnd))
      ++rowEnd;
    if (rowEnd < FDoc.ParCount() && FDoc.Par(rowEnd).Format()[ParValue::Table] != 0) {
      // Writes just the first character. Passing false for lastOfRange keeps this call from
      // closing the row again.
      WriteParagraph(rowEnd, 0, 1, false);
      ExtraParagraphMark(FDoc.StoryLastPar(Story::Main));
    }
  }
}

// --- the stories and the tables of the text ---

void TWordWriter::WriteAllText() {
  // Both kinds of runs must start at the first text position, or the property pages would not
  // cover the text from its beginning.
  FRunStart = FParRunStart = Fc();
  FRunFormat = DefCharFormat();
  FRunReference = StyleCharReference(0);
  FStory = 0;
  const TDocRange& range = FSettings.Range;
  // The hidden bookmarks may bring characters of their own, which the main text counts.
  AddHiddenBookmarks();
  // The count must be taken before the range is written: the two sides of a + may run in
  // either order, and the hidden bookmarks' characters already moved the position.
  const int32_t hiddenChars = Cp();
  FCcpText = hiddenChars + WriteRange(range);
  const int32_t before = Cp();
  // The order in the text is fixed: readers find a story by adding up the lengths of those before
  // it.
  WriteNoteStory(false);
  WriteHeaderStory();
  WriteNoteStory(true);
  const int32_t lastPar = std::clamp(WriterLastParOf(range), 0, std::max(FDoc.ParCount() - 1, 0));
  if (Cp() > before) {
    FStory = 0;
    // Text behind the main story needs a closing mark, which is counted in none of the story
    // lengths set below.
    ExtraParagraphMark(lastPar);
  }
  CloseRun();
  SetFib(0x18, FcMin);
  // Taken before pages and section data are appended to FWord; WritePieceTable derives the
  // character count from it.
  FFcMac = Fc();
  SetFib(0x1C, FFcMac);
  SetFib(0x4C, uint32_t(FCcpText));
  SetFib(0x50, uint32_t(FCcpFtn));
  SetFib(0x54, uint32_t(FCcpHdd));
  SetFib(0x60, uint32_t(FCcpEdn));
  // The pages still being filled have not been queued yet.
  if (!FCharPage.Empty()) FCharPages.push_back({FCharPage.Bytes(), {FCharPage.FirstFc(), FCharPage.LastFc()}});
  if (!FParPage.Empty()) FParPages.push_back({FParPage.Bytes(), {FParPage.FirstFc(), FParPage.LastFc()}});
  FCharPage.Clear();
  FParPage.Clear();
  // The last section has no break of its own in the list, so it is entered with the end of the
  // whole text.
  if (FDoc.ParCount() > 0 && FDoc.SectionCount() > 0)
    FSections.push_back({Cp(), FDoc.StoryOfPar(lastPar) == Story::Main ? &FDoc.SectionOfPar(lastPar) : &FDoc.Section(0)});

  if (!FHeaderCps.empty()) {
    std::string hdd;
    for (int32_t cp : FHeaderCps) PutDocLe(hdd, uint32_t(cp), 4);
    PlaceTable(0xF2, hdd);
  }
  // Read now, because WriteBinTable appends to FWord.
  const uint32_t textEnd = Fc();
  WriteBinTable(FCharPages, 0xFA, 0x74);
  WriteBinTable(FParPages, 0x102, 0x80);
  {
    // A single page built by hand, with one run from FcMin to the text's end and the count 1 in
    // its last byte.
    std::string page(512, '\0');
    std::string lvc;
    PutDocLe(lvc, FcMin, 4);
    PutDocLe(lvc, textEnd, 4);
    page.replace(0, 8, lvc);
    page[8] = char(0xFE);
    page[508] = 2;
    page[509] = 1;
    page[510] = 1;
    page[511] = 1;
    std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> pages{{page, {FcMin, textEnd}}};
    WriteBinTable(pages, 0x34A, 0x8C);
  }
  WriteSectionTable();
}

// Appends the pages at a 512-byte boundary and stores n + 1 positions followed by n page numbers.
// With FWord at 5000 bytes and two pages, padding gives 5120, the pages are 10 and 11, and the
// table takes 12 + 8 = 20 bytes.
void TWordWriter::WriteBinTable(std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>>& pages, int32_t fibFc,
                                int32_t fibCpn) {
  if (pages.empty()) return;
  while (FWord.size() % 512) FWord += '\0';
  const uint32_t first = uint32_t(FWord.size() / 512);
  std::string bin;
  PutDocLe(bin, pages.front().second.first, 4);
  for (const auto& page : pages) {
    FWord += page.first;
    // The end of a page also serves as the start of the next, so the queued pages must follow each
    // other without a gap.
    PutDocLe(bin, page.second.second, 4);
  }
  for (size_t i = 0; i < pages.size(); ++i) PutDocLe(bin, first + uint32_t(i), 4);
  PlaceTable(fibFc, bin);
  SetFib(fibCpn, uint32_t(pages.size()));
}

// Puts each section's list into FWord behind a two-byte length, and n + 1 positions with n entries
// of 12 bytes into the table. Two sections take 12 + 24 = 36 bytes.
void TWordWriter::WriteSectionTable() {
  if (FSections.empty()) return;
  std::string cps;
  std::string seds;
  PutDocLe(cps, 0, 4);
  const TSection* previous = nullptr;
  for (const auto& [cp, section] : FSections) {
    const std::string list = SectionList(*section, previous);
    const uint32_t fcSepx = uint32_t(FWord.size());
    PutDocLe(FWord, uint32_t(list.size()), 2);
    FWord += list;
    PutDocLe(cps, uint32_t(cp), 4);
    PutDocLe(seds, 0, 2);
    PutDocLe(seds, fcSepx, 4);
    PutDocLe(seds, 0, 6);
    previous = section;
  }
  PlaceTable(0xCA, cps + seds);
}

void TWordWriter::WritePieceTable() {
  // Bytes of text divided by the character width; FcMin is taken off because the text starts
  // behind the header.
  const uint32_t cps = (FFcMac - FcMin) / (FUnicode ? 2 : 1);
  std::string clx;
  clx += '\x02';
  // The size of what follows: two positions of 4 bytes and one piece of 8, together 16.
  PutDocLe(clx, 12 * 2 - 8, 4);
  PutDocLe(clx, 0, 4);
  PutDocLe(clx, cps, 4);
  PutDocLe(clx, 0, 2);
  // For 8-bit text the offset is doubled and bit 30 set, which tells the reader the width. An
  // offset of 2048 would be stored as 0x40001000.
  PutDocLe(clx, FUnicode ? FcMin : (FcMin * 2) | 0x40000000u, 4);
  PutDocLe(clx, 0, 2);
  PlaceTable(0x1A2, clx);
}

void TWordWriter::WriteFib() {
  SetFib(0x00, 0xA5EC, 2);
  SetFib(0x02, 0x00C1, 2);
  SetFib(0x06, 0x0409, 2);
  SetFib(0x0A, 0x1200 | (FHasPictures ? 0x0008 : 0), 2);
  SetFib(0x0C, 0x0065, 2);
  SetFib(0x20, 14, 2);
  SetFib(0x3E, 22, 2);
  // Holds the final size of the stream, so nothing may be appended to FWord afterwards.
  SetFib(0x40, uint32_t(FWord.size()));
  SetFib(0x98, 164, 2);
  FFib[0x3FA] = 2;
  FFib[0x3FC] = char(0xD9);
  SetFib(0x5BA, 2, 2);
  SetFib(0x5BC, 0x010C, 2);
  // Replaces exactly the bytes reserved in Build, so the offsets already recorded stay valid.
  FWord.replace(0, FcMin, FFib);
}

// --- entry points ---

// LoadSave flag bit 3: "Save cursor &position".
constexpr uint16_t SaveCursorPositionFlag = 0x0008;

// Progress is not set here; WriteDoc adds it, as it owns the call that writes to the output.
TWordWriteSettings MakeWordWriteSettings(const TDocWriteContext& context) {
  TWordWriteSettings settings;
  const TDoc& doc = context.Doc;
  settings.Range = context.Options.Range;
  settings.Flags = context.Options.Flags;
  settings.ListNumbers = context.ListNumbers;
  settings.UsedFonts = context.UsedFonts;
  settings.SafeCopy = doc.HasState(SaveState::WritingSafeCopy);
  settings.BackupCopy = doc.HasState(SaveState::WritingBackupCopy);
  settings.VizariVeva = doc.HasState(LoadState::VizariVeva);
  settings.SelectionSave = doc.HasState(SaveState::BuiltForSelectionSave);
  settings.AutomaticSave = doc.HasState(SaveState::AutomaticSave);
  // While a header or footer is edited the caret stands there; the body's is kept aside.
  settings.Caret = doc.EditedHeaderFooter() != nullptr ? context.Doc.CaretBeforeHeaderFooter() : doc.Caret();
  // The options are read only after the check that they exist.
  settings.SaveCursorOption = OptionsExist() && (Options().LoadSave.Flags & SaveCursorPositionFlag) != 0;
  return settings;
}

// Each file gets a new writer, because Build moves its buffers away.
std::string BuildDocFile(TDoc& doc, const TWordWriteSettings& settings) {
  TWordWriter writer(doc, settings);
  return writer.Build();
}

// Returns 0 on success and 2 on any exception. The file is built in full before the first byte
// goes out, so a failure while building writes nothing, while one during output can leave a
// partial file.
uint8_t WriteDoc(TDocWriteContext& context) {
  try {
    TWordWriteSettings settings = MakeWordWriteSettings(context);
    settings.Progress = &context.Output;
    const std::string file = BuildDocFile(context.Doc, settings);
    const auto* data = reinterpret_cast<const uint8_t*>(file.data());
    size_t left = file.size();
    while (left > 0) {
      // Output goes in pieces of at most 1 MiB, which keeps the count within 32 bits; 2.5 MiB
      // becomes two full pieces and one of half a MiB.
      const int32_t piece = int32_t(std::min<size_t>(left, 1 << 20));
      context.Output.WriteBytes(data, piece);
      data += piece;
      left -= size_t(piece);
    }
    return 0;
  } catch (...) {
    return 2;
  }
}

// Must run before a save in this format, so that the save routine finds a writer for it.
void RegisterDocWriter() { SetDocWriter(TDocFormat::Doc, [](TDocWriteContext& context) { return WriteDoc(context); }); }

}  // namespace tessarin
