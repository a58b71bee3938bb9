// PreviewForms.h — the full preview windows: a picture, either in a window that keeps the
// picture's proportions and says its zoom or at its natural size over the whole screen; and a
// document page over the whole screen. A click or Esc closes either.
#pragma once
#include <filesystem>

#include <QDialog>
#include <QImage>

class QScrollArea;

namespace tessarin {

class TImagePreviewForm final : public QDialog {
public:
  // Sizeable: a window sized to the picture (shrunk to fit the screen's room, when it is
  // maximised); otherwise a maximised window without border holding the picture at its size.
  TImagePreviewForm(const QImage& picture, const std::filesystem::path& file, bool sizeable, QWidget* parent);

  bool Sizeable() const { return FSizeable; }
  // The size of the window's picture area chosen for the picture, before the window is shown.
  QSize PlannedClientSize() const { return FPlannedSize; }
  bool PlannedMaximised() const { return FPlannedMaximised; }
  // The picture's rectangle in a client area of that size: as large as fits, centred, with
  // the picture's proportions.
  QRect PictureRect(const QSize& client) const;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QImage FPicture;
  bool FSizeable;
  QSize FPlannedSize;
  bool FPlannedMaximised = false;
  QScrollArea* FScroll = nullptr;
};

class TDocPreviewForm final : public QDialog {
public:
  TDocPreviewForm(const QImage& page, QWidget* parent);
  QScrollArea& ScrollArea() const { return *FScroll; }

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  QScrollArea* FScroll;
};

// Modal; the window is freed afterwards.
void ShowPicturePreview(const QImage& picture, const std::filesystem::path& file, bool sizeable, QWidget* parent);
void ShowDocPreview(const QImage& page, QWidget* parent);

}  // namespace tessarin
