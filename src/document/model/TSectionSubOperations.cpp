/*
 * Changes section settings so that the same step can be undone: most operations hold the other set
 * of values and exchange it with the sections' present one in Swap, so a second Swap restores the
 * first state. Operations built from a range list its sections once, at creation, and keep
 * parallel stored records by index. Each Swap also marks the layout from the earliest paragraph it
 * affects, or resets the pages, and several report that section information changed.
 * TAssignSectOperation differs: its Execute copies and its Swap only restores.
 */
#include "document/model/TSectionSubOperations.h"

#include <algorithm>
#include <utility>

#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/TagObjects.h"
#include "foundation/TTabManager.h"

namespace tessarin {
namespace {

// Returns nullptr for Orientation and Whole; TChangePageParamsOperation::Swap relies on that to
// pick its branch.
int32_t* ModeValue(TPageParams& params, int32_t mode) {
  switch (mode) {
    case PageParamsMode::LeftMargin: return &params.LeftMargin;
    case PageParamsMode::RightMargin: return &params.RightMargin;
    case PageParamsMode::TopMargin: return &params.TopMargin;
    case PageParamsMode::BottomMargin: return &params.BottomMargin;
    case PageParamsMode::HeaderDistance: return &params.HeaderDistance;
    case PageParamsMode::FooterDistance: return &params.FooterDistance;
    default: return nullptr;
  }
}

// Unequal columns store widths and gaps; these are the ones equal columns would have.
void WriteEqualColumns(TColumnSettings& format, const TPageParams& params) {
  // Measured on a copy marked as equal, because the format itself may already be marked as
  // unequal. The clamp keeps the index below MaxColumns, and a negative count writes nothing.
  TColumnSettings equal = format;
  equal.EqualWidth = 1;
  for (int32_t c = 0; c < std::clamp(format.ColumnCount, 0, MaxColumns); ++c) {
    const TColumnBounds bounds = GetColumnBounds(equal, params, c);
    format.Columns[size_t(c)].Width = bounds.Width;
    format.Columns[size_t(c)].Spacing = bounds.Spacing;
  }
}

// The sections' paragraph spans may be out of date after edits, so they are rebuilt before the
// range is matched against them.
std::vector<TSection*> SectionsOfRange(TDoc& doc, const TDocRange& range) {
  doc.UpdateSections();
  return doc.ListSectionsInRange(range);
}

}  // namespace

// Stored begins as copies of the present parameters, so for the margin and distance modes a Swap
// has no effect until the new values are written into it.
TChangePageParamsOperation::TChangePageParamsOperation(TDoc& doc, const TDocRange& range, int32_t mode)
    : TSubOperation(doc), Range(range), Mode(mode), FSections(SectionsOfRange(doc, range)) {
  Stored.reserve(FSections.size());
  for (TSection* section : FSections) Stored.push_back(section->PageParams);
}

void TChangePageParamsOperation::Swap() {
  TDoc& doc = Doc();
  if (Stored.empty()) return;
  // Read before the loop, which replaces the stored records with the old ones.
  const uint8_t mirror = Stored.front().MirrorMargins;
  const uint8_t oddEven = Stored.front().DifferentOddEven;
  // These three pushes are matched by PopStates(3) below; an early return or a further push
  // between them would unbalance the states.
  doc.PushStateOff(EditState::FollowChanges);
  doc.PushState(EditState::NoZoomRepaint);
  doc.PushState(EditState::NoWindowWork);
  for (size_t i = std::min(Stored.size(), FSections.size()); i-- > 0;) {
    TPageParams& current = FSections[i]->PageParams;
    TPageParams& stored = Stored[i];
    if (int32_t* value = ModeValue(current, Mode)) {
      std::swap(*value, *ModeValue(stored, Mode));
    } else if (Mode == PageParamsMode::Orientation) {
      // Undo restores the whole record instead of toggling back, since ValidatePageParams may have
      // altered more than the orientation. The stored record is left as it is, and the next run
      // that is not an undo saves it afresh before toggling.
      if (doc.HasState(EditState::UndoRunning)) {
        current = stored;
        continue;
      }
      stored = current;
      // Width and height trade places only when the page's shape agrees with its orientation
      // value: 12240 by 15840 with orientation 0 becomes 15840 by 12240 with 1. A page with
      // orientation 0 that is already wider than high keeps its measures and only the value flips.
      if ((current.Orientation == 0 && current.PageWidth < current.PageHeight) ||
          (current.Orientation == 1 && current.PageHeight < current.PageWidth))
        std::swap(current.PageWidth, current.PageHeight);
      current.Orientation = current.Orientation == 0 ? 1 : 0;
      ValidatePageParams(current);
    } else {
      std::swap(current, stored);
    }
  }
  doc.ResetPages();
  if (TabManagerExists()) TabManager().ForgetWorkTabs();
  doc.PopStates(3);
  doc.SetState(EditState::SectionsDirty, true);
  doc.SetState(FormatState::PagesResized, true);
  // Mirrored margins and different odd and even pages hold for the whole document, so sections
  // outside the range take the first stored record's values too.
  if (Mode == PageParamsMode::Whole) {
    for (int32_t s = 0; s < doc.SectionCount(); ++s) {
      doc.Section(s).PageParams.MirrorMargins = mirror;
      doc.Section(s).PageParams.DifferentOddEven = oddEven;
    }
  }
  TPostActions& actions = doc.CurrentPostActions();
  actions.ReLayoutStart = 0;
  actions.Selection->Assign(doc.Selection());
}

// Resolves every "keep" value now, against each section's own format, so that Stored holds
// complete records and Swap can exchange them whole.
TFormatSectOperation::TFormatSectOperation(TDoc& doc, const TColumnSettings& format, const TDocRange& range)
    : TSubOperation(doc), FSections(SectionsOfRange(doc, range)) {
  for (TSection* section : FSections) {
    const TColumnSettings& own = section->Format;
    TColumnSettings block = format.ColumnCount != UndefValue ? format : own;
    // A section that starts on another section's page has its columns measured on that page.
    const TPageParams& page = doc.PageSectionOfPar(section->FirstPar()).PageParams;
    if (format.EqualWidth == UndefValue) {
      block.EqualWidth = own.EqualWidth;
    } else if (format.EqualWidth == -1) {
      // With -1, a section of three equal columns stays equal, while a single column or an already
      // unequal section gets explicit widths and EqualWidth 0.
      if (block.ColumnCount > 1 && own.EqualWidth == 1) {
        block.EqualWidth = 1;
      } else {
        block.EqualWidth = 0;
        WriteEqualColumns(block, page);
      }
    } else {
      block.EqualWidth = format.EqualWidth;
      // Going from equal to unequal without a new column count gives no widths to use, so the
      // present equal ones are written out. When a count is given, the widths come with the
      // request.
      if (format.EqualWidth == 0 && format.ColumnCount == UndefValue && own.EqualWidth == 1)
        WriteEqualColumns(block, page);
    }
    block.LineBetween = format.LineBetween == UndefValue ? own.LineBetween : format.LineBetween;
    // The break kind is a single byte, so 255 serves as its "keep" mark.
    block.SectionBreakKind = format.SectionBreakKind == 255 ? own.SectionBreakKind : format.SectionBreakKind;
    Stored.push_back(block);
  }
}

// The sections are in document order, so the front one gives the earliest paragraph to lay out
// again.
void TFormatSectOperation::Swap() {
  if (FSections.empty()) return;
  Doc().MarkLayoutDirty(FSections.front()->FirstPar());
  for (size_t i = 0; i < FSections.size() && i < Stored.size(); ++i) std::swap(FSections[i]->Format, Stored[i]);
  TellSectionInfoChanged(Doc());
}

// The header and footer areas are copied as pointers: both sides then refer to the same fields,
// and no field is duplicated.
TSectFormatting GetSectFormatting(const TSection& section) {
  return {section.Format,          section.PageParams,      section.HeaderFooter, section.PageNumberFormat,
          section.PageNumberStart, section.Footnotes, section.Endnotes};
}

void SetSectFormatting(TSection& section, const TSectFormatting& formatting) {
  section.Format = formatting.Format;
  section.PageParams = formatting.PageParams;
  section.HeaderFooter = formatting.HeaderFooter;
  section.PageNumberFormat = formatting.PageNumberFormat;
  section.PageNumberStart = formatting.PageNumberStart;
  section.Footnotes = formatting.Footnotes;
  section.Endnotes = formatting.Endnotes;
}

// A's formatting is saved by value first, because A is overwritten before B takes it. Running this
// twice restores both sections.
void TExchangeSectFormattingOperation::Swap() {
  Doc().MarkLayoutDirty(0);
  const TSectFormatting a = GetSectFormatting(*A);
  SetSectFormatting(*A, GetSectFormatting(*B));
  SetSectFormatting(*B, a);
}

// The sections are updated first, as FirstPar is only valid after that.
void TAssignSectOperation::MarkDirty() {
  Doc().UpdateSections();
  Doc().MarkLayoutDirty(std::min(Target->FirstPar(), Source->FirstPar()));
}

// Saves the target's formatting before overwriting it, and reads the source anew on each run.
void TAssignSectOperation::Execute() {
  MarkDirty();
  Stored = GetSectFormatting(*Target);
  SetSectFormatting(*Target, GetSectFormatting(*Source));
}

// Restores without saving what it replaces, so repeating the change takes Execute, not a second
// Swap.
void TAssignSectOperation::Swap() {
  MarkDirty();
  SetSectFormatting(*Target, Stored);
}

// Exchanges only the pointers to the areas; the fields themselves are untouched.
void TChangeSectHeadersOperation::Swap() {
  std::swap(Section->HeaderFooter, Areas);
  Doc().UpdateSections();
  Doc().MarkLayoutDirty(Section->FirstPar());
  TellSectionInfoChanged(Doc());
}

// Each section starts with the same new pair; after the first Swap each pair holds that section's
// own old values.
TFormatPageNumberOperation::TFormatPageNumberOperation(TDoc& doc, uint8_t format, int32_t start, const TDocRange& range)
    : TSubOperation(doc), Range(range), FSections(SectionsOfRange(doc, range)) {
  Stored.assign(FSections.size(), {format, start});
}

void TFormatPageNumberOperation::Swap() {
  if (FSections.empty()) return;
  Doc().MarkLayoutDirty(FSections.front()->FirstPar());
  for (size_t i = 0; i < FSections.size() && i < Stored.size(); ++i) {
    TSection& section = *FSections[i];
    const std::pair<int32_t, int32_t> old{section.PageNumberFormat, section.PageNumberStart};
    section.PageNumberFormat = uint8_t(Stored[i].first);
    section.PageNumberStart = Stored[i].second;
    Stored[i] = old;
  }
  TellSectionInfoChanged(Doc());
}

TFormatNotesOperation::TFormatNotesOperation(TDoc& doc, const TCharFormat& footnoteRef, const TCharFormat& endnoteRef,
                                             const TNoteOptions& footnotes, const TNoteOptions& endnotes,
                                             const TDocRange& range)
    : TSubOperation(doc), FootnoteRef(footnoteRef), EndnoteRef(endnoteRef), FSections(SectionsOfRange(doc, range)) {
  StoredFootnotes.assign(FSections.size(), footnotes);
  StoredEndnotes.assign(FSections.size(), endnotes);
}

// Indexes both stored lists by section without a bounds check, so they must keep the length the
// constructor gave them.
void TFormatNotesOperation::Swap() {
  TDoc& doc = Doc();
  bool any = false;
  uint8_t endnotePosition = 0;
  for (size_t i = 0; i < FSections.size(); ++i) {
    TSection& section = *FSections[i];
    // A section that already has these options is passed over; if all are, Changed stays false and
    // no layout is marked.
    if (section.Footnotes == StoredFootnotes[i] && section.Endnotes == StoredEndnotes[i]) continue;
    std::swap(section.Footnotes, StoredFootnotes[i]);
    std::swap(section.Endnotes, StoredEndnotes[i]);
    endnotePosition = section.Endnotes.Position;
    any = true;
  }
  Changed = any;
  if (any) {
    doc.MarkLayoutDirty(0);
    // The position of the last section that changed is given to every section, in and outside the
    // range.
    for (int32_t s = 0; s < doc.SectionCount(); ++s) doc.Section(s).Endnotes.Position = endnotePosition;
  }
  // The reference formats have their own test and do not affect Changed.
  if (!(FootnoteRef == doc.FootnoteRefFormat())) std::swap(FootnoteRef, doc.FootnoteRefFormat());
  if (!(EndnoteRef == doc.EndnoteRefFormat())) std::swap(EndnoteRef, doc.EndnoteRefFormat());
  TellSectionInfoChanged(doc);
}

// NoteType flips between 0 and 1, so a second run undoes the first. The paragraph holding each
// note's reference gets its lines rebuilt, provided the reference exists and its paragraph index
// is within the document.
void TConvertNotesOperation::Swap() {
  TDoc& doc = Doc();
  doc.MarkLayoutDirty(0);
  for (auto it = Notes.rbegin(); it != Notes.rend(); ++it) {
    TField& note = **it;
    note.NoteType = note.NoteType == 0 ? 1 : 0;
    if (note.NoteRef && note.NoteRef->Range.Start.Par >= 0 && note.NoteRef->Range.Start.Par < doc.ParCount())
      doc.Par(note.NoteRef->Range.Start.Par).RebuildLines(false, 0);
  }
}

void TNoteSeparatorOperation::Swap() {
  Doc().MarkLayoutDirty(0);
  const uint8_t old = Doc().NoteSeparators();
  Doc().SetNoteSeparators(Kind);
  Kind = old;
}

// Does nothing when the paragraph carries no section break.
void TChangeSectBreakOperation::Swap() {
  TDoc& doc = Doc();
  TSection* section = TagObject<TSection>(doc.Par(Par).GetSectionBreak());
  if (!section) return;
  std::swap(section->Format.SectionBreakKind, Kind);
  doc.SetState(EditState::SectionsDirty, true);
  // After the exchange the section has the new kind and Kind the old one. From 1 to 2 neither is
  // continuous, so layout restarts at the break's paragraph; from 1 to 0 the sharing of pages
  // changes, so the sections are updated and layout restarts at the section's first paragraph.
  if (section->Format.SectionBreakKind != 0 && Kind != 0) {
    doc.MarkLayoutDirty(Par);
  } else {
    doc.UpdateSections();
    doc.MarkLayoutDirty(doc.SectionOfPar(Par).FirstPar());
  }
  TellSectionInfoChanged(doc);
}

}  // namespace tessarin
