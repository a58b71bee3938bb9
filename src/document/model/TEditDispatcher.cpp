#include "document/model/TEditDispatcher.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "document/editing/ListNumbering.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/FieldInstructions.h"
#include "document/model/IEditingServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TSubOperation.h"
#include "foundation/Errors.h"
#include "foundation/TOptions.h"

namespace tessarin {

const char* const ShrinkPageCountFailedText = "Cannot shrink page count.";
const char* const NoHeadingsForTocText =
    "Tessarin found no paragraph associated with \"Heading\" styles in this document.\r"
    "The Table Of Contents for this document could not be created.\r\r"
    "Note: Tessarin scans for \"Heading\" styles starting from current cursor position\r"
    "down to end of documents, or till another Table Of Contents is encountered.\r"
    "You might need to re-position the cursor to a proper location,\r"
    "or create \"Heading\" style associations for this document.";
const char* const SelectDuplicatesText =
    "The current selection includes several paragraphs with identical text. Would you like Tessarin to select all "
    "the duplicate items?";
const char* const RemoveTocBookmarksText =
    "Tessarin is removing a Table of Contents.\r\rWould you like the corresponding bookmarks to be removed too?";

namespace {

ILayoutUpdate* InstalledLayout = nullptr;
IEditingServices* InstalledServices = nullptr;

// Runs of the index action in the chain of follow-ups under way.
int32_t IndexRound = 0;

constexpr uint32_t FormatWithoutSelectionOption = 128;

struct TRegisteredBody {
  TOperationBody Body;
  TBodyAvailable Available;
};

std::array<TRegisteredBody, OperationTypeCount>& Bodies() {
  static std::array<TRegisteredBody, OperationTypeCount> bodies;
  return bodies;
}

ILayoutUpdate& Layout(const char* need) {
  if (InstalledLayout) return *InstalledLayout;
  throw TNotAvailable(need);
}

IEditingServices& Services(const char* need) {
  if (InstalledServices) return *InstalledServices;
  throw TNotAvailable(need);
}

void RequestRefresh() {
  if (IDocManagement* management = DocServices().Management) management->RequestRefresh();
}

TOperationKind KindOf(uint8_t type, const TOperationParams& params, const TBodyResult& result) {
  switch (type) {
    case otResetFormatToStyle: {
      const auto* fontFlag = params.Get<uint8_t>(2);
      return fontFlag && *fontFlag != 0 ? okFontFormat : okFormatParagraph;
    }
    case otAdjustParagraphAttribute: {
      const auto* pair = params.Get<uint8_t>(2);
      return pair && (*pair == 6 || *pair == 7) ? okLists : okFormatParagraph;
    }
    case otFormatDocumentStyles:
      return result.Kind >= 0 ? TOperationKind(result.Kind) : okApplyStyle;
    case otConvertText: {
      const auto* mode = params.Get<uint8_t>(2);
      return TOperationKind(okConvertKeyboardLayout + (mode ? std::min<uint8_t>(*mode, 6) : 0));
    }
    default:
      return DefaultOperationKind(type);
  }
}

bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  const auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

TField* FindBookmark(TDoc& doc, std::u16string_view name) {
  for (const TBookmarkName& entry : doc.FieldIndex().SortedBookmarkNames())
    if (entry.Field && SameNameIgnoringCase(entry.Field->Instruction, name)) return entry.Field;
  return nullptr;
}

std::u16string Widen(const std::string& text) {
  std::u16string wide;
  for (char c : text) wide += char16_t(static_cast<unsigned char>(c));
  return wide;
}

// The index entries with the pages they stand on, sorted so that two lists compare member by
// member.
std::vector<TIndexEntryPage> LocateIndexEntries(TDoc& doc) {
  ILayoutUpdate& layout = Layout("pagination");
  layout.PaginateAll(doc);
  std::vector<TIndexEntryPage> entries;
  for (TField* field : doc.FieldIndex().RefreshIndexEntryList(false, nullptr)) {
    TDocRange range;
    if (!doc.FieldIndex().GetFieldRange(*field, range)) continue;
    TDocPos pos = range.Start;
    layout.LocatePosition(doc, pos);
    entries.push_back({field, pos.Page});
  }
  std::sort(entries.begin(), entries.end(),
            [](const TIndexEntryPage& a, const TIndexEntryPage& b) { return std::less<TField*>()(a.Field, b.Field); });
  return entries;
}

// Type 81: the body gets the entries with their pages before it ran; true when its insertion
// moved entries to other pages.
bool RunIndexBody(TDoc& doc, const TOperationBody& body, const TOperationParams& params, TBodyResult& result) {
  const bool tempView = doc.View().ViewMode() != 0;
  if (tempView) doc.View().SetTempViewMode(doc.ViewHost(), 0);
  std::vector<TIndexEntryPage> before = LocateIndexEntries(doc);
  TOperationParams withEntries{params.Slot(0), &before};
  body(doc, withEntries, result);
  // The pages are laid out again before the post-change update renumbers the lists: a list
  // item the index moved would be placed, here and in the view that comes back, without the
  // label it is about to get, and keep those lines once it has it.
  if (doc.HasState(EditState::ListsDirty)) {
    RenumberLists(doc);
    doc.SetState(EditState::ListsDirty, false);
  }
  const bool moved = LocateIndexEntries(doc) != before;
  if (tempView) doc.View().RestoreViewMode(doc.ViewHost());
  ILayoutUpdate& layout = Layout("page arrangement");
  layout.ArrangePages(doc);
  layout.RepaintAll(doc);
  return moved;
}

// Type 39: the bookmarks that belong to the table of contents at the selection: those its
// hyperlinks lead to and those spanning exactly its range.
std::vector<TField*> TocBookmarks(TDoc& doc) {
  std::vector<TField*> bookmarks;
  TFieldIndex& index = doc.FieldIndex();
  const TFieldsAtSelection& atSelection = index.CollectFieldsAtSelection(AnyFieldType);
  if (atSelection.Tocs.empty()) return bookmarks;
  TDocRange tocRange;
  if (!index.GetFieldRange(*atSelection.Tocs.front(), tocRange)) return bookmarks;
  const auto add = [&](TField* bookmark) {
    if (bookmark && std::find(bookmarks.begin(), bookmarks.end(), bookmark) == bookmarks.end())
      bookmarks.push_back(bookmark);
  };
  for (TField* field : index.FieldList()) {
    TDocRange range;
    if (!index.GetFieldRange(*field, range)) continue;
    if (field->Class == FieldClass::Field && field->Type == FieldTypeCode::Hyperlink &&
        PosInRange(range.Start, tocRange)) {
      const THyperlinkInstruction link = ParseHyperlinkInstruction(field->Instruction);
      if (link.URL.empty() && !link.Bookmark.empty()) add(FindBookmark(doc, Widen(link.Bookmark)));
    } else if (field->Class == FieldClass::Bookmark && SameRange(range, tocRange)) {
      add(field);
    }
  }
  return bookmarks;
}

void RunBody(TDoc& doc, uint8_t type, const TOperationParams& params, TBodyResult& result, bool& indexMoved) {
  const TOperationBody& body = Bodies()[type].Body;
  switch (type) {
    case otTypeFragment:
    case otTypeText:
      UpdateTypingFormat(doc, doc.Caret(), false);
      break;
    case otRemoveBookmark:
      doc.FieldIndex().Refresh();
      break;
    case otConvertText:
      doc.SetState(EditState::PaintingDeferred, false);
      break;
    case otBuildIndex:
      indexMoved = RunIndexBody(doc, body, params, result);
      return;
    default:
      break;
  }
  if (type == otPasteFromClipBank) {
    TPushedState keepNext(doc.State(), EditState::OvertypeKeepsNext);
    body(doc, params, result);
  } else if (type == otDeleteFragments) {
    TPushedState wholeCells(doc.State(), EditState::EmptyWholeCells);
    body(doc, params, result);
  } else {
    body(doc, params, result);
  }
}

// One more dispatcher run that undo takes back together with the one before it.
// The follow-up's own operation is the one after the newest done operation before the call:
// a follow-up may have follow-ups of its own, which are newer still.
void FollowUp(TDoc& doc, uint8_t type, const TOperationParams& params, uint8_t kind) {
  const int32_t committedAt = doc.UndoIndex() + 1;
  doc.SetKindOverride(kind);
  doc.PerformOperation(type, params);
  // An override that no commit consumed must not rename the user's next action.
  doc.SetKindOverride(NoKindOverride);
  if (doc.HasState(EditState::LastOperationCommitted)) {
    doc.UndoList().Operation(committedAt).GroupedWithPrevious = true;
  } else {
    doc.SetState(EditState::LastOperationCommitted, true);
  }
}

void TocFollowUp(TDoc& doc) {
  TFieldIndex& index = doc.FieldIndex();
  TDocPos at = doc.Caret();
  // The character before the caret; behind a new table that is the table's last mark.
  if (at.Offset == 0 && at.Par > 0) {
    at.Par -= 1;
    at.Offset = std::max(doc.Par(at.Par).Length() - 1, 0);
  } else {
    at.Offset = std::max(at.Offset - 1, 0);
  }
  TDocRange tocRange;
  if (!index.FindFieldAt(at, &tocRange, TFieldTypeSet(), FieldTypeCode::Toc)) return;
  std::vector<TField*> fields;
  index.GetFieldsInRange(tocRange, fields);
  for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
    TField* field = *it;
    if (field->Class != FieldClass::Field || field->Type != FieldTypeCode::PageRef) continue;
    if (TField* bookmark = FindBookmark(doc, ParseRefInstruction(field->Instruction).Bookmark)) {
      TDocRange range;
      if (index.GetFieldRange(*bookmark, range)) Layout("pagination").PaginateToParagraph(doc, range.Start.Par);
    }
    TFieldTypeSet types;
    types.set(FieldTypeCode::PageRef);
    FollowUp(doc, otUpdateFields, {nullptr, &tocRange, &types}, okTableOfContents);
    return;
  }
}

void FieldFollowUp(TDoc& doc, TField& field) {
  TDocRange range;
  if (!doc.FieldIndex().GetFieldRange(field, range)) return;
  TFieldTypeSet types;
  if (field.Type < types.size()) types.set(field.Type);
  FollowUp(doc, otUpdateFields, {nullptr, &range, &types}, okInsertField);
  if (!doc.FieldIndex().GetFieldRange(field, range)) return;
  TUndoList& list = doc.UndoList();
  if (list.Count() > 0) list.Operation(list.Count() - 1).CaretAfter = range.Finish;
  Layout("caret placement").SetCaretAt(doc, range.Finish);
}

void SymbolFollowUp(TDoc& doc, TCharFormat format) {
  uint32_t& flags = Options().Edit.Flags;
  const uint32_t saved = flags;
  flags &= ~FormatWithoutSelectionOption;
  uint8_t noFlags = 0;
  try {
    FollowUp(doc, otFormatFont, {&doc.Selection(), nullptr, &format, &noFlags}, okInsertSymbol);
  } catch (...) {
    flags = saved;
    throw;
  }
  flags = saved;
}

void PageNumbersFollowUp(TDoc& doc) {
  int32_t first = 0;
  int32_t last = 0;
  if (doc.EditedHeaderFooter()) {
    const TSection& section = doc.SectionOfPage(doc.EditedHeaderFooterPage());
    first = section.FirstPar();
    last = section.LastPar();
  } else if (!doc.Selection().IsSingleEmpty()) {
    const TDocRange selected = doc.Selection().GetRange(0);
    first = doc.SectionOfPar(selected.Start.Par).FirstPar();
    last = doc.SectionOfPar(selected.Finish.Par).LastPar();
  } else {
    const TSection& section = doc.SectionOfPar(doc.Caret().Par);
    first = section.FirstPar();
    last = section.LastPar();
  }
  TDocRange range;
  MakeDocRange(first, 0, last, std::max(doc.Par(last).Length() - 1, 0), range);
  TFieldTypeSet types;
  types.set(FieldTypeCode::Page);
  types.set(FieldTypeCode::PageRef);
  FollowUp(doc, otUpdateFields, {nullptr, &range, &types}, okPageNumbers);
}

void SelectDuplicates(TDoc& doc, const TOperationParams& params) {
  const int32_t first = std::max(params.Ref<int32_t>(0), 0);
  const int32_t last = std::min(params.Ref<int32_t>(1), doc.ParCount() - 1);
  std::vector<int32_t> duplicates;
  for (int32_t p = first + 1; p <= last; ++p) {
    const TPar& a = doc.Par(p - 1);
    const TPar& b = doc.Par(p);
    if (a.Length() == b.Length() && std::memcmp(a.Plain().Data(), b.Plain().Data(), size_t(a.Length())) == 0)
      duplicates.push_back(p);
  }
  if (duplicates.empty()) return;
  if (!Services("messages").ConfirmOptional(SelectDuplicatesMessage, SelectDuplicatesText)) return;
  MakeDocPos(duplicates.front(), 0, doc.Caret());
  TCompoundFragment& selection = doc.Selection();
  selection.SetCount(int32_t(duplicates.size()));
  for (size_t i = 0; i < duplicates.size(); ++i) {
    TDocRange& range = selection.GetRange(int32_t(i));
    range = NullRange;
    MakeDocRange(duplicates[i], 0, duplicates[i], doc.Par(duplicates[i]).Length(), range);
  }
  selection.Normalize();
  UpdateCurrentFormat(doc);
  RequestRefresh();
  Layout("window painting").RepaintAll(doc);
}

// Further dispatcher runs that undo takes back with the action; the spell check restarts
// instead after font and language changes.
void RunFollowUps(TDoc& doc, uint8_t type, const TOperationParams& params, const TBodyResult& result,
                  const TCharFormat& formatBefore, const std::vector<TField*>& tocBookmarks, bool indexMoved) {
  switch (type) {
    case otFormatFont:
    case otChangeDefaultLanguage:
      RestartSpellcheck(doc);
      break;
    case otBuildTableOfContents:
      if (result.Count > 0) TocFollowUp(doc);
      break;
    case otRemoveTocFields:
      if (!tocBookmarks.empty() &&
          Services("messages").ConfirmOptional(RemoveTocBookmarksMessage, RemoveTocBookmarksText)) {
        for (TField* bookmark : tocBookmarks) {
          // The bookmark action takes the 8-bit name, as the bookmark-name list holds it.
          std::string name;
          for (char16_t c : bookmark->Instruction) name += char(c);
          FollowUp(doc, otRemoveBookmark, {&name}, okRemoveFields);
        }
      }
      break;
    case otInsertField:
      if (result.Field) FieldFollowUp(doc, *result.Field);
      break;
    case otInsertSymbol:
      SymbolFollowUp(doc, formatBefore);
      break;
    case otFormatPageNumbers:
      PageNumbersFollowUp(doc);
      break;
    case otSplitCells:
      FollowUp(doc, otDistributeRowsEvenly, {}, okFormatTable);
      break;
    case otBuildIndex:
      if (indexMoved && IndexRound + 1 < MaxIndexRounds) {
        doc.Caret().Par = std::max(doc.Caret().Par - 1, 0);
        doc.Caret().Offset = std::max(doc.Par(doc.Caret().Par).Length() - 1, 0);
        doc.Selection().Clear();
        ++IndexRound;
        try {
          FollowUp(doc, otBuildIndex, params, okIndex);
        } catch (...) {
          --IndexRound;
          throw;
        }
        --IndexRound;
      }
      break;
    default:
      break;
  }
}

void RunAfterEffects(TDoc& doc, uint8_t type, const TOperationParams& params, const TBodyResult& result) {
  switch (type) {
    case otFormatFont:
    case otAdjustFontAttribute:
    case otResetFormatToStyle:
      if (doc.HasState(EditState::FormatSetAtCaret)) {
        if (InstalledLayout) InstalledLayout->RecreateCaretIfShown(doc);
        RequestRefresh();
      }
      break;
    case otShrinkPageCount:
      if (!result.Done) {
        Layout("window painting").RepaintAll(doc);
        Services("messages").ShowInformation(ShrinkPageCountFailedText);
      }
      break;
    case otPasteFragment:
    case otMoveOrCopyFragment:
      if (!doc.HasState(EditState::KeepStatusMessage) && InstalledServices) InstalledServices->ClearStatusMessage();
      break;
    case otSortParagraphs:
      if (result.Done) SelectDuplicates(doc, params);
      break;
    case otBuildTableOfContents:
      if (result.Count == 0) Services("messages").ShowInformation(NoHeadingsForTocText);
      break;
    default:
      break;
  }
}

}  // namespace

