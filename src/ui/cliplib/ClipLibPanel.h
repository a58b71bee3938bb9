// ClipLibPanel.h — the Clip Library page of the Control Board: the library's folders as a tree,
// the clips of the selected folder as a list (names with their file icons, or thumbnails in the
// Images and Symbols folders), and a preview of the selected clip. Double-click inserts a clip,
// Delete deletes it, and a clip drags into a document window under the program's private drag
// format, which only this running program accepts.
#pragma once
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "tools/cliplib/ClipLibrary.h"
#include "ui/cliplib/ClipIconCache.h"
#include "ui/controlboard/TControlBoard.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMimeData;
class QScrollArea;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessarin {

struct TClipPanelHooks {
  // Runs a command as a click on its button would (5200 "Insert clip", 5205 "Delete clip").
  std::function<void(int32_t command)> ExecuteCommand;
  std::function<void()> RefreshUI;
  // The main window lays out its panels again (the preview area appeared or went).
  std::function<void()> Relayout;
};

namespace ClipPanelOption {
enum : uint8_t { Thumbnails = 0x1, ShowPreview = 0x2 };
}  // namespace ClipPanelOption

class TClipLibPanel final : public QWidget, public IClipPanel {
  Q_OBJECT
public:
  explicit TClipLibPanel(QWidget* parent, TClipPanelHooks hooks = {});
  ~TClipLibPanel() override;

  // Rebuilds the tree from the library: the root expanded, the folder shown before selected
  // again when it is still there, else the root.
  void FillFolderTree();
  // Fills the list from the current folder; keepIndex keeps the selected row.
  void FillClipList(bool keepIndex = false);
  // The selected entry becomes the current clip of the clip commands.
  void SelectClip();
  // Draws the preview of the current clip when it changed (nothing while the preview is off).
  void UpdatePreview();
  // After the library may have changed on disk: rescans it and refills what changed.
  void RefreshFromLibrary();

  TClipLibFolder* GetCurrentFolder() const;
  bool SelectFolder(const std::filesystem::path& path);
  bool SelectClipNamed(const std::string& name);
  bool HasClips() const;
  bool ThumbnailsMode() const { return FThumbnails; }
  // The hint the list shows at that point of its viewport (empty: none).
  QString HintAt(const QPoint& point);
  // The name as the list draws it in a row of that width: shortened with "..." when too long.
  QString DisplayName(const QString& name, int32_t width) const;
  bool PreviewShown() const { return FPreviewShown; }
  bool PreviewAreaVisible() const;

  QTreeWidget* Tree() const { return FTree; }
  QListWidget* List() const { return FList; }
  QCheckBox* ThumbnailsBox() const { return FThumbnailsBox; }
  QCheckBox* ShowPreviewBox() const { return FShowPreviewBox; }
  QToolButton* PreviewButton() const { return FPreviewButton; }
  QLabel* PreviewImage() const { return FPreviewImage; }
  TClipIconCache& Icons() { return FIcons; }

  // IClipPanel
  TClipLibFolder* ShownFolder() override { return GetCurrentFolder(); }
  std::filesystem::path PreviewPath() override { return FPreviewedPath; }
  void ForgetPreview() override { FPreviewedPath.clear(); }

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void LayoutControls();
  void TreeSelectionChanged();
  void ThumbnailsClicked();
  void ShowPreviewClicked();
  void ShowPreviewWindow();
  void StartDrag();
  QImage RenderPreview(const std::filesystem::path& clip, const QSize& room);
  uint8_t Flags() const;
  void SetFlag(uint8_t bit, bool on);

  TClipPanelHooks FHooks;
  TClipIconCache FIcons;
  bool FThumbnails = false;
  std::filesystem::path FPreviewedPath;
  bool FPreviewShown = false;
  QPoint FMouseDown{-1, -1};
  bool FDragArmed = false;
  std::filesystem::path FCurrentFolderPath;
  // The library's generation the tree and list were filled from.
  uint64_t FGeneration = 0;
  bool FNotUpdating = true;

  QLabel* FFoldersLabel = nullptr;
  QTreeWidget* FTree = nullptr;
  QLabel* FClipsLabel = nullptr;
  QCheckBox* FThumbnailsBox = nullptr;
  QListWidget* FList = nullptr;
  QWidget* FPreviewArea = nullptr;
  QCheckBox* FShowPreviewBox = nullptr;
  QToolButton* FPreviewButton = nullptr;
  QScrollArea* FScrollBox = nullptr;
  QLabel* FPreviewImage = nullptr;
};

// The panel while it exists, else nullptr.
TClipLibPanel* ClipLibPanel();

// The Clip Library page as the Control Board makes and refreshes it.
TBoardPageClass ClipLibraryPageClass(TClipPanelHooks hooks);

// Shows a clip in a preview window of its own: a document's first page at 100 %, or the picture
// (in a window that can be sized). Nothing when it cannot be loaded.
void ShowClipPreviewWindow(const std::filesystem::path& clip, QWidget* parent);
// The preview of a painted page: the content (the page without its background margins; with
// fullWidth the page's whole width) at most room big, less a scroll bar across each direction
// that needs one, on the page's colour. Content narrower than that is centred when its margins
// on the page differ by at most 3 pixels, else it keeps its left offset.
QImage ComposeClipPreview(const QImage& page, const QRect& content, QSize room, bool fullWidth, int32_t scrollBar);

// The drag format of clips of this running program: a drag from another instance is not taken.
QString ClipDragMimeType();
bool IsClipLibraryDrag(const QMimeData* data);

}  // namespace tessarin
