// TDocMap.h — the Headings page: the active document's headings as an indented outline with
// boxes that fold and unfold a heading's subtree. A click jumps to a heading, Ctrl and Shift
// clicks select several, a vertical drag moves the selected headings with their sections and a
// horizontal drag changes their levels. The list of each document is kept with the page, so
// every document keeps its own folded headings.
#pragma once
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/controlboard/DocMapItems.h"

class QMenu;
class QScrollBar;
class QTimer;

namespace tessarin {

class TDoc;

// The paragraph whose heading the map highlights for the caret: a note's paragraph counts as its
// reference mark's in the main text, and while a header or footer is edited the first text or
// note line of its page counts.
int32_t DocMapCaretParagraph(TDoc& doc);

struct TDocMapHooks {
  std::function<QMenu*(const std::string& name)> PopupMenu;
  std::function<void(int32_t command)> ExecuteCommand;
  std::function<void()> RequestRefresh;
  // The open documents: the lists of closed ones are dropped.
  std::function<std::vector<TDoc*>()> OpenDocuments;
  // Whether the program is the active application (none: it is).
  std::function<bool()> ApplicationActive;
};

class TDocMap final : public QWidget {
  Q_OBJECT
public:
  explicit TDocMap(QWidget* parent, TDocMapHooks hooks = {});
  ~TDocMap() override;

  // The page updater: follows the active document and its caret.
  void RefreshFrom(TDoc* doc);
  // Forgets every list (the levels setting changed, or the board was hidden).
  void ForgetLists();
  // The shown levels changed: every document's map keeps its items, collapsed marks included,
  // but loses its selection, and the rows are built anew at the next refresh.
  void LevelsChanged();
  // Drops the lists of documents that are no longer open.
  void KeepListsOf(const std::vector<TDoc*>& open);
  // A document is being freed: its list goes at once, before a new document can take its place
  // in memory and be shown the old headings.
  void ForgetDoc(const TDoc& doc);

  TDoc* Doc() const { return FDoc; }
  TDocMapItems* Items() const { return FItems; }
  const std::vector<int32_t>& Rows() const { return FRows; }
  int32_t RowHeight() const { return FRowHeight; }
  static int32_t ShownLevels();

  void UpdateItems(int32_t focus);
  // The click logic at content-free widget coordinates.
  void ClickAt(QPoint point, bool doubleClick, Qt::KeyboardModifiers modifiers);
  // The text rectangle of a row in widget coordinates.
  QRect RowTextRect(int32_t row) const;

  // The heading commands.
  void DeleteHeadings(bool withBody);
  void ConvertHeadingsToBody();
  void SelectHeadings(bool withBody);
  bool CanShift(int32_t delta);
  void ApplyLevels();
  std::u16string ClipboardText() const;
  void ExpandAll(bool expand);

  // The drops of the two drags, as the mouse ends them.
  bool DropRows(int32_t dropRow);
  bool DropLevels(int32_t offset);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  // The heading under the mouse shows in the document for a moment (with hover previews on).
  void HoverAt(QPoint at);
  void EndHover();
  int32_t RowAt(int32_t y) const;
  int32_t TextX(int32_t level) const;
  int32_t TextWidth(const TDocMapItem& item) const;
  void UpdateScrollBars();
  void GoToHeading(int32_t item);
  void CancelDrag();
  QFont MapFont() const;

  TDocMapHooks FHooks;
  TDoc* FDoc = nullptr;
  TDocMapItems* FItems = nullptr;
  std::map<TDoc*, std::unique_ptr<TDocMapItems>> FLists;
  std::vector<int32_t> FRows;
  int32_t FRowHeight = 16;
  int32_t FContentWidth = 0;
  QScrollBar* FVert = nullptr;
  QScrollBar* FHorz = nullptr;
  QTimer* FScrollTimer = nullptr;
  bool FScrollSuppressed = false;
  bool FFollowing = false;
  bool FHovering = false;  // the map started the document's temporary highlight
  // Mouse state: pressed on a heading's text, then perhaps dragging one way.
  bool FPressed = false;
  bool FCancelled = false;
  QPoint FPress;
  enum class TDrag { None, Rows, Levels } FDrag = TDrag::None;
  int32_t FDropRow = -1;
  int32_t FLevelOffset = 0;
  bool FUniformLevel = false;
  int32_t FMinLevel = 0;
  int32_t FRoom = 0;
};

// The Headings page once the board has made it, else nullptr.
TDocMap* BoardDocMap();

}  // namespace tessarin