ILayoutUpdate* LayoutUpdate() { return InstalledLayout; }
void SetLayoutUpdate(ILayoutUpdate* layout) { InstalledLayout = layout; }
IEditingServices* EditingServices() { return InstalledServices; }

namespace {
int32_t InternalTransfers = 0;
}  // namespace

TInternalTransfer::TInternalTransfer() { ++InternalTransfers; }
TInternalTransfer::~TInternalTransfer() { --InternalTransfers; }
bool TInternalTransfer::Running() { return InternalTransfers > 0; }
void SetEditingServices(IEditingServices* services) { InstalledServices = services; }

void RegisterOperationBody(uint8_t type, TOperationBody body, TBodyAvailable available) {
  if (type >= OperationTypeCount) throw std::out_of_range("edit action " + std::to_string(type));
  const bool present = body != nullptr;
  Bodies()[type] = {std::move(body), present ? std::move(available) : nullptr};
}

bool HasOperationBody(uint8_t type) {
  if (type >= OperationTypeCount) return false;
  const TRegisteredBody& entry = Bodies()[type];
  return entry.Body != nullptr && (!entry.Available || entry.Available());
}

void TDoc::PerformOperation(uint8_t type, const TOperationParams& params) {
  // A feature that is not built must not reach the sensitive operation: refused here, the
  // document is untouched and the user is told, instead of being offered an emergency save.
  if (type < OperationTypeCount && !HasOperationBody(type))
    throw TNotAvailable(std::string(OperationKindName(DefaultOperationKind(type))));
  TBodyResult result;
  {
    // An exception leaves the sensitive operation open: the top level then offers an emergency
    // save of the document and closes it.
    TSensitiveOperation sensitive(*this);
    bool allowScroll = !OperationKeepsView(type);
    SetState(EditState::DispatcherRunning, true);
    SetState(EditState::PaintingDeferred, true);
    SetState(EditState::LastOperationCommitted, false);
    SetState(EditState::MessageShown, false);
    if (!HasState(EditState::KeepSelectionMark)) SetState(EditState::SelectionMark, false);
    if (InstalledServices && !TInternalTransfer::Running()) InstalledServices->ForgetFastNavigationReturn(*this);

    // A body that leaves caret and selection alone must find the caret where it is now, not where
    // the last action left it (the user may have moved it since), nor what an empty run recorded.
    const bool outermost = CurrentOperation() == nullptr;
    auto operation = std::make_unique<TOperation>(*this, okOperation);
    BeginOperation(operation.get());
    if (outermost) {
      FPostActions.Reset();
      FPostActions.Caret = FCaret;
    }
    const TCharFormat formatBefore = FCurCharFormat;
    std::vector<TField*> tocBookmarks;
    bool indexMoved = false;
    try {
      if (type < OperationTypeCount) {
        if (type == otRemoveTocFields) tocBookmarks = TocBookmarks(*this);
        RunBody(*this, type, params, result, indexMoved);
        operation->Kind = KindOf(type, params, result);
      }
    } catch (...) {
      EndOperation();
      throw;
    }
    EndOperation();
    if (HasState(EditState::RulerPaintRequested) && InstalledLayout) InstalledLayout->RefreshRulers(*this);

    if (operation->IsEmpty() || IsHidden()) {
      operation.reset();
    } else {
      operation->Finish();
      {
        TPushedState view(State(), EditState::NoCaretScroll, !allowScroll || HasState(EditState::NoCaretScroll));
        ApplyPostActions();
      }
      if (FKindOverride != NoKindOverride) {
        operation->Kind = FKindOverride;
        FKindOverride = NoKindOverride;
      }
      CommitOperation(std::move(operation));
      SetState(EditState::LastOperationCommitted, true);
      SetState(EditState::UnchangedSinceLoad, false);
      RunFollowUps(*this, type, params, result, formatBefore, tocBookmarks, indexMoved);
      SetState(EditState::LastOperationCommitted, true);
    }
  }

  SetState(EditState::DispatcherRunning, false);
  SetState(EditState::RulerPaintRequested, false);
  SetState(EditState::PaintingDeferred, false);

  RunAfterEffects(*this, type, params, result);
  if (HasState(EditState::MessageShown) && InstalledLayout) InstalledLayout->RecreateCaretIfShown(*this);
}

bool TDoc::IsMouseOperationActive() {
  if (!InstalledLayout || !FWindow) return false;
  return (InstalledLayout->MouseState(*this) & MouseOperationMask) != 0 || InstalledLayout->RulerDragging(*this);
}

bool TDoc::IsMouseCaptureActive() {
  if (!InstalledLayout || !FWindow) return false;
  return (InstalledLayout->MouseState(*this) & MouseCaptureMask) != 0 || InstalledLayout->RulerDragging(*this);
}

}  // namespace tessarin
