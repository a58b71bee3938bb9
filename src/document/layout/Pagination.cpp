/*
 * Cuts the document's text into pages. Paginate keeps the leading pages, drops the rest and adds
 * pages until text and notes are placed, the limit is passed or pages stop making progress. The
 * place to go on is not stored: FindResumePoint reads it from the last main-text line on the
 * pages, so restoring a page snapshot also takes progress back. A page receives its header and
 * footer areas, then section boxes made of columns; notes that find no room travel to the next
 * page as pending ranges. Smaller functions answer which page holds a paragraph or is in view.
 */
#include "document/layout/Pagination.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "document/layout/HeaderFooterFields.h"
#include "document/layout/PageArrangement.h"
#include "document/layout/PlaceParagraphs.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/ViewMetrics.h"
#include "document/layout/WindowPaint.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "document/model/TSubOperation.h"
#include "foundation/TServiceBitmap.h"

namespace tessarin {
namespace {

constexpr int32_t NoteSeparatorSpace = 270;
// Extra height asked for below the last text box of a column; what was granted is kept in
// LastBoxReserve and taken off again when the line between columns is measured.
constexpr int32_t LastBoxReserveTwips = 48;
// Draft strips that take long to lay out make the later ones shorter, never below one step.
constexpr int32_t DraftStripStep = 15840;
constexpr auto SlowStrip = std::chrono::milliseconds(25);
// Set by the idle-time pagination when it stops at its page limit.
constexpr uint8_t IdlePaginationStopped = 24;

// A fragment can hold one range that is empty, which counts as nothing pending.
bool HasPending(const TCompoundFragment& pending) { return pending.Count() > 0 && !pending.IsSingleEmpty(); }

// Where the main text goes on: behind the last placed main-text line.
struct TResumePoint {
  TDocPos Pos;                 // start of what is left; Par behind the main story when done
  int32_t LastPar = -1;        // paragraph of the last placed line; -1 when nothing is placed
  bool SectionEnded = false;   // the last placed line ends its paragraph with a section break
};

// Walks back from fromPage to the nearest page with a main-text line; with fromPage -1 or no such
// page it returns the start of the main story and LastPar -1. If the last line starts at 30 in
// paragraph 7 of length 50 and has 12 characters, the text goes on at 42 in paragraph 7; with 20
// characters it goes on at the start of paragraph 8.
TResumePoint FindResumePoint(TDoc& doc, int32_t fromPage) {
  TResumePoint resume;
  MakeDocPos(doc.StoryFirstPar(Story::Main), 0, resume.Pos);
  for (int32_t i = fromPage; i >= 0; --i) {
    const TLine* line = doc.Page(i).FindLastLine(StorySet::Main);
    if (!line || !line->Par) continue;
    const TPar& par = *line->Par;
    const int32_t p = par.Index();
    resume.LastPar = p;
    const int32_t end = line->PlainOffset + line->CharCount;
    if (end >= par.Length()) {
      MakeDocPos(p + 1, 0, resume.Pos);
      // The count is tested first because a line without characters has no last one to look at.
      resume.SectionEnded = line->CharCount > 0 && line->CharCode(line->CharCount - 1) == PlainCode::SectionBreak;
    } else {
      MakeDocPos(p, end, resume.Pos);
    }
    if (ITableLayout* tables = TableLayout(); tables && par.Format()[ParValue::Table] != 0 && end >= par.Length()) {
      // Inside a table the table layout decides where to go on: from the table's start
      // unless every cell is placed.
      if (!tables->TableCellsPlaced(doc, *line)) {
        TDocRange table;
        GetTableRange(doc, p, table);
        // Pos now may lie before LastPar, which still names the paragraph of the last placed line.
        // Callers must not assume that the two are in order.
        resume.Pos = table.Start;
      }
    }
    return resume;
  }
  return resume;
}

// Relies on FindResumePoint naming the paragraph after the last one once that is placed to its
// end.
bool MainTextDone(TDoc& doc, const TResumePoint& resume) { return resume.Pos.Par > doc.StoryLastPar(Story::Main); }

bool NotesPending(const TPage& page) { return HasPending(*page.FootnoteRanges) || HasPending(*page.EndnoteRanges); }

// The areas that sections inherit, remembered for one pagination run, in which the document
// does not change. Pages follow the sections in order, so the walk back from a page's section
// stops at the section an earlier page asked for: a page costs a few steps however many
// sections without an area of their own come before it.
struct TInheritedAreas {
  // For each slot, From is the section last asked for and Area the answer it got, which may be
  // nullptr.
  std::array<const TSection*, HeaderFooterSlot::Count> From{};
  std::array<TField*, HeaderFooterSlot::Count> Area{};
  TDoc::TPageSectionHint Before;
};

// What one pagination run remembers from page to page, so that a page costs the same however
// many sections come before it.
struct TPaginationRun {
  // Each kind of lookup has a hint of its own, since they ask for different paragraphs while the
  // pages advance.
  TInheritedAreas Areas;
  TDoc::TPageSectionHint PageSection;
  TDoc::TPageSectionHint AreaSection;
};

// The slot's area, from the section or the nearest preceding one that has one.
TField* HeaderFooterOf(TDoc& doc, TSection* section, int32_t slot, TInheritedAreas& known) {
  const size_t s = size_t(slot);
  const TSection* asked = section;
  TField* found = nullptr;
  while (section) {
    if (TField* area = section->HeaderFooter[s]) {
      found = area;
      break;
    }
    // A remembered nullptr is an answer as well: it saves walking back again through sections that
    // have no area for this slot.
    if (section == known.From[s]) {
      found = known.Area[s];
      break;
    }
    if (section->Index() == 0 || section->FirstPar() <= 0) break;
    TSection& before = doc.PageSectionOfPar(section->FirstPar() - 1, known.Before);
    // A section that turns out to be its own predecessor would keep the loop going forever.
    if (&before == section) break;
    section = &before;
  }
  // Remembers the section that was asked for, not the one that owns the area, so the next page in
  // the same section stops at the first step.
  known.From[s] = asked;
  known.Area[s] = found;
  return found;
}

// Lays the area out to learn its height, then fixes its rectangle on the page. Returns nullptr
// without adding a box when no section supplies an area or the area has no range.
TBox* LayoutHeaderFooterArea(TDoc& doc, TPage& page, const TPageParams& params, int32_t slot, bool footer,
                             TInheritedAreas& known) {
  TField* area = HeaderFooterOf(doc, page.Section, slot, known);
  if (!area) return nullptr;
  TDocRange range;
  if (!doc.FieldIndex().GetFieldRange(*area, range)) return nullptr;
  // The fields come first because their text for this page can change the height measured below.
  UpdateAreaFieldsForPage(doc, page, *area, range);
  TBox* box = CreateBox(&page, BoxKind::Box);
  box->Flags = BoxFlag::Area;
  box->Story = Story::HeadersFooters;
  const TMirroredMargins margins = GetMirroredMargins(params, page.PageIndex);
  box->InsetLeft = margins.Left;
  box->InsetRight = margins.Right;
  box->Right = params.PageWidth;
  // An area may take a third of the height between the two distances: with a page of 15840 and
  // distances of 720 that is 14400 / 3 = 4800.
  box->HeightLimit = (params.PageHeight - params.HeaderDistance - params.FooterDistance) / 3;
  page.Children.push_back(box);
  LayoutBox(*box, range);
  int32_t height = 0;
  for (const TBox* child : box->Children) height += child->Height();
  if (footer) {
    // The footer fills at least the margin below the text, so a margin of 1440 with a distance of
    // 720 gives 720. Its bottom edge is fixed and more content pushes the top upwards; the header
    // below does the reverse.
    height = std::max(height, params.BottomMargin - params.FooterDistance);
    box->Bottom = params.PageHeight - params.FooterDistance;
    box->Top = box->Bottom - height;
    box->StackChildrenFromBottom();
    page.FooterObject = area;
    page.FooterArea = box;
  } else {
    height = std::max(height, params.TopMargin - params.HeaderDistance);
    box->Top = params.HeaderDistance;
    box->Bottom = box->Top + height;
    box->StackChildren();
    page.HeaderObject = area;
    page.HeaderArea = box;
  }
  box->HeightLimit = box->Height();
  // Only the rectangle stays; the painter lays the content out when it paints.
  box->ClearChildren();
  return box;
}

// The first paragraph of the sections that share the page section's pages. A section that no
// break ends (damaged input) holds none, and the next section with paragraphs starts the run.
int32_t FirstParOfPageRun(TDoc& doc, const TSection& pageSection) {
  // An empty section has its first paragraph behind its last. The search then starts at the
  // section itself and moves forward; -1 means that no section from there on has paragraphs.
  if (pageSection.FirstPar() <= pageSection.LastPar()) return pageSection.FirstPar();
  int32_t i = 0;
  while (i < doc.SectionCount() && &doc.Section(i) != &pageSection) ++i;
  for (; i < doc.SectionCount(); ++i)
    if (doc.Section(i).FirstPar() <= doc.Section(i).LastPar()) return doc.Section(i).FirstPar();
  return -1;
}

// Runs before any text is placed on the page, so it must predict from the resume point which
// section the page will start in. The first-page pair takes precedence over the even pair.
void LayoutHeadersAndFooters(TDoc& doc, TPage& page, const TResumePoint& resume, const TPageParams& params,
                             TPaginationRun& run) {
  const int32_t next = resume.LastPar < 0 ? 0 : resume.Pos.Par;
  // The resume point lies behind the main story when only notes are left; such a page uses the
  // section of the last main paragraph.
  const int32_t pagePar = std::min(next, doc.StoryLastPar(Story::Main));
  TSection& section = doc.PageSectionOfPar(std::max(pagePar, 0), run.AreaSection);
  int32_t header = HeaderFooterSlot::OddHeader;
  int32_t footer = HeaderFooterSlot::OddFooter;
  const int32_t firstPar = FirstParOfPageRun(doc, section);
  // It is the first page of the run when the run's first paragraph is still unplaced and the text
  // has not gone past it.
  if (params.DifferentFirstPage && firstPar >= 0 && !doc.Par(firstPar).IsPlaced() && resume.Pos.Par <= firstPar) {
    header = HeaderFooterSlot::FirstHeader;
    footer = HeaderFooterSlot::FirstFooter;
  } else if (params.DifferentOddEven && doc.PageCount() % 2 == 0) {
    // The page being built is already in the document's list, so a count of 2 means the second
    // page.
    header = HeaderFooterSlot::EvenHeader;
    footer = HeaderFooterSlot::EvenFooter;
  }
  LayoutHeaderFooterArea(doc, page, params, header, false, run.Areas);
  LayoutHeaderFooterArea(doc, page, params, footer, true, run.Areas);
}

// Fills the column's note area from the front of the page's pending list and leaves there what did
// not fit. If nothing could be placed the page returns to its state before the call, including the
// space reserved for the separator.
uint32_t PlacePendingNotes(TDoc& doc, TBox& column, TPage& page, uint8_t story) {
  TCompoundFragment& pending = story == Story::Footnotes ? *page.FootnoteRanges : *page.EndnoteRanges;
  if (!HasPending(pending)) return LayoutResult::AllPlaced;
  page.PushSnapshot();
  uint32_t result = 0;
  TBox* area = column.GetNoteArea(story);
  const bool print = doc.View().ViewMode() == ViewModes::PrintLayout;
  // The separator space is taken once, while the area is still empty. Print layout also takes it
  // for notes carried over from an earlier page; the draft views take it just where the note story
  // begins.
  if (area->IsEmpty() && area->InsetTop == 0 &&
      (print || pending.GetRange(0).Start.Par == doc.StoryFirstPar(story))) {
    int32_t granted = 0;
    if (TBox::GrowBy(area->Parent, *area, NoteSeparatorSpace, false, granted)) {
      area->InsetTop = NoteSeparatorSpace;
    } else {
      // A nonzero result skips the loop: without room for the separator no note is tried.
      result = LayoutResult::NothingPlaced;
    }
  }
  bool reachedFull = false;
  while (result == 0) {
    TDocRange range = pending.GetRange(0);
    const uint32_t placed = LayoutBox(*area, range);
    if (placed & LayoutResult::NothingPlaced) {
      // If an earlier range went in completely, failing on the next one is still progress.
      // Reporting Remains instead of NothingPlaced keeps the snapshot from undoing the notes
      // already placed.
      result = reachedFull ? LayoutResult::Remains : LayoutResult::NothingPlaced;
      break;
    }
    // LayoutBox moves the start of the range past what it placed, so a start that reaches the
    // finish means the range is used up.
    const bool emptied = CompareDocPos(range.Start, range.Finish) >= 0;
    if (emptied && pending.Count() > 1) {
      pending.Delete(0);
      reachedFull = true;
      continue;
    }
    if (!emptied) {
      // The rest goes back to the front of the list, where the next column or page takes it up.
      pending.GetRange(0) = range;
      result = LayoutResult::Remains;
      break;
    }
    pending.SetCount(0);
    result = LayoutResult::AllPlaced;
  }
  if (result == LayoutResult::NothingPlaced) page.RestoreSnapshot();
  page.DropSnapshot();
  return result;
}

// Every endnote referenced in the section's paragraphs (and the preceding sections that keep
// theirs back) becomes pending.
void CollectSectionEndnotes(TDoc& doc, TPage& page, TSection& section) {
  // A section that holds its endnotes back leaves them to a later one, except at the end of the
  // main story, where no later section could take them.
  if (section.PageParams.SuppressEndnotes && section.LastPar() < doc.StoryLastPar(Story::Main)) return;
  int32_t index = section.Index();
  while (index > 0 && doc.Section(index - 1).PageParams.SuppressEndnotes) --index;
  const int32_t first = doc.Section(index).FirstPar();
  // Collects from laid-out lines, so the section's paragraphs must have their lines by now.
  for (int32_t p = first; p <= section.LastPar(); ++p)
    for (const TLine* line : doc.Par(p).Lines())
      if (line->EndnoteRef) line->CollectNoteRanges(1, *page.EndnoteRanges);
}

// Replaces whatever was pending with one range from the story's start to the end of its last
// paragraph. A story without paragraphs leaves the list as it was.
void MakeWholeStoryPending(TDoc& doc, TCompoundFragment& pending, int32_t story) {
  if (doc.StoryCount(story) == 0) return;
  const int32_t last = doc.StoryLastPar(story);
  pending.SetCount(1);
  MakeDocRange(doc.StoryFirstPar(story), 0, last, doc.Par(last).Length(), pending.GetRange(0));
}

// Columns join without a gap; the spacing between two of them is split into insets on either side.
// With a left margin of 1440, a right bound of 4680 and a spacing of 720, the first column ends at
// 6120 and its text runs from 1440 to 5760. The first and last columns also take in the page
// margins.
void MakeColumn(TBox& sectionBox, const TSection& section, const TPageParams& params, int32_t pageIndex,
                int32_t index, int32_t columns, bool draft, int32_t draftLeft, TBox* previous) {
  TBox* column = CreateBox(&sectionBox, BoxKind::Box);
  column->Flags = BoxFlag::Column;
  // -1 marks a column that spans the whole section box, so real indexes appear just in
  // multi-column print layout.
  column->ColumnIndex = columns > 1 && !draft ? index : -1;
  if (columns <= 1 || draft) {
    column->Right = sectionBox.Width();
    if (draft) {
      column->InsetLeft = column->InsetRight = draftLeft;
    } else {
      const TMirroredMargins margins = GetMirroredMargins(params, pageIndex);
      column->InsetLeft = margins.Left;
      column->InsetRight = margins.Right;
    }
  } else {
    const TColumnBounds bounds = section.GetColumnBounds(index);
    const TMirroredMargins margins = GetMirroredMargins(params, pageIndex);
    if (index == 0) {
      column->Left = 0;
      column->Right = margins.Left + bounds.RightBound;
      column->InsetLeft = margins.Left;
      column->InsetRight = bounds.Spacing / 2;
    } else {
      const TColumnBounds before = section.GetColumnBounds(index - 1);
      // Starts where the column before ended, so columns must be made from left to right with
      // previous set to the last one.
      column->Left = previous ? previous->Right : 0;
      column->Right = column->Left + bounds.RightBound - bounds.LeftBound;
      column->InsetLeft = before.Spacing / 2;
      column->InsetRight = bounds.Spacing / 2;
    }
    if (index == columns - 1) {
      // The right margin is added to the width and replaces the half spacing as inset, which
      // extends the last column to the page's edge.
      column->Right += margins.Right;
      column->InsetRight = margins.Right;
    }
  }
  sectionBox.Children.push_back(column);
}

// A footnote whose reference lies in the section stands on the page.
bool SectionFootnoteOnPage(const TPage& page, const TSection& section) {
  // Looks for the references in the main text, not at the note area, so a note counts even if its
  // own text continues on a later page.
  for (const TLine* line : page.GetLines(StorySet::Main)) {
    if (!line->FootnoteRef || !line->Par) continue;
    const int32_t p = line->Par->Index();
    if (p >= section.FirstPar() && p <= section.LastPar()) return true;
  }
  return false;
}

// What one attempt at a section box produced. Ended lets another section follow on the same page;
// Empty and BlankPage both finish the page, and BlankPage asks for it to stay without text.
struct TSectionOutcome {
  bool Ended = false;  // the section ended on this page with a continuous break
  bool Empty = true;
  bool BlankPage = false;
  TSection* Section = nullptr;  // of the section box
};

// Adds a section box below those already on the page and fills its columns from left to right.
// Carried-over notes go into a column before its main text, because they were referenced earlier.
// The box is added even if it ends up empty; LayoutSectionOnPage decides whether it stays.
TSectionOutcome LayoutSectionBox(TDoc& doc, TPage& page, int32_t heightLimit) {
  const bool print = doc.View().ViewMode() == ViewModes::PrintLayout;
  TBox* sectionBox = CreateBox(&page, BoxKind::Box);
  sectionBox->Flags = BoxFlag::Section;
  int32_t top = page.InsetTop;
  bool afterSection = false;
  for (const TBox* child : page.Children)
    if (child->HasFlag(BoxFlag::Section)) {
      top = child->Bottom;
      afterSection = true;
    }
  if (!afterSection) top = std::max(top, page.TextTopLimit());
  // The box starts with no height and grows as content is placed, up to heightLimit.
  sectionBox->Top = sectionBox->Bottom = top;
  sectionBox->Right = page.Width();
  sectionBox->HeightLimit = heightLimit;
  // The footer area stays the last child, so section boxes go in before it.
  if (!page.Children.empty() && page.Children.back() == page.FooterArea && page.FooterArea) {
    page.Children.insert(page.Children.end() - 1, sectionBox);
  } else {
    page.Children.push_back(sectionBox);
  }

  TSectionOutcome outcome;
  TSection* section = nullptr;
  int32_t columns = 1;
  bool sectionBreakMet = false;
  TSection* endedSection = nullptr;
  TBox* previous = nullptr;
  // Page size and margins come from the section that rules the page, while the column count below
  // comes from the section being laid out; after a continuous break the two can differ.
  const TPageParams& params = page.Section->PageParams;
  for (int32_t i = 0; i < columns; ++i) {
    // Read anew for each column, because the column before has moved the text on.
    const TResumePoint resume = FindResumePoint(doc, page.PageIndex);
    const bool b = resume.SectionEnded;
    if (i == 0) {
      // After a section break the box belongs to the section that follows, unless notes are still
      // waiting; then it stays with the section of the last placed line so that these notes can
      // finish there.
      const int32_t basis = b && !NotesPending(page) ? std::min(resume.Pos.Par, doc.StoryLastPar(Story::Main))
                                                     : std::max(resume.LastPar, 0);
      section = &doc.SectionOfPar(basis);
      columns = print ? std::max(1, section->Format.ColumnCount) : 1;
      if (print && b) {
        // Note numbers start again as the new section begins, before any of its lines are laid
        // out.
        if (section->Footnotes.Restart == NoteRestart::EachSection) page.FootnoteNumber = section->Footnotes.StartNumber;
        if (section->Endnotes.Restart == NoteRestart::EachSection) page.EndnoteNumber = section->Endnotes.StartNumber;
      }
    }
    MakeColumn(*sectionBox, *section, params, page.PageIndex, i, columns, !print, print ? 0 : GetDraftTextArea(doc).Left,
               previous);
    TBox& column = *sectionBox->Children.back();
    previous = &column;

    uint32_t notes = PlacePendingNotes(doc, column, page, Story::Footnotes);
    // Endnotes wait until no footnotes are pending. In print layout they also need the end of a
    // section or of the main text, since otherwise more text follows here.
    if (!HasPending(*page.FootnoteRanges) &&
        (!print || b || MainTextDone(doc, resume)))
      notes = PlacePendingNotes(doc, column, page, Story::Endnotes);
    (void)notes;

    if (print && !NotesPending(page) && b && resume.LastPar >= 0 && i == 0 && sectionBox->IsEmpty()) {
      // The break kind is read from the section that just ended. Kind 2 leaves a page with an even
      // index blank and kind 3 one with an odd index: a break of kind 3 reaching index 5 leaves
      // that page blank, and the text goes on at index 6.
      const uint8_t kind = doc.SectionOfPar(resume.LastPar).Format.SectionBreakKind;
      if ((kind == 2 && page.PageIndex % 2 == 0) || (kind == 3 && page.PageIndex % 2 == 1)) {
        outcome.BlankPage = true;
        break;
      }
    }

    // With the text finished, the remaining columns are used just for notes that are still
    // waiting.
    if (MainTextDone(doc, resume)) {
      if (!NotesPending(page)) break;
      continue;
    }
    const int32_t lastMain = doc.StoryLastPar(Story::Main);
    TDocRange range;
    range.Start = resume.Pos;
    MakeDocPos(lastMain, doc.Par(lastMain).Length(), range.Finish);
    // A failed attempt can leave partial boxes behind, so the page returns to this point if
    // nothing was placed.
    page.PushSnapshot();
    TBox* mainArea = column.GetNoteArea(Story::Main);
    const uint32_t flags = LayoutBox(*mainArea, range);
    if (flags & LayoutResult::NothingPlaced) page.RestoreSnapshot();
    page.DropSnapshot();

    if (flags & LayoutResult::SectionBreak) {
      sectionBreakMet = true;
      // The break was placed by the call above, so the resume point taken at the top of the loop
      // is out of date.
      const TResumePoint after = FindResumePoint(doc, page.PageIndex);
      if (after.LastPar >= 0) endedSection = &doc.SectionOfPar(after.LastPar);
      if (print && endedSection && endedSection->Endnotes.Position == NotePosition::EndOfSection) {
        CollectSectionEndnotes(doc, page, *endedSection);
        PlacePendingNotes(doc, column, page, Story::Endnotes);
      }
      break;
    }
    if ((flags & LayoutResult::NewPage) && !NotesPending(page)) break;
    if (flags & LayoutResult::AllPlaced) {
      // The end of the document: notes that wait for it become pending.
      if (!print) MakeWholeStoryPending(doc, *page.FootnoteRanges, Story::Footnotes);
      const TSection& last = doc.Section(doc.SectionCount() - 1);
      // The draft views list the note stories as a whole at the end of the document. Print layout
      // does so for endnotes placed at the document's end and otherwise collects those of the last
      // section.
      if (!print || last.Endnotes.Position == NotePosition::EndOfDocument) {
        MakeWholeStoryPending(doc, *page.EndnoteRanges, Story::Endnotes);
      } else {
        CollectSectionEndnotes(doc, page, doc.Section(doc.SectionCount() - 1));
      }
      PlacePendingNotes(doc, column, page, Story::Footnotes);
      // Endnotes again come after the footnotes; if footnotes remain, the endnotes stay pending
      // with them.
      if (!HasPending(*page.FootnoteRanges)) PlacePendingNotes(doc, column, page, Story::Endnotes);
      if (!NotesPending(page)) break;
    }
    if (flags & LayoutResult::NothingPlaced) break;
  }

  for (TBox* column : sectionBox->Children) {
    if (column->Children.empty()) continue;
    TBox* area = column->Children.back();
    // Qualifies when the column's last area ends in a text box; the reserve of other columns is
    // left alone.
    if (!area->HasFlag(BoxFlag::Area) || area->Children.empty() || !area->Children.back()->HasFlag(BoxFlag::Text))
      continue;
    int32_t granted = 0;
    TBox* textBox = area->Children.back();
    TBox::GrowBy(area, *textBox, LastBoxReserveTwips, true, granted);
    column->LastBoxReserve = granted;
  }

  outcome.Empty = sectionBox->IsEmpty();
  outcome.Section = section;
  if (!sectionBreakMet && section) {
    const TResumePoint after = FindResumePoint(doc, page.PageIndex);
    // Covers a break that was not reported by the layout result: the last line on the page
    // decides, provided that it belongs to this section.
    if (after.SectionEnded && after.LastPar >= 0 && &doc.SectionOfPar(after.LastPar) == section) {
      sectionBreakMet = true;
      endedSection = section;
    }
  }
  // Another section may follow on this page just for break kind 0, with no notes waiting and with
  // something placed. The last condition also keeps LayoutOnePage from looping over sections that
  // add nothing.
  outcome.Ended = sectionBreakMet && endedSection && endedSection->Format.SectionBreakKind == 0 &&
                  !NotesPending(page) && !outcome.Empty;
  // Footnotes at the bottom of the page belong below all text of the page: a section whose
  // footnotes stand here ends the page, and the next section starts on a new one.
  if (outcome.Ended && doc.StoryCount(Story::Footnotes) > 0 &&
      endedSection->Footnotes.Position == NotePosition::BottomOfPage &&
      SectionFootnoteOnPage(page, *endedSection)) {
    endedSection->FootnotesEndPage = true;
    outcome.Ended = false;
  }
  return outcome;
}

// Searches from the back because the footer area may follow the section boxes. Gives nullptr when
// there is none, as can be the case after a snapshot was restored.
TBox* LastSectionBox(TPage& page) {
  for (auto it = page.Children.rbegin(); it != page.Children.rend(); ++it)
    if ((*it)->HasFlag(BoxFlag::Section)) return *it;
  return nullptr;
}

// Gives a filled section box its final geometry: stretches it to the bottom of the text if the
// page ends with it, makes its columns equally high, puts the note areas in order and stacks the
// contents.
void FinishSectionBox(TDoc& doc, TPage& page, TBox& sectionBox, bool ended) {
  const bool print = doc.View().ViewMode() == ViewModes::PrintLayout;
  int32_t granted = 0;
  if (print && !ended) {
    const int32_t limit = page.TextBottomLimit();
    if (limit > sectionBox.Bottom) TBox::GrowBy(&page, sectionBox, limit - sectionBox.Bottom, true, granted);
  }
  // The limit is held at the final height while the columns are stacked and released again
  // afterwards.
  sectionBox.HeightLimit = sectionBox.Height();
  const uint8_t footnotePosition = page.Section ? page.Section->Footnotes.Position : uint8_t(NotePosition::BottomOfPage);
  for (TBox* column : sectionBox.Children) {
    if (column->Height() < sectionBox.Height()) {
      column->Top = 0;
      column->Bottom = sectionBox.Height();
    }
    auto& children = column->Children;
    TBox* footnotes = nullptr;
    TBox* endnotes = nullptr;
    for (TBox* child : children) {
      if (child->Story == Story::Footnotes) footnotes = child;
      if (child->Story == Story::Endnotes) endnotes = child;
    }
    bool fromBottom = false;
    if (print && (footnotes || endnotes)) {
      // The note areas are taken out and appended again, so that their order no longer depends on
      // when they were created.
      children.erase(std::remove_if(children.begin(), children.end(),
                                    [&](TBox* child) { return child == footnotes || child == endnotes; }),
                     children.end());
      if (footnotePosition == NotePosition::BottomOfPage) {
        if (endnotes) children.push_back(endnotes);
        if (footnotes) children.push_back(footnotes);
        // With footnotes as the sole content there is no box above to stretch, so the column is
        // stacked from the bottom instead.
        if (footnotes && children.size() == 1) {
          fromBottom = true;
        } else if (footnotes) {
          TBox* before = children[children.size() - 2];
          int32_t sum = 0;
          for (const TBox* child : children) sum += child->Height();
          const int32_t room = column->InnerHeight() - sum;
          // Stretching the box above pushes the footnotes down to the column's end: with an inner
          // height of 10000 and children of 6000 and 1500, the first grows by 2500 to 8500 and the
          // footnotes finish at 10000.
          if (room > 0) before->Bottom += room;
        }
      } else {
        if (footnotes) children.push_back(footnotes);
        if (endnotes) children.push_back(endnotes);
      }
    }
    if (fromBottom) {
      column->StackChildrenFromBottom();
    } else {
      column->StackChildren();
    }
    for (TBox* child : children) child->StackChildren();
  }
  sectionBox.HeightLimit = FreeHeight;
  if (sectionBox.Children.size() > 1 && page.Section && page.Section->Format.LineBetween) {
    int32_t height = 0;
    // The line reaches down to the deepest column's content, without the reserve that
    // LayoutSectionBox added there.
    for (const TBox* column : sectionBox.Children)
      if (!column->Children.empty()) height = std::max(height, column->Children.back()->Bottom - column->LastBoxReserve);
    sectionBox.ColumnLineHeight = height;
  }
}

// Returns true when the section ended here and another may follow on the same page. A section of
// several columns that ends is laid out again to find the least height that still holds it, which
// evens its columns out.
bool LayoutSectionOnPage(TDoc& doc, TPage& page) {
  const bool print = doc.View().ViewMode() == ViewModes::PrintLayout;
  page.PushSnapshot();
  TSectionOutcome outcome = LayoutSectionBox(doc, page, FreeHeight);
  TBox* sectionBox = LastSectionBox(page);
  if (print && outcome.Ended && sectionBox && outcome.Section && outcome.Section->Format.ColumnCount > 1) {
    // The height just reached is known to be enough, so it is the upper bound of the search.
    int32_t hi = sectionBox->Height();
    page.RestoreSnapshot();
    SetBalancingColumns(true);
    int32_t lo = 1;
    try {
      while (lo < hi) {
        // Halves the range: with bounds 1 and 1000 the trial is 500; if the section ends within it
        // the upper bound becomes 500, otherwise the lower one becomes 501.
        const int32_t mid = (lo + hi) / 2;
        if (mid <= 0 || mid == hi) break;
        const TSectionOutcome trial = LayoutSectionBox(doc, page, mid);
        // Undoes the trial, including the lines that FindResumePoint would read. The snapshot
        // remains usable after a restore, so one push serves the whole search.
        page.RestoreSnapshot();
        if (trial.Ended) {
          hi = mid;
        } else {
          lo = mid + 1;
        }
      }
    } catch (...) {
      // The setting is not tied to this page and must be switched off on the way out of an
      // exception too.
      SetBalancingColumns(false);
      throw;
    }
    SetBalancingColumns(false);
    // The last trial may have been one that was too low, so the section is laid out once more at
    // the height found.
    outcome = LayoutSectionBox(doc, page, hi);
    sectionBox = LastSectionBox(page);
  }
  if (outcome.BlankPage) {
    // The box is left standing here; LayoutOnePage finds nothing in it beside header and footer
    // and empties the page.
    page.DropSnapshot();
    return false;
  }
  if (!sectionBox || outcome.Empty) {
    page.RestoreSnapshot();
    page.DropSnapshot();
    return false;
  }
  FinishSectionBox(doc, page, *sectionBox, outcome.Ended);
  page.DropSnapshot();
  return outcome.Ended;
}

bool HoldsOnlyHeaderFooter(const TPage& page) {
  for (const TBox* child : page.Children)
    if (child != page.HeaderArea && child != page.FooterArea && !child->IsEmpty()) return false;
  return true;
}

// The area pointers refer to children of the page, so they are cleared along with them.
void EmptyPage(TPage& page) {
  page.ClearChildren();
  page.HeaderArea = page.FooterArea = nullptr;
  page.HeaderObject = page.FooterObject = nullptr;
}

// Appends one page and fills it. The page joins the document's list before any layout, because the
// section code finds its resume point through that list by page index.
void LayoutOnePage(TDoc& doc, TPaginationRun& run) {
  const int32_t index = doc.PageCount();
  TPage* page = CreatePage(doc);
  page->PageIndex = index;
  doc.Pages().emplace_back(page);
  const TPage* before = index > 0 ? &doc.Page(index - 1) : nullptr;
  const TResumePoint resume = FindResumePoint(doc, index - 1);
  const int32_t lastMain = doc.StoryLastPar(Story::Main);
  int32_t basis = 0;
  // The page belongs to the next section if the last one ended and no notes are left over; with
  // notes left it stays with the section they come from.
  if (resume.LastPar >= 0)
    basis = resume.SectionEnded && !(before && NotesPending(*before)) ? std::min(resume.Pos.Par, lastMain)
                                                                      : resume.LastPar;
  page->Section = &doc.PageSectionOfPar(basis, run.PageSection);
  const TPageParams& params = page->Section->PageParams;
  const TSection& noteSection = doc.SectionOfPar(basis);
  if (before) {
    // Each page carries its own copy of what is pending and of the note numbers. That is why pages
    // can be dropped from any point on and pagination can continue from the last one kept.
    page->FootnoteRanges->Assign(*before->FootnoteRanges);
    page->EndnoteRanges->Assign(*before->EndnoteRanges);
    page->FootnoteNumber = before->FootnoteNumber;
    page->EndnoteNumber = before->EndnoteNumber;
    if (noteSection.Footnotes.Restart == NoteRestart::EachPage) page->FootnoteNumber = noteSection.Footnotes.StartNumber;
  } else {
    page->FootnoteNumber = noteSection.Footnotes.StartNumber;
    page->EndnoteNumber = noteSection.Endnotes.StartNumber;
  }
  if (doc.View().ViewMode() == ViewModes::PrintLayout) {
    page->Right = params.PageWidth;
    page->Bottom = params.PageHeight;
    page->InsetTop = params.TopMargin;
    page->InsetBottom = params.BottomMargin;
    if (!doc.HasState(DocState::NoHeaderFooterLayout)) LayoutHeadersAndFooters(doc, *page, resume, params, run);
  } else {
    const TDraftTextArea area = GetDraftTextArea(doc);
    // The left offset counts on both sides, matching the equal insets that MakeColumn gives a
    // draft column.
    page->Right = 2 * area.Left + area.Width;
    page->Bottom = doc.DraftStripHeight();
  }
  const auto started = std::chrono::steady_clock::now();
  // Goes round once for each section that ends on this page with a continuous break.
  while (LayoutSectionOnPage(doc, *page)) {
  }
  // Affects the pages still to come; the one just laid out keeps its height.
  if (doc.View().ViewMode() != ViewModes::PrintLayout && doc.DraftStripHeight() > DraftStripStep &&
      std::chrono::steady_clock::now() - started > SlowStrip)
    doc.SetDraftStripHeight(doc.DraftStripHeight() - DraftStripStep);
  if (HoldsOnlyHeaderFooter(*page)) EmptyPage(*page);
}

// The header or footer being edited keeps its content and lines while pagination lays the
// areas out for other pages (and updates their fields for each page).
class TEditedAreaGuard {
public:
  explicit TEditedAreaGuard(TDoc& doc) : FDoc(doc) {
    FArea = doc.EditedHeaderFooter();
    // Nothing is guarded when no area is being edited, when the pages are to be kept or when the
    // area has no range. FArea then stays nullptr and Restore does nothing.
    if (!FArea || doc.HasState(EditState::KeepPages) || !doc.FieldIndex().GetFieldRange(*FArea, FRange)) {
      FArea = nullptr;
      return;
    }
    FPage = doc.EditedHeaderFooterPage();
    FSaved.reserve(size_t(FRange.Finish.Par - FRange.Start.Par + 1));
    // Saved before the area is detached and before any page updates the fields in it.
    for (int32_t p = FRange.Start.Par; p <= FRange.Finish.Par; ++p) doc.Par(p).SaveContent(FSaved.emplace_back());
    doc.SetEditedHeaderFooter(nullptr, 0);
  }
  TEditedAreaGuard(const TEditedAreaGuard&) = delete;
  TEditedAreaGuard& operator=(const TEditedAreaGuard&) = delete;
  ~TEditedAreaGuard() {
    try {
      Restore();
    } catch (...) {
      // Only reached while an exception leaves pagination; that one is reported.
    }
  }

