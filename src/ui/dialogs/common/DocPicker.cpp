/*
 * Lists open documents by caption and returns the one chosen. The constructor works in two passes:
 * the first measures the captions to find the list's width, the second adds the items with
 * captions shortened to that width. Each item carries its TDoc pointer as user data, which
 * SelectedDoc reads back, so the documents must outlive the form. ChooseOpenDocument runs the form
 * and gives nullptr unless it was accepted.
 */
#include "ui/dialogs/common/DocPicker.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/Paths.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

namespace {

constexpr int32_t PickerMinListWidth = 300;
constexpr int32_t PickerMinListHeight = 250;
constexpr char PickerHelpContextProperty[] = "helpContext";

QRect PickerScreenArea(const QWidget* parent) {
  const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  // The fixed rectangle stands in when there is no screen at all.
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

TDocListForm::TDocListForm(const std::u16string& caption, const std::vector<TPickerDoc>& docs, const TDoc* excluded,
                           const TDoc* active, int32_t helpContext, QWidget* parent)
    : TStdDlgForm(320, 300, parent) {
  setObjectName(QStringLiteral("DocListForm"));
  setWindowTitle(QString::fromStdU16String(caption));
  setProperty(PickerHelpContextProperty, helpContext);
  WndLstBx = new QListWidget(this);
  WndLstBx->setObjectName(QStringLiteral("WndLstBx"));
  WndLstBx->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  const QRect screen = PickerScreenArea(parent);
  const QFontMetrics metrics(WndLstBx->font());
  const auto measure = [&metrics](std::string_view text) {
    return int32_t(metrics.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size()))));
  };
  // Room for the vertical scroll bar plus 10 pixels, added to the caption here and taken off again
  // when captions are shortened.
  const int32_t margin = 10 + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Starts at 300 and grows with the widest caption: 400 pixels of text and a margin of 26 give
  // 426. The cap of four fifths of the screen is applied last, 1536 on a screen 1920 wide.
  int32_t width = PickerMinListWidth;
  for (const TPickerDoc& doc : docs)
    if (doc.Doc != excluded) width = std::max(width, measure(doc.Caption) + margin);
  // A very long caption is cut to fit rather than making the box wider than the screen.
  width = std::min(width, screen.width() * 4 / 5);
  FListWidth = width;

  int32_t selected = -1;
  for (const TPickerDoc& doc : docs) {
    if (doc.Doc == excluded) continue;
    auto* item = new QListWidgetItem(QString::fromUtf8(ShortenPathToWidth(doc.Caption, measure, width - margin, true)), WndLstBx);
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(doc.Doc)));
    item->setToolTip(QString::fromUtf8(doc.Caption));
    // Constructing the item with the list as parent has already appended it, so its row is count()
    // - 1.
    if (doc.Doc == active) selected = WndLstBx->count() - 1;
  }
  if (WndLstBx->count() > 0) WndLstBx->setCurrentRow(std::max(selected, 0));
  // For an empty list sizeHintForRow gives -1, and the font height is used instead.
  const int32_t itemHeight = std::max(metrics.height(), WndLstBx->sizeHintForRow(0));
  // 20 rows of 18 pixels make 370. The inner max keeps the upper bound from falling below 250,
  // because std::clamp requires ordered bounds: a screen 300 high would otherwise give 200.
  const int32_t height = std::clamp(WndLstBx->count() * itemHeight + 10, PickerMinListHeight,
                                    std::max(PickerMinListHeight, screen.height() * 2 / 3));
  WndLstBx->setFixedSize(width, height);
  connect(WndLstBx, &QListWidget::itemDoubleClicked, this, [this] { DlgButtonClick(WndLstBx); });
  auto* content = new QVBoxLayout;
  content->addWidget(WndLstBx);
  LayOutStdDialog(*this, content);
  WndLstBx->setFocus();
}

TDoc* TDocListForm::SelectedDoc() const {
  const QListWidgetItem* item = WndLstBx->currentItem();
  return item ? static_cast<TDoc*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

TDoc* ChooseOpenDocument(const std::u16string& caption, const std::vector<TPickerDoc>& docs, const TDoc* excluded,
                         const TDoc* active, int32_t helpContext, QWidget* parent) {
  TDocListForm form(caption, docs, excluded, active, helpContext, parent);
  if (form.exec() != 1) return nullptr;
  return form.SelectedDoc();
}

}  // namespace tessarin
