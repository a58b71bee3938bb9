/*
 * Runs the browse, bookmark and hyperlink commands through hooks the program supplies, and passes
 * other ids to the next executor. Execute settles the commands that need no document first (browse
 * kind, bookmark order, panel, chooser), then fetches the command document and dispatches the
 * rest. Runs and Execute share the same two tests, so a command whose required hook is empty is
 * reported as not running and throws if executed anyway. The browse kind and the bookmark order
 * live in the program's options, not in this object.
 */
#include "ui/commands/LinkCommands.h"

#include <algorithm>

#include "document/editing/Bookmarks.h"
#include "document/editing/Fields.h"
#include "document/editing/LinkHistory.h"
#include "document/editing/TFieldIndex.h"
#include "document/layout/Caret.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperationType.h"
#include "foundation/Errors.h"
#include "foundation/TOptions.h"
#include "foundation/CodePages.h"
#include "ui/commands/BrowseObjects.h"

namespace tessarin {

const char16_t* const OpenManyLinksText =
    u"Opening multiple hyperlinks at once may take a long time and cause your computer to respond "
    u"slowly.\r\rDo you want to proceed?";

namespace {

constexpr int32_t FindCommand = 3640;
constexpr int32_t CopyCommand = 3340;
constexpr int32_t DeleteCommand = 3200;
constexpr uint32_t BookmarksByNameOption = 0x20000;  // of the internal option flags

// Falls back to Page both without options and for a stored number outside the known kinds, so
// Browse can use the result unchecked.
uint8_t CurrentBrowseKind() {
  if (!OptionsExist()) return BrowseKind::Page;
  const uint8_t kind = Options().Internal.NavObjType;
  return kind < BrowseKind::Count ? kind : uint8_t(BrowseKind::Page);
}

// Puts back the earlier value instead of false, so a nested guard on the same flag does not clear
// it too soon. The destructor also does this when the guarded code throws.
class TFlagGuard {
public:
  explicit TFlagGuard(bool& flag) : FFlag(flag), FOld(flag) { flag = true; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;
  ~TFlagGuard() { FFlag = FOld; }

private:
  bool& FFlag;
  bool FOld;
};

}  // namespace

// Tells only whose id it is; whether the command can run now is OwnRuns' question.
bool TLinkCommands::Handles(int32_t id) {
  switch (id) {
    case LinkCmd::CenterHorizontally:
    case LinkCmd::PreviousObject:
    case LinkCmd::NextObject:
    case LinkCmd::ChooseObject:
    case LinkCmd::PreviousBookmark:
    case LinkCmd::NextBookmark:
    case LinkCmd::GoToBookmark:
    case LinkCmd::NewBookmark:
    case LinkCmd::RenameBookmark:
    case LinkCmd::DeleteBookmark:
    case LinkCmd::SortBookmarksByName:
    case LinkCmd::SortBookmarksByLocation:
    case LinkCmd::LinkToBookmark:
    case LinkCmd::NewBookmarkAlias:
    case LinkCmd::ShowBookmarks:
    case LinkCmd::InsertHyperlink:
    case LinkCmd::EditHyperlink:
    case LinkCmd::OpenHyperlink:
    case LinkCmd::Back:
    case LinkCmd::Forward:
    case LinkCmd::CloseHistory:
    case LinkCmd::SelectHyperlink:
    case LinkCmd::CopyHyperlink:
    case LinkCmd::DeactivateHyperlink:
    case LinkCmd::ConvertHyperlink:
    case LinkCmd::DeleteHyperlink: return true;
    // The kinds are a closed range without cases of their own: 4236 lies between 4230 and 4242 and
    // is handled, 4243 is not.
    default: return id >= LinkCmd::FirstKind && id <= LinkCmd::LastKind;
  }
}

// The hooks tested here are the ones Execute and its helpers call without a check of their own. A
// new command that calls a hook directly needs a case here, or an empty hook throws
// std::bad_function_call.
bool TLinkCommands::OwnRuns(int32_t id) const {
  switch (id) {
    case LinkCmd::ChooseObject: return static_cast<bool>(FHooks.ChooseBrowseObject);
    case LinkCmd::ShowBookmarks: return static_cast<bool>(FHooks.ShowBookmarkList);
    case LinkCmd::NewBookmark:
    case LinkCmd::NewBookmarkAlias: return static_cast<bool>(FHooks.PromptBookmarkName);
    case LinkCmd::GoToBookmark:
    case LinkCmd::RenameBookmark:
    case LinkCmd::DeleteBookmark:
    case LinkCmd::LinkToBookmark: return static_cast<bool>(FHooks.BookmarkPanelRun);
    case LinkCmd::InsertHyperlink:
    case LinkCmd::EditHyperlink: return static_cast<bool>(FHooks.HyperlinkDialog);
    // Required even for a single link, although the question is put only for several.
    case LinkCmd::OpenHyperlink: return static_cast<bool>(FHooks.AskOptional);
    case LinkCmd::CopyHyperlink:
    case LinkCmd::DeleteHyperlink: return static_cast<bool>(FHooks.Execute);
    default: return true;
  }
}

bool TLinkCommands::Runs(int32_t id) {
  if (!Handles(id)) return FHooks.Others != nullptr && FHooks.Others->Runs(id);
  return OwnRuns(id);
}

void TLinkCommands::Execute(int32_t id) {
  if (!Handles(id)) {
    if (!FHooks.Others) throw TNotAvailable("command " + std::to_string(id));
    FHooks.Others->Execute(id);
    return;
  }
  if (!OwnRuns(id)) throw TNotAvailable("command " + std::to_string(id));
  if (id >= LinkCmd::FirstKind && id <= LinkCmd::LastKind) {
    // The kind is the distance from the first id: 4233 stores 3. Without options the choice is
    // dropped, but the chooser still closes.
    if (OptionsExist()) Options().Internal.NavObjType = uint8_t(id - LinkCmd::FirstKind);
    if (FHooks.HideBrowseChooser) FHooks.HideBrowseChooser();
    if (FHooks.RefreshUI) FHooks.RefreshUI();
    return;
  }
  if (id == LinkCmd::SortBookmarksByName || id == LinkCmd::SortBookmarksByLocation) {
    // Every bookmark list compares the order with the one it shows and lists them again.
    if (OptionsExist()) {
      // Only this one bit changes: 0x20001 sorted by location becomes 0x1, and the other flags
      // stay.
      uint32_t& flags = Options().Internal.Flags;
      flags = id == LinkCmd::SortBookmarksByName ? (flags | BookmarksByNameOption) : (flags & ~BookmarksByNameOption);
    }
    if (FHooks.RefreshUI) FHooks.RefreshUI();
    return;
  }
  // These come before the document lookup, so they reach the panel even when there is no command
  // document.
  if (id == LinkCmd::GoToBookmark || id == LinkCmd::RenameBookmark || id == LinkCmd::DeleteBookmark ||
      id == LinkCmd::LinkToBookmark) {
    FHooks.BookmarkPanelRun(id);
    if (FHooks.RefreshUI) FHooks.RefreshUI();
    return;
  }
  if (id == LinkCmd::ChooseObject) {
    FHooks.ChooseBrowseObject();
    return;
  }
  TDoc* doc = FHooks.CommandDoc ? FHooks.CommandDoc() : nullptr;
  // Without a document the command ends quietly, with neither an exception nor a refresh.
  if (!doc) return;
  // Collects the links at the selection as it is when called, so commands that change the
  // selection must call it first. The list is a separate vector, but its pointers still refer to
  // the document's fields.
  const auto hyperlinks = [doc] {
    return std::vector<TField*>(doc->FieldIndex().CollectFieldsAtSelection(AnyFieldType).Hyperlinks);
  };
  switch (id) {
    case LinkCmd::CenterHorizontally: {
      const TPixelSize client = doc->ViewHost().ClientSize(false);
      // An extent of 1000 in a client width of 600 scrolls to 200. An extent of 500 would give
      // -50, which is held at 0.
      const int32_t x = std::max(0, (doc->View().Extent().Width - client.Width) / 2);
      doc->View().ScrollTo(doc->ViewHost(), {x, doc->View().ScrollOrigin().Y});
      break;
    }
    case LinkCmd::PreviousObject: Browse(*doc, false); break;
    case LinkCmd::NextObject: Browse(*doc, true); break;
    case LinkCmd::PreviousBookmark: GoToPreviousBookmark(*doc); break;
    case LinkCmd::NextBookmark: GoToNextBookmark(*doc); break;
    case LinkCmd::ShowBookmarks: FHooks.ShowBookmarkList(*doc); break;
    case LinkCmd::NewBookmark:
    case LinkCmd::NewBookmarkAlias: NewBookmark(*doc); break;
    case LinkCmd::InsertHyperlink:
    case LinkCmd::EditHyperlink: FHooks.HyperlinkDialog(*doc, id); break;
    case LinkCmd::OpenHyperlink: OpenHyperlinks(*doc, hyperlinks()); break;
    case LinkCmd::Back: GoBackInLinkHistory(*doc); break;
    case LinkCmd::Forward: GoForwardInLinkHistory(*doc); break;
    case LinkCmd::CloseHistory: doc->LinkHistory().Clear(); break;
    case LinkCmd::SelectHyperlink: SelectFields(*doc, hyperlinks()); break;
    case LinkCmd::CopyHyperlink: {
      const std::vector<TField*> links = hyperlinks();
      if (links.empty()) break;
      if (FHooks.SetCopiedHyperlinks) FHooks.SetCopiedHyperlinks(&links);
      // Declared after the links, so it is destroyed before them: the hook gets its nullptr while
      // the vector it was shown still exists, also when the copy throws.
      struct TTakeBack {
        const TLinkCommandHooks& Hooks;
        ~TTakeBack() {
          if (Hooks.SetCopiedHyperlinks) Hooks.SetCopiedHyperlinks(nullptr);
        }
      } takeBack{FHooks};
      // The copy command works on the selection, so the user's selection and caret are set aside
      // while the links are selected, and put back afterwards.
      TFragmentPtr saved = NewCompoundFragment();
      saved->Assign(doc->Selection());
      const TDocPos caret = doc->Caret();
      SelectFields(*doc, links);
      FHooks.Execute(CopyCommand);
      doc->Selection().Assign(*saved);
      doc->Caret() = caret;
      break;
    }
    case LinkCmd::DeactivateHyperlink: doc->PerformOperation(otDeactivateHyperlinks, {}); break;
    case LinkCmd::ConvertHyperlink: doc->PerformOperation(otShowHyperlinkAddresses, {}); break;
    case LinkCmd::DeleteHyperlink: {
      const std::vector<TField*> links = hyperlinks();
      if (links.empty()) break;
      // Unlike the copy, this does not keep the earlier selection.
      SelectFields(*doc, links);
      FHooks.Execute(DeleteCommand);
      break;
    }
    default: break;
  }
  if (FHooks.RefreshUI) FHooks.RefreshUI();
}

void TLinkCommands::Browse(TDoc& doc, bool forwards) {
  TFlagGuard browsing(FBrowsing);
  const uint8_t kind = CurrentBrowseKind();
  if (kind == BrowseKind::Find) {
    // With no search hook, or when the search reports that it has no pattern, the Find command
    // runs instead.
    if (!FHooks.FindInDirection || !FHooks.FindInDirection(forwards)) {
      if (FHooks.Execute) FHooks.Execute(FindCommand);
    }
    return;
  }
  if (kind == BrowseKind::Repetition || kind == BrowseKind::OverlongSentence) {
    // Tested here because it depends on the current kind, while OwnRuns judges by id alone.
    if (!FHooks.BrowseWritingAnalysis) throw TNotAvailable("writing analysis");
    FHooks.BrowseWritingAnalysis(kind, forwards);
    return;
  }
  BrowseDocument(doc, kind, forwards, FHooks.ShiftHeld && FHooks.ShiftHeld());
}

void TLinkCommands::NewBookmark(TDoc& doc) {
  // The suggested name comes from the first selected range, or from an empty range at the caret.
  const TDocRange first = HasSelection(doc) ? doc.Selection().GetRange(0) : TDocRange{doc.Caret(), doc.Caret()};
  std::u16string name = AnsiToWide(SuggestBookmarkName(doc, first), DefaultCodePage());
  // The prompt edits the name in place; Cancel leaves the document untouched.
  if (!FHooks.PromptBookmarkName(doc, name)) return;
  std::string chosen = WideToAnsi(name, DefaultCodePage());
  // Spaces become underscores after the prompt, so "my mark" is stored as "my_mark", and the hook
  // below gets that stored name.
  std::replace(chosen.begin(), chosen.end(), ' ', '_');
  doc.PerformOperation(otInsertBookmark, {&chosen});
  // The index is refreshed before the hook runs, so that a panel looking for the new bookmark
  // there can find it.
  doc.FieldIndex().Refresh();
  if (FHooks.BookmarkCreated) FHooks.BookmarkCreated(doc, chosen);
}

void TLinkCommands::OpenHyperlinks(TDoc& doc, const std::vector<TField*>& links) {
  if (links.empty()) return;
  if (links.size() > 1 && !FHooks.AskOptional(OpenManyLinksText, OpenManyLinksMessage)) return;
  for (TField* link : links) FollowHyperlink(doc, *link);
}

// Selects several fields at once as a compound selection. Fields for which the index gives no
// range are skipped; if none is left, the selection stays as it was.
void TLinkCommands::SelectFields(TDoc& doc, const std::vector<TField*>& fields) {
  std::vector<TDocRange> ranges;
  for (TField* field : fields) {
    TDocRange range;
    if (doc.FieldIndex().GetFieldRange(*field, range)) ranges.push_back(range);
  }
  if (ranges.empty()) return;
  // The ranges go into the selection in document order, whatever order the fields came in.
  std::sort(ranges.begin(), ranges.end(),
            [](const TDocRange& a, const TDocRange& b) { return CompareDocPos(a.Start, b.Start) < 0; });
  const TDocRange& head = ranges.front();
  // The finish is passed offset first and paragraph second, the reverse of the start.
  SetSelection(doc, head.Start.Par, head.Start.Offset, 0, head.Finish.Offset, head.Finish.Par);
  TCompoundFragment& selection = doc.Selection();
  // Starts at 1 because SetSelection has already placed the first range; the others are appended
  // behind it before Normalize.
  for (size_t i = 1; i < ranges.size(); ++i) selection.Insert(selection.Count(), ranges[i]);
  selection.Normalize();
  if (doc.Window()) doc.Repaint();
}

}  // namespace tessarin
