// LinkCommands.h — the navigation commands of the edit block: Previous and Next of the browse
// object and its chooser, centring the document horizontally, the bookmark commands (the
// bookmark panel runs those on its highlighted bookmarks), the bookmark order and the
// hyperlink commands (insert, edit, open, select, copy, deactivate, convert, delete, and Back
// and Forward in the link history). The block's other numbers go on to the next executor.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/commands/CommandBlockRouter.h"

namespace tessarin {

class TDoc;
class TField;

namespace LinkCmd {
enum : int32_t {
  CenterHorizontally = 4220,
  PreviousObject = 4225,
  NextObject = 4226,
  ChooseObject = 4227,
  FirstKind = 4230,
  LastKind = 4242,
  PreviousBookmark = 4510,
  NextBookmark = 4511,
  GoToBookmark = 4530,
  NewBookmark = 4531,
  RenameBookmark = 4532,
  DeleteBookmark = 4533,
  SortBookmarksByName = 4534,
  SortBookmarksByLocation = 4535,
  LinkToBookmark = 4536,
  NewBookmarkAlias = 4537,
  ShowBookmarks = 4538,
  InsertHyperlink = 4540,
  EditHyperlink = 4541,
  OpenHyperlink = 4545,
  Back = 4546,
  Forward = 4547,
  CloseHistory = 4548,
  SelectHyperlink = 4550,
  CopyHyperlink = 4555,
  DeactivateHyperlink = 4560,
  ConvertHyperlink = 4561,
  DeleteHyperlink = 4565,
};
}  // namespace LinkCmd

// The optional message asked before several hyperlinks open at once.
constexpr int32_t OpenManyLinksMessage = 51;
extern const char16_t* const OpenManyLinksText;

struct TLinkCommandHooks {
  std::function<TDoc*()> CommandDoc;
  // Other commands of the program (the Find window, deleting, copying, leaving headers).
  std::function<void(int32_t command)> Execute;
  // Find Next of the Find/Replace window in the direction asked; false when it has no pattern.
  std::function<bool(bool forwards)> FindInDirection;
  // The writing analysis on its repetitions (10) or overlong sentences (11) page, then its
  // Previous or Next button. Empty: those kinds do not browse.
  std::function<void(uint8_t kind, bool forwards)> BrowseWritingAnalysis;
  // Whether Shift is held (Next page extends the selection then).
  std::function<bool()> ShiftHeld;
  // The chooser of the browse object; empty: 4227 does not run.
  std::function<void()> ChooseBrowseObject;
  std::function<void()> HideBrowseChooser;
  // The popup list of the document's bookmarks; empty: 4538 does not run.
  std::function<void(TDoc& doc)> ShowBookmarkList;
  // The name prompt of a new bookmark; false on Cancel.
  std::function<bool(TDoc& doc, std::u16string& name)> PromptBookmarkName;
  // The bookmark panel's commands (go to, rename, delete, link to the highlighted bookmark).
  std::function<void(int32_t command)> BookmarkPanelRun;
  // Called with the name of a new bookmark, which the bookmark panel highlights.
  std::function<void(TDoc& doc, const std::string& name)> BookmarkCreated;
  // The hyperlink dialog with the command that opened it (4540 or 4541).
  std::function<void(TDoc& doc, int32_t mode)> HyperlinkDialog;
  // An optional message with its entry's buttons; true for Yes.
  std::function<bool(const std::u16string& text, int32_t message)> AskOptional;
  // Hands the hyperlinks being copied to the clipboard (nullptr after the copy).
  std::function<void(const std::vector<TField*>* links)> SetCopiedHyperlinks;
  std::function<void()> RefreshUI;
  ICommandBlockExecutor* Others = nullptr;
};

class TLinkCommands final : public ICommandBlockExecutor {
public:
  explicit TLinkCommands(TLinkCommandHooks hooks) : FHooks(std::move(hooks)) {}
  void Execute(int32_t id) override;
  bool Runs(int32_t id) override;
  static bool Handles(int32_t id);
  TLinkCommandHooks& Hooks() { return FHooks; }

  // Set while Previous or Next of the browse object runs.
  bool Browsing() const { return FBrowsing; }

private:
  void Browse(TDoc& doc, bool forwards);
  void NewBookmark(TDoc& doc);
  void OpenHyperlinks(TDoc& doc, const std::vector<TField*>& links);
  void SelectFields(TDoc& doc, const std::vector<TField*>& fields);
  bool OwnRuns(int32_t id) const;

  TLinkCommandHooks FHooks;
  bool FBrowsing = false;
};

}  // namespace tessarin
