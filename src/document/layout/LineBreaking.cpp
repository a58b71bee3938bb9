/*
 * Breaks a paragraph's content, which is text bytes mixed with tags for formats, fields and
 * objects, into lines that fit a width, and measures single lines again at the view's zoom.
 * FormatParagraphLines frees the lines to be redone and calls FillLine for one line after another;
 * the cursor carries the content offset across, the filler the character format. FillLine passes
 * text to FillRun, handles tags one by one and can return to the last recorded break point. The
 * shared filler holds this state, so BeginParagraph and then SetFormat must precede the first
 * FillLine, and uses must not overlap. Each line stores the table offset of its start format, from
 * which breaking can resume there.
 */
#include "document/layout/LineBreaking.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "document/layout/IHyphenator.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/TLine.h"
#include "document/layout/TLineFiller.h"
#include "document/layout/ViewMetrics.h"
#include "document/model/ContentTags.h"
#include "document/model/FieldInstructions.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "foundation/CodePages.h"
#include "foundation/TFontManager.h"
#include "foundation/TKerningManager.h"
#include "foundation/TTabManager.h"
#include "platform/ILocale.h"
#include "platform/ITextMeasurer.h"

namespace tessarin {

namespace {

constexpr int32_t FormatSize = int32_t(sizeof(TCharFormat));

// Format kinds after which the font must be selected again: all but the character style (8),
// the font colour (15), the vertical offset (20) and the language (22).
constexpr uint32_t ReselectKinds = 0x002F7EFFu;

// Flags of SelectDisplayFont that breaking uses: small capitals at 80 %, super- and subscript
// reduced, kerning pairs, and the font selected into the measuring context.
constexpr int32_t BreakingFontFlags = DisplayFontFlags::SmallCaps | DisplayFontFlags::Script |
                                      DisplayFontFlags::Kerning | DisplayFontFlags::SelectIntoDc;

// Spans include both ends. The tables below are built at compile time, where a code outside 0 to
// 255 is an error instead of a stray write.
constexpr std::array<bool, 256> MakeCodeSet(std::initializer_list<int> codes, std::initializer_list<std::pair<int, int>> spans) {
  std::array<bool, 256> set{};
  for (const int c : codes) set[size_t(c)] = true;
  for (const auto& [from, to] : spans)
    for (int c = from; c <= to; ++c) set[size_t(c)] = true;
  return set;
}

// FillRun records a break point behind each of these codes, among them the tab (9), the space (32)
// and the hyphen (45). Adding a code here therefore lets lines end after it.
constexpr std::array<bool, 256> BreakAfterSet = MakeCodeSet({9, 14, 15, 16, 19, 20, 21, 32, 45}, {});
// Separating words is not the same as allowing a line end: the comma (44) is in this set through
// the span 40 to 47, but not in the one above.
constexpr std::array<bool, 256> WordSeparatorSet =
    MakeCodeSet({17, 128, 130, 132, 133, 147, 148, 153, 169, 171, 174, 187},
                {{2, 15}, {19, 21}, {32, 37}, {40, 47}, {58, 64}, {91, 95}, {123, 126}});

// Half-points in layout units and back, as the line-format table keeps them.
int32_t EighthsBack(int32_t value) { return EighthsToUnits(value); }

}  // namespace

bool IsBreakAfterCode(uint8_t code) { return BreakAfterSet[code]; }
bool IsWordSeparatorCode(uint8_t code) { return WordSeparatorSet[code]; }

// Length of the text up to the next zero byte, which starts a tag: two letters and a zero with
// maximum 5 give 2, five letters give 5. The first test keeps a negative maximum from becoming a
// huge size_t.
int32_t StrLenMax(const uint8_t* bytes, int32_t maximum) {
  if (maximum <= 0) return 0;
  const void* zero = std::memchr(bytes, 0, size_t(maximum));
  return zero ? int32_t(static_cast<const uint8_t*>(zero) - bytes) : maximum;
}

// Returns a byte offset into the document's table, not an index: with three records stored, a new
// format gets 3 * FormatSize. Equal formats share a record, and equality is byte for byte.
int32_t FindOrAddLineFormat(TDoc& doc, const TCharFormat& format) {
  // Consecutive lines mostly start in one of a few formats; those are tried before the search.
  static std::array<int32_t, 4> recent{-1, -1, -1, -1};
  static size_t next = 0;
  TMemory& table = doc.LineFormats();
  const uint8_t* data = table.Data();
  // The remembered offsets are shared by all documents, so a hit must lie within this document's
  // table and its bytes must match before it is used.
  for (const int32_t offset : recent)
    if (offset >= 0 && offset <= table.Count() - FormatSize && std::memcmp(data + offset, &format, sizeof(TCharFormat)) == 0)
      return offset;
  int32_t found = -1;
  // Searches from the end, where the formats added last are.
  for (int32_t offset = table.Count() - FormatSize; offset >= 0; offset -= FormatSize) {
    if (std::memcmp(data + offset, &format, sizeof(TCharFormat)) == 0) {
      found = offset;
      break;
    }
  }
  if (found < 0) {
    found = table.Count();
    table.AppendBuffer(&format, FormatSize);
  }
  recent[next] = found;
  next = (next + 1) % recent.size();
  return found;
}

// Reads a stored start format and turns size and kerning threshold from layout units back into the
// units of the model. SetFormat does the opposite. An empty table makes the upper bound negative,
// so that every offset throws.
void GetCharFormatForDisplay(const TDoc& doc, TCharFormat& format, int32_t offset) {
  const TMemory& table = const_cast<TDoc&>(doc).LineFormats();
  if (offset < 0 || offset > table.Count() - FormatSize)
    throw std::out_of_range("line format offset " + std::to_string(offset));
  std::memcpy(&format, table.Data() + offset, sizeof(TCharFormat));
  format[CharValue::Size] = EighthsBack(format[CharValue::Size]);
  if (format[CharValue::Kerning] > 0) format[CharValue::Kerning] = EighthsBack(format[CharValue::Kerning]);
}

int32_t TwipsToLayoutUnits(const TDoc& doc, int32_t twips) {
  return doc.View().TwipsToPixelsUnzoomed(ToLayoutUnitsY(twips, nullptr));
}

// A negative right indent widens the line beyond the text width, but only in print layout. For a
// width of 9000 twips, an indent of -300 gives 9300 there and 9000 in other views; an indent of
// 720 gives 8280 in both. The subtraction runs in 64 bits and is clamped, so extreme indents
// cannot overflow.
int32_t ParagraphLineWidth(const TPar& par, int32_t textWidth) {
  int32_t rightIndent = par.Format()[ParValue::RightIndent];
  if (rightIndent < 0 && par.Doc()->View().ViewMode() != ViewModes::PrintLayout) rightIndent = 0;
  return TwipsToLayoutUnits(*par.Doc(), int32_t(std::clamp<int64_t>(int64_t(textWidth) - rightIndent, INT32_MIN, INT32_MAX)));
}

// Allocated once and not destroyed, so the filler remains usable while other static objects are
// torn down at exit.
TLineFiller& LineFiller() {
  static TLineFiller& filler = *new TLineFiller();
  return filler;
}

TLineFiller::TLineFiller() { FCodes.resize(256); }

int32_t TLineFiller::TwipsToLayoutX(int32_t twips) const {
  return FDoc->View().TwipsToPixelsUnzoomed(ToLayoutUnitsX(twips, this));
}

int32_t TLineFiller::TwipsToLayoutY(int32_t twips) const {
  return FDoc->View().TwipsToPixelsUnzoomed(ToLayoutUnitsY(twips, this));
}

int32_t TLineFiller::LayoutToTwips(int32_t value) const {
  return FromLayoutUnitsY(FDoc->View().PixelsToTwipsUnzoomed(value), this);
}

int32_t TLineFiller::LayoutConst(int32_t eighths) const { return FromBreakingUnits(eighths); }

// Breaking keeps its fine units. Remeasuring turns them into pixels at the horizontal zoom: 800
// becomes 100 at 100 % and 150 at 150 %.
int32_t TLineFiller::FromBreakingUnits(int32_t value) const {
  return FRemeasuring ? int32_t(int64_t(value) * FHorzZoom / 800) : value;
}

// Must run before SetFormat, whose unit conversions read the document set here. It also empties
// the font choices, so these are reused only within one paragraph.
void TLineFiller::BeginParagraph(TPar& par) {
  if (!par.Doc()) throw std::logic_error("a paragraph without a document cannot be broken into lines");
  FPar = &par;
  FDoc = par.Doc();
  const TParFormat& format = par.Format();
  FDraft = FDoc->View().ViewMode() != ViewModes::PrintLayout;
  FIsLabel = par.HasFlag(ParFlag::IsLabel);
  // Exact line spacing is stored as a negative value without a multiple.
  FExactSpacing = format[ParValue::LineSpacingMultiple] == 0 && format[ParValue::LineSpacing] < 0;
  TTabManager& tabs = TabManager();
  tabs.PrepareEffectiveTabs(format, FDoc->DefaultTabWidth());
  const int32_t table = format[ParValue::TabTable];
  FOwnTabs = table >= 0 && table < tabs.TableCount() ? &tabs.Table(table) : nullptr;
  // Fonts and locale may have changed since the last paragraph.
  FFontChoiceCount = 0;
  FNextFontChoice = 0;
  FWideFont = nullptr;
  FUpperLanguage = UndefValue;
  FManual = nullptr;
  if (IHyphenator* hyphenator = InstalledHyphenator()) {
    TManualHyphenation* manual = hyphenator->ManualHyphenation(*FDoc);
    if (manual && manual->Running) FManual = manual;
  }
  FSymbolActive = false;
}

// Expects a format in model units, as GetCharFormatForDisplay returns it. Passing CurrentFormat
// would scale size and kerning twice. The font itself is selected only when something is measured.
void TLineFiller::SetFormat(const TCharFormat& displayFormat) {
  FCur = displayFormat;
  FCur[CharValue::Size] = ToLayoutUnitsX(FCur[CharValue::Size], this);
  if (FCur[CharValue::Kerning] > 0) FCur[CharValue::Kerning] = ToLayoutUnitsX(FCur[CharValue::Kerning], this);
  UpdateDerivedValues();
  FReselect = true;
}

// Must be called again whenever spacing, vertical offset or one of the capitals settings changes.
// The offset is multiplied by 20, the number of twips in a point.
void TLineFiller::UpdateDerivedValues() {
  FSpacing = FCur[CharValue::Spacing] != 0 ? TwipsToLayoutY(FCur[CharValue::Spacing]) : 0;
  FRaise = FCur[CharValue::VerticalOffset] != 0 ? TwipsToLayoutX(FCur[CharValue::VerticalOffset] * 20) : 0;
  FCaps = FCur[CharValue::SmallCaps] != 0 || FCur[CharValue::AllCaps] != 0;
  if (FCaps && FUpperLanguage != FCur[CharValue::Language]) {
    // One call for the whole code page instead of one per character measured.
    std::string all(255, ' ');
    for (int c = 1; c < 256; ++c) all[size_t(c - 1)] = char(c);
    // Code c sits at index c - 1, so "a" (97) is read from index 96. If the converted text has
    // another length, the positions no longer correspond, and each code then maps to itself.
    const std::string upper = LayoutLocale().UpperCase(FCur[CharValue::Language], all);
    FUpper[0] = 0;
    for (int c = 1; c < 256; ++c) FUpper[size_t(c)] = upper.size() == all.size() ? uint8_t(upper[size_t(c - 1)]) : uint8_t(c);
    FUpperLanguage = FCur[CharValue::Language];
  }
}

// Looks for the font among the recent choices before selecting it anew. A hit does not select the
// font into the measuring context again; wide characters are measured through the font's handle.
void TLineFiller::SelectFont(bool fullSizeCaps) {
  // The values that make the font, its reduced forms and its kerning pairs.
  const TFontKey key{FCur[CharValue::Font],          FCur[CharValue::Size],      FCur[CharValue::Bold],
                     FCur[CharValue::Italic],        FCur[CharValue::Strike],    FCur[CharValue::DoubleStrike],
                     FCur[CharValue::Underline],     FCur[CharValue::SmallCaps], FCur[CharValue::Script],
                     FCur[CharValue::Scale],         FCur[CharValue::Kerning],   fullSizeCaps ? 1 : 0};
  for (int32_t k = 0; k < FFontChoiceCount; ++k) {
    if (FFontChoices[size_t(k)].Key == key) {
      UseFontChoice(FFontChoices[size_t(k)]);
      return;
    }
  }
  ITextMeasurer& dc = LayoutMeasurer();
  int32_t flags = BreakingFontFlags;
  if (fullSizeCaps) flags &= ~DisplayFontFlags::SmallCaps;
  const TDisplayFontMetrics metrics = SelectDisplayFont(FDoc->View(), false, FCur, flags, dc);
  TFontManager& fonts = FontManager();
  const size_t slot = FNextFontChoice;
  TFontChoice& choice = FFontChoices[slot];
  // The slots are filled in turn, and once all are in use the oldest choice is overwritten.
  FNextFontChoice = (slot + 1) % FFontChoices.size();
  FFontChoiceCount = std::max(FFontChoiceCount, int32_t(slot + 1));
  choice.Key = key;
  choice.Font = fonts.CurrentFont();
  choice.Ascent = metrics.Ascent;
  choice.Descent = metrics.Descent;
  const TFontMetrics& m = choice.Font->Metrics();
  choice.EmHeight = m.Ascent + m.Descent - m.InternalLeading;
  const int32_t kerning = FCur[CharValue::Kerning];
  // Kerning is a smallest size, compared in the same units as the font size: with a threshold of
  // 12 points, text of 12 points gets pairs and text of 10 does not. CurrentPairs belongs to the
  // font selected just above, so it has to be read before another selection.
  choice.Pairs = kerning > 0 && FCur[CharValue::Size] >= kerning ? KerningManager().CurrentPairs() : nullptr;
  const TRegFont& entry = fonts.Font(FCur[CharValue::Font]);
  const int32_t charset = entry.Available ? fonts.Family(entry.FamilyIndex).Charset : entry.Charset;
  // Fonts of other character sets cannot use the width table indexed by byte; their characters are
  // converted to Unicode and measured one at a time.
  choice.Wide = (charset != CharsetAnsi && charset != CharsetSymbol) || entry.Charset == CharsetShiftJis ||
                entry.Charset == CharsetGb2312 || entry.Charset == CharsetBig5;
  const int32_t codePage = charset == CharsetSymbol ? 1252 : CharsetToCodePage(charset);
  // Only single bytes are converted, which cannot form a double-byte character, so code pages
  // below 1250, such as 932, give way to 1252.
  choice.WideCodePage = codePage < 1250 ? 1252 : codePage;
  UseFontChoice(choice);
}

void TLineFiller::UseFontChoice(const TFontChoice& choice) {
  FFont = choice.Font;
  FWidths = FFont->Widths().data();
  FFontAscent = choice.Ascent;
  FFontDescent = choice.Descent;
  FEmHeight = choice.EmHeight;
  FPairs = choice.Pairs;
  FWide = choice.Wide;
  FWideCodePage = choice.WideCodePage;
  FFullSize = choice.Key.back() != 0;
  FReselect = false;
}

// Goes past the font choices and overwrites only ascent and descent, so FReselect must be set for
// the next text to get its own font back. The size is 16 half-points, that is 8 points.
void TLineFiller::SelectLabelFont() {
  TCharFormat label = LabelCharFormat();
  label[CharValue::Size] = ToLayoutUnitsX(16, this);
  const TDisplayFontMetrics metrics =
      SelectDisplayFont(FDoc->View(), false, label, DisplayFontFlags::SelectIntoDc, LayoutMeasurer());
  FFontAscent = metrics.Ascent;
  FFontDescent = metrics.Descent;
  FReselect = true;
}

// The widths are remembered for one font and cleared when the font changes. -1 marks a code not
// measured yet, because 0 is a valid width.
int32_t TLineFiller::WideCharWidth(uint8_t ch) {
  if (FWideFont != FFont) {
    FWideWidths.fill(-1);
    FWideFont = FFont;
  }
  int32_t& width = FWideWidths[ch];
  if (width < 0) {
    const char byte = char(ch);
    const std::u16string wide = AnsiToWide(std::string_view(&byte, 1), FWideCodePage);
    width = wide.empty() ? 0 : GetCharWidthABC(LayoutMeasurer(), FFont->Handle(), wide[0]);
  }
  return width;
}

int32_t TLineFiller::CharWidth(uint8_t ch) { return FWide ? WideCharWidth(ch) : FWidths[ch]; }

TLineItem TLineFiller::TextItem(uint8_t code, int32_t width) const {
  TLineItem item;
  item.Code = code;
  item.Width = width;
  item.Ascent = FFontAscent;
  item.BaseAscent = FFontAscent;
  item.Descent = FFontDescent;
  return item;
}

// A line has one more position than characters, its start included: 80 entries need 81 positions,
// or 324 bytes, as the capacity counts bytes. Reserving can move the block, so FPos is fetched
// again; pointers taken earlier are stale.
void TLineFiller::EnsureRoom(int32_t entries) {
  if (entries + 1 > FLine->PositionsCapacity() / 4) {
    FLine->ReservePositions(entries + 1);
    FPos = FLine->Positions();
  }
  if (size_t(entries) > FCodes.size()) FCodes.resize(std::max(size_t(entries), FCodes.size() * 2));
}

void TLineFiller::InitLine(TLine& line) {
  FLine = &line;
  line.CharCount = 0;
  line.ContentLength = 0;
  line.ReservePositions(80);
  FPos = line.Positions();
  FCount = 0;
  line.Ascent = line.Descent = line.BaseAscent = 0;
  line.Flags = uint8_t(line.Flags & ~LineFlag::HorizontalRule);
  // In remeasuring the flag stays, since it is a result of breaking that the copied line brings
  // along.
  if (!FRemeasuring) line.Flags = uint8_t(line.Flags & ~LineFlag::AutoHyphen);
  line.MeasureKey = NotMeasured;
  if (FCur[CharValue::Highlight] != AutoColor) line.Flags |= LineFlag::Highlight;
  FAvail = FromBreakingUnits(line.AvailableWidth);
  // Manual hyphenation concerns one line of one paragraph, and remeasuring must not touch its
  // results.
  FManualLine = FManual && !FRemeasuring && FManual->Line == line.IndexInPar && ParIndex() == FManual->Par;
  if (FManualLine) {
    FManual->Offered = false;
    FManual->Result = 0;
    FManual->Word = NullRange;
  }
  FHyphenPass = false;
  RestartLine();
}

// The state of an empty line, also for a hyphenation pass that starts over from the line start.
void TLineFiller::RestartLine() {
  // Resets what filling collects, but not the character format; a caller starting over must set
  // that first, because the font chosen here supplies the height of the empty line. FBreakCount -1
  // means that no break point exists yet.
  TLine& line = *FLine;
  FCount = 0;
  line.Ascent = line.Descent = line.BaseAscent = 0;
  line.FootnoteRef = line.EndnoteRef = nullptr;
  EnsureFont();
  FEmptyAscent = FFontAscent;
  FEmptyDescent = FFontDescent;
  FPos[0] = GetLineStartX(line);
  FForced = FSpaceOverflowed = FPictureOrRuleMet = false;
  FBreakCount = -1;
  FBreakHyphen = false;
  FSavedValid = false;
  FTabIndex = -1;
}

// The format is copied only at the first change behind a break point, as each new break point
// clears FSavedValid. Before the line's first item no copy is needed: there is no break point to
// return to, and a restart reads the line's start format.
void TLineFiller::SaveFormatState() {
  if (FSavedValid || FCount == 0) return;
  FSaved = FCur;
  FSavedSymbolActive = FSymbolActive;
  FSavedSymbolRestore = FSymbolRestoreFont;
  FSavedValid = true;
}

void TLineFiller::ApplyFormatTag(uint8_t kind, int32_t value) {
  if (kind == CharValue::CharStyle || kind == CharValue::Language) return;
  SaveFormatState();
  if (kind == CharValue::Size || (kind == CharValue::Kerning && value > 0)) value = ToLayoutUnitsX(value, this);
  if (kind == CharValue::Font && FSymbolActive) {
    FSymbolRestoreFont = value;  // the symbol keeps its font; this one comes back after it
    return;
  }
  FCur[kind] = value;
  if (kind == CharValue::Highlight && value != AutoColor) FLine->Flags |= LineFlag::Highlight;
  // The mask has one bit per kind. For the font colour (15) it is clear, so measuring goes on with
  // the font already selected.
  if ((ReselectKinds >> kind) & 1u) FReselect = true;
  if (kind == CharValue::Spacing || kind == CharValue::VerticalOffset || kind == CharValue::SmallCaps ||
      kind == CharValue::AllCaps)
    UpdateDerivedValues();
}

void TLineFiller::StartField(int32_t value) {
  const TField* field = TagObject<TField>(value);
  if (!field || field->Class != FieldClass::Field || field->Type != FieldType::Symbol) return;
  const TSymbolInstruction symbol = ParseSymbolInstruction(field->Instruction);
  if (symbol.Font.empty()) return;
  SaveFormatState();
  const int32_t font = FontManager().GetFontIndex(symbol.Font, UndefValue, false);
  // If a symbol is still active, the current font is the symbol's own and must not be saved as the
  // one to return to.
  if (!FSymbolActive) FSymbolRestoreFont = FCur[CharValue::Font];
  FSymbolActive = true;
  FCur[CharValue::Font] = font;
  FReselect = true;
}

// The line keeps one footnote and one endnote reference, and a later one replaces an earlier one.
// A note without NoteText counts as a footnote.
void TLineFiller::EndField(int32_t value) {
  TField* field = TagObject<TField>(value);
  if (!field || field->Class != FieldClass::NoteReference) return;
  const bool endnote = field->NoteText && field->NoteText->NoteType == 1;
  (endnote ? FLine->EndnoteRef : FLine->FootnoteRef) = field;
}

// Plain text without capitals, kerning, wide measurement or hyphenation goes through here: the
// loop appends what fits and hands the first character that does not to AddLineItem.
bool TLineFiller::FillRun(int32_t& i, int32_t runEnd, TItemOutcome& outcome) {
  // Room for the whole run is made beforehand, because the inner loop writes through plain
  // pointers without checking.
  EnsureRoom(FCount + (runEnd - i) + 2);
  while (i < runEnd) {
    if (FReselect) SelectFont(false);
    // When a condition fails, a single character takes the long way and the test is made again, so
    // the fast loop resumes as soon as possible.
    const bool simple = !FCaps && !FPairs && !FWide && !FSymbolActive && !FHyphenPass && !FManualLine &&
                        !FPictureOrRuleMet && FRaise == 0 && !FLine->HasFlag(LineFlag::HorizontalRule);
    if (!simple) {
      FAt = i;
      outcome = AddText(FData[i]);
      if (outcome != TItemOutcome::Added) return false;
      ++i;
      continue;
    }
    const int32_t* widths = FWidths;
    const int32_t spacing = FSpacing;
    // A remeasured line already has its content fixed, so nothing may be turned away for lack of
    // width.
    const int32_t avail = FRemeasuring ? INT32_MAX : FAvail;
    const uint8_t* data = FData;
    int32_t* pos = FPos;
    uint8_t* codes = FCodes.data();
    int32_t count = FCount;
    int32_t at = i;
    int32_t x = pos[count];
    bool counted = false;
    while (at < runEnd) {
      const uint8_t ch = data[at];
      // Condensed spacing cannot move the position backwards: width 4 with spacing -6 counts as 0.
      // The sum below is taken in 64 bits so that it cannot overflow.
      const int32_t w = std::max(0, widths[ch] + spacing);
      if (int64_t(x) + w > avail) break;
      x += w;
      codes[count] = ch;
      pos[++count] = x;
      ++at;
      if (!BreakAfterSet[ch]) {
        counted = true;
        continue;
      }
      // Spaces do not raise the line: a 24-point space after 12-point text leaves the height
      // alone. Their font is only noted, for a line that has nothing else. The font is constant
      // within this loop, so one update of the heights per stretch of characters is enough.
      if (ch == ' ') {
        FEmptyAscent = FFontAscent;
        FEmptyDescent = FFontDescent;
      } else {
        counted = true;
      }
      if (counted) {
        FLine->Ascent = std::max(FLine->Ascent, FFontAscent);
        FLine->Descent = std::max(FLine->Descent, FFontDescent);
        FLine->BaseAscent = std::max(FLine->BaseAscent, FFontAscent);
        counted = false;
      }
      // Records the state just behind this character. With a line starting at offset 100 and a
      // space at 109, FBreakLength is 10. The heights and note references belong to it, so that
      // cutting back also drops what the removed characters contributed.
      FBreakCount = count;
      FBreakLength = at - FLineStart;
      FBreakPosition = x;
      FBreakFootnote = FLine->FootnoteRef;
      FBreakEndnote = FLine->EndnoteRef;
      FBreakHyphen = false;
      FSavedValid = false;
      FBreakAscent = FLine->Ascent;
      FBreakDescent = FLine->Descent;
      FBreakBaseAscent = FLine->BaseAscent;
      FBreakEmptyAscent = FEmptyAscent;
      FBreakEmptyDescent = FEmptyDescent;
    }
    i = at;
    FCount = count;
    if (counted) {
      FLine->Ascent = std::max(FLine->Ascent, FFontAscent);
      FLine->Descent = std::max(FLine->Descent, FFontDescent);
      FLine->BaseAscent = std::max(FLine->BaseAscent, FFontAscent);
    }
    if (i < runEnd) {
      FAt = i;
      // On any outcome but Added the method returns false, with FAt naming the item for FillLine
      // to deal with.
      outcome = AddText(FData[i]);
      if (outcome != TItemOutcome::Added) return false;
      ++i;
    }
  }
  return true;
}

// Fills one line from the cursor and moves the cursor behind the content taken. A line ends
// because the content ran out, behind a break character, before an item that was refused, or back
// at the last break point.
void TLineFiller::FillLine(TLine& line, TContentCursor& cursor) {
  TPar& par = *FPar;
  FData = par.Content().Data();
  FLineStart = cursor.Offset;
  FEnd = cursor.Offset + cursor.Left;
  InitLine(line);
  int32_t i = FLineStart;
  TLineEnd end = TLineEnd::RanOut;
  while (i < FEnd) {
    TItemOutcome outcome = TItemOutcome::Added;
    if (FData[i] != 0) {
      const int32_t runEnd = i + StrLenMax(FData + i, FEnd - i);
      if (FillRun(i, runEnd, outcome)) continue;
    } else {
      if (FEnd - i < TagSize) {  // a cut-off tag at the end of damaged content
        i = FEnd;
        break;
      }
      const uint8_t kind = TagKind(FData + i);
      const int32_t value = TagValue(FData + i);
      FAt = i;
      // A special character carries its code as the tag's value; for other tags the code follows
      // from the kind.
      const uint8_t code = kind == TagKinds::SpecialChar ? uint8_t(value) : PlainCodeOfTag(kind, value);
      const bool isBreak = (kind == TagKinds::SpecialChar || kind == TagKinds::SectionBreak) &&
                           (code == PlainCode::SectionBreak || code == PlainCode::ColumnBreak ||
                            code == PlainCode::LineBreak || code == PlainCode::PageBreak);
      if (isBreak) {
        ResolvePendingTab();
        AccountOptionalHyphen();
        // The draft views give section, column and page breaks a line of their own.
        if (FDraft && code != PlainCode::LineBreak && FCount > 0) {
          // The break itself is left to the next line, where FCount is still 0 and it is appended.
          line.ContentLength = i - FLineStart;
          end = TLineEnd::EndBefore;
          break;
        }
        AppendBreak(code);
        i += TagSize;
        // Field ends directly behind the break are taken along. Left over at the end of the
        // content, they would produce a further line without any character.
        while (FEnd - i >= TagSize && FData[i] == 0 && TagKind(FData + i) == TagKinds::FieldEnd) {
          EndField(TagValue(FData + i));
          i += TagSize;
        }
        line.ContentLength = i - FLineStart;
        end = TLineEnd::BreakChar;
        break;
      }
      // Kinds 0 to 22 are character format values, the language being the last.
      if (kind <= 22) {
        ApplyFormatTag(kind, value);
      } else if (kind == TagKinds::SpecialChar) {
        if (code == PlainCode::ParEnd || code == PlainCode::CellEnd || code == PlainCode::RowEnd)
          AddMark(code);
        else
          outcome = AddSpecial(code, i);
      } else if (kind == TagKinds::CellEnd || kind == TagKinds::RowEnd) {
        AddMark(kind == TagKinds::CellEnd ? PlainCode::CellEnd : PlainCode::RowEnd);
      } else if (kind == TagKinds::UnicodeChar) {
        EnsureFont();
        TLineItem item = TextItem(PlainCode::UnicodeChar, 0);
        item.Width = GetCharWidthABC(LayoutMeasurer(), FFont->Handle(), char16_t(value)) + FSpacing;
        item.Bytes = TagSize;
        outcome = AddLineItem(item);
        // The symbol font holds for one character; the font noted in FSymbolRestoreFont then comes
        // back.
        if (outcome == TItemOutcome::Added && FSymbolActive) {
          FSymbolActive = false;
          FCur[CharValue::Font] = FSymbolRestoreFont;
          FReselect = true;
        }
      } else if (kind == TagKinds::Picture || kind == TagKinds::Object) {
        outcome = AddObject(value);
      } else if (kind == TagKinds::FieldStart) {
        StartField(value);
      } else if (kind == TagKinds::FieldEnd) {
        EndField(value);
      }
      if (outcome == TItemOutcome::Added) {
        i += TagSize;
        continue;
      }
    }
    // The item at FAt was not added.
    if (outcome == TItemOutcome::Refill) {
      // Refill takes the line up again from the last break point or, without one, from its start.
      // There the format must be read from the table, since FCur has moved on with the tags
      // passed.
      if (FBreakCount >= 0) {
        RestoreBreakPoint();
        i = FLineStart + FBreakLength;
      } else {
        TCharFormat start;
        GetCharFormatForDisplay(*FDoc, start, line.StartFormat);
        SetFormat(start);
        FSymbolActive = false;
        RestartLine();
        i = FLineStart;
      }
      FForced = FSpaceOverflowed = false;
      continue;
    }
    // With FLineStart 100, FAt 130 and FBreakLength 24, CutBack ends the line at 124, and the
    // characters behind it are read again for the next line; EndBefore ends it at 130.
    if (outcome == TItemOutcome::CutBack) {
      RestoreBreakPoint();
      line.ContentLength = FBreakLength;
      end = TLineEnd::CutBack;
    } else {
      line.ContentLength = FAt - FLineStart;
      end = TLineEnd::EndBefore;
    }
    break;
  }
  if (end == TLineEnd::RanOut) line.ContentLength = FEnd - FLineStart;
  FinishLine(end);
  cursor.Offset = FLineStart + line.ContentLength;
  cursor.Left = FEnd - cursor.Offset;
}

namespace {

// Marks the filler busy for one breaking or measuring call; it is not re-entrant.
class TFillerUse {
public:
  // The check comes before the mark is set. If it throws, the destructor does not run, and the
  // outer use keeps its mark.
  explicit TFillerUse(TLineFiller& filler) : FFiller(filler) {
    if (filler.Busy()) throw std::logic_error("line breaking is not re-entrant");
    filler.SetBusy(true);
  }
  ~TFillerUse() { FFiller.SetBusy(false); }
  TFillerUse(const TFillerUse&) = delete;
  TFillerUse& operator=(const TFillerUse&) = delete;

private:
  TLineFiller& FFiller;
};

}  // namespace

// Takes no busy mark and sets up nothing; paragraph and format must already be in place.
void FillLine(TLine& line, TContentCursor& cursor) { LineFiller().FillLine(line, cursor); }

// Lines before firstLine are kept as they are. Those from it on are freed and broken again at
// availableWidth, which is in layout units.
void FormatParagraphLines(TPar& par, int32_t firstLine, int32_t availableWidth) {
  TLineFiller& filler = LineFiller();
  TFillerUse use(filler);
  std::vector<TLine*>& lines = par.Lines();
  firstLine = std::clamp(firstLine, 0, int32_t(lines.size()));
  if (firstLine == int32_t(lines.size()) && firstLine > 0) {
    // Behind the last line: nothing is left to break when it reaches the end of the content;
    // otherwise the last line is broken again, as only a line's start format is known.
    const TLine& last = *lines.back();
    if (last.ContentOffset + last.ContentLength >= par.Content().Count()) return;
    --firstLine;
  }
  filler.BeginParagraph(par);
  TContentCursor cursor;
  TCharFormat format = DefCharFormat();
  if (firstLine > 0) {
    // Format and offset have to be read here, before the loop below frees this line.
    const TLine& from = *lines[size_t(firstLine)];
    GetCharFormatForDisplay(*par.Doc(), format, from.StartFormat);
    cursor.Offset = from.ContentOffset;
  }
  cursor.Left = std::max(0, par.Content().Count() - cursor.Offset);
  filler.SetFormat(format);

  while (int32_t(lines.size()) > firstLine) {
    FreeLine(lines.back());
    lines.pop_back();
  }
  int32_t plainOffset = 0;
  if (!lines.empty()) plainOffset = lines.back()->PlainOffset + lines.back()->CharCount;

  TDoc& doc = *par.Doc();
  // Runs at least once, so a paragraph with empty content still gets one line.
  do {
    TLine* line = NewLine(par);
    line->PlainOffset = plainOffset;
    line->ContentOffset = cursor.Offset;
    // Must come before FillLine, which changes the current format as it passes tags.
    line->StartFormat = FindOrAddLineFormat(doc, filler.CurrentFormat());
    line->Flags = LineFlag::FieldShading;
    line->FieldShadingStamp = 0;
    line->AvailableWidth = availableWidth;
    line->IndexInPar = int32_t(lines.size());
    lines.push_back(line);
    const int32_t before = cursor.Left;
    filler.FillLine(*line, cursor);
    plainOffset += line->CharCount;
    // Without this check, a line that takes nothing would make the loop run forever.
    if (cursor.Left > 0 && cursor.Left == before) throw std::logic_error("a line took no content");
  } while (cursor.Left > 0);

  for (int32_t i = int32_t(lines.size()) - 1; i >= firstLine; --i) filler.CalcHeight(*lines[size_t(i)]);
}

// Fills a copy of the line at the view's zoom and reads the character widths from its positions;
// the line itself stays unchanged. The zoom values are set before BeginParagraph and SetFormat
// because their conversions depend on them.
void TLineFiller::MeasureDirectWidths(TLine& line, std::vector<int32_t>& widths) {
  TFillerUse use(*this);
  TPar& par = *line.Par;
  const TDocView& view = par.Doc()->View();
  FRemeasuring = true;
  FZoom = view.Zoom();
  FHorzZoom = view.HorzZoom();
  // Returns the filler to breaking units even when an exception leaves the method. Being declared
  // after the busy mark, it runs before that is released.
  struct TEndRemeasure {
    TLineFiller& Filler;
    ~TEndRemeasure() {
      Filler.FRemeasuring = false;
      Filler.FZoom = Filler.FHorzZoom = 100;
      Filler.FReselect = true;
    }
  } endRemeasure{*this};

  BeginParagraph(par);
  FMeasureLine.AssignRecord(line);
  TCharFormat format;
  GetCharFormatForDisplay(*FDoc, format, line.StartFormat);
  SetFormat(format);
  // The cursor covers just this line's content, so filling stops where the line ended when it was
  // broken.
  TContentCursor cursor{line.ContentOffset, line.ContentLength};
  FillLine(FMeasureLine, cursor);
  // Only the alignment moves positions; the copy's height is never read.
  AlignItems(FMeasureLine);
  const int32_t count = std::min(line.CharCount, FMeasureLine.CharCount);
  // The vector only grows, so entries beyond CharCount may stem from a longer line.
  if (widths.size() < size_t(line.CharCount)) widths.resize(size_t(line.CharCount));
  const int32_t* pos = FMeasureLine.Positions();
  // Positions 10, 16, 21 give the widths 6 and 5. Characters the copy did not reach get 0 below.
  for (int32_t k = 0; k < count; ++k) widths[size_t(k)] = pos[k + 1] - pos[k];
  std::fill(widths.begin() + count, widths.begin() + line.CharCount, 0);
}

namespace {

// Gives the model access to lines through ILineLayout. BreakIntoLines redoes the whole paragraph
// and takes the width in twips, before the right indent is subtracted.
class TParagraphLineLayout final : public ILineLayout {
public:
  void FreeLine(TLine* line) override { tessarin::FreeLine(line); }
  void BreakIntoLines(TPar& par, int32_t availableWidth) override {
    FormatParagraphLines(par, 0, ParagraphLineWidth(par, availableWidth));
  }
  int32_t LinePlainOffset(const TLine& line) override { return line.PlainOffset; }
  int32_t LineCharCount(const TLine& line) override { return line.CharCount; }
  bool IsLineInBox(const TLine& line) override { return line.Box != nullptr; }
};

}  // namespace

ILineLayout& ParagraphLineLayout() {
  // One object is enough, as the class holds no state of its own.
  static TParagraphLineLayout layout;
  return layout;
}

}  // namespace tessarin
