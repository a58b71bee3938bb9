// BookmarksPage.h — the Control Board's Bookmarks page: the active document's bookmarks in the
// program's bookmark order, searched by typing, with a hint for names too long to show, the
// bookmark's range highlighted in the document while the mouse is over its name, and the page's
// commands: go to, rename, delete and link the selection to the highlighted bookmark.
#pragma once
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "controls/TScrollBarEx.h"
#include "ui/controlboard/TControlBoard.h"
#include "ui/dialogs/bookmarks/BookmarkActions.h"

namespace tessarin {

class TDoc;

struct TBookmarkPanelHooks {
  std::function<void()> FocusDocument;
  std::function<void()> RequestRefresh;
  // The main window's pending refresh, done before a hover highlight starts.
  std::function<void()> RefreshNow;
  std::function<bool()> ApplicationActive;
  std::function<std::vector<TDoc*>()> OpenDocuments;
  // The rename prompt: false on Cancel; the check keeps it open.
  std::function<bool(std::u16string& name, const std::function<bool(const std::u16string&)>& check)> PromptName;
};

// The hint over a name the panel cannot show whole: it covers the item exactly.
class TBookmarkPanelHintWindow final : public QWidget {
  Q_OBJECT
public:
  explicit TBookmarkPanelHintWindow(QWidget* parent);
  void ShowFor(const QString& text, const QRect& globalItem, const QFont& font);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString FText;
};

// Over an item whose text (drawn 3 pixels in) reaches the width the list has for it, the hint
// shows the whole text; elsewhere it goes. The hint is made on first use.
void ShowCutOffItemHint(QListWidget& list, QPointer<TBookmarkPanelHintWindow>& hint, const QListWidgetItem* item,
                        int32_t available);

class TBookmarkPanel final : public TNonFlickListBox {
  Q_OBJECT
public:
  TBookmarkPanel(QWidget* parent, TBookmarkPanelHooks hooks);
  ~TBookmarkPanel() override;

  TDoc* Doc() const { return FDoc; }
  // Lists the document's bookmarks again when the document or its list changed.
  void Refresh(TDoc* doc);
  // Lists them again now, keeping the document's highlighted bookmark and top item.
  void Refill();
  // With nothing picked and the list in document order, the row of the bookmark the caret stands
  // in or after (the first one when the caret is before them all); -1 otherwise.
  int32_t CaretRow() const;

  std::string NameAt(int32_t row) const;
  const TBookmarkTypeAhead& TypeAhead() const { return FTypeAhead; }
  int32_t SelectedCount() const;
  // Runs one of the page's commands (4530, 4532, 4533, 4536) on the highlighted bookmarks.
  void Execute(int32_t command);

  void ItemDblClick();
  void RenameSelected();
  void DeleteSelected();
  void InsertLinkToSelected();

  // The bookmark the panel highlights for a document, which survives refills and document
  // switches.
  static void RememberHighlight(TDoc& doc, const std::string& name);
  static std::string RememberedHighlight(const TDoc& doc);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;

private:
  friend class TBookmarkItemDelegate;
  struct TMemory {
    std::string Highlighted;
    int32_t TopIndex = 0;
    // The document's state when the bookmark was picked: a later change forgets the pick.
    int32_t KnownSerial = -1;
    int32_t KnownUndoIndex = -1;
  };
  static std::map<const TDoc*, TMemory>& Memories();

  void ClearTypeAhead();
  void HoverAt(const QPoint& pos);
  void EndHover();
  void RememberView(bool picked);
  std::vector<std::string> Names() const;
  TField* FieldAt(int32_t row) const;
  bool CheckRenamed(const std::u16string& text, int32_t row);

  TBookmarkPanelHooks FHooks;
  TDoc* FDoc = nullptr;
  std::string FSignature;
  TBookmarkTypeAhead FTypeAhead;
  bool FDeleting = false;
  int32_t FHoverRow = -1;
  bool FHighlighting = false;
  bool FFilling = false;
  QPointer<TBookmarkPanelHintWindow> FHint;
};

TBoardPageClass BookmarksPageClass(TBookmarkPanelHooks hooks);
// The Bookmarks page once it exists, else nullptr.
TBookmarkPanel* BoardBookmarksPage();
// The bookmarks the page highlights, 0 without the page.
int32_t HighlightedBookmarkCount();
void BookmarksPageRun(int32_t command);
// The bookmark becomes the one the page highlights for the document.
void ShowBookmarkInPanel(TDoc& doc, const std::string& name);

}  // namespace tessarin
