// The items of a line: characters, tabs, special characters, objects and breaks, and the
// decision whether each still fits or where the line ends instead.
#include <algorithm>

#include "document/editing/TableQueries.h"
#include "document/layout/IHyphenator.h"
#include "document/layout/LineBreaking.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/TLineFiller.h"
#include "document/model/ContentTags.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TPar.h"
#include "document/model/TTableRow.h"
#include "foundation/CodePages.h"
#include "foundation/TKerningManager.h"
#include "foundation/TSharedFont.h"
#include "foundation/TTabManager.h"
#include "platform/ILocale.h"

namespace tessarin {

namespace {

constexpr uint8_t MarkGlyph = 182;      // pilcrow
constexpr uint8_t CellMarkGlyph = 164;  // currency sign
constexpr uint8_t EnDashGlyph = 150;
constexpr uint8_t EmDashGlyph = 151;
constexpr int32_t LineBreakWidth = 88;    // 11 pixels at 100 %
constexpr int32_t BreakLabelWidth = 150;  // the least room a column, page or section break takes

// Blanks feed only the fallback metrics in Append, so they add no height to a line that has
// visible items.
bool IsBlankCode(uint8_t code) {
  return code == ' ' || code == PlainCode::Tab || code == PlainCode::NoBreakSpace || code == PlainCode::EnSpace ||
         code == PlainCode::EmSpace || code == PlainCode::QuarterEmSpace;
}

// Blanks that may hang past the right edge in any number. A tab is left out because AddLineItem
// lets it hang only while nothing has overflowed yet, and a no-break space has to fit as a letter
// does.
bool IsSpaceCode(uint8_t code) {
  return code == ' ' || code == PlainCode::EnSpace || code == PlainCode::EmSpace || code == PlainCode::QuarterEmSpace;
}

}  // namespace

TItemOutcome TLineFiller::AddText(uint8_t ch) {
  uint8_t measured = FCaps ? FUpper[ch] : ch;
  // Small capitals shrink only what upper-casing changes; the rest keeps the full size.
  const bool fullSize = FCur[CharValue::SmallCaps] != 0 && measured == ch;
  if (FReselect || fullSize != FFullSize) SelectFont(fullSize);
  TLineItem item = TextItem(ch, CharWidth(measured) + FSpacing);
  // The previous code goes through the same capitals mapping, so that the pair looked up is the
  // pair of glyphs measured.
  if (FCount > 0 && FPairs) {
    const uint8_t previous = FCodes[size_t(FCount - 1)];
    item.Kerning = FPairs->GetKerning(FCaps ? FUpper[previous] : previous, measured);
  }
  const TItemOutcome outcome = AddLineItem(item);
  // The symbol font lasts for one character. It is dropped only once that character is on the
  // line; with any other outcome it stays in force for the character still to be placed.
  if (outcome == TItemOutcome::Added && FSymbolActive) {
    FSymbolActive = false;
    FCur[CharValue::Font] = FSymbolRestoreFont;
    FReselect = true;
  }
  return outcome;
}

TItemOutcome TLineFiller::AddSpecial(uint8_t code, int32_t at) {
  if (code == PlainCode::Tab) return AddTab(at);
  EnsureFont();
  int32_t width = 0;
  switch (code) {
    case PlainCode::NoBreakSpace: width = CharWidth(' '); break;
    case PlainCode::NonBreakingHyphen:
    case PlainCode::OptionalHyphen: width = CharWidth('-'); break;
    case PlainCode::EmDash: width = CharWidth(EmDashGlyph); break;
    case PlainCode::EnDash: width = CharWidth(EnDashGlyph); break;
    // The fractions of the em round to the nearest unit: an em of 91 gives an en space of 46 and a
    // quarter em space of 23.
    case PlainCode::EnSpace: width = (FEmHeight + 1) / 2; break;
    case PlainCode::EmSpace: width = FEmHeight; break;
    case PlainCode::QuarterEmSpace: width = (FEmHeight + 2) / 4; break;
    case PlainCode::NoteMark: width = NoteNumberWidth(at); break;
    default: {
      // A code breaking does not know takes no room, but keeps its character position so that
      // the line's offsets stay in step with the plain stream.
      TLineItem item = TextItem(code, 0);
      item.Bytes = TagSize;
      // Appending directly skips the fit test, so such a code cannot end the line.
      Append(item, false);
      return TItemOutcome::Added;
    }
  }
  TLineItem item = TextItem(code, width + FSpacing);
  item.Bytes = TagSize;
  return AddLineItem(item);
}

// Measures the number as text in the current font. Inside a note the number comes from the
// reference the note belongs to; elsewhere it comes from the note reference field that starts just
// before the mark. Without a number, a question mark holds the room.
int32_t TLineFiller::NoteNumberWidth(int32_t at) {
  const std::string* text = nullptr;
  const int32_t par = ParIndex();
  const int32_t story = par >= 0 ? FDoc->StoryOfPar(par) : Story::Main;
  if (story == Story::Footnotes || story == Story::Endnotes) {
    const TField* note = ParServices().NoteTextFieldAt(*FPar);
    if (note && note->NoteRef) text = &note->NoteRef->MarkText;
  } else {
    // Only the tags right in front of the mark, up to the character before it.
    for (int32_t t = at; TagEndsAt(FData, t); t -= TagSize) {
      const uint8_t* tag = FData + t - TagSize;
      if (IsCharKind(TagKind(tag))) break;
      if (TagKind(tag) != TagKinds::FieldStart) continue;
      const TField* field = TagObject<TField>(TagValue(tag));
      if (field && field->Class == FieldClass::NoteReference) {
        text = &field->MarkText;
        break;
      }
    }
  }
  if (!text || text->empty()) return CharWidth('?');
  int32_t width = 0;
  for (const char c : *text) width += CharWidth(uint8_t(c));
  return width;
}

TItemOutcome TLineFiller::AddTab(int32_t at) {
  // The shift of an earlier aligned tab moves the end of the line, from which this tab's position
  // is taken, so it must be settled first.
  ResolvePendingTab();
  EnsureFont();
  TLine& line = *FLine;
  const TParFormat& format = FPar->Format();
  const int32_t position = LayoutToTwips(FPos[FCount] + 1);
  const bool inclusive = FCount > 0 && FCodes[size_t(FCount - 1)] != PlainCode::Tab;
  const int32_t tab = TabManager().WorkTabs().GetNextTab(position, inclusive);
  int32_t stop = TabPosition(tab);
  int32_t kind = TabKind(tab);
  // The leader sits in the top four bits; the mask removes the sign bits that shifting a negative
  // value brings in, so 0x90000000 gives 9 and not -7.
  int32_t leader = (tab >> 28) & 0xF;
  // A hanging indent: the first tab left of the left indent goes to the left indent, unless the
  // paragraph's own stops put one on the way.
  const int32_t leftIndent = format[ParValue::LeftIndent];
  if (line.IndexInPar == 0 && format[ParValue::FirstIndent] < 0 && position < leftIndent) {
    const bool ownStop = FOwnTabs && FOwnTabs->HasTabAt(stop);
    // With a left indent of 720 and the text at 200, an own stop at 360 is kept, but a default
    // stop at 360 gives way to 720, and so does any stop beyond 720.
    if (!(stop <= leftIndent && ownStop)) {
      stop = leftIndent;
      kind = int32_t(TTabKind::Left);
      leader = 0;
    }
  }
  // A label's tabs count as left tabs, so none of them is left pending.
  if (FIsLabel) kind = int32_t(TTabKind::Left);
  const int32_t distance = TwipsToLayoutY(stop) - FPos[FCount];
  // Kind in the low four bits, leader in the high four: kind 2 with leader 3 is stored as 50.
  FPar->Content().Data()[at + 2] = uint8_t(kind + 16 * leader);  // the painter draws from it
  // An aligned tab enters with no width, because its room depends on the text that follows;
  // ResolvePendingTab makes the room later.
  TLineItem item = TextItem(PlainCode::Tab, kind == int32_t(TTabKind::Left) ? distance : 0);
  item.Bytes = TagSize;
  const int32_t index = FCount;
  const TItemOutcome outcome = AddLineItem(item);
  if (outcome == TItemOutcome::Added && kind != int32_t(TTabKind::Left)) {
    FTabIndex = index;
    FTabKind = kind;
    FTabDistance = distance;
  }
  return outcome;
}

// Aligns the text behind the last centred, right or decimal tab by shifting it as a whole. It runs
// before the next tab, before a mark and when the line is finished; clearing FTabIndex first
// ensures that the shift is applied only once.
void TLineFiller::ResolvePendingTab() {
  if (FTabIndex < 0) return;
  const int32_t tab = FTabIndex;
  FTabIndex = -1;
  if (tab >= FCount) return;  // cut off with the rest of the line
  const int32_t after = FPos[tab + 1];
  const int32_t text = FPos[FCount] - after;
  const int32_t d = FTabDistance;
  int32_t shift = 0;
  int32_t kind = FTabKind;
  // A decimal tab puts the first separator at the stop, so only the text before it counts. Text
  // without a separator is aligned as at a right tab.
  if (kind == int32_t(TTabKind::Decimal)) {
    const uint8_t separator = uint8_t(LayoutLocale().DecimalSeparator());
    kind = int32_t(TTabKind::Right);
    for (int32_t k = tab + 1; k < FCount; ++k) {
      if (FCodes[size_t(k)] == separator) {
        shift = d - (FPos[k] - FPos[tab]);
        kind = int32_t(TTabKind::Decimal);
        break;
      }
    }
  }
  // With the stop 200 units away and 100 units of text, centring shifts by 150, which puts the
  // middle of the text at 200; a right tab shifts by 100, which puts its end there.
  if (kind == int32_t(TTabKind::Centered) && text < 2 * d) shift = (2 * d - text) / 2;
  if (kind == int32_t(TTabKind::Right) && text < d) shift = d - text;
  // Text too wide for its stop yields no positive shift and stays right behind the tab. The loop
  // includes FPos[FCount], the end of the line.
  if (shift > 0)
    for (int32_t k = tab + 1; k <= FCount; ++k) FPos[k] += shift;
}

// Marks skip the fit test and may stand past the right edge. They set only the fallback metrics,
// which give an otherwise empty paragraph its height.
void TLineFiller::AddMark(uint8_t code) {
  ResolvePendingTab();
  EnsureFont();
  // FPos has one entry more than there are items: adding item FCount writes FPos[FCount + 1],
  // hence room for FCount + 2.
  EnsureRoom(FCount + 2);
  const int32_t width = CharWidth(code == PlainCode::ParEnd ? MarkGlyph : CellMarkGlyph);
  FCodes[size_t(FCount)] = code;
  FPos[FCount + 1] = FPos[FCount] + std::max(0, width);
  ++FCount;
  FEmptyAscent = FFontAscent;
  FEmptyDescent = FFontDescent;
}

// Append gives optional hyphens no width; one that turns out to be the last item becomes visible,
// and its width is added to the end of the line here.
void TLineFiller::AccountOptionalHyphen() {
  if (FCount > 0 && FCodes[size_t(FCount - 1)] == PlainCode::OptionalHyphen && !FManualLine) {
    EnsureFont();
    FPos[FCount] += CharWidth('-');
  }
}

void TLineFiller::AppendBreak(uint8_t code) {
  EnsureFont();
  EnsureRoom(FCount + 2);
  int32_t width = LayoutConst(LineBreakWidth);
  if (code == PlainCode::LineBreak) {
    FEmptyAscent = FFontAscent;
    FEmptyDescent = FFontDescent;
  } else {
    // Room for the label the painter writes, from an 8-point font.
    SelectLabelFont();
    FEmptyAscent = FFontAscent;
    FEmptyDescent = FFontDescent;
    const int32_t least = LayoutConst(BreakLabelWidth);
    const int32_t alignment = FPar->Format()[ParValue::Alignment];
    // For alignments 1 and 2 the break takes just the least room; otherwise it fills the line.
    // With 1000 of 4000 units used that is 3000, unless the least room is more.
    width = alignment == 1 || alignment == 2 ? least : std::max(least, FAvail - FPos[FCount]);
  }
  FCodes[size_t(FCount)] = code;
  FPos[FCount + 1] = FPos[FCount] + width;
  ++FCount;
}

// Twips left empty if the line were cut at its last break point, or at its very start when it has
// none (FBreakCount below 0).
int32_t TLineFiller::SpaceLeftAfterBreakPoint() const {
  const int32_t at = FBreakCount >= 0 ? FPos[FBreakCount] : FPos[0];
  return LayoutToTwips(FAvail - at);
}

bool TLineFiller::IsHyphenationItem(int32_t plainPos) const {
  if (plainPos < FWordStart || plainPos >= FWordEnd) return false;
  // Turns the stream position into a count of the word's characters, optional hyphens left out.
  // With the word at 10 and an optional hyphen at 12, position 14 gives 5 - 1 = 4. FPoints must be
  // sorted for the binary search.
  int32_t chars = plainPos + 1 - FWordStart;
  for (const int32_t hyphen : FOptionalHyphens)
    if (hyphen <= plainPos) --chars;
  if (!std::binary_search(FPoints.begin(), FPoints.end(), chars)) return false;
  // With a zone set, a word is split only if moving it down would leave a larger gap: a zone of
  // 360 twips allows a split when 500 are left, but not when 300 are.
  const int32_t zone = FDoc->Hyphenation().Zone;
  return zone == 0 || SpaceLeftAfterBreakPoint() > zone;
}

// Decides the fate of an item: it joins the line, the line ends before it, the line is cut back to
// its last break point, or it is filled again with hyphenation. The order of the tests matters,
// since each relies on the earlier ones having failed.
TItemOutcome TLineFiller::AddLineItem(const TLineItem& item) {
  int32_t room = item.Width;
  bool hyphenationItem = false;
  const int32_t plainPos = FLine->PlainOffset + FCount;
  if (FHyphenPass && item.Code != PlainCode::OptionalHyphen && IsHyphenationItem(plainPos)) {
    hyphenationItem = true;
    // The hyphen's room counts only in the fit test. Its width is added in FinishLine, if the line
    // really ends here.
    room += CharWidth('-');
  } else if (FManualLine && FManual->Word.Start.Par == FManual->Par && plainPos >= FManual->Word.Start.Offset &&
             plainPos < FManual->Word.Finish.Offset - 1) {
    // Every character of the examined word but its last must leave room for a hyphen, as the word
    // could be split after it.
    room += CharWidth('-');
  }
  if (FLine->HasFlag(LineFlag::HorizontalRule)) return TItemOutcome::EndBefore;
  const bool fits = int64_t(FPos[FCount]) + room + item.Kerning <= FAvail;
  // Remeasuring takes items whether or not they fit, so a narrower width does not by itself move
  // the line's end.
  if (fits || FRemeasuring) {
    // AddObject sets the flag before it offers a rule or fitted picture, so the object does not
    // join a line that already has items, and an item that fits behind it ends the line too.
    if (FPictureOrRuleMet && FCount > 0) return EndBeforeItem();
    Append(item, hyphenationItem);
    return TItemOutcome::Added;
  }
  if (IsSpaceCode(item.Code) || (item.Code == PlainCode::Tab && !FSpaceOverflowed)) {
    // Blanks hang past the right edge rather than start the next line.
    Append(item, false);
    FSpaceOverflowed = true;
    return TItemOutcome::Added;
  }
  if (item.Code == PlainCode::Tab) return TItemOutcome::EndBefore;
  // No cutting back in these cases: after hanging blanks the next line starts here anyway, after a
  // forced item nothing more belongs on the line, and without a break point the word is split
  // where the room ends.
  if (FSpaceOverflowed || FForced || (FCount > 0 && FBreakCount < 0)) return EndBeforeItem();
  // A first item wider than the line is placed all the same; otherwise the line would stay empty
  // and filling would make no progress.
  if (FCount == 0) {
    Append(item, false);
    FForced = true;
    return TItemOutcome::Added;
  }
  if (TryHyphenation()) return TItemOutcome::Refill;
  return TItemOutcome::CutBack;
}

TItemOutcome TLineFiller::EndBeforeItem() {
  if (FBreakCount < 0 && !FRemeasuring && TryHyphenation()) return TItemOutcome::Refill;
  return TItemOutcome::EndBefore;
}

void TLineFiller::Append(const TLineItem& item, bool hyphenationItem) {
  EnsureRoom(FCount + 2);
  TLine& line = *FLine;
  // Kerning moves the boundary shared with the previous item: with the end at 500, a kerning of -8
  // and a width of 60, the item spans 492 to 552.
  FPos[FCount] += item.Kerning;
  const int32_t width = item.Width < 0 || item.Code == PlainCode::OptionalHyphen ? 0 : item.Width;
  FPos[FCount + 1] = FPos[FCount] + width;
  FCodes[size_t(FCount)] = item.Code;
  ++FCount;
  if (IsBlankCode(item.Code)) {
    FEmptyAscent = item.Ascent;
    FEmptyDescent = item.Descent;
  } else {
    int32_t ascent = item.Ascent;
    int32_t descent = item.Descent;
    // A raise moves height from below the baseline to above it: ascent 80 and descent 20 raised by
    // 30 become 110 and 0. Under exact spacing the line's metrics ignore it.
    if (FRaise != 0 && !FExactSpacing) {
      ascent = std::max(0, ascent + FRaise);
      descent = std::max(0, descent - FRaise);
    }
    line.Ascent = std::max(line.Ascent, ascent);
    line.Descent = std::max(line.Descent, descent);
    line.BaseAscent = std::max(line.BaseAscent, item.BaseAscent);
  }
  bool breakPoint = hyphenationItem || IsBreakAfterCode(item.Code);
  // On the line manual hyphenation examines, its own optional hyphens are not break points.
  if (item.Code == PlainCode::OptionalHyphen && FManualLine && FBreakCount != FCount - 1) breakPoint = false;
  if (!breakPoint) return;
  // Records what RestoreBreakPoint needs to undo later items. Line state that an item can change
  // has to be saved here as well, or it would survive a cut. Character values saved for an earlier
  // break point no longer apply, so they are dropped.
  FBreakCount = FCount;
  FBreakLength = FAt + item.Bytes - FLineStart;
  FBreakPosition = FPos[FCount];
  FBreakFootnote = line.FootnoteRef;
  FBreakEndnote = line.EndnoteRef;
  FBreakHyphen = hyphenationItem;
  FBreakAscent = line.Ascent;
  FBreakDescent = line.Descent;
  FBreakBaseAscent = line.BaseAscent;
  FBreakEmptyAscent = FEmptyAscent;
  FBreakEmptyDescent = FEmptyDescent;
  FSavedValid = false;
}

// The metrics go back to those of the break point too, so that an item cut off the line (a tall
// picture, say) does not leave its height behind.
void TLineFiller::RestoreBreakPoint() {
  TLine& line = *FLine;
  FCount = FBreakCount;
  // Kerning of the item after the break point may have moved this boundary, so the saved position
  // goes back in.
  FPos[FCount] = FBreakPosition;
  line.FootnoteRef = FBreakFootnote;
  line.EndnoteRef = FBreakEndnote;
  line.Ascent = FBreakAscent;
  line.Descent = FBreakDescent;
  line.BaseAscent = FBreakBaseAscent;
  FEmptyAscent = FBreakEmptyAscent;
  FEmptyDescent = FBreakEmptyDescent;
  if (FBreakHyphen)
    line.Flags |= LineFlag::AutoHyphen;
  else
    line.Flags = uint8_t(line.Flags & ~LineFlag::AutoHyphen);
  // The character values return to those at the break point, so the content that moves to the next
  // line starts with the right formatting; the font must then be selected again.
  if (FSavedValid) {
    FCur = FSaved;
    FSymbolActive = FSavedSymbolActive;
    FSymbolRestoreFont = FSavedSymbolRestore;
    UpdateDerivedValues();
    FReselect = true;
    FSavedValid = false;
  }
  if (FTabIndex >= FCount) FTabIndex = -1;
}

void TLineFiller::FinishLine(TLineEnd end) {
  TLine& line = *FLine;
  // Settled before the hyphen below is added, so the hyphen's width takes no part in the
  // alignment.
  ResolvePendingTab();
  // Nothing visible set a height, so the line takes that of its last blank, mark or break.
  if (line.Ascent == 0 && line.Descent == 0) {
    line.Ascent = FEmptyAscent;
    line.Descent = FEmptyDescent;
    line.BaseAscent = FEmptyAscent;
  }
  if (end != TLineEnd::EndBefore && FCount > 0) {
    const bool optionalHyphen = FCodes[size_t(FCount - 1)] == PlainCode::OptionalHyphen && !FManualLine;
    if (optionalHyphen || line.HasFlag(LineFlag::AutoHyphen)) {
      EnsureFont();
      FPos[FCount] += CharWidth('-');
    }
  }
  line.CharCount = FCount;
  if (FManualLine && FManual->Word.Start.Par == FManual->Par && FManual->Word.Finish.Offset > FManual->Word.Start.Offset) {
    const int32_t from = FManual->Word.Start.Offset;
    const int32_t to = std::min(FManual->Word.Finish.Offset, line.PlainOffset + FCount);
    const uint8_t* plain = FPar->Plain().Data();
    // Counts the word's characters that stay on this line: for a word from 20 to 30 on a line that
    // starts at 15 and holds 9 items, positions 20 to 23 give 4. Fewer than two withdraw the
    // offer.
    int32_t onLine = 0;
    for (int32_t k = std::max(from, line.PlainOffset); k < to; ++k)
      if (plain[k] != PlainCode::OptionalHyphen) ++onLine;
    FManual->Result = onLine;
    if (onLine < 2) FManual->Offered = false;
  }
  FHyphenPass = false;
}

int32_t TLineFiller::FitTextHeight() {
  const int32_t par = ParIndex();
  if (par < 0) return 0;
  if (FPar->Format()[ParValue::Table] != 0) {
    // In a row of exact height: the row less the cell's margins, or the row's where the cell has none.
    const TTableRow* row = GetTableRow(*FDoc, par);
    // A negative height marks an exact row: -600 with margins of 50 above and below leaves 500.
    // The sum is done in 64 bits because negating the smallest 32-bit value would overflow.
    if (row && row->Format.Height < 0) {
      const int32_t cell = GetCellIndex(*FDoc, par);
      int32_t top = row->Format.MarginTop;
      int32_t bottom = row->Format.MarginBottom;
      if (cell >= 0 && cell < row->Format.ValidCellCount()) {
        const TCellRecord& record = row->Format.Cells[size_t(cell)];
        if (record.MarginTop != UndefValue) top = record.MarginTop;
        if (record.MarginBottom != UndefValue) bottom = record.MarginBottom;
      }
      return int32_t(std::clamp<int64_t>(-int64_t(row->Format.Height) - top - bottom, INT32_MIN, INT32_MAX));
    }
  }
  const TPageParams& page = FDoc->PageSectionOfPar(par).PageParams;
  int32_t height = page.PageHeight - page.TopMargin - page.BottomMargin;
  // Headers and footers get at most a third of the space between their distances: a page of 15840
  // with 720 at each end allows 4800.
  if (FDoc->StoryOfPar(par) == Story::HeadersFooters)
    height = std::min(height, (page.PageHeight - page.HeaderDistance - page.FooterDistance) / 3);
  return height;
}

TItemOutcome TLineFiller::AddObject(int32_t value) {
  EnsureFont();
  TDocObject* object = TagObject<TDocObject>(value);
  if (!object) {
    // A tag whose object is gone keeps its character position, without room.
    TLineItem item = TextItem(PlainCode::Object, 0);
    item.Bytes = TagSize;
    Append(item, false);
    return TItemOutcome::Added;
  }
  TDocObjFormatParams& params = object->FormatParams();
  const bool rule = object->IsHorizontalLine();
  TObjectScale scale = object->GetScale();
  int32_t width = params.Width;
  int32_t height = params.Height;
  bool fitted = false;
  if (FIsLabel) {
    LayoutLabels().LabelPictureScale(*FPar, scale.Horz, scale.Vert);
  } else if (rule) {
    // Remeasuring reuses the width and height stored when the line was filled.
    if (!FRemeasuring) {
      const int32_t available = LayoutToTwips(FAvail - FPos[0]);
      const int32_t percent = params.GetProp(ShapeProp::PctHR);
      const int32_t absolute = params.GetProp(ShapeProp::WidthHR);
      // The share is in tenths of a percent: 500 of 9000 available twips gives 4500. Outside 1 to
      // 100 percent the absolute width applies if it lies between a hundredth of the room and all
      // of it, else the rule spans the line.
      if (percent >= 10 && percent <= 1000)
        width = int32_t(int64_t(available) * percent / 1000);
      else if (absolute != UndefValue && absolute >= available / 100 && absolute <= available)
        width = absolute;
      else
        width = available;
      const int32_t ruleHeight = params.GetProp(ShapeProp::HeightHR);
      // The extra 100 twips are added to the default height too, so a rule without a valid height
      // takes 130.
      height = (ruleHeight >= 2 && ruleHeight <= 31680 ? ruleHeight : 30) + 100;
      params.Width = width;
      params.Height = height;
      params.HorzScale = params.VertScale = 100;
    }
    scale = {100, 100};
    FPictureOrRuleMet = true;
  } else if (params.ZoomToFitPage != 0) {
    if (!FRemeasuring) {
      const int64_t available = LayoutToTwips(FAvail);
      const int64_t textHeight = FitTextHeight();
      int64_t fit = 100;
      // The width's ratio replaces the initial 100, so small pictures grow: 3000 by 2000 in a room
      // of 9000 by 5000 gives 300 and 250, and the smaller one keeps both sides inside.
      if (width > 0) fit = available * 100 / width;
      if (height > 0) fit = std::min(fit, textHeight * 100 / height);
      params.FitScale = int32_t(std::clamp<int64_t>(fit, 0, INT32_MAX));
    }
    scale = {params.FitScale, params.FitScale};
    fitted = true;
    FPictureOrRuleMet = true;
  }
  const TDocView& view = FDoc->View();
  TLineItem item;
  item.Code = PlainCode::Object;
  item.Width = view.ScaledTwipsToPixelsUnzoomed(ToLayoutUnitsY(width, this), scale.Horz);
  item.Ascent = view.ScaledTwipsToPixelsUnzoomed(ToLayoutUnitsX(height, this), scale.Vert);
  // The surrounding font's ascent, not the picture's, so a tall picture does not raise the line's
  // base ascent.
  item.BaseAscent = FFontAscent;
  item.Descent = 0;
  item.Bytes = TagSize;
  const TItemOutcome outcome = AddLineItem(item);
  if (outcome == TItemOutcome::Added) {
    if (rule) {
      // Assigned rather than maximised, so the rule alone sets the line's height. The flag makes
      // AddLineItem end the line before whatever comes next.
      FLine->Ascent = FLine->BaseAscent = item.Ascent;
      FLine->Descent = 0;
      FLine->Flags |= LineFlag::HorizontalRule;
    }
    if (fitted) FLine->Flags |= LineFlag::PageFitPicture;
  }
  return outcome;
}

}  // namespace tessarin
