// TFilePreviewPanel.h — the preview at the side of the open and save dialogs: for documents
// every page (the text flowed to the panel's width, or whole pages one under the other) or the
// document's properties, as the
// user's preview mode says; for pictures the picture shrunk to fit, with its size. The
// "Preview" button and a double click open the full preview window.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QImage>
#include <QString>
#include <QWidget>

#include "document/model/TDoc.h"
#include "ui/docwindow/TDocPreviewer.h"
#include "ui/filedialogs/FilePreviewRules.h"

class QComboBox;
class QFrame;
class QLabel;
class QScrollBar;
class QTimer;
class QToolButton;

namespace tessarin {

class IPreviewPages;
class TPreviewPaintBox;

// The pages of a laid-out document for the full preview window, painted as for printing.
std::unique_ptr<IPreviewPages> DocPreviewPages(TDoc& doc);

// Which stored mode the panel reads and writes: the open and save dialogs share one, the
// template chooser has its own.
enum class TPreviewModeSetting : uint8_t { OpenDialog, TemplateDialog };

class TFilePreviewPanel final : public QWidget {
public:
  explicit TFilePreviewPanel(QWidget* parent = nullptr);
  TFilePreviewPanel(const TFilePreviewPanel&) = delete;
  TFilePreviewPanel& operator=(const TFilePreviewPanel&) = delete;
  ~TFilePreviewPanel() override;

  // Once, before the first file: a picture panel has no mode list and always previews.
  void Setup(bool pictureDialog);
  bool IsSetUp() const { return FInitialised; }
  bool PictureDialog() const { return FPicture; }
  void SetModeSetting(TPreviewModeSetting setting) { FModeSetting = setting; }
  // The document format the file is read in (a document format number, 7 to detect it);
  // asked at each new file, since it follows the dialog's selected file type.
  void SetFormatSource(std::function<int32_t()> source) { FFormatSource = std::move(source); }

  TPreviewMode Mode() const;
  void SetMode(TPreviewMode mode);

  // Brings the preview up to date for the file; an empty name shows nothing.
  void ShowFile(const std::filesystem::path& file);
  // The file is read again when it is next shown.
  void ForgetFile();

  const std::filesystem::path& CurrentFile() const { return FCurrentFile; }
  bool Loaded() const { return FLoaded; }
  QString CaptionText() const;
  // "(None)" when nothing is shown, else empty.
  QString FrameCaption() const;
  bool PreviewButtonShown() const;
  bool ScrollBarShown() const;
  // What the frame shows, at the size of its paint box.
  QImage Render() const;
  // The properties of the last document, for the properties view.
  const std::vector<TPropertyLine>& PropertyLinesShown() const { return FLines; }
  // The picture's size as drawn, (0, 0) without a picture.
  QSize PictureDrawnSize() const;

  // The scroll range's end: the height of what the frame shows, less the frame's own.
  int32_t ScrollMaximum() const;
  void ScrollTo(int32_t position);
  // The document the panel shows, nullptr while none is loaded.
  TDoc* PreviewedDocument() const { return FPreviewer.Document(); }

  // The full preview window: nothing unless loaded, nothing for the properties view.
  void FullPreview();
  // The document the full preview shows, loaded on first use; nullptr when it does not load.
  TDoc* FullPreviewDocument();

private:
  friend class TPreviewPaintBox;
  void BuildDocument(const std::filesystem::path& file);
  static void ReflowToWidth(TDoc& doc, int32_t width);
  void PlacePages();
  const QImage& PageImage(int32_t index, const QSize& size) const;
  void BuildPicture(const std::filesystem::path& file);
  void UpdateControls();
  void UpdateScrollRange();
  void SizeChanged();
  int32_t DocumentBoxWidth() const;
  void RefreshAfterResize();
  void ModeChanged(int index);
  void Paint(QPainter& painter, const QSize& size) const;
  void PaintDocument(QPainter& painter, const QSize& size) const;
  void PaintProperties(QPainter& painter, const QSize& size) const;
  int32_t ContentHeight() const;
  QSize PictureRoom() const;

  bool FInitialised = false;
  bool FBusy = false;
  bool FPicture = false;
  bool FLoaded = false;
  TPreviewModeSetting FModeSetting = TPreviewModeSetting::OpenDialog;
  std::function<int32_t()> FFormatSource;
  std::filesystem::path FCurrentFile;
  int32_t FFormat = 7;
  QSize FPictureRoom;

  QComboBox* FModeList = nullptr;
  QLabel* FCaption = nullptr;
  QToolButton* FPreviewButton = nullptr;
  QFrame* FFrame = nullptr;
  TPreviewPaintBox* FPaintBox = nullptr;
  QScrollBar* FScrollBar = nullptr;
  QTimer* FResizeTimer = nullptr;

  TDocPreviewer FPreviewer;
  TDocPreviewer FFullPreviewer;  // the file again at 100 %, for the full preview
  // The previewed document's pages and their places in the frame before scrolling: one under
  // the other, at 100 % in the readable view, each shrunk to the frame in the page view.
  std::unique_ptr<IPreviewPages> FPages;
  std::vector<QRect> FPageRects;
  int32_t FFlowWidth = 0;  // the width the readable text was flowed to
  int32_t FLastPageUsed = 0;  // readable: the height the text takes on the last page
  // The pages drawn last, as drawn: a long document is drawn only where it is scrolled to.
  mutable std::map<int32_t, QImage> FPageImages;
  std::vector<TPropertyLine> FLines;
  QImage FPictureImage;
  QImage FScaledPicture;  // null when the picture fits
};

}  // namespace tessarin
