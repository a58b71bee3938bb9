// FullListPreview.h — lists whose items are cut to the list's width (the list galleries) register
// here. When the mouse rests on such an item a small "Full preview" button stands beside it, and
// its click opens a borderless window with the whole item painted at full size by the list's owner.
#pragma once
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <list>

namespace tessarin {

// Seven integers describing an item; 2-5 (counting from 1) hold the full-size rectangle, left,
// top, right, bottom, and 6 a vertical offset; the owner uses the others as it likes.
using TFullPreviewItem = std::array<int32_t, 7>;

struct TFullPreviewSource {
  QWidget* List = nullptr;
  // True when the mouse (screen coordinates) rests on an item that needs a full preview, with
  // the button's place, the point where the full view starts and the item.
  std::function<bool(QPoint mouse, QPoint& buttonPos, QPoint& start, TFullPreviewItem& item)> ItemTest;
  std::function<void(QWidget& view, const TFullPreviewItem& item)> Paint;
};

// The full view's bounds: at the start point, one pixel of frame round the item, moved into the
// work area so that its right part stays inside (its left edge never left of the work area).
QRect FullPreviewBounds(QPoint start, const TFullPreviewItem& item, const QRect& workArea);

class TFullListPreviewForm;

class TFullListPreviewButtonForm : public QWidget {
  Q_OBJECT
public:
  TFullListPreviewButtonForm();
  const TFullPreviewSource* Source = nullptr;
  QPoint Start;
  TFullPreviewItem Item{};
  QWidget* Button() const { return FButton; }
  void ShowFullPreview();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QWidget* FButton;
};

class TFullListPreviewForm : public QWidget {
  Q_OBJECT
public:
  TFullListPreviewForm(const TFullPreviewSource& source, const TFullPreviewItem& item);
  ~TFullListPreviewForm() override;

protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

private:
  TFullPreviewSource FSource;
  TFullPreviewItem FItem;
};

// The open full view, or nullptr.
TFullListPreviewForm* FullListPreview();

// The registered lists and the one button, driven at idle time.
class TFullPreviewSources {
public:
  TFullPreviewSources() = default;
  TFullPreviewSources(const TFullPreviewSources&) = delete;
  TFullPreviewSources& operator=(const TFullPreviewSources&) = delete;
  // The idle timer asks this record: it goes with it.
  ~TFullPreviewSources();
  void Register(const TFullPreviewSource& source);
  void Unregister(QWidget* list);
  // mouse: the cursor on the screen; under: the program's widget there; captured: a window
  // holds the mouse. Registering starts a timer that calls it with the cursor's state.
  void IdleUpdate(QPoint mouse, QWidget* under, bool captured);
  TFullListPreviewButtonForm* ButtonWindow() const { return FButton; }
  std::function<QRect()> WorkArea;

private:
  std::list<TFullPreviewSource> FSources;  // the button points at one: no reallocation
  QPointer<TFullListPreviewButtonForm> FButton;
  QPointer<QObject> FIdle;
};
TFullPreviewSources& FullPreviewSources();

}  // namespace tessarin
