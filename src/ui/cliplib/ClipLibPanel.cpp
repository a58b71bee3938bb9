/*
 * Shows the clip library as a folder tree above a list of clips, with an optional preview below,
 * and lets clips be inserted, deleted or dragged out through hooks the owner supplies. Picking a
 * folder stores its path, refills the list and selects a clip; selecting a clip sets the shared
 * current clip path, from which inserting, dragging and previewing work. FNotUpdating reads the
 * wrong way round: it is true in normal use and false while code fills the widgets, so that signal
 * handlers return early instead of treating the filling as user choices. LayoutControls must run
 * before UpdatePreview, because it decides whether the preview is visible and how much room it
 * has.
 */
#include "ui/cliplib/ClipLibPanel.h"
#include "ui/cliplib/StandAloneDocWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "document/layout/DragFeedback.h"
#include "document/editing/FieldUpdate.h"
#include "document/model/TDoc.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "platform/ISoundEvents.h"
#include "tools/cliplib/InlinePreviews.h"
#include "ui/docwindow/DocDragDrop.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/docwindow/TDocPreviewer.h"
#include "ui/filedialogs/PreviewForms.h"
#include "ui/mainwindow/FileKinds.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

// A clip shows what its fields give now, in headers and footers too, not what they gave when it
// was saved.
void UpdateEveryField(TDoc& doc) {
  // A document without paragraphs gives -1 here and is left alone. The range's end is the last
  // character of the last paragraph: a length of 12 gives 11, and an empty paragraph gives 0
  // instead of -1.
  const int32_t last = doc.ParCount() - 1;
  if (last < 0) return;
  TDocRange all;
  MakeDocRange(0, 0, last, std::max(doc.Par(last).Length() - 1, 0), all);
  UpdateAllFields(doc, nullptr, &all);
}

// The panel constructed last, or null when that one is gone. The panel does not belong to this
// pointer; its destructor resets it.
TClipLibPanel* ThePanel = nullptr;

// Item data keys. Tree items and clip rows both keep their full path under PathRole; the row with
// the empty folder's message has EmptyRole set and no path; PreviewRole holds a finished thumbnail
// as a QImage.
constexpr int32_t PathRole = Qt::UserRole + 1;
constexpr int32_t EmptyRole = Qt::UserRole + 2;
constexpr int32_t PreviewRole = Qt::UserRole + 3;
// Numbers handed to the ExecuteCommand hook, which carries out the command; the panel itself
// neither inserts nor deletes.
constexpr int32_t InsertClipCommand = 5200;
constexpr int32_t DeleteClipCommand = 5205;
constexpr int32_t Margin = 2;
// Sizes before ScaleUI. The list needs 190 units before the preview area gets any room; with the
// preview on, a list of exactly 190 keeps 190 - 117 - 5 = 68, with it off 190 - 21 - 5 = 164.
constexpr int32_t PreviewOnHeight = 117;
constexpr int32_t PreviewOffHeight = 21;
constexpr int32_t MinListForPreview = 190;
const char* const NoClipsText = "(No clips in this folder)";

QString FromPath(const fs::path& path) { return QString::fromStdString(path.string()); }
fs::path ToPath(const QString& text) { return fs::path(text.toStdString()); }

// The QImage constructor only wraps the bitmap's pixel buffer, so the copy is what lets the image
// outlive the bitmap. An empty bitmap gives a null image, which callers test for.
QImage ToImage(const TBitmap32& bitmap) {
  if (bitmap.Empty()) return {};
  return QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride, QImage::Format_RGB32).copy();
}

// Decides how a clip is previewed: a picture is read by QImageReader, anything else goes through
// the document previewer or the thumbnail cache.
bool IsPicture(const fs::path& file) { return PictureKindOfFile(file) != 255; }

