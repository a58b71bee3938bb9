// BrowseList.h — a borderless popup that lists strings (the document's bookmarks), lets the user
// pick one with the mouse or the keyboard and hands the chosen index to a callback. It scrolls its
// own list: a list too long for the screen gets three navigation buttons above and below the
// items. Typed letters jump to the first item that begins with them, and the popup opens where it
// stood the last time it showed the same items.
#pragma once
#include <QRect>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

#include "controls/FormBases.h"

class QTimer;

namespace tessarin {

// The popup's sizes, from the items' measures and the monitor.
struct TBrowseListGeometry {
  int32_t ItemHeight = 0;    // h
  int32_t TextWidth = 0;     // e
  bool Navigation = false;
  int32_t VisibleRows = 0;   // V
  int32_t Width = 0;         // W
  int32_t Height = 0;        // H
  QRect ListRect;
  std::array<QRect, 6> Buttons{};
};
// textHeight and widestText are the greatest over the items.
TBrowseListGeometry BrowseListGeometry(int32_t count, int32_t textHeight, int32_t widestText, int32_t monitorWidth,
                                       int32_t monitorHeight);
// The popup's top-left corner for the point asked; x = INT32_MIN centres it on the main window.
QPoint BrowseListPlace(QPoint point, QSize size, const QRect& mainWindow, const QRect& monitor);

// Where the popup stood the last time: kept from one popup to the next.
struct TBrowseListMemory {
  int32_t TopIndex = 0;
  QString TopText;
  int32_t CurrentIndex = 0;
  QString CurrentText;
};
TBrowseListMemory& BrowseListMemory();
// Set while a popup exists: the status bar's panels do not answer clicks meanwhile.
bool BrowseListOpen();

// The list's rules without the window: selection, scrolling, navigation buttons, type-ahead.
class TBrowseListModel {
public:
  TBrowseListModel(QStringList items, int32_t visibleRows);
  const QStringList& Items() const { return FItems; }
  int32_t TopIndex() const { return FTop; }
  int32_t CurrentIndex() const { return FCurrent; }
  const QString& Prefix() const { return FPrefix; }

  // Takes up the remembered state where it still fits the items.
  void Restore(const TBrowseListMemory& memory);
  void Remember(TBrowseListMemory& memory) const;
  // False when k was current already.
  bool Select(int32_t k);
  void ScrollTo(int32_t top);
  bool ButtonEnabled(int32_t button) const;
  // The top index navigation button 0-5 gives.
  int32_t ButtonTarget(int32_t button) const;
  // A key: Home, End, Up, Down, PageUp, PageDown. False for other keys.
  bool NavigationKey(int key);
  // A typed character: false (and the prefix cleared) when no item begins with the new prefix.
  bool Type(QChar c);
  // The prefix still matches the current item; else it is cleared.
  void CheckPrefix();

private:
  QStringList FItems;
  int32_t FVisible;
  int32_t FTop = 0;
  int32_t FCurrent = 0;
  QString FPrefix;
};

class TBrowseStrListForm : public TPopupStayOnTopForm {
  Q_OBJECT
public:
  TBrowseStrListForm(const QStringList& items, QPoint point, std::function<void(int32_t)> onSelect,
                     QWidget* mainWindow);
  ~TBrowseStrListForm() override;
  TBrowseListModel& Model() { return FModel; }
  const TBrowseListGeometry& Geometry() const { return FGeometry; }
  // The repeat of a held navigation button, every 150 ms.
  void Tick();
  // The caret's place: after the typed prefix in the current item.
  QPoint CaretPos() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void Choose();
  void Act(int32_t button);
  int32_t ItemAt(QPoint p) const;

  TBrowseListModel FModel;
  TBrowseListGeometry FGeometry;
  std::function<void(int32_t)> FOnSelect;
  int32_t FPressed = 6;
  int32_t FRepeat = 0;
  bool FMouseDown = false;
  QTimer* FTimer;
};

// Shows the popup; nothing for an empty list. point.x() == INT32_MIN centres it on the main window.
TBrowseStrListForm* ShowBrowseList(const QStringList& items, QPoint point, std::function<void(int32_t)> onSelect,
                                   QWidget* mainWindow);

}  // namespace tessarin
