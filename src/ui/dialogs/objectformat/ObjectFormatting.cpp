/*
 * Carries the answers of the format dialogs into the document as operations. Each command reads
 * the current format at the selection, hands a copy to a dialog callback, and performs an
 * operation only if the callback accepts. Pictures and horizontal lines share ChangeObjects, while
 * page numbers reach FormatPageNumbersBody through their operation type; the bodies have to be
 * registered before such an operation is performed. A new horizontal line takes another way and is
 * pasted as RTF.
 */
#include "ui/dialogs/objectformat/ObjectFormatting.h"

#include <algorithm>
#include <memory>

#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/TOperationType.h"
#include "document/model/TSection.h"
#include "document/model/TSectionSubOperations.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/ObjectFormatting.h"
#include "document/editing/Paste.h"
#include "foundation/TMemory.h"
#include "foundation/TOptions.h"
#include "ui/dialogs/objectformat/HorzLineForm.h"

namespace tessarin {

namespace {

// The undo step of what runs while this lives is named for horizontal lines.
struct TKindOverride {
  TDoc& Doc;
  TKindOverride(TDoc& doc, uint8_t kind) : Doc(doc) { Doc.SetKindOverride(kind); }
  // Resets to no override and not to the value before, so two of these must not be nested on one
  // document. Running in the destructor, the reset also happens when the operation throws. Copies
  // are forbidden because each would reset the document again.
  ~TKindOverride() { Doc.SetKindOverride(NoKindOverride); }
  TKindOverride(const TKindOverride&) = delete;
  TKindOverride& operator=(const TKindOverride&) = delete;
};

// Only the first range of a selection counts. Without one the result is an empty range with both
// ends at the caret.
TDocRange SelectionOrCaret(const TDoc& doc) {
  if (HasSelection(doc) && doc.Selection().Count() > 0) return doc.Selection().GetRange(0);
  return {doc.Caret(), doc.Caret()};
}

// Reads the slots by position and type, so they must match what FormatPageNumbersAtSelection
// passes: a uint8_t kind, then an int32_t start.
void FormatPageNumbersBody(TDoc& doc, const TOperationParams& params, TBodyResult&) {
  const TDocRange range = SelectionOrCaret(doc);
  auto op = std::make_unique<TFormatPageNumberOperation>(doc, params.Ref<uint8_t>(0), params.Ref<int32_t>(1), range);
  // Must come before the next line, which moves the operation away and leaves op null.
  op->Swap();
  doc.AddSubOperation(std::move(op));
  PostActionsKeepPlace(doc);
}

// Only the objects whose parameters change go into the operation.
bool ChangeObjects(TDoc& doc, const std::vector<TDocObject*>& objects, const std::vector<TDocObjFormatParams>& params) {
  std::vector<TObjectFormatChange> changes;
  // Objects and parameters are paired by index, and the shorter of the two vectors ends the loop.
  for (size_t i = 0; i < objects.size() && i < params.size(); ++i) {
    if (objects[i]->FormatParams() == params[i]) continue;
    changes.push_back({objects[i], objects[i]->ParIndex(), params[i]});
  }
  // With nothing to change no operation is performed, so confirming an untouched dialog leaves no
  // undo step.
  if (changes.empty()) return false;
  doc.PerformOperation(otFormatObjects, {&changes});
  return true;
}

}  // namespace

// The tests let this be called repeatedly and keep a body that is already installed.
void RegisterObjectFormatBodies() {
  if (!HasOperationBody(otFormatObjects)) RegisterObjectFormattingBody();
  if (!HasOperationBody(otFormatPageNumbers)) RegisterOperationBody(otFormatPageNumbers, FormatPageNumbersBody);
}

// The object at the caret goes to the front because callers treat the first one as the reference:
// the picture dialog compares the others with it, and the line dialog edits its parameters.
std::vector<TDocObject*> SelectedObjectsCaretFirst(TDoc& doc, int32_t kinds) {
  std::vector<IObjectCharacter*> list;
  TFragmentPtr ranges = NewCompoundFragment();
  ranges->SetCount(0);
  GetSelectedObjects(doc, &list, ranges.get(), kinds);
  std::vector<TDocObject*> objects;
  size_t first = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    auto* object = dynamic_cast<TDocObject*>(list[i]);
    if (!object) continue;
    // Ranges belong to the list by index, but first is an index into objects, which falls behind
    // when an entry is skipped. The caret may stand at either end of the object; between two
    // adjacent objects the later one wins.
    if (int32_t(i) < ranges->Count()) {
      const TDocRange& range = ranges->GetRange(int32_t(i));
      if (range.Start.Par == doc.Caret().Par && (range.Start.Offset == doc.Caret().Offset ||
                                                 range.Finish.Offset == doc.Caret().Offset))
        first = objects.size();
    }
    objects.push_back(object);
  }
  // Moves one object and keeps the order of the rest: A, B, C with first at 2 becomes C, A, B.
  if (first > 0) std::rotate(objects.begin(), objects.begin() + std::ptrdiff_t(first), objects.begin() + std::ptrdiff_t(first) + 1);
  return objects;
}