  void Restore() {
    if (!FArea) return;
    TField* area = FArea;
    // Cleared before the work starts, so that a failure in here is not followed by a second
    // attempt from the destructor.
    FArea = nullptr;
    for (size_t i = 0; i < FSaved.size(); ++i) FDoc.Par(FRange.Start.Par + int32_t(i)).RestoreContent(FSaved[i]);
    FDoc.SetEditedHeaderFooter(area, FPage);
    // The paragraphs' content was replaced, so the field index has to be rebuilt over them.
    FDoc.FieldIndex().MarkDirty(FRange.Start.Par, FRange.Finish.Par);
    FDoc.FieldIndex().Refresh();
  }

private:
  TDoc& FDoc;
  TField* FArea = nullptr;
  int32_t FPage = 0;
  TDocRange FRange{};
  std::vector<TParSnapshot> FSaved;
};

}  // namespace

// Having lines is not enough: the last one must stand in a box and reach the paragraph's end, so a
// paragraph split at the end of the last page does not count yet.
bool IsParagraphLaidOut(TDoc& doc, int32_t par) {
  const TPar& p = doc.Par(par);
  if (p.Lines().empty()) return false;
  const TLine& last = *p.Lines().back();
  return last.Box != nullptr && last.PlainOffset + last.CharCount >= p.Length();
}

bool IsPaginationDone(TDoc& doc) {
  if (doc.PageCount() == 0) return false;
  if (!IsParagraphLaidOut(doc, doc.StoryLastPar(Story::Main))) return false;
  // Pages hand their pending notes on, so the last page alone tells whether any are left.
  return !NotesPending(doc.Page(doc.PageCount() - 1));
}

void FreePagesFrom(TDoc& doc, int32_t first) {
  auto& pages = doc.Pages();
  // A negative first drops all pages.
  first = std::max(first, 0);
  while (int32_t(pages.size()) > first) pages.pop_back();
}

// Keeps the first keep pages and lays out the rest until done or until the page count exceeds
// limit: with a limit of 5 it stops at 6 pages, and the document stays marked incomplete.
void Paginate(TDoc& doc, int32_t keep, int32_t limit) {
  TSensitiveOperation sensitive(doc);
  // Pagination reads the note and area ranges of the fields directly: the index must be current
  // (after a load or an edit it is only marked out of date).
  doc.FieldIndex().Refresh();
  TEditedAreaGuard editedArea(doc);
  doc.UpdateSections();
  keep = std::clamp(keep, 0, doc.PageCount());
  FreePagesFrom(doc, keep);
  doc.SetState(DocState::PaginationComplete, false);
  doc.SetState(IdlePaginationStopped, false);
  int32_t stalled = 0;
  TPaginationRun run;
  // A position that no resume point can equal, so the first page is not taken for a stalled one.
  TDocPos lastResume{-1, -1, 0, 0};
  const TLine* lastLine = nullptr;
  for (;;) {
    if (IsPaginationDone(doc)) {
      doc.SetState(DocState::PaginationComplete, true);
      break;
    }
    if (limit < doc.PageCount()) break;
    LayoutOnePage(doc, run);
    // Every page must move the text on; a page that cannot is a fault of the layout, which
    // must not turn into endless pages. A table longer than a page resumes from its start on
    // every page, so a page that placed a new last line is progress too.
    const TResumePoint now = FindResumePoint(doc, doc.PageCount() - 1);
    const TPage& page = doc.Page(doc.PageCount() - 1);
    const TLine* pageLast = page.FindLastLine(StorySet::Main);
    // Notes waiting for room excuse a page without text only when the page placed some of them.
    const bool placedNothing = page.FindLastLine(StorySet::TextAndNotes) == nullptr;
    // No progress means the same resume point and the same last line as after the page before.
    // Waiting notes excuse that only if the page placed something.
    if (SamePos(now.Pos, lastResume) && pageLast == lastLine && (placedNothing || !NotesPending(page)) &&
        doc.PageCount() > 2) {
      // Such pages are a fault of the layout; they must neither go on without end nor fail the
      // edit that asked for them. The pages stop here and show what they placed.
      if (++stalled > 2) {
        doc.SetState(DocState::PaginationComplete, true);
        break;
      }
    } else {
      stalled = 0;
    }
    lastResume = now.Pos;
    lastLine = pageLast;
  }
  if (doc.HasState(DocState::PaginationComplete)) doc.SetState(EditState::UpdatedAfterChange, false);
  // Called here rather than left to the destructor, so that an error is reported and the edited
  // text is back before the pages are arranged.
  editedArea.Restore();
  if (doc.HasState(DocState::FollowChanges))
    if (IDocManagement* management = DocServices().Management) management->RequestRefresh();
  // A window arranges its pages when it is first shown and sized; until then there is nothing
  // shown to arrange again.
  if (doc.PageArrangement()) doc.ArrangePages();
  if (doc.HasState(DocState::PaginationComplete)) {
    doc.SetFinalPageCount(doc.PageCount());
    // Due when this run laid out at least one page beyond those kept.
    doc.SetState(DocState::FieldUpdateDue, keep < doc.PageCount());
  }
}

void PaginateAll(TDoc& doc) {
  // Keeps the pages that exist and sets no practical limit.
  if (!doc.HasState(DocState::PaginationComplete)) Paginate(doc, doc.PageCount(), std::numeric_limits<int32_t>::max());
}

void PaginateToParagraph(TDoc& doc, int32_t par) {
  // The number of added pages doubles from call to call, because a call has fixed costs such as
  // refreshing the index and arranging the pages. A paragraph 100 pages on takes 7 calls, which
  // add 1 + 2 + 4 up to 64, or 127 pages at most.
  int32_t step = 1;
  while (!IsParagraphLaidOut(doc, par) && !IsPaginationDone(doc)) {
    Paginate(doc, doc.PageCount(), doc.PageCount() + step - 1);
    // Complete without the paragraph: pagination stopped at pages that placed nothing.
    if (doc.HasState(DocState::PaginationComplete)) break;
    step = std::min(step * 2, 1 << 20);
  }
}

// Answers with the page where the paragraph begins, even if it continues on later ones. The result
// is -1 for an index out of range or a paragraph that has not been placed.
int32_t PageOfParagraph(TDoc& doc, int32_t par) {
  if (par < 0 || par >= doc.ParCount()) return -1;
  const TPar& p = doc.Par(par);
  if (p.Lines().empty() || !p.Lines().front()->Box) return -1;
  const TBox* box = p.Lines().front()->Box;
  const TPage* page = box->Kind == BoxKind::Page ? static_cast<const TPage*>(box) : box->Page;
  return page ? page->PageIndex : -1;
}

void DropLayoutSafely(TDoc& doc) noexcept {
  try {
    for (int32_t p = doc.ParCount() - 1; p >= 0; --p) {
      // A paragraph that throws is passed over, so the others and the pages still get their turn.
      try {
        doc.Par(p).RebuildLines(false, 0);
      } catch (...) {
      }
    }
    auto& pages = doc.Pages();
    while (!pages.empty()) {
      // Taken out of the list before it is deleted, so the list does not hold a page that is being
      // destroyed.
      TPage* page = pages.back().release();
      pages.pop_back();
      delete page;
    }
  } catch (...) {
  }
}

void RenumberParagraphs(TDoc& doc, int32_t first) {
  const int32_t notes = doc.StoryFirstPar(Story::Footnotes);
  // Starts at the first footnote paragraph at the latest, so the paragraphs from there on are
  // renumbered whatever first is: with first 40 and footnotes from 30 it begins at 30. Negative
  // values start at 0.
  for (int32_t p = std::max(0, std::min(first, notes)); p < doc.ParCount(); ++p) {
    TPar& par = doc.Par(p);
    par.SetIndex(p);
    if (TPar* label = par.Label()) label->SetIndex(p);
  }
}

// Needs the row tops in ascending order. With tops 0, 500 and 1000, two pages per row and a scroll
// position of 700, the row is 1 and the page 2. Two-page zoom shifts the numbering back by one,
// which gives page 1.
int32_t GetFirstVisiblePage(const TPageArrangement& arrangement, const TVisibleWindow& window) {
  const auto& tops = arrangement.RowTops;
  if (tops.empty()) return 0;
  const auto after = std::upper_bound(tops.begin(), tops.end(), window.ScrollY);
  const int32_t row = after == tops.begin() ? 0 : int32_t(after - tops.begin()) - 1;
  int32_t page = row * arrangement.PagesPerRow;
  if (window.TwoPageZoom) --page;
  return std::max(page, 0);
}

// Continues from the first visible row while the next one starts above the window's bottom. In the
// same example a client height of 400 puts the bottom at 1100, so row 2 is included and the answer
// is 5, or 4 with two-page zoom. The result is not limited to pages that exist.
int32_t GetLastVisiblePage(const TPageArrangement& arrangement, const TVisibleWindow& window) {
  const auto& tops = arrangement.RowTops;
  if (tops.empty()) return 0;
  const auto after = std::upper_bound(tops.begin(), tops.end(), window.ScrollY);
  int32_t row = after == tops.begin() ? 0 : int32_t(after - tops.begin()) - 1;
  const int32_t bottom = window.ScrollY + window.ClientHeight;
  while (size_t(row + 1) < tops.size() && tops[size_t(row + 1)] < bottom) ++row;
  int32_t last = (row + 1) * arrangement.PagesPerRow - 1;
  if (window.TwoPageZoom && (row + 1) * arrangement.PagesPerRow >= 2) --last;
  return last;
}

// Accepts any index. Real pages come first, then the placeholder slots; an index that fits neither
// gets the last placeholder, or without placeholders the last page, or an empty rectangle when
// there are no pages.
TRect GetPageRect(const TPageArrangement& arrangement, int32_t index) {
  if (index >= 0 && size_t(index) < arrangement.PageRects.size()) return arrangement.PageRects[size_t(index)];
  const auto& placeholders = arrangement.PlaceholderRects;
  if (placeholders.empty()) return arrangement.PageRects.empty() ? TRect{} : arrangement.PageRects.back();
  const int32_t slot = index - arrangement.FirstPlaceholderSlot;
  if (slot >= 0 && size_t(slot) < placeholders.size()) return placeholders[size_t(slot)];
  return placeholders.back();
}

// Scores each visible page by how far its top and bottom lie from the window's. For a window from
// 700 to 1100, a page from 500 to 980 scores 200 + 120 = 320 and beats one from 1000 to 1480 with
// 680.
int32_t GetCurrentPage(const TPageArrangement& arrangement, const TVisibleWindow& window) {
  const int32_t first = GetFirstVisiblePage(arrangement, window);
  const int32_t last = GetLastVisiblePage(arrangement, window);
  // Can happen with two-page zoom, where the last page is moved back by one.
  if (last < first) return first;
  const int32_t top = window.ScrollY;
  const int32_t bottom = window.ScrollY + window.ClientHeight;
  int64_t best = std::numeric_limits<int32_t>::max();
  int32_t answer = first;
  for (int32_t i = first; i <= last; ++i) {
    const TRect rect = GetPageRect(arrangement, i);
    const int64_t distance = std::llabs(int64_t(rect.Top) - top) + std::llabs(int64_t(rect.Bottom) - bottom);
    if (distance < best) {
      // A page that lies wholly inside the window wins at once if it is better than those before
      // it; on equal scores the earlier page stays.
      if (rect.Top >= top && rect.Bottom < bottom) return i;
      best = distance;
      answer = i;
    }
  }
  return answer;
}

// Changes rect in place and returns false when nothing of it is left to paint. Widening comes
// after clipping, so the result may reach 2 pixels beyond clip.
bool UpdateRegionRect(TRect& rect, const TRect& clip, bool widen) {
  if (!ClipRectTo(rect, clip) || rect.Right < rect.Left || rect.Bottom < rect.Top) return false;
  if (widen) rect = {rect.Left - 2, rect.Top - 2, rect.Right + 2, rect.Bottom + 2};
  return true;
}

void AddToUpdateRegion(TDoc& doc, const TRect& rect) {
  // Steps 3 and 5 of the temporary highlight draw its frame.
  const uint8_t step = doc.Highlighting().Step();
  const bool widen = (step == 3 || step == 5) && !doc.HasState(HighlightState::LockedSelectionSwapped);
  // A copy, because UpdateRegionRect clips and widens the rectangle it is given.
  TRect cut = rect;
  if (UpdateRegionRect(cut, ServiceBitmap().ClipRect(), widen)) AddToNextPaintRegion(doc, cut);
}

}  // namespace tessarin
