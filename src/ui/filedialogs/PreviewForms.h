// PreviewForms.h — the full preview windows: a picture, either in a window that keeps the
// picture's proportions and says its zoom or at its natural size over the whole screen; and a
// document page over the whole screen. A click or Esc closes either.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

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

// The pages a full document preview shows, each drawn when it comes into view.
class IPreviewPages {
public:
  virtual ~IPreviewPages() = default;
  virtual int32_t PageCount() = 0;
  virtual QSize PageSize(int32_t index) = 0;
  virtual QImage RenderPage(int32_t index) = 0;
};

class TDocPreviewForm final : public QDialog {
public:
  TDocPreviewForm(IPreviewPages& pages, QWidget* parent);
  QScrollArea& ScrollArea() const { return *FScroll; }
  // The pages' places on the sheet that holds them: one under the other, centred, with a gap.
  QRect PageRect(int32_t index) const { return FRects.at(size_t(index)); }

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  QScrollArea* FScroll;
  std::vector<QRect> FRects;
};

// Modal; the window is freed afterwards.
void ShowPicturePreview(const QImage& picture, const std::filesystem::path& file, bool sizeable, QWidget* parent);
void ShowDocPreview(IPreviewPages& pages, QWidget* parent);

}  // namespace tessarin
