// SectionsPage.h — the Sections page of the Control Board: the list of the active document's
// sections and, below it, the summary of the highlighted one (SectionSummary), whose links
// change the section's breaks, page settings, columns, numbering and notes.
#pragma once
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "ui/controlboard/TControlBoard.h"

class QLabel;
class QListWidget;
class QMenu;

namespace tessarin {

class TDoc;
class THyperBox;
struct TNoteDialogData;
struct TPageParams;

struct TSectionsHooks {
  std::function<void()> RequestRefresh;
  std::function<void()> FocusDocument;
  std::function<void(int32_t command)> ExecuteCommand;
  std::function<QMenu*(const std::string& name)> PopupMenu;
  // The Page Settings dialog on a copy of the section's parameters, opened on the tab; true on OK.
  std::function<bool(TDoc& doc, TPageParams& params, int32_t tab)> PageSettingsDialog;
  // Whether the program is the active application (none: it is).
  std::function<bool()> ApplicationActive;
  // The Footnote and Endnote dialog for one section (OK only, no scope), opened on the side of
  // data.Kind (1 footnotes, 2 endnotes); answers NoteDialogResult.
  std::function<int32_t(TDoc& doc, TNoteDialogData& data)> NoteOptionsDialog;
  // Yes/No question; true for Yes.
  std::function<bool(const std::u16string& question)> Confirm;
  std::function<void(const std::u16string& text)> Inform;
  // The optional question of the number (one the user may have switched off); true for Yes.
  std::function<bool(const std::u16string& question, int32_t number)> ConfirmOptional;
  // Shows the document's pages with the section's settings for its last section, in a window
  // of their own.
  std::function<void(TDoc& doc, int32_t section)> PreviewSection;
};

// What a document keeps of the page.
struct TSectionsDocState {
  int32_t Remembered = -1;  // the section the user picked; forgotten when the document changes
  int32_t TopRow = 0;
  int32_t TopLine = 0;
  int32_t KnownSerial = -1;
  int32_t KnownUndoIndex = -1;
};
TSectionsDocState& SectionsStateOf(const TDoc& doc);

// The section the page highlights for the document: the remembered one, else the one section
// that the caret (or the selection, or the page of the header being edited) lies in; -1.
int32_t HighlightedSectionOf(TDoc& doc);

class TSectionPanel final : public QWidget {
  Q_OBJECT
public:
  TSectionPanel(QWidget* parent, TSectionsHooks hooks);

  void Refresh(TDoc* doc);
  void RunLinkAction(int32_t id);
  // The summary box's menu: every block unfolded, or all folded.
  void FoldAllCommand(int32_t command);
  QListWidget& List() const { return *FList; }
  THyperBox& Box() const { return *FBox; }
  int32_t Highlighted() const;
  // The page's commands: go to the section (keeping the caret inside it, or to its start),
  // select it.
  void GoToSection(TDoc& doc, bool toStart);
  void SelectSection(TDoc& doc);

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Layout();
  // The section under the mouse shows in the document for a moment (with hover previews on).
  void HoverAt(QPoint pos);
  void EndHover();
  QString LinkHint(int32_t id) const;
  void ApplyPageParams(TDoc& doc, int32_t section, const TPageParams& params);
  void TogglePageFlag(TDoc& doc, int32_t section, int32_t id);
  // Links 16 to 39: create, view, create own or delete the slot's header or footer.
  void RunHeaderFooterAction(TDoc& doc, int32_t section, int32_t slot, int32_t action);
  void LeaveHeaderFooterEditing(TDoc& doc);

  TSectionsHooks FHooks;
  QLabel* FCaption;
  QListWidget* FList;
  QLabel* FProperties;
  THyperBox* FBox;
  TDoc* FDoc = nullptr;
  bool FFilling = false;
  bool FHovering = false;  // the page started the document's temporary highlight
};

TBoardPageClass SectionsPageClass(TSectionsHooks hooks);
TSectionPanel* BoardSectionsPage();
// Section Properties: the page highlights the caret's section, until the document changes.
void RememberCaretSection(TDoc& doc);

}  // namespace tessarin
