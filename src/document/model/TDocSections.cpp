/*
 * Matches the document's sections to paragraph spans of the main story and answers which section a
 * paragraph, a page or a selection belongs to. Inserting a section sets SectionsDirty, and the
 * next lookup through SectionOfPar has UpdateSections rebuild the spans from the section break
 * characters before it searches them. Sections joined by continuous breaks share pages, so page
 * settings are read from the first section of such a run, while column settings stay with each
 * section. The remaining methods build on these lookups to merge column settings, record page
 * spans, widen ranges and offer the scopes of a dialog.
 */
#include "document/model/TDoc.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "foundation/Errors.h"

namespace tessarin {

namespace {

// AddScope indexes this table with the scope number, so the order of the texts must follow the
// ApplyToScope values.
const char* const ScopeTexts[] = {"Whole document", "This point forward", "Selected text", "This section",
                                  "Selected sections"};

// With equal widths the count and the common spacing settle the layout, so the per-column entries
// are left out of the comparison.
bool SameColumns(const TColumnSettings& a, const TColumnSettings& b) {
  if (a.ColumnCount != b.ColumnCount || a.EqualWidth != b.EqualWidth || a.Spacing != b.Spacing) return false;
  if (a.EqualWidth != 0) return true;
  // The clamp keeps a count that is negative or too large from driving the loop outside 0 to
  // MaxColumns.
  const int32_t count = std::clamp(a.ColumnCount, 0, MaxColumns);
  for (int32_t i = 0; i < count; ++i) {
    const TColumnBounds& x = a.Columns[size_t(i)];
    const TColumnBounds& y = b.Columns[size_t(i)];
    if (x.Width != y.Width || x.Spacing != y.Spacing) return false;
  }
  return true;
}

// Folds one more section into the merged settings. A field that differs becomes UndefValue and
// stays so, since a real value does not match it later: column counts 2, 2, 3 give 2 after the
// second section and UndefValue after the third. Fields not handled here keep the first section's
// values.
void MergeSectionFormat(TColumnSettings& merged, const TColumnSettings& format) {
  // The columns are compared before EqualWidth may be overwritten below, because SameColumns reads
  // that field too.
  if (!SameColumns(merged, format)) merged.ColumnCount = UndefValue;
  if (merged.EqualWidth != format.EqualWidth) merged.EqualWidth = UndefValue;
  if (merged.LineBetween != format.LineBetween) merged.LineBetween = UndefValue;
}

// The break kind belongs to the break that ends the section, so this tells whether the next
// section goes on on the same page.
bool IsContinuous(const TSection& section) { return section.Format.SectionBreakKind == 0; }

}  // namespace

// An index equal to the section count appends, which makes the new section the one that takes the
// text after the last break. The document owns the section through a pointer, so the returned
// reference stays valid when the vector grows. Spans are stale until UpdateSections runs.
TSection& TDoc::InsertSection(int32_t index) {
  if (index < 0 || index > SectionCount()) throw std::out_of_range("section " + std::to_string(index));
  auto inserted = FSections.insert(FSections.begin() + index, std::make_unique<TSection>(*this));
  SetState(DocState::SectionsDirty, true);
  return **inserted;
}

// FIndex counts sections in the order their breaks were met, which can differ from the order in
// FSections. It therefore serves as a first guess that is checked, with a full search behind it.
int32_t TDoc::PositionOf(const TSection& section) const {
  const int32_t index = section.FIndex;
  if (index >= 0 && index < SectionCount() && FSections[size_t(index)].get() == &section) return index;
  for (size_t i = 0; i < FSections.size(); ++i)
    if (FSections[i].get() == &section) return int32_t(i);
  throw std::invalid_argument("the section is not one of this document's");
}

// Gives null when the reference leads to no section or to a section of another document, so
// callers can treat both as a break that names nothing.
TSection* TDoc::OwnSection(int32_t ref) const {
  TSection* section = TagObject<TSection>(ref);
  return section && section->FDoc == this ? section : nullptr;
}

// Walks the main story once and closes a span at each paragraph that ends in a valid section
// break. With ten paragraphs and breaks ending paragraphs 3 and 6, three sections get the spans 0
// to 3, 4 to 6 and 7 to 9.
void TDoc::UpdateSections() {
  if (!HasState(DocState::SectionsDirty)) return;
  // Cleared before the work starts, because CalcLargestPageSize at the end calls back into this
  // method while the flag is set.
  SetState(DocState::SectionsDirty, false);
  const int32_t mainCount = StoryCount(Story::Main);
  TSection* last = FSections.back().get();
  // A negative index marks a section no break has placed yet, so that each section is looked
  // up once whatever the number of sections.
  for (const auto& section : FSections) section->FIndex = -1;
  std::vector<TSection*> placed;
  int32_t start = 0;
  if (SectionCount() >= 2) {
    for (int32_t p = 0; p < mainCount; ++p) {
      const TPar& par = *FPars[size_t(p)];
      if (par.Length() == 0 || par.Plain().Data()[par.Length() - 1] != PlainCode::SectionBreak) continue;
      // A break that names no earlier section of this document (damaged input) ends nothing,
      // so that every section keeps one span.
      TSection* section = OwnSection(par.GetSectionBreak());
      // The last section takes whatever text remains and so cannot be ended by a break, and a
      // section already placed is not placed again. A skipped break leaves start alone, so its
      // paragraphs fall to the next section placed.
      if (!section || section == last || section->FIndex >= 0) continue;
      section->FFirstPar = start;
      section->FLastPar = p;
      section->FIndex = int32_t(placed.size());
      placed.push_back(section);
      start = p + 1;
    }
  }
  // If the story's last paragraph itself ends in an accepted break, start equals mainCount and
  // this span is empty.
  last->FFirstPar = start;
  last->FLastPar = mainCount - 1;
  last->FIndex = int32_t(placed.size());
  placed.push_back(last);

  FSectionLookup = placed;
  // Sections that no break ends hold no paragraph: an empty span behind the main story keeps
  // them out of every lookup.
  if (placed.size() < FSections.size()) {
    for (size_t i = 0; i < FSections.size(); ++i) {
      TSection* section = FSections[i].get();
      if (section->FIndex >= 0) continue;
      section->FFirstPar = mainCount;
      section->FLastPar = mainCount - 1;
      section->FIndex = int32_t(i);
    }
  }
  std::stable_sort(FSectionLookup.begin(), FSectionLookup.end(),
                   [](const TSection* a, const TSection* b) { return a->FFirstPar < b->FFirstPar; });
  CalcLargestPageSize();
}

// Steps back over continuous breaks to the section whose page settings govern the given one. The
// first section has no predecessor and stands for itself.
TSection& TDoc::PageSectionOf(TSection& section) {
  int32_t index = PositionOf(section);
  while (index > 0 && IsContinuous(*FSections[size_t(index - 1)])) --index;
  return *FSections[size_t(index)];
}

void TDoc::FitAllColumnWidths() {
  // One pass in order: the page section of a run of continuous sections is the run's first,
  // found without walking back from every section of the run.
  TSection* pageSection = nullptr;
  for (size_t i = 0; i < FSections.size(); ++i) {
    if (i == 0 || !IsContinuous(*FSections[i - 1])) pageSection = FSections[i].get();
    FitColumnWidths(FSections[i]->Format, pageSection->PageParams);
  }
}

// Finds the note text field that covers the paragraph and returns the paragraph of its reference,
// or -1 when no field with a reference covers it.
int32_t TDoc::NoteReferencePar(int32_t par) const {
  for (const auto& field : FFields) {
    if (field->Class != FieldClass::NoteText || !field->NoteRef) continue;
    if (field->Range.Start.Par <= par && par <= field->Range.Finish.Par) return field->NoteRef->Range.Start.Par;
  }
  return -1;
}

TSection& TDoc::SectionOfPar(int32_t par) {
  UpdateSections();
  if (HasState(DocState::ColumnsToFit)) {
    // Column widths are fitted at the first lookup after a change, once for all sections, and
    // after the spans are current.
    SetState(DocState::ColumnsToFit, false);
    FitAllColumnWidths();
  }
  const int32_t story = StoryOfPar(par);
  if (story == Story::Footnotes || story == Story::Endnotes) {
    const bool draft = FView.ViewMode() != ViewModes::PrintLayout;
    const bool atEnd =
        draft || (story == Story::Endnotes && FSections.front()->Endnotes.Position == NotePosition::EndOfDocument);
    // A note whose text the field index does not place counts as the end of the main text.
    const int32_t reference = atEnd ? -1 : NoteReferencePar(par);
    // From here on the note's paragraph is replaced by a main-story paragraph, so the span search
    // below can place it.
    par = reference >= 0 ? reference : StoryLastPar(Story::Main);
  }
  // The spans cover main-story paragraphs alone, so text inside the edited area takes its section
  // from the page being edited, provided that page still exists.
  if (FEditedArea && FEditedAreaPage >= 0 && FEditedAreaPage < PageCount() && FEditedArea->Range.Start.Par <= par &&
      par <= FEditedArea->Range.Finish.Par)
    return SectionOfPage(FEditedAreaPage);
  // Finds the first section that starts after the paragraph; the one before it is the candidate.
  // With spans starting at 0, 4 and 7, paragraph 5 stops at 7 and steps back to 4.
  auto after = std::upper_bound(FSectionLookup.begin(), FSectionLookup.end(), par,
                                [](int32_t p, const TSection* section) { return p < section->FFirstPar; });
  if (after != FSectionLookup.begin()) {
    TSection* section = *(after - 1);
    if (par <= section->FLastPar) return *section;
  }
  // Paragraphs outside every span, such as those of other stories, count as belonging to the last
  // section.
  return *FSections.back();
}

TSection& TDoc::PageSectionOfPar(int32_t par) { return PageSectionOf(SectionOfPar(par)); }

// Same answer as the plain overload, but the walk back stops as soon as it meets the section of
// the previous call, so going through a long continuous run in order does not rescan it. The hint
// is trusted unchecked: start with a fresh one after sections or break kinds change.
TSection& TDoc::PageSectionOfPar(int32_t par, TPageSectionHint& hint) {
  TSection& section = SectionOfPar(par);
  int32_t index = PositionOf(section);
  TSection* found = nullptr;
  for (;;) {
    TSection* at = FSections[size_t(index)].get();
    if (at == hint.Section) {
      found = hint.PageSection;
      break;
    }
    if (index == 0 || !IsContinuous(*FSections[size_t(index - 1)])) {
      found = at;
      break;
    }
    --index;
  }
  hint = {&section, found};
  return *found;
}

// Page numbers out of range are clamped to the nearest page. Without pages, or on a page with no
// section set, the first section answers.
TSection& TDoc::SectionOfPage(int32_t page) {
  if (FPages.empty()) return *FSections.front();
  page = std::clamp(page, 0, int32_t(FPages.size()) - 1);
  TSection* section = FPages[size_t(page)]->Section;
  return section ? *section : *FSections.front();
}

// The ends may come in either order. The list follows the order of FSections and includes both end
// sections.
std::vector<TSection*> TDoc::ListSectionsInRange(const TDocRange& range) {
  int32_t first = PositionOf(SectionOfPar(range.Start.Par));
  int32_t last = PositionOf(SectionOfPar(range.Finish.Par));
  if (first > last) std::swap(first, last);
  std::vector<TSection*> list;
  for (int32_t i = first; i <= last; ++i) list.push_back(FSections[size_t(i)].get());
  return list;
}

// Marking positions first lists a section once even if several ranges touch it, and keeps document
// order whatever the order of the ranges.
std::vector<TSection*> TDoc::ListSectionsInFragment(const TCompoundFragment& fragment) {
  std::vector<bool> touched(FSections.size());
  for (int32_t i = 0; i < fragment.Count(); ++i)
    for (TSection* section : ListSectionsInRange(fragment.GetRange(i))) touched[size_t(PositionOf(*section))] = true;
  std::vector<TSection*> list;
  for (size_t i = 0; i < touched.size(); ++i)
    if (touched[i]) list.push_back(FSections[i].get());
  return list;
}

TColumnSettings TDoc::GetSectionFormat() {
  const TCompoundFragment& selection = *FSelection;
  if (selection.IsSingleEmpty()) return SectionOfPar(FCaret.Par).Format;
  TColumnSettings merged{};
  bool first = true;
  for (int32_t i = 0; i < selection.Count(); ++i) {
    const TDocRange& range = selection.GetRange(i);
    std::vector<TSection*> sections;
    if (StoryOfPar(range.Start.Par) == Story::Main) {
      sections = ListSectionsInRange(range);
    } else {
      // Outside the main story the sections between two ends mean nothing, so the section of the
      // range's start stands for the whole range.
      sections.push_back(&SectionOfPar(range.Start.Par));
    }
    for (const TSection* section : sections) {
      if (first) {
        merged = section->Format;
        first = false;
      } else {
        MergeSectionFormat(merged, section->Format);
      }
    }
  }
  return merged;
}

TPageParams TDoc::GetCaretPageParams() { return PageSectionOfPar(FCaret.Par).PageParams; }

// A null section updates all of them. Page numbers count from 0, and a section found on no page
// keeps the largest int32_t as its first page and UndefValue as its last.
void TDoc::UpdateSectionPageSpans(TSection* section) {
  UpdateSections();
  std::vector<TSection*> chosen;
  for (auto& own : FSections) {
    if (section && own.get() != section) continue;
    own->FirstPageNumber = std::numeric_limits<int32_t>::max();
    own->LastPageNumber = UndefValue;
    chosen.push_back(own.get());
  }
  // The first line of every box that holds lines decides which sections stand on the page;
  // header and footer lines belong to no section's range and count for none.
  for (size_t i = 0; i < FPages.size(); ++i) {
    const int32_t number = int32_t(i);
    std::vector<const TBox*> pending{FPages[i].get()};
    while (!pending.empty()) {
      const TBox* box = pending.back();
      pending.pop_back();
      for (const TBox* child : box->Children) pending.push_back(child);
      const TLine* first = nullptr;
      for (const TLine* line : box->Lines) {
        if (line && line->Par) {
          first = line;
          break;
        }
      }
      if (!first) continue;
      const int32_t par = first->Par->Index();
      for (TSection* s : chosen) {
        if (par < s->FirstPar() || par > s->LastPar()) continue;
        s->FirstPageNumber = std::min(s->FirstPageNumber, number);
        // UndefValue is tested apart so that the marker does not enter the maximum. A section met
        // on pages 2, 3 and 4 ends with 2 and 4.
        s->LastPageNumber = s->LastPageNumber == UndefValue ? number : std::max(s->LastPageNumber, number);
      }
    }
  }
}

// Widens the range to whole groups of sections that share pages. If section 0 to 3 ends in a
// continuous break and 4 to 6 does not, a range within paragraph 5 grows to paragraphs 0 to 6.
// Offsets are copied unchanged.
TDocRange TDoc::ExpandRangeToSectionGroup(const TDocRange& range) {
  TDocRange expanded = range;
  expanded.Start.Par = PageSectionOfPar(range.Start.Par).FirstPar();
  int32_t index = PositionOf(SectionOfPar(range.Finish.Par));
  while (index < SectionCount() - 1 && IsContinuous(*FSections[size_t(index)])) ++index;
  expanded.Finish.Par = FSections[size_t(index)]->LastPar();
  return expanded;
}

void TDoc::AddScope(std::vector<TApplyToScopeItem>& list, int32_t scope) const {
  for (const auto& item : list)
    if (item.Scope == scope) return;
  list.push_back({ScopeTexts[scope], scope});
}

bool TDoc::RangeInNoteStory(const TDocRange& range) const {
  for (int32_t par : {range.Start.Par, range.Finish.Par}) {
    const int32_t story = StoryOfPar(par);
    if (story == Story::Footnotes || story == Story::Endnotes) return true;
  }
  return false;
}

// The final character of the last paragraph need not be selected: with a length of 5, a finish
// offset of 4 is enough.
bool TDoc::IsWholeMainStory(const TDocRange& range) const {
  const int32_t last = StoryLastPar(Story::Main);
  if (range.Start.Par != 0 || range.Start.Offset != 0) return false;
  return range.Finish.Par > last || (range.Finish.Par == last && range.Finish.Offset >= Par(last).Length() - 1);
}

// The order of the AddScope calls matters, because the first entry becomes the choice when the
// caller's choice is replaced.
std::vector<TApplyToScopeItem> TDoc::ListApplyToScopes(int32_t dialogKind, int32_t& chosen) {
  std::vector<TApplyToScopeItem> list;
  const TCompoundFragment& selection = *FSelection;
  const bool hasSelection = !selection.IsSingleEmpty();
  const bool severalSections = SectionCount() > 1;
  if (hasSelection) {
    if (FEditedArea) {
      AddScope(list, ApplyToScope::ThisSection);
    } else if (selection.Count() > 1) {
      if (dialogKind == 1 || dialogKind == 2) {
        bool inNote = false;
        for (int32_t i = 0; i < selection.Count() && !inNote; ++i) inNote = RangeInNoteStory(selection.GetRange(i));
        if (severalSections && !inNote) AddScope(list, ApplyToScope::SelectedSections);
        if (!inNote) AddScope(list, ApplyToScope::SelectedText);
      }
    } else {
      const TDocRange& range = selection.GetRange(0);
      const bool inNote = RangeInNoteStory(range);
      const bool textAsForOneSection = !inNote && !IsWholeMainStory(range);
      if (!severalSections) {
        if (textAsForOneSection) AddScope(list, ApplyToScope::SelectedText);
      } else if (&SectionOfPar(range.Start.Par) == &SectionOfPar(range.Finish.Par)) {
        if (!inNote) AddScope(list, ApplyToScope::SelectedText);
        AddScope(list, ApplyToScope::ThisSection);
      } else {
        if (!inNote) AddScope(list, ApplyToScope::SelectedSections);
        if (textAsForOneSection) AddScope(list, ApplyToScope::SelectedText);
      }
    }
    AddScope(list, ApplyToScope::WholeDocument);
  } else {
    if (severalSections) AddScope(list, ApplyToScope::ThisSection);
    AddScope(list, ApplyToScope::WholeDocument);
    const int32_t last = StoryLastPar(Story::Main);
    const bool atStart = FCaret.Par == 0 && FCaret.Offset == 0;
    const bool atEnd = FCaret.Par == last && FCaret.Offset >= Par(last).Length() - 1;
    if (!FEditedArea && !atStart && !atEnd) AddScope(list, ApplyToScope::PointForward);
  }
  // Both branches above add the whole document, so the list has a first entry. A choice of the
  // whole document gives way to it when there is a selection or more than one section.
  if (chosen == ApplyToScope::FirstOffered ||
      (chosen == ApplyToScope::WholeDocument && (hasSelection || severalSections)))
    chosen = list.front().Scope;
  return list;
}

// With stale spans the work is left to UpdateSections, which calls this method again once the flag
// is clear.
void TDoc::CalcLargestPageSize() {
  if (HasState(DocState::SectionsDirty)) {
    UpdateSections();
    return;
  }
  TPageMetrics& metrics = FView.PageMetrics();
  // Starting afresh lets the maxima shrink after a large page is gone. Each is taken on its own,
  // so pages of 600 by 800 and 800 by 600 give 800 by 800.
  metrics = TPageMetrics{};
  for (size_t i = 0; i < FSections.size(); ++i) {
    // A section after a continuous break shares the pages of the one before.
    if (i > 0 && IsContinuous(*FSections[i - 1])) continue;
    const TPageParams& page = FSections[i]->PageParams;
    metrics.PageWidth = std::max(metrics.PageWidth, page.PageWidth);
    metrics.TextWidth = std::max(metrics.TextWidth, page.PageWidth - page.LeftMargin - page.RightMargin);
    metrics.PageHeight = std::max(metrics.PageHeight, page.PageHeight);
    metrics.PageWidthPx = std::max(metrics.PageWidthPx, page.PageWidthPx);
    metrics.PageHeightPx = std::max(metrics.PageHeightPx, page.PageHeightPx);
    metrics.PageWidthZoomed = std::max(metrics.PageWidthZoomed, page.PageWidthZoomed);
    metrics.PageHeightZoomed = std::max(metrics.PageHeightZoomed, page.PageHeightZoomed);
    metrics.MaxTextWidth = std::max(metrics.MaxTextWidth, page.TextWidth);
  }
}

}  // namespace tessarin