// The picture shrunk to fit the room (never enlarged), keeping its proportions, each side at
// least 2 pixels.
QImage FitPicture(const QImage& picture, const QSize& room) {
  if (picture.isNull()) return {};
  // The tighter side sets the factor: 400 x 100 into 100 x 50 gives max(1, 4, 2) = 4 and so 100 x
  // 25. Room sides below 1 count as 1, which avoids dividing by zero.
  const double factor = std::max({1.0, double(picture.width()) / std::max(1, room.width()),
                                  double(picture.height()) / std::max(1, room.height())});
  if (factor <= 1.0) return picture;
  const int32_t w = std::max(2, int32_t(std::lround(picture.width() / factor)));
  const int32_t h = std::max(2, int32_t(std::lround(picture.height() / factor)));
  return picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The page without the margins of its background colour (the colour of the top-left pixel).
QRect ContentRect(const QImage& page) {
  if (page.isNull()) return {};
  const QRgb back = page.pixel(0, 0);
  // The edges start inside out, so the first differing pixel sets all four and right stays -1 if
  // there is none.
  int32_t left = page.width(), right = -1, top = page.height(), bottom = -1;
  for (int32_t y = 0; y < page.height(); ++y) {
    // Reading the row as QRgb needs 32 bits per pixel, which ToImage's RGB32 images have.
    const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
    for (int32_t x = 0; x < page.width(); ++x) {
      // The top byte is masked off because RGB32 does not use it for colour; comparing it could
      // make equal colours look different.
      if ((row[x] & 0xFFFFFF) == (back & 0xFFFFFF)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // A page of one colour has no content. The null rectangle tells RenderPreview to show the
  // placeholder.
  if (right < 0) return {};
  // Both corners are inclusive: columns 3 to 7 make a width of 5.
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage NoneImage(const QSize& size, const QPalette& palette) {
  // At least 1 x 1, since QPainter cannot draw on a null image.
  QImage image(std::max(size.width(), 1), std::max(size.height(), 1), QImage::Format_RGB32);
  image.fill(palette.color(QPalette::Button));
  QPainter painter(&image);
  painter.setPen(palette.color(QPalette::ButtonText));
  painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("(None)"));
  return image;
}

// Draws the rows: a thumbnail with a frame when selected, or the file icon and the name without
// its extension, shortened to fit; the empty folder's message in grey.
class TClipItemDelegate final : public QStyledItemDelegate {
public:
  // The panel is the delegate's parent and deletes it; a view does not take ownership of its
  // delegate.
  explicit TClipItemDelegate(TClipLibPanel& panel) : QStyledItemDelegate(&panel), FPanel(panel) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    QListWidget* list = FPanel.List();
    // LayoutControls computes the grid cell for thumbnails; FillClipList resets it to an invalid
    // size for the plain list, which then uses rows as wide as the viewport.
    if (FPanel.ThumbnailsMode() && list->gridSize().isValid()) return list->gridSize();
    return QSize(std::max(1, list->viewport()->width()), option.rect.height() > 0 ? ScaleUI(17) : ScaleUI(17));
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect rect = option.rect;
    const QPalette& palette = FPanel.palette();
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    painter->save();
    // Handled before the path is read, because this row has none. Every early return has to
    // restore the painter first, or the next row inherits its pen and clipping.
    if (index.data(EmptyRole).toBool()) {
      painter->setPen(palette.color(QPalette::Disabled, QPalette::Text));
      painter->drawText(rect.adjusted(ScaleUI(3), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
      painter->restore();
      return;
    }
    const fs::path file = ToPath(index.data(PathRole).toString());
    if (FPanel.ThumbnailsMode()) {
      // Keeps the thumbnail 2 pixels away from the cell's edges, so that a large one cannot run
      // into the next cell or under the selection frame.
      painter->setClipRect(rect.adjusted(2, 2, -2, -2));
      painter->fillRect(rect, palette.color(QPalette::Base));
      // Made when the list was filled: drawing a document clip's preview loads the document,
      // which must not happen while painting.
      const QImage image = index.data(PreviewRole).value<QImage>();
      // The added 1 makes up for QRect::center rounding down: in a cell 50 wide the centre is 24,
      // and an image 20 wide starts at 24 - 10 + 1 = 15, leaving 15 pixels on each side.
      if (!image.isNull())
        painter->drawImage(rect.center().x() - image.width() / 2 + 1, rect.center().y() - image.height() / 2 + 1, image);
      // The selection frame lies 1 pixel inside the cell, outside the clip set above, and would
      // not appear with clipping still on.
      painter->setClipping(false);
      if (selected) {
        painter->setPen(Qt::black);
        painter->drawRect(rect.adjusted(1, 1, -2, -2));
      }
      painter->restore();
      return;
    }
    if (selected) {
      painter->fillRect(rect, palette.color(QPalette::Highlight));
      painter->setPen(palette.color(QPalette::HighlightedText));
    } else {
      painter->setPen(palette.color(FPanel.List()->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    }
    const int32_t iconSize = ScaleUI(16);
    const int32_t left = rect.left() + ScaleUI(3);
    FPanel.Icons().GetIcon(file).paint(painter, QRect(left, rect.center().y() - iconSize / 2 + 1, iconSize, iconSize));
    const int32_t textLeft = left + iconSize + ScaleUI(3);
    const QString name = QString::fromStdString(file.stem().string());
    // The name is shortened to the same width as the rectangle it is drawn in, so the dots stay
    // visible.
    painter->drawText(QRect(textLeft, rect.top(), rect.right() - textLeft, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      FPanel.DisplayName(name, rect.right() - textLeft));
    painter->restore();
  }

private:
  TClipLibPanel& FPanel;
};

}  // namespace

// A clip dragged from the panel is taken by the main window's other parts, so that the drag goes
// on to be asked about each point; over a document window the window's own drop code takes it,
// with the drag-and-drop option, the drop caret and the insertion's errors as for any drop.
// The filter sits on the application for as long as the panel exists.
class TClipDropFilter final : public QObject {
public:
  using QObject::QObject;

protected:
  // Returning false lets the event go on to its widget; true ends it here. Drag enter, drag move
  // and drop events all derive from QDropEvent, so one cast serves the three.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    auto* drop = static_cast<QDropEvent*>(event);
    if (!IsClipLibraryDrag(drop->mimeData()) || !watched->isWidgetType()) return false;
    // The event's position is relative to the widget that receives it, while the search for a
    // document window needs screen coordinates.
    const QPoint global = static_cast<QWidget*>(watched)->mapToGlobal(drop->position().toPoint());
    if (FormAt(global)) return false;
    drop->setDropAction(Qt::CopyAction);
    // Accepting the enter event makes Qt keep sending moves to this widget. The moves and the drop
    // are then refused, so a clip let go outside a document window is not dropped anywhere.
    if (type == QEvent::DragEnter) {
      drop->accept();
    } else {
      drop->ignore();
    }
    return true;
  }

private:
  static TDocForm* FormAt(const QPoint& global) {
    // widgetAt gives the innermost child under the point, so the parents are climbed until a
    // document window turns up or the chain ends.
    for (QWidget* widget = QApplication::widgetAt(global); widget; widget = widget->parentWidget())
      if (auto* form = qobject_cast<TDocForm*>(widget)) return form;
    return nullptr;
  }
};

TClipLibPanel* ClipLibPanel() { return ThePanel; }

QString ClipDragMimeType() { return QString::fromStdString(OwnClipLibraryMime()); }

// Accepts null, so callers can pass an event's data without a check.
bool IsClipLibraryDrag(const QMimeData* data) { return data && data->hasFormat(ClipDragMimeType()); }

TClipLibPanel::TClipLibPanel(QWidget* parent, TClipPanelHooks hooks) : QWidget(parent), FHooks(std::move(hooks)) {
  QFont bold = font();
  bold.setBold(true);
  FFoldersLabel = new QLabel(QStringLiteral("Clip folders:"), this);
  FFoldersLabel->setFont(bold);
  FTree = new QTreeWidget(this);
  FTree->setHeaderHidden(true);
  FTree->setColumnCount(1);
  FTree->setRootIsDecorated(true);
  FTree->setUniformRowHeights(true);
  FClipsLabel = new QLabel(QStringLiteral("Clips:"), this);
  FClipsLabel->setFont(bold);
  FThumbnailsBox = new QCheckBox(QStringLiteral("Thumbnails"), this);
  FThumbnailsBox->setChecked((Flags() & ClipPanelOption::Thumbnails) != 0);
  FList = new QListWidget(this);
  FList->setItemDelegate(new TClipItemDelegate(*this));
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  FList->setUniformItemSizes(true);
  FList->setMouseTracking(true);
  FList->setProperty("command", InsertClipCommand);
  // Qt sends key presses to the list itself but mouse and tooltip events to its viewport, so the
  // filter must sit on both.
  FList->installEventFilter(this);
  FList->viewport()->installEventFilter(this);
  FPreviewArea = new QWidget(this);
  FShowPreviewBox = new QCheckBox(QStringLiteral("Show preview"), FPreviewArea);
  FPreviewButton = new QToolButton(FPreviewArea);
  FPreviewButton->setToolTip(QStringLiteral("Preview"));
  FPreviewButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  FPreviewButton->setAutoRaise(true);
  FScrollBox = new QScrollArea(FPreviewArea);
  FScrollBox->setAlignment(Qt::AlignCenter);
  FPreviewImage = new QLabel;
  FPreviewImage->setAlignment(Qt::AlignCenter);
  FPreviewImage->installEventFilter(this);
  FScrollBox->setWidget(FPreviewImage);
  FScrollBox->setWidgetResizable(true);

  connect(FTree, &QTreeWidget::currentItemChanged, this, [this] { TreeSelectionChanged(); });
  connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (item) item->setExpanded(!item->isExpanded());
  });
  // The clicked signal comes from the user and not from setChecked, so code can set the boxes from
  // the options without running these handlers.
  connect(FThumbnailsBox, &QCheckBox::clicked, this, [this] { ThumbnailsClicked(); });
  connect(FShowPreviewBox, &QCheckBox::clicked, this, [this] { ShowPreviewClicked(); });
  connect(FPreviewButton, &QToolButton::clicked, this, [this] { ShowPreviewWindow(); });
  connect(FList, &QListWidget::currentRowChanged, this, [this] {
    // Clearing and filling the list also changes the current row; those changes are ignored here,
    // and the code that fills calls SelectClip when it is done.
    if (!FNotUpdating) return;
    SelectClip();
    if (FHooks.RefreshUI) FHooks.RefreshUI();
  });
  connect(FList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (item && !item->data(EmptyRole).toBool() && FHooks.ExecuteCommand) FHooks.ExecuteCommand(InsertClipCommand);
  });
  ThePanel = this;
  SetClipPanel(this);
  // As a child of the panel the filter is deleted with it, and Qt then drops it from the
  // application.
  if (qApp) qApp->installEventFilter(new TClipDropFilter(this));
}

TClipLibPanel::~TClipLibPanel() {
  // Cleared only while they still point here, so that destroying an older panel does not
  // unregister a newer one.
  if (ThePanel == this) ThePanel = nullptr;
  if (ClipPanel() == this) SetClipPanel(nullptr);
}

// Without options the two lowest bits count as set, and SetFlag changes nothing, so the answer
// stays the same.
uint8_t TClipLibPanel::Flags() const { return OptionsExist() ? Options().ClipLib.Flags : uint8_t(3); }

void TClipLibPanel::SetFlag(uint8_t bit, bool on) {
  if (!OptionsExist()) return;
  uint8_t& flags = Options().ClipLib.Flags;
  flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
}

// The folder is looked up by path on each call, so the panel keeps no folder pointer that a rescan
// could leave dangling. Callers must expect null: no library, no tree, no current path, or a path
// no longer found.
TClipLibFolder* TClipLibPanel::GetCurrentFolder() const {
  TClipLibFolder* root = ClipLibraryExists() ? ClipLibrary().Root() : nullptr;
  if (!root || FCurrentFolderPath.empty()) return nullptr;
  return root->FindByPath(FCurrentFolderPath);
}

bool TClipLibPanel::HasClips() const {
  const TClipLibFolder* folder = GetCurrentFolder();
  return folder && !folder->Files().empty();
}

// Rebuilds the tree and keeps the current folder if it still exists, otherwise falls back to the
// root. The clip list is not touched, so the caller must run FillClipList next.
void TClipLibPanel::FillFolderTree() {
  FNotUpdating = false;
  FTree->clear();
  TClipLibFolder* root = ClipLibraryExists() ? ClipLibrary().Root() : nullptr;
  QTreeWidgetItem* select = nullptr;
  if (root) {
    // A std::function rather than a plain lambda, because it calls itself for each child folder.
    const std::function<QTreeWidgetItem*(TClipLibFolder&, QTreeWidgetItem*)> add = [&](TClipLibFolder& folder,
                                                                                       QTreeWidgetItem* parent) {
      auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FTree);
      item->setText(0, QString::fromStdString(folder.Name()));
      item->setData(0, PathRole, FromPath(folder.Path()));
      item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
      // Compares the folder the library finds for the path, not the path text, so the library's
      // own idea of equal paths applies.
      if (!FCurrentFolderPath.empty() && root->FindByPath(FCurrentFolderPath) == &folder) select = item;
      for (int32_t i = 0; i < folder.ChildCount(); ++i) add(folder.Child(i), item);
      return item;
    };
    QTreeWidgetItem* top = add(*root, nullptr);
    top->setExpanded(true);
    if (!select) select = top;
    for (QTreeWidgetItem* up = select->parent(); up; up = up->parent()) up->setExpanded(true);
  }
  FTree->setCurrentItem(select);
  // The handler is switched off at this point, so the path has to be taken from the selected item
  // here. Without a library there is no item and the path becomes empty.
  FCurrentFolderPath = select ? ToPath(select->data(0, PathRole).toString()) : fs::path();
  // Remembers which state of the library the tree shows; RefreshFromLibrary rebuilds when the
  // number has moved on.
  FGeneration = TClipLibrary::Generation();
  FNotUpdating = true;
}

bool TClipLibPanel::SelectFolder(const fs::path& path) {
  TClipLibFolder* root = ClipLibraryExists() ? ClipLibrary().Root() : nullptr;
  TClipLibFolder* folder = root ? root->FindByPath(path) : nullptr;
  if (!folder) return false;
  for (QTreeWidgetItemIterator it(FTree); *it; ++it) {
    if (root->FindByPath(ToPath((*it)->data(0, PathRole).toString())) == folder) {
      // Making the item current runs TreeSelectionChanged, which fills the list and selects a
      // clip. If the folder is already current nothing is refilled, and the result is still true.
      FTree->setCurrentItem(*it);
      return true;
    }
  }
  return false;
}

bool TClipLibPanel::SelectClipNamed(const std::string& name) {
  for (int32_t row = 0; row < FList->count(); ++row) {
    if (ToPath(FList->item(row)->data(PathRole).toString()).filename().string() == name) {
      // If this row is already current no signal comes, so SelectClip is called directly as well.
      // An empty name matches the empty folder's message row, which has no path, and SelectClip
      // then clears the current clip.
      FList->setCurrentRow(row);
      SelectClip();
      return true;
    }
  }
  return false;
}

void TClipLibPanel::TreeSelectionChanged() {
  if (!FNotUpdating) return;
  QTreeWidgetItem* item = FTree->currentItem();
  const fs::path path = item ? ToPath(item->data(0, PathRole).toString()) : fs::path();
  // Choosing the folder already shown keeps the list and its selection.
  if (path == FCurrentFolderPath) return;
  FCurrentFolderPath = path;
  FillClipList();
  if (FList->isEnabled() && FList->count() > 0) FList->setCurrentRow(0);
  // Needed for a folder without clips, where no row is chosen: it clears the clip left over from
  // the previous folder.
  SelectClip();
  if (FHooks.RefreshUI) FHooks.RefreshUI();
  LayoutControls();
}

// Refills the list for the current folder with the handlers off. It does not update the current
// clip, so callers follow it with SelectClip or a row selection. With keepIndex the old row number
// is selected again.
void TClipLibPanel::FillClipList(bool keepIndex) {
  FNotUpdating = false;
  // Read before the list is cleared, which loses the current row.
  const int32_t keep = FList->currentRow();
  TClipLibFolder* folder = GetCurrentFolder();
  const bool hasClips = folder && !folder->Files().empty();
  const bool images = folder && folder->IsInImagesFolder();
  const bool symbols = folder && folder->IsInSymbolsFolder();
  FThumbnailsBox->setVisible((images || symbols) && hasClips);
  // Thumbnails need the option, an images or symbols folder, and at least one clip; elsewhere the
  // option keeps its value but has no effect.
  FThumbnails = (Flags() & ClipPanelOption::Thumbnails) != 0 && (images || symbols) && hasClips;
  FThumbnailsBox->setChecked((Flags() & ClipPanelOption::Thumbnails) != 0);
  // Before scaling, a text row is 17 high, an image cell 40 - 15 + 17 = 42 and a symbol cell 40 -
  // 8 - 15 + 17 = 34.
  const int32_t itemHeight = !FThumbnails ? ScaleUI(17) : images ? ScaleUI(40 - 15 + 17) : ScaleUI(40 - 8 - 15 + 17);
  FList->clear();
  if (FThumbnails) {
    FList->setViewMode(QListView::IconMode);
    FList->setFlow(QListView::LeftToRight);
    FList->setWrapping(true);
    FList->setResizeMode(QListView::Adjust);
    FList->setMovement(QListView::Static);
  } else {
    FList->setViewMode(QListView::ListMode);
    FList->setFlow(QListView::TopToBottom);
    FList->setWrapping(false);
    FList->setGridSize(QSize());
  }
  // LayoutControls reads this back as the height of the thumbnail grid's cells.
  FList->setProperty("itemHeight", itemHeight);
  if (!hasClips) {
    auto* item = new QListWidgetItem(QString::fromLatin1(NoClipsText), FList);
    item->setData(EmptyRole, true);
    item->setFlags(Qt::NoItemFlags);
    item->setSizeHint(QSize(1, itemHeight));
    // A disabled list is also the sign for "no clips" that TreeSelectionChanged and
    // RefreshFromLibrary test before choosing the first row.
    FList->setEnabled(false);
  } else {
    for (int32_t i = 0; i < int32_t(folder->Files().size()); ++i) {
      const fs::path file = folder->FilePath(i);
      auto* item = new QListWidgetItem(QString::fromStdString(file.filename().string()), FList);
      item->setData(PathRole, FromPath(file));
      item->setSizeHint(QSize(1, itemHeight));
      if (FThumbnails) {
        TBitmap32 bitmap;
        // Without a cache, or when it yields nothing, the bitmap stays empty and the cell is
        // painted without a picture.
        if (TInlinePreviewCache* cache = InlinePreviewCache()) cache->GetPreview(file, folder, bitmap);
        item->setData(PreviewRole, ToImage(bitmap));
      }
    }
    FList->setEnabled(true);
    // Limited to the last row: row 7 kept in a list that now has 5 clips becomes row 4. If no row
    // was current, none is chosen.
    if (keepIndex && keep >= 0) FList->setCurrentRow(std::min(keep, FList->count() - 1));
  }
  FNotUpdating = true;
  LayoutControls();
}

// Makes the list's current row the current clip for the rest of the program and remembers it in
// the options. The message row, or no row, gives an empty path.
void TClipLibPanel::SelectClip() {
  QListWidgetItem* item = FList->currentItem();
  fs::path clip;
  if (item && !item->data(EmptyRole).toBool()) clip = ToPath(item->data(PathRole).toString());
  SetCurrentClipPath(clip);
  if (OptionsExist()) Options().ClipLib.RecentClip = clip;
  // FPreviewedPath still names the clip drawn last, so a difference means the preview is out of
  // date. The drawing itself is left to UpdatePreview.
  if (clip != FPreviewedPath && FHooks.Relayout) FHooks.Relayout();
  FNotUpdating = false;
  FShowPreviewBox->setChecked((Flags() & ClipPanelOption::ShowPreview) != 0);
  FNotUpdating = true;
  FPreviewButton->setVisible(HasClips());
  LayoutControls();
}

void TClipLibPanel::RefreshFromLibrary() {
  const bool first = !ClipLibraryExists() || !ClipLibrary().Root();
  if (first) ClipLibrary().Rescan();
  // Only a rescan changes the tree, and each one that changed it counts up the generation.
  if (first || TClipLibrary::Generation() != FGeneration || FTree->topLevelItemCount() == 0) {
    // Only the file name is used afterwards, so the clip is found again even if its row has
    // changed.
    const fs::path clip = CurrentClipPath();
    FillFolderTree();
    FillClipList();
    // The order of choice is the same clip, then the first clip, then none; in an empty folder
    // SelectClip clears the current clip.
    if (!SelectClipNamed(clip.filename().string()) && FList->isEnabled() && FList->count() > 0) {
      FList->setCurrentRow(0);
      SelectClip();
    } else if (!FList->isEnabled()) {
      SelectClip();
    }
  }
  // Runs on every refresh, but returns at once when the clip shown is still the current one.
  UpdatePreview();
}

// Asks whether the area is shown within the panel, which can be true while the panel itself is
// hidden.
bool TClipLibPanel::PreviewAreaVisible() const { return FPreviewArea->isVisibleTo(this); }

// Places everything from the panel's size, top to bottom. With a scale of 1, a row of 20 and a
// height of 600, the tree gets 156 and the list 399, cut to 277 by the preview. The list starts at
// 199, the preview at 481, and it ends at 598, leaving the margin of 2.
void TClipLibPanel::LayoutControls() {
  const int32_t w = width();
  const int32_t h = height();
  if (w <= 0 || h <= 0) return;
  const int32_t margin = ScaleUI(Margin);
  const int32_t row = GetStdControlHeight();
  FFoldersLabel->setGeometry(margin, 0, w - 2 * margin, row);
  const int32_t treeHeight = h * 26 / 100;
  FTree->setGeometry(margin, row, w - 2 * margin, treeHeight);
  int32_t listHeight = h - ScaleUI(3) - 2 * row - margin - treeHeight;
  TClipLibFolder* folder = GetCurrentFolder();
  const bool previewOn = (Flags() & ClipPanelOption::ShowPreview) != 0;
  // Judged on the list's height before the preview takes its part. Symbol folders shown as
  // thumbnails get no preview area at all.
  const bool showArea = listHeight >= ScaleUI(MinListForPreview) && HasClips() &&
                        !((Flags() & ClipPanelOption::Thumbnails) && folder && folder->IsInSymbolsFolder());
  const int32_t areaHeight = ScaleUI(previewOn ? PreviewOnHeight : PreviewOffHeight);
  if (showArea) listHeight -= areaHeight + ScaleUI(5);
  const int32_t listTop = row + treeHeight + ScaleUI(3) + row;
  FClipsLabel->setGeometry(margin, listTop - row, w / 2, row);
  const int32_t boxWidth = FThumbnailsBox->sizeHint().width();
  FThumbnailsBox->setGeometry(w - margin - boxWidth, listTop - row, boxWidth, row);
  FList->setGeometry(margin, listTop, w - 2 * margin, std::max(0, listHeight));
  if (FThumbnails) {
    const bool images = folder && folder->IsInImagesFolder();
    // At a scale of 1, a panel 210 wide gets 210 / 50, rounded to 4 columns, for images and 210 /
    // 35 = 6 for symbols. The cells then share the viewport's width.
    const int32_t columns = std::max(1, int32_t(std::lround(double(w) / ScaleUI(images ? 50 : 35))));
    const int32_t usable = FList->viewport()->width() > 0 ? FList->viewport()->width() : w - 2 * margin;
    FList->setGridSize(QSize(std::max(1, usable / columns), FList->property("itemHeight").toInt()));
    QPalette palette = FList->palette();
    palette.setColor(QPalette::Base, images ? QColor(Qt::white) : this->palette().color(QPalette::Base));
    FList->setPalette(palette);
  } else {
    FList->setPalette(this->palette());
  }
  FPreviewArea->setVisible(showArea);
  if (showArea) {
    const int32_t areaTop = listTop + listHeight + ScaleUI(5);
    FPreviewArea->setGeometry(margin, areaTop, w - 2 * margin, areaHeight);
    const int32_t areaWidth = w - 2 * margin;
    const int32_t button = ScaleUI(22);
    FShowPreviewBox->setGeometry(0, 0, FShowPreviewBox->sizeHint().width() + 2 * row, row);
    FPreviewButton->setGeometry(areaWidth - button, 0, button, button);
    // With the preview off the area is 21 high and the button 22, so the difference of -1 is
    // raised to 0.
    FScrollBox->setGeometry(0, button, areaWidth, std::max(0, areaHeight - button));
    // UpdatePreview checks this visibility and draws nothing while the box is hidden.
    FScrollBox->setVisible(previewOn);
  }
}

void TClipLibPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutControls();
  // The cell size depends on the width, so the thumbnails have to be arranged again.
  if (FThumbnails) FList->doItemsLayout();
}

void TClipLibPanel::ThumbnailsClicked() {
  if (!FNotUpdating) return;
  SetFlag(ClipPanelOption::Thumbnails, FThumbnailsBox->isChecked());
  // The row is restored with the handlers off, so SelectClip has to follow.
  FillClipList(true);
  SelectClip();
}

void TClipLibPanel::ShowPreviewClicked() {
  if (!FNotUpdating) return;
  SetFlag(ClipPanelOption::ShowPreview, FShowPreviewBox->isChecked());
  // Forgetting the last clip drawn makes UpdatePreview draw again for the same clip. The layout
  // comes first, because the drawing depends on the scroll box being visible and on its size.
  FPreviewedPath.clear();
  if (FHooks.Relayout) FHooks.Relayout();
  LayoutControls();
  UpdatePreview();
}

// Drops one character at a time from the end until the rest fits together with the dots. If even
// the dots are too wide, they are returned alone.
QString TClipLibPanel::DisplayName(const QString& name, int32_t width) const {
  const QFontMetrics metrics(FList->font());
  if (metrics.horizontalAdvance(name) <= width) return name;
  QString shortened = name;
  while (!shortened.isEmpty() && metrics.horizontalAdvance(shortened + QStringLiteral("...")) > width) shortened.chop(1);
  return shortened + QStringLiteral("...");
}

QString TClipLibPanel::HintAt(const QPoint& point) {
  QListWidgetItem* item = FList->itemAt(point);
  if (!item || item->data(EmptyRole).toBool()) return {};
  const fs::path file = ToPath(item->data(PathRole).toString());
  const QString name = QString::fromStdString(file.stem().string());
  if (FThumbnails) {
    if (TInlinePreviewCache* cache = InlinePreviewCache()) {
      // The cache's text separates lines with carriage returns, which become line feeds for the
      // tooltip; an empty text falls back to the name.
      const std::u16string hint = cache->GetHint(file);
      if (!hint.empty()) return QString::fromStdU16String(hint).replace(QChar('\r'), QChar('\n'));
    }
    return name;
  }
  const QFontMetrics metrics(FList->font());
  const int32_t scrollBar = FList->verticalScrollBar()->isVisible() ? FList->verticalScrollBar()->width() : 0;
  // A hint appears only for a name that is cut off. At a scale of 1, a list 200 wide without a
  // scroll bar leaves 200 - 4 - 6 - 16 = 174, so a name of 174 pixels or more gets one.
  const bool fits = metrics.horizontalAdvance(name) + 2 * ScaleUI(3) + ScaleUI(16) < FList->width() - scrollBar - 4;
  return fits ? QString() : name;
}

bool TClipLibPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FList && event->type() == QEvent::KeyPress) {
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
      if (HasClips() && FHooks.ExecuteCommand) FHooks.ExecuteCommand(DeleteClipCommand);
      // Delete is swallowed even when there is nothing to delete, so the list never sees it.
      return true;
    }
  }
  if (watched == FList->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
          // The clip under the pointer becomes current first, so the refresh that follows already
          // sees it.
          if (QListWidgetItem* item = FList->itemAt(mouse->position().toPoint())) FList->setCurrentItem(item);
          if (FHooks.RefreshUI) FHooks.RefreshUI();
        } else if (mouse->button() == Qt::LeftButton) {
          FMouseDown = mouse->position().toPoint();
          // A press on blank space or on the empty folder's message does not prepare a drag.
          FDragArmed = FList->itemAt(FMouseDown) != nullptr && HasClips();
        }
        break;
      }
      case QEvent::MouseButtonRelease: FDragArmed = false; break;
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The distance is measured from the press and may be at most 5 on each axis: from (10,
        // 10), a move to (13, 12) starts the drag and one to (17, 10) does not.
        const QPoint at = mouse->position().toPoint();
        const bool dragOption = !OptionsExist() || (Options().Edit.Flags & 0x1) != 0;
        // The first small move with the left button down starts the drag.
        if (FDragArmed && mouse->buttons() == Qt::LeftButton && dragOption && at != FMouseDown &&
            std::abs(at.x() - FMouseDown.x()) <= 5 && std::abs(at.y() - FMouseDown.y()) <= 5) {
          // Cleared before the drag starts, because events go on being handled during it and must
          // not start a second one.
          FDragArmed = false;
          StartDrag();
          return true;
        }
        break;
      }
      case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString hint = HintAt(help->pos());
        if (hint.isEmpty()) {
          QToolTip::hideText();
          event->ignore();
        } else {
          QToolTip::showText(help->globalPos(), hint, FList->viewport());
        }
        // Taken in both cases, so the list shows no tooltip of its own.
        return true;
      }
      default: break;
    }
  }
  if (watched == FPreviewImage && event->type() == QEvent::MouseButtonDblClick) {
    ShowPreviewWindow();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TClipLibPanel::StartDrag() {
  if (CurrentClipPath().empty()) return;
  if (FHooks.RefreshUI) FHooks.RefreshUI();
  SoundEvents().PlayEvent(DragStartSound);
  QPointer<TClipLibPanel> alive(this);
  auto* data = new QMimeData;
  // No data: the receiving window takes the current clip, and no other program knows the format.
  data->setData(ClipDragMimeType(), QByteArray());
  auto* drag = new QDrag(FList);
  // The drag takes ownership of the data.
  drag->setMimeData(data);
  // Blocks until the drag ends while other events are still handled; no member is used after it.
  drag->exec(Qt::CopyAction, Qt::CopyAction);
}

// Always gives an image to show: whatever cannot be read, opened or drawn becomes the "(None)"
// placeholder. Pictures are read directly, clips in image and symbol folders come from the
// thumbnail cache, and the rest are drawn as document pages.
QImage TClipLibPanel::RenderPreview(const fs::path& clip, const QSize& room) {
  const QPalette& palette = this->palette();
  if (clip.empty()) return NoneImage(room, palette);
  TClipLibFolder* folder = GetCurrentFolder();
  if (IsPicture(clip)) {
    QImageReader reader(FromPath(clip));
    const QImage picture = reader.read();
    if (picture.isNull()) return NoneImage(room, palette);
    return FitPicture(picture.convertToFormat(QImage::Format_RGB32), room - QSize(2, 2));
  }
  if (folder && (folder->IsInImagesFolder() || folder->IsInSymbolsFolder())) {
    TBitmap32 bitmap;
    if (TInlinePreviewCache* cache = InlinePreviewCache()) cache->GetPreview(clip, folder, bitmap);
    return bitmap.Empty() ? NoneImage(room, palette) : ToImage(bitmap);
  }
  const bool tables = folder && folder->IsInTablesFolder();
  try {
    // Declared before the previewer so that it outlives it, as locals are destroyed in reverse
    // order.
    TStandAloneDocWindows standAlone;
    TDocPreviewer previewer;
    if (!previewer.OpenFile(clip, 7)) return NoneImage(room, palette);
    // Dates, pages and the like show what they are now, not what the clip was saved with.
    if (TDoc* doc = previewer.Document()) UpdateEveryField(*doc);
    const int32_t scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    TBitmap32 bitmap;
    // Table clips are drawn on a bitmap sized in advance: a room of 200 x 90 with a scroll bar of
    // 16 gives 184 x 360. Other clips pass an empty bitmap to PaintToBitmap.
    if (tables) bitmap = TBitmap32::Make(std::max(8, room.width() - scrollBar), std::max(8, room.height() * 4));
    previewer.PaintToBitmap(bitmap, tables);
    QImage page = ToImage(bitmap);
    if (page.isNull()) return NoneImage(room, palette);
    const QRect content = ContentRect(page);
    if (content.isNull()) return NoneImage(room, palette);
    return ComposeClipPreview(page, content, room, tables, scrollBar);
  } catch (const std::exception&) {
    return NoneImage(room, palette);
  }
}

void TClipLibPanel::UpdatePreview() {
  if (!PreviewAreaVisible() || !FScrollBox->isVisibleTo(this) || (Flags() & ClipPanelOption::ShowPreview) == 0) return;
  const fs::path clip = CurrentClipPath();
  // Loading and drawing a document is slow work, so it is skipped while the same clip is on show.
  if (!FPreviewedPath.empty() && clip == FPreviewedPath && FPreviewShown) return;
  FPreviewedPath = clip;
  // Leaves 4 pixels free in each direction; the 8 x 8 minimum on the next line keeps a tiny or
  // collapsed box from giving a negative size.
  const QSize room = FScrollBox->viewport()->size() - QSize(4, 4);
  const QImage image = RenderPreview(clip, room.expandedTo(QSize(8, 8)));
  FPreviewImage->setPixmap(QPixmap::fromImage(image));
  // The placeholder for "no clip" does not count as a preview.
  FPreviewShown = !clip.empty();
}

void TClipLibPanel::ShowPreviewWindow() {
  if (!FPreviewShown) {
    // With the preview off the button still shows the clip: one preview is drawn for it.
    SetFlag(ClipPanelOption::ShowPreview, true);
    FPreviewedPath.clear();
    UpdatePreview();
    SetFlag(ClipPanelOption::ShowPreview, false);
  }
  // The window makes its own image from the clip's path and does not reuse the one in the panel.
  ShowClipPreviewWindow(CurrentClipPath(), window());
}

// Unlike RenderPreview this shows no placeholder: with no clip, an unreadable picture or a
// document that fails to open or throws, no window appears.
void ShowClipPreviewWindow(const fs::path& clip, QWidget* parent) {
  if (clip.empty()) return;
  if (IsPicture(clip)) {
    QImageReader reader(FromPath(clip));
    const QImage picture = reader.read();
    if (!picture.isNull()) ShowPicturePreview(picture, clip, true, parent);
    return;
  }
  // Kept outside the block so that the previewer is gone before the window opens; ToImage's copy
  // does not depend on the bitmap destroyed there.
  QImage page;
  try {
    TStandAloneDocWindows standAlone;
    TDocPreviewer previewer;
    if (!previewer.OpenFile(clip, 7)) return;
    if (TDoc* doc = previewer.Document()) UpdateEveryField(*doc);
    TBitmap32 bitmap;
    previewer.PaintToBitmap(bitmap, false);
    page = ToImage(bitmap);
  } catch (const std::exception&) {
    return;
  }
  if (!page.isNull()) ShowPicturePreview(page, clip, false, parent);
}

QImage ComposeClipPreview(const QImage& page, const QRect& content, QSize room, bool fullWidth, int32_t scrollBar) {
  // Full width, used for tables, keeps the page's side margins and trims only above and below the
  // content.
  const QRect source = fullWidth ? QRect(0, content.top(), page.width(), content.height()) : content;
  QSize limit = room;
  // Content too tall for the room gives up width for a vertical scroll bar, content too wide gives
  // up height. With a room of 200 x 90 and a bar of 16, content of 150 x 300 has a limit of 184 x
  // 90 and gives 150 x 90; the rest is cut off.
  if (source.height() > room.height()) limit.rwidth() -= scrollBar;
  if (source.width() > room.width()) limit.rheight() -= scrollBar;
  const QSize size = source.size().boundedTo(limit).expandedTo(QSize(1, 1));
  QImage image(size, QImage::Format_RGB32);
  image.fill(page.isNull() ? QRgb(0xFFFFFFFF) : page.pixel(0, 0));
  int32_t x = 0;
  if (content.width() < size.width()) {
    const int32_t left = content.left() - source.left();
    const int32_t right = source.right() - content.right();
    // Nearly equal margins are evened out, others keep the left one. On a page 184 wide, content
    // in columns 20 to 161 has margins of 20 and 22 and starts at (184 - 142) / 2 = 21; in columns
    // 20 to 159 the margins are 20 and 24, and it starts at 20.
    x = std::abs(left - right) <= 3 ? (size.width() - content.width()) / 2 : left;
  }
  QPainter painter(&image);
  // Drawn from the top edge, so the page's upper margin disappears; QPainter cuts off what reaches
  // past the image.
  painter.drawImage(QPoint(x, 0), page, content);
  return image;
}

TBoardPageClass ClipLibraryPageClass(TClipPanelHooks hooks) {
  TBoardPageClass page;
  // The hooks are captured by value, so each panel gets its own copy and the caller's may go away.
  // The given parent owns the new panel.
  page.Create = [hooks](QWidget* panel) -> QWidget* { return new TClipLibPanel(panel, hooks); };
  page.Refresh = [](QWidget& widget, TDoc*) {
    // The cast gives null for any other widget, which is then left alone. The document is not
    // used, since the panel depends on the library and not on the open document.
    if (auto* panel = qobject_cast<TClipLibPanel*>(&widget)) panel->RefreshFromLibrary();
  };
  page.WheelTarget = [](QWidget& widget) -> QWidget* {
    auto* panel = qobject_cast<TClipLibPanel*>(&widget);
    // The clip list is named as the target for the wheel, not the tree or the preview.
    return panel ? static_cast<QWidget*>(panel->List()) : nullptr;
  };
  return page;
}

}  // namespace tessarin