// The parameters are copied in the order of the objects, and the dialog must keep that order.
// False also covers no selected picture and a cancelled dialog.
bool FormatSelectedPictures(TDoc& doc, const TPictureDialog& dialog) {
  const std::vector<TDocObject*> objects = SelectedObjectsCaretFirst(doc, SelectedObjects::Objects);
  if (objects.empty()) return false;
  std::vector<TDocObjFormatParams> params;
  for (TDocObject* object : objects) params.push_back(object->FormatParams());
  if (!dialog(objects, params)) return false;
  return ChangeObjects(doc, objects, params);
}

// Takes the page width less both margins: 12240 with margins of 1440 gives 9360. If the selection
// also touches a section with 12960, the narrowest is 9360 and the widest 12960. Sections are
// updated first because the widths are read from them.
int32_t AvailableLineWidth(TDoc& doc, bool narrowest) {
  doc.UpdateSections();
  const int32_t mainLast = doc.StoryLastPar(Story::Main);
  int32_t chosen = 0;
  bool first = true;
  const auto widen = [&](int32_t par) {
    // A paragraph beyond the main story is clamped to its last paragraph and so uses the last
    // section's page.
    const TPageParams& page = doc.SectionOfPar(std::clamp(par, 0, mainLast)).PageParams;
    const int32_t width = page.PageWidth - page.LeftMargin - page.RightMargin;
    // The first width is taken as it is; otherwise the initial 0 would win every comparison for
    // the narrowest.
    chosen = first ? width : narrowest ? std::min(chosen, width) : std::max(chosen, width);
    first = false;
  };
  if (HasSelection(doc)) {
    for (int32_t r = 0; r < doc.Selection().Count(); ++r) {
      const TDocRange& range = doc.Selection().GetRange(r);
      for (int32_t p = std::min(range.Start.Par, mainLast); p <= std::min(range.Finish.Par, mainLast); ++p) widen(p);
    }
  } else {
    widen(doc.Caret().Par);
  }
  // Keeps the width positive when the margins fill the page or the selection has no ranges.
  return std::max(chosen, 1);
}

// Every selected line receives the complete edited set, not just the values the user changed, so
// the lines are alike afterwards.
bool FormatSelectedHorzLines(TDoc& doc, const std::function<bool(TDocObjFormatParams& params, int32_t width)>& dialog) {
  const std::vector<TDocObject*> lines = SelectedObjectsCaretFirst(doc, SelectedObjects::HorizontalLines);
  if (lines.empty()) return false;
  TDocObjFormatParams edited = lines.front()->FormatParams();
  if (!dialog(edited, AvailableLineWidth(doc, false))) return false;
  std::vector<TDocObjFormatParams> params(lines.size(), edited);
  // Set only after the dialog is confirmed, so it covers this one operation.
  const TKindOverride kind(doc, okHorizontalLine);
  return ChangeObjects(doc, lines, params);
}

// The option flag skips the dialog and inserts the default line directly.
bool InsertHorizontalLine(TDoc& doc, const std::function<bool(TDocObjFormatParams& params, int32_t width)>& dialog) {
  TDocObjFormatParams params = NewHorzLineParams();
  const bool quiet = OptionsExist() && (Options().Internal.Flags & NoHorzLineDialogOption) != 0;
  // A new line must fit the narrowest text it may stand in.
  if (!quiet && !dialog(params, AvailableLineWidth(doc, true))) return false;
  // The line stands in a paragraph of its own: breaks where text is beside it.
  const TDocRange range = SelectionOrCaret(doc);
  const bool textBefore = range.Start.Offset > 0;
  // The last position of a paragraph does not count as text: with a length of 6, an offset of 5 is
  // already the end. The test against ParCount comes first because it guards the access to the
  // paragraph.
  const bool textAfter = range.Finish.Par < doc.ParCount() && range.Finish.Offset < doc.Par(range.Finish.Par).Length() - 1;
  const std::string rtf = HorzLineRtf(params, textBefore, textAfter);
  // The paste record only points to this buffer, so both must live until PerformOperation returns.
  TMemory data;
  for (char c : rtf) data.AppendByte(uint8_t(c));
  TPasteData paste;
  paste.Kind = PasteSource::RtfText;
  paste.Command = PasteCommand;
  paste.RtfData = &data;
  const TKindOverride kind(doc, okHorizontalLine);
  doc.PerformOperation(otPasteFragment, {&paste});
  return true;
}

TPageNumberFormatRecord PageNumberFormatAtSelection(TDoc& doc) {
  doc.UpdateSections();
  const TDocRange range = SelectionOrCaret(doc);
  const TSection& section = doc.SectionOfPar(std::min(range.Start.Par, doc.StoryLastPar(Story::Main)));
  return {section.PageNumberFormat, section.PageNumberStart};
}

// Confirming without a change returns true but performs no operation, so true does not mean that
// the document changed.
bool FormatPageNumbersAtSelection(TDoc& doc, const std::function<bool(TPageNumberFormatRecord& record)>& dialog) {
  const TPageNumberFormatRecord before = PageNumberFormatAtSelection(doc);
  TPageNumberFormatRecord record = before;
  if (!dialog(record)) return false;
  if (record == before) return true;
  // The operation's body reads this slot as a uint8_t, so the address of the wider record field
  // cannot be passed directly.
  uint8_t kind = uint8_t(record.Kind & 0xFF);
  int32_t start = record.Start;
  doc.PerformOperation(otFormatPageNumbers, {&kind, &start});
  return true;
}

}  // namespace tessarin
