// TRichViewer.h — a short read-only text with simple inline formatting, wrapped to the control's
// width: the "Do not ask again" explanation of the message dialog and extended command hints.
#pragma once
#include <QColor>
#include <QFont>
#include <QWidget>

#include <string>
#include <vector>

#include "controls/RichViewerLayout.h"

namespace tessarin {

class TRichViewer : public QWidget {
  Q_OBJECT
public:
  explicit TRichViewer(QWidget* parent = nullptr);

  // Lays the text out to the current width and repaints. The owner sets the width first and may
  // then size the viewer to Lines().size() x LineHeight() + 2 x Margin().
  void SetText(const std::u16string& text);
  const std::u16string& Text() const { return FText; }
  const std::vector<TMessageLine>& Lines() const { return FLines; }
  int32_t LineHeight() const { return FLineHeight; }
  bool LaidOut() const { return FLaidOut; }

  int32_t Margin() const { return FMargin; }
  void SetMargin(int32_t margin) { FMargin = margin; }
  void SetTextColor(const QColor& color) { FTextColor = color; }
  void SetBackColor(const QColor& color) { FBackColor = color; }
  int32_t FontSize() const { return FFontSize; }
  void SetFontSize(int32_t points) { FFontSize = points; }

  // The font of a format: Arial at the viewer's size.
  QFont FontFor(const TViewerFormat& format) const;
  int32_t TextWidth(const TViewerFormat& format, std::u16string_view text) const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Layout();

  std::u16string FText;
  TViewerFormat FDefaultFormat;
  int32_t FMargin = 0;
  QColor FTextColor;
  QColor FBackColor;
  int32_t FFontSize = 8;
  int32_t FLineHeight = 0;
  std::vector<TMessageLine> FLines;
  bool FLaidOut = false;
};

}  // namespace tessarin
