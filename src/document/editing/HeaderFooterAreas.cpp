#include "document/editing/HeaderFooterAreas.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableOfContents.h"
#include "document/model/ContentTags.h"
#include "document/model/PageOpSteps.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDocState.h"
#include "document/model/TField.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "document/model/TTextSubOperations.h"

namespace tessarin {

namespace {

TParFormat AreaParFormat(TDoc& doc, int32_t slot, TParFormat format) {
  const int32_t style = doc.Styles().IndexOfBuiltIn(HeaderFooterStyleId(slot));
  if (style >= 0) format[ParValue::Style] = style;
  return format;
}

// Runs the step as one operation of kind "format sections" that keeps caret and selection.
template <class TStep>
void RunSectionsOperation(TDoc& doc, TStep step) {
  TSensitiveOperation sensitive(doc);
  auto operation = std::make_unique<TOperation>(doc, okFormatSections);
  doc.BeginOperation(operation.get());
  const TDocPos caret = doc.Caret();
  TFragmentPtr selection = NewCompoundFragment();
  selection->Assign(doc.Selection());
  try {
    step();
  } catch (...) {
    doc.EndOperation();
    throw;
  }
  doc.Caret() = caret;
  doc.Selection().Assign(*selection);
  doc.CurrentPostActions().Caret = caret;
  doc.CurrentPostActions().Selection->Assign(*selection);
  doc.EndOperation();
  CommitRecordedOperation(doc, std::move(operation), false);
}

}  // namespace

TField* CreateHeaderFooterArea(TDoc& doc, int32_t slot) {
  auto area = std::make_unique<TField>();
  area->Class = FieldClass::HeaderFooter;
  TField* created = area.get();
  TMemory content;
  AppendTag(content, TagKinds::FieldStart, area->TagRef());
  AppendTag(content, TagKinds::SpecialChar, PlainCode::ParEnd);
  AppendTag(content, TagKinds::FieldEnd, area->TagRef());
  const TParFormat format = AreaParFormat(doc, slot, DefParFormat());
  AppendFragmentSeparator(content, &format);
  TDocPos end;
  MakeDocPos(doc.ParCount(), 0, end);
  TPushedState creating(doc.State(), DocState::CreatingHeaderFooter);
  InsertContentWithObject(doc, content, end, 1, std::move(area));
  return created;
}

TField* CreateSectionHeaderFooter(TDoc& doc, int32_t section, int32_t slot) {
  doc.UpdateSections();
  if (section < 0 || section >= doc.SectionCount() || slot < 0 || slot >= HeaderFooterSlot::Count) return nullptr;
  if (doc.Section(section).HeaderFooter[size_t(slot)]) return nullptr;
  TField* created = nullptr;
  RunSectionsOperation(doc, [&] {
    EnsureHeaderFooterStyles(doc);
    created = CreateHeaderFooterArea(doc, slot);
    TSection& target = doc.Section(section);
    std::array<TField*, HeaderFooterSlot::Count> areas = target.HeaderFooter;
    areas[size_t(slot)] = created;
    SetSectionHeaders(doc, target, areas);
    // Header/footer editing expects the first section to have every area.
    TSection& first = doc.Section(0);
    std::array<TField*, HeaderFooterSlot::Count> firstAreas = first.HeaderFooter;
    bool missing = false;
    for (int32_t s = 0; s < HeaderFooterSlot::Count; ++s) {
      if (firstAreas[size_t(s)]) continue;
      firstAreas[size_t(s)] = CreateHeaderFooterArea(doc, s);
      missing = true;
    }
    if (missing) SetSectionHeaders(doc, first, firstAreas);
  });
  return created;
}

bool DeleteSectionHeaderFooter(TDoc& doc, int32_t section, int32_t slot) {
  doc.UpdateSections();
  if (section < 0 || section >= doc.SectionCount() || slot < 0 || slot >= HeaderFooterSlot::Count) return false;
  TField* area = doc.Section(section).HeaderFooter[size_t(slot)];
  if (!area) return false;
  RunSectionsOperation(doc, [&] {
    TDocRange range;
    const bool found = doc.FieldIndex().GetFieldRange(*area, range);
    TSection& target = doc.Section(section);
    std::array<TField*, HeaderFooterSlot::Count> areas = target.HeaderFooter;
    areas[size_t(slot)] = nullptr;
    SetSectionHeaders(doc, target, areas);
    if (found) DeleteFragments(doc, nullptr, range.Start, DeleteFlag::MayRemoveLastMark, range.Finish);
  });
  return true;
}

}  // namespace tessarin
