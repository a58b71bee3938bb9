// Page settings, section formats and note options given to the sections of a scope, and the
// section breaks that cut a scope out of its surroundings.
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/editing/Sections.h"
#include "document/editing/TableQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/PageOpSteps.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TSectionSubOperations.h"
#include "document/model/TSubOperation.h"
#include "document/model/TTextSubOperations.h"

namespace tessarin {

namespace {

// Text that a margin leaves at least, and the share of the page height that the header and
// footer distances may take.
constexpr int32_t MinTextExtent = 180;
// On a page 15840 high this allows a distance of up to 6336.
constexpr int32_t MaxDistancePercent = 40;
// Marks a flag in the wanted settings as not set; the numeric values use UndefValue for that.
constexpr uint8_t KeepFlag = 255;

uint8_t KindOfMode(int32_t mode) {
  switch (mode) {
    case ApplyMode::SectionFormat: return okFormatSections;
    case ApplyMode::NoteOptions: return okNotes;
    default: return okChangePageSettings;
  }
}

// The offset of the paragraph's last code, 5 for a length of 6, and 0 for an empty paragraph.
// Ranges finished with it stop in front of the ending code.
int32_t LastOffset(const TDoc& doc, int32_t par) { return std::max(doc.Par(par).Length() - 1, 0); }

TDocRange MainStoryRange(const TDoc& doc) {
  const int32_t last = doc.StoryLastPar(Story::Main);
  TDocRange range;
  MakeDocRange(0, 0, last, LastOffset(doc, last), range);
  return range;
}

// Compares addresses and not contents, since a section split off from another starts with the same
// settings. Gives -1 for a section that the document does not list.
int32_t SectionPosition(const TDoc& doc, const TSection& section) {
  for (int32_t i = 0; i < doc.SectionCount(); ++i)
    if (&doc.Section(i) == &section) return i;
  return -1;
}

uint8_t EndingCode(const TDoc& doc, int32_t par) {
  const TPar& p = doc.Par(par);
  return p.Length() > 0 ? p.Plain().Data()[p.Length() - 1] : 0;
}

// Codes whose removal would take a section or a table cell apart rather than join two
// paragraphs.
bool IsStructuralEnding(uint8_t code) {
  return code == PlainCode::SectionBreak || code == PlainCode::CellEnd || code == PlainCode::RowEnd;
}

// Equal values write nothing, so the tags are complete only together with the reference they were
// compared with.
void AppendChangedTags(TMemory& content, const TCharFormat& format, const TCharFormat& reference) {
  for (int32_t v = 0; v < CharValue::Count; ++v)
    if (format[v] != reference[v]) AppendTag(content, uint8_t(v), format[v]);
}

}  // namespace

// The new section takes the text in front of the break and the present one keeps the text behind
// it, because a break carries the section that it ends. The new section starts as a copy, so the
// text in front keeps its settings. The typing formats must be up to date for the position, as
// they supply the format tags written with the break; InsertSectionBreak sees to that.
void InsertSectionBreakCharacter(TDoc& doc, const TDocPos& pos) {
  TSection& current = doc.SectionOfPar(pos.Par);
  auto section = std::make_unique<TSection>(doc);
  section->Assign(current);
  section->Format.SectionBreakKind = 0;
  // Taken before the pointer is moved into InsertContentWithObject, because the header step below
  // still needs the section.
  TSection& added = *section;

  const TCharFormat& typing = doc.TypingFormats().Typing;
  TMemory content;
  for (int32_t v = 0; v < CharValue::Count; ++v) AppendTag(content, uint8_t(v), typing[v]);
  AppendTag(content, TagKinds::SectionBreak, section->TagRef());
  AppendFragmentSeparator(content, nullptr);
  AppendChangedTags(content, typing, DefCharFormat());
  AppendChangedTags(content, doc.TypingFormats().AfterCaret, typing);
  InsertContentWithObject(doc, content, pos, 1, std::move(section));

  // This is a copy, so it still holds the areas after the second operation has emptied the present
  // section's own. Headers and footers move to the new section, which now stands first. Both
  // operations are executed and then recorded; without any area there is nothing to record.
  const std::array<TField*, HeaderFooterSlot::Count> areas = current.HeaderFooter;
  if (std::none_of(areas.begin(), areas.end(), [](TField* area) { return area != nullptr; })) return;
  auto give = std::make_unique<TChangeSectHeadersOperation>(doc, added, areas);
  give->Execute();
  doc.AddSubOperation(std::move(give));
  auto take = std::make_unique<TChangeSectHeadersOperation>(doc, current, std::array<TField*, HeaderFooterSlot::Count>{});
  take->Execute();
  doc.AddSubOperation(std::move(take));
}

namespace {

// The limit is raised to 0 because std::clamp needs an upper bound that is not below the lower
// one. A page too small for its other margin then gives 0.
int32_t ClampedValue(int32_t value, int32_t limit) { return std::clamp(value, 0, std::max(limit, 0)); }

// The mode of the page-parameter change that the set values call for.
int32_t PageParamsModeOf(const TPageParams& settings) {
  // The order must match the values of PageParamsMode, since the index itself becomes the mode:
  // when only TopMargin is set, the loop ends with mode 2, which has to mean the top margin.
  const int32_t* const singles[] = {&settings.LeftMargin, &settings.RightMargin, &settings.TopMargin,
                                    &settings.BottomMargin, &settings.HeaderDistance, &settings.FooterDistance};
  int32_t set = 0;
  int32_t mode = PageParamsMode::Whole;
  for (int32_t i = 0; i < 6; ++i) {
    if (*singles[i] == UndefValue) continue;
    ++set;
    mode = i;
  }
  const bool pageSet = settings.PageWidth != UndefValue || settings.PageHeight != UndefValue;
  const bool flagsSet = settings.MirrorMargins != KeepFlag || settings.DifferentOddEven != KeepFlag ||
                        settings.DifferentFirstPage != KeepFlag || settings.SuppressEndnotes != KeepFlag;
  const bool orientationSet = settings.Orientation != UndefValue;
  // A single-value mode needs that value to be alone. Two margins, or a top margin with a page
  // width, go as Whole, and so does a request that sets nothing.
  if (set == 1 && !pageSet && !flagsSet && !orientationSet) return mode;
  if (set == 0 && !pageSet && !flagsSet && orientationSet) return PageParamsMode::Orientation;
  return PageParamsMode::Whole;
}

// The values are validated together after the last one is taken, since a margin may fit only with
// the page size that comes with it. Unset values stay as the section has them, so sections that
// differ there go on differing.
TPageParams MergedPageParams(const TPageParams& own, const TPageParams& settings) {
  TPageParams merged = own;
  const auto take = [](int32_t& value, int32_t wanted) {
    if (wanted != UndefValue) value = wanted;
  };
  const auto takeFlag = [](uint8_t& value, uint8_t wanted) {
    if (wanted != KeepFlag) value = wanted;
  };
  take(merged.PageWidth, settings.PageWidth);
  take(merged.PageHeight, settings.PageHeight);
  take(merged.Orientation, settings.Orientation);
  take(merged.LeftMargin, settings.LeftMargin);
  take(merged.RightMargin, settings.RightMargin);
  take(merged.TopMargin, settings.TopMargin);
  take(merged.BottomMargin, settings.BottomMargin);
  take(merged.HeaderDistance, settings.HeaderDistance);
  take(merged.FooterDistance, settings.FooterDistance);
  takeFlag(merged.MirrorMargins, settings.MirrorMargins);
  takeFlag(merged.DifferentOddEven, settings.DifferentOddEven);
  takeFlag(merged.DifferentFirstPage, settings.DifferentFirstPage);
  takeFlag(merged.SuppressEndnotes, settings.SuppressEndnotes);
  ValidatePageParams(merged);
  return merged;
}

// The one value of a single-value mode, kept so that the text keeps its minimum extent.
int32_t SingleValue(const TPageParams& own, const TPageParams& settings, int32_t mode) {
  // The limit comes from the section's own other values: on a page 12240 wide with a right margin
  // of 1800 the left margin may reach 10260. A value beyond it is cut down, not refused, so one
  // request can give two sections different margins.
  switch (mode) {
    case PageParamsMode::LeftMargin:
      return ClampedValue(settings.LeftMargin, own.PageWidth - own.RightMargin - MinTextExtent);
    case PageParamsMode::RightMargin:
      return ClampedValue(settings.RightMargin, own.PageWidth - own.LeftMargin - MinTextExtent);
    case PageParamsMode::TopMargin:
      return ClampedValue(settings.TopMargin, own.PageHeight - own.BottomMargin - MinTextExtent);
    case PageParamsMode::BottomMargin:
      return ClampedValue(settings.BottomMargin, own.PageHeight - own.TopMargin - MinTextExtent);
    case PageParamsMode::HeaderDistance:
      return ClampedValue(settings.HeaderDistance, own.PageHeight * MaxDistancePercent / 100);
    default:
      return ClampedValue(settings.FooterDistance, own.PageHeight * MaxDistancePercent / 100);
  }
}

// Has to name the same field as SingleValue for each mode, the footer distance as default
// included, because ChangePageSettings stores the result of SingleValue through this reference.
int32_t& ModeField(TPageParams& params, int32_t mode) {
  switch (mode) {
    case PageParamsMode::LeftMargin: return params.LeftMargin;
    case PageParamsMode::RightMargin: return params.RightMargin;
    case PageParamsMode::TopMargin: return params.TopMargin;
    case PageParamsMode::BottomMargin: return params.BottomMargin;
    case PageParamsMode::HeaderDistance: return params.HeaderDistance;
    default: return params.FooterDistance;
  }
}

// Every range of the selection that starts or ends in a table reaches over the whole table.
void WidenRangesOverTables(TDoc& doc, TCompoundFragment& ranges) {
  for (int32_t i = 0; i < ranges.Count(); ++i) {
    TDocRange& range = ranges.GetRange(i);
    if (IsTablePar(doc, range.Start.Par)) {
      TDocRange table;
      GetTableRange(doc, range.Start.Par, table);
      MakeDocPos(table.Start.Par, 0, range.Start);
    }
    // A finish behind the last paragraph is brought back before the paragraph is looked up.
    const int32_t finishPar = std::min(range.Finish.Par, doc.ParCount() - 1);
    if (IsTablePar(doc, finishPar)) {
      TDocRange table;
      GetTableRange(doc, finishPar, table);
      MakeDocPos(table.Finish.Par, LastOffset(doc, table.Finish.Par), range.Finish);
    }
  }
  // Two ranges that began in the same table now both cover it, so the list is put in order again.
  ranges.Normalize();
}

// Section breaks go behind the range's end and in front of its start unless they stand at a
// section boundary already; the range then covers its own sections, which it answers.
TDocRange CutOutSections(TDoc& doc, TDocRange range) {
  const int32_t mainLast = doc.StoryLastPar(Story::Main);
  const int32_t finishPar = std::min(range.Finish.Par, mainLast);
  if (IsTablePar(doc, finishPar)) {
    TDocRange table;
    GetTableRange(doc, finishPar, table);
    // The break for the range's end is to stand outside the table, so the finish moves to the
    // start of the paragraph behind it. A table that ends the main story has no such paragraph,
    // and the finish goes to its last one.
    if (table.Finish.Par < mainLast) {
      MakeDocPos(table.Finish.Par + 1, 0, range.Finish);
    } else {
      MakeDocPos(table.Finish.Par, LastOffset(doc, table.Finish.Par), range.Finish);
    }
  }
  // A finish at the start of a paragraph takes nothing of it.
  const int32_t endPar = range.Finish.Offset == 0 && range.Finish.Par > range.Start.Par ? range.Finish.Par - 1
                                                                                          : range.Finish.Par;
  // For a range from paragraph 3 to paragraph 7 at offset 0, endPar is 6 and the section of
  // paragraph 6 decides whether a break is needed. The end is cut before the start, so that the
  // start position still holds when its turn comes.
  const TSection& endSection = doc.SectionOfPar(std::min(endPar, mainLast));
  int32_t last = RangeReachesSectionEnd(endSection, range) ? endSection.LastPar() : doc.InsertSectionBreak(range.Finish);

  TDocPos start = range.Start;
  const TSection& startSection = doc.SectionOfPar(start.Par);
  if (start.Offset != 0 || start.Par != startSection.FirstPar()) {
    // The shift is measured because it is not always 1: a break in the middle of a paragraph adds
    // a paragraph, while one at a paragraph's start is usually joined to the paragraph in front
    // and adds none. The range's last paragraph lies behind the break and moves by the same
    // number.
    const int32_t before = doc.ParCount();
    const int32_t breakPar = doc.InsertSectionBreak(start);
    last += doc.ParCount() - before;
    MakeDocPos(breakPar + 1, 0, start);
  } else {
    start.Offset = 0;
  }
  TDocRange result;
  MakeDocRange(start.Par, 0, last, LastOffset(doc, last), result);
  return result;
}

// From the caret, out of a table to its start, to the end of the main story; a section break
// at the caret first unless the caret starts its section.
TDocRange PointForwardRange(TDoc& doc) {
  // The steps build on each other: leaving the notes may lead into a table, and only the position
  // after leaving the table tells whether a break is needed.
  TDocPos from = doc.Caret();
  // A caret in the notes cuts no section: the notes belong to the section of their reference.
  if (doc.StoryOfPar(from.Par) != Story::Main) MakeDocPos(doc.SectionOfPar(from.Par).FirstPar(), 0, from);
  if (IsTablePar(doc, from.Par)) {
    TDocRange table;
    GetTableRange(doc, from.Par, table);
    MakeDocPos(table.Start.Par, 0, from);
  }
  const TSection& section = doc.SectionOfPar(from.Par);
  if (from.Offset != 0 || from.Par != section.FirstPar()) MakeDocPos(doc.InsertSectionBreak(from) + 1, 0, from);
  // Worked out after the break went in, which may have changed the number of the last paragraph.
  TDocRange range = MainStoryRange(doc);
  range.Start = from;
  range.Start.Offset = 0;
  return range;
}

void ApplyModeToRange(TDoc& doc, int32_t mode, const TSectionSettings& settings, const TDocRange& range) {
  switch (mode) {
    case ApplyMode::SectionFormat:
      doc.FormatSections(settings.Format, range);
      return;
    case ApplyMode::NoteOptions:
      // The marks already in the text take the new reference format in the same step.
      FormatNotesBody(doc, settings, range);
      return;
    default:
      break;
  }
  doc.ChangePageSettings(settings.PageParams, range);
  // A continuous break would let the new page parameters govern pages that begin in the
  // neighbouring section; a new page must begin with the range and behind it.
  const std::vector<TSection*> sections = doc.ListSectionsInRange(range);
  if (sections.empty()) return;
  const int32_t first = SectionPosition(doc, *sections.front());
  // The break in front of the range belongs to the section before it, so that section is changed
  // and not the range's first. The document's first section has no such neighbour.
  if (first > 0) {
    const TSection& before = doc.Section(first - 1);
    if (before.Format.SectionBreakKind == 0) doc.ChangeSectionBreak(before.LastPar(), 1);
  }
  const TSection& end = doc.SectionOfPar(range.Finish.Par);
  // The document's last section is left out, as no section follows that would have to begin on a
  // new page.
  if (SectionPosition(doc, end) < doc.SectionCount() - 1 && end.Format.SectionBreakKind == 0)
    doc.ChangeSectionBreak(end.LastPar(), 1);
}

}  // namespace

// Works out the new values section by section in the operation's Stored list, then executes and
// records the operation only if some section would change. A request that alters nothing leaves no
// sub-operation behind.
void TDoc::ChangePageSettings(const TPageParams& settings, const TDocRange& range) {
  const int32_t mode = PageParamsModeOf(settings);
  auto op = std::make_unique<TChangePageParamsOperation>(*this, range, mode);
  const std::vector<TSection*> sections = ListSectionsInRange(range);
  bool changes = false;
  for (size_t i = 0; i < sections.size() && i < op->Stored.size(); ++i) {
    const TPageParams& own = sections[i]->PageParams;
    TPageParams& wanted = op->Stored[i];
    if (mode == PageParamsMode::Whole) {
      wanted = MergedPageParams(own, settings);
      changes = changes || !(wanted == own);
    } else if (mode == PageParamsMode::Orientation) {
      changes = changes || own.Orientation != settings.Orientation;
    } else {
      // The clamped value is what gets compared, so a request beyond the limit counts as no change
      // when the section already stands at the limit. The section's parameters are copied because
      // ModeField needs an object it may change.
      ModeField(wanted, mode) = SingleValue(own, settings, mode);
      TPageParams current = own;
      changes = changes || ModeField(wanted, mode) != ModeField(current, mode);
    }
  }
  if (!changes) return;
  op->Execute();
  AddSubOperation(std::move(op));
}

void TDoc::FormatSections(const TColumnSettings& format, const TDocRange& range) {
  // Built before it is known to be needed, because the comparison below reads the formats it has
  // stored; if they equal the sections' own, it is dropped without being executed.
  auto op = std::make_unique<TFormatSectOperation>(*this, format, range);
  const std::vector<TSection*> sections = ListSectionsInRange(range);
  bool changes = false;
  for (size_t i = 0; i < sections.size() && i < op->Stored.size(); ++i)
    changes = changes || !(op->Stored[i] == sections[i]->Format);
  if (!changes) return;
  op->Execute();
  AddSubOperation(std::move(op));
}

void TDoc::FormatNotes(const TSectionSettings& settings, const TDocRange& range) {
  // The reference formats are compared with the document's own and the note options with those of
  // each section in the range; one difference in either is enough.
  bool changes = !(settings.FootnoteRef == FFootnoteRefFormat) || !(settings.EndnoteRef == FEndnoteRefFormat);
  for (const TSection* section : ListSectionsInRange(range))
    changes = changes || !(section->Footnotes == settings.Footnotes) || !(section->Endnotes == settings.Endnotes);
  if (!changes) return;
  auto op = std::make_unique<TFormatNotesOperation>(*this, settings.FootnoteRef, settings.EndnoteRef,
                                                    settings.Footnotes, settings.Endnotes, range);
  op->Execute();
  AddSubOperation(std::move(op));
}

void TDoc::ChangeSectionBreak(int32_t par, uint8_t kind) {
  const TSection* section = OwnSection(Par(par).GetSectionBreak());
  // A paragraph whose break leads to no section, or one that has the wanted kind already, leaves
  // nothing to record.
  if (!section || section->Format.SectionBreakKind == kind) return;
  auto op = std::make_unique<TChangeSectBreakOperation>(*this, par, kind);
  op->Execute();
  AddSubOperation(std::move(op));
}

// Answers the paragraph that the break ends, so the text behind it starts in the next one.
// Inserting the break alone can leave a needless paragraph end beside it; the two deletions at the
// end remove that, one for a position at a paragraph's start and one for a position right before
// its ending code.
int32_t TDoc::InsertSectionBreak(TDocPos pos) {
  // A position behind the last code of a paragraph is treated as the start of the next one, so
  // that the cases below see a single form of it.
  if (pos.Offset >= Par(pos.Par).Length() && pos.Par + 1 < ParCount()) MakeDocPos(pos.Par + 1, 0, pos);
  const int32_t par = pos.Par;
  const int32_t offset = pos.Offset;
  const int32_t storyFirst = StoryFirstPar(StoryOfPar(par));
  const bool joinsFront = offset == 0 && par > storyFirst;
  const bool atEnding = offset > 0 && offset == Par(par).Length() - 1;
  // Read before the insertion, which splits the paragraph and shifts the numbers. For a break that
  // will join the paragraph in front, that paragraph's format is the one to keep.
  const TParFormat kept = Par(joinsFront ? par - 1 : par).Format();
  {
    TPushedState input(FState, DocState::NoInputLanguage);
    // Must run first, as InsertSectionBreakCharacter writes the typing format into the break's
    // tags.
    UpdateTypingFormat(*this, pos, false);
    InsertSectionBreakCharacter(*this, pos);
  }
  // A break in front of a table must not stand in a table paragraph.
  if (IsTablePar(*this, par)) FormatParagraphValues(*this, par, par, kept);

  int32_t breakPar = par;
  // At the start of paragraph 5 the break first stands alone in paragraph 5. Deleting the end of
  // paragraph 4 joins the break to that text, and the answer is 4. If paragraph 4 ends with a
  // section break, a cell or a row, its ending has to stay, so the break keeps a paragraph of its
  // own and the answer is 5.
  if (joinsFront && !IsStructuralEnding(EndingCode(*this, par - 1))) {
    TDocPos from;
    TDocPos to;
    MakeDocPos(par - 1, LastOffset(*this, par - 1), from);
    MakeDocPos(par, 0, to);
    DeleteFragments(*this, nullptr, from, 0, to);
    breakPar = par - 1;
  } else if (atEnding && par + 1 < ParCount() && Par(par + 1).Length() > 0 &&
             Par(par + 1).Plain().Data()[0] != PlainCode::SectionBreak) {
    // In a paragraph of length 6 a break at offset 5 follows the five characters, and the old
    // ending code is left alone in the next paragraph. It is deleted here so that no empty
    // paragraph appears. The condition spares a section break, whose removal would take a section
    // apart.
    TDocPos from;
    TDocPos to;
    MakeDocPos(par + 1, 0, from);
    MakeDocPos(par + 1, 1, to);
    DeleteFragments(*this, nullptr, from, 0, to);
  }
  return breakPar;
}

// Collects the ranges that the scope stands for, cutting sections out where needed, and applies
// the mode to each of them within one recorded operation. A given range is used as it is, and the
// scope is then ignored. Answers whether the operation recorded anything.
bool TDoc::ApplyPageParams(int32_t scope, const TDocRange* range, int32_t mode, const TSectionSettings& settings) {
  TSensitiveOperation sensitive(*this);
  auto operation = std::make_unique<TOperation>(*this, KindOfMode(mode));
  // The document gets a plain pointer while this function goes on owning the operation. The
  // handler below therefore has to end the operation before the exception destroys it.
  BeginOperation(operation.get());
  TFragmentPtr selection = NewCompoundFragment();
  selection->Assign(*FSelection);
  try {
    std::vector<TDocRange> ranges;
    if (range) {
      ranges.push_back(*range);
    } else {
      switch (scope) {
        case ApplyToScope::WholeDocument:
          ranges.push_back(MainStoryRange(*this));
          break;
        case ApplyToScope::PointForward:
          ranges.push_back(PointForwardRange(*this));
          break;
        case ApplyToScope::SelectedText: {
          WidenRangesOverTables(*this, *selection);
          FSelection->Clear();
          for (int32_t i = selection->Count(); i-- > 0;) {
            const TDocRange selected = selection->GetRange(i);
            // Nothing selected cuts out nothing: the two breaks would enclose an empty section.
            if (StoryOfPar(selected.Start.Par) != Story::Main || IsEmptyRange(selected)) continue;
            // Breaks go in from the last range to the first; those of a range move the
            // paragraphs of the ranges behind it, whose ends lie at paragraph edges.
            const int32_t before = ParCount();
            const TDocRange cut = CutOutSections(*this, selected);
            // The loop runs backwards, so the entries already in the list lie further down in the
            // document. If paragraphs 8 to 9 are listed and cutting 2 to 3 adds two paragraphs,
            // the entry becomes 10 to 11.
            for (TDocRange& later : ranges) {
              later.Start.Par += ParCount() - before;
              later.Finish.Par += ParCount() - before;
            }
            ranges.push_back(cut);
          }
          // The breaks moved the text: the selection covers the new sections, not the
          // places where the text stood before.
          if (!ranges.empty()) {
            selection->SetCount(int32_t(ranges.size()));
            // The list holds the last range first; reading it from its end gives the selection
            // back in document order.
            for (size_t i = 0; i < ranges.size(); ++i) selection->GetRange(int32_t(i)) = ranges[ranges.size() - 1 - i];
            selection->Normalize();
          }
          break;
        }
        case ApplyToScope::ThisSection: {
          const int32_t first = SectionOfPar(FCaret.Par).FirstPar();
          TDocRange own;
          // An empty range at the section's first paragraph is enough to name the section, and no
          // break has to be inserted.
          MakeDocRange(first, 0, first, 0, own);
          ranges.push_back(own);
          break;
        }
        case ApplyToScope::SelectedSections:
          // Here the settings go to the sections that the selection touches, so nothing is cut out
          // and the ranges can be used unchanged.
          for (int32_t i = 0; i < selection->Count(); ++i) ranges.push_back(selection->GetRange(i));
          break;
        default:
          break;
      }
    }
    for (const TDocRange& each : ranges) ApplyModeToRange(*this, mode, settings, each);
  } catch (...) {
    EndOperation();
    throw;
  }
  FSelection->Assign(*selection);
  TPostActions& actions = CurrentPostActions();
  actions.Selection->Assign(*selection);
  actions.Caret = FCaret;
  EndOperation();
  // Asked before the operation is moved away in the next statement, after which the pointer is
  // empty.
  const bool changed = !operation->IsEmpty();
  CommitRecordedOperation(*this, std::move(operation), true);
  return changed;
}

}  // namespace tessarin
