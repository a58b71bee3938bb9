/*
 * Lets the user pick columns of a CSV file, arrange them on address lines and turn the records
 * into address book entries. ExecuteImportCSVDialog reads and checks the file, then runs the form.
 * The form and its template view share one TCsvSelection: the form owns it, the view holds a
 * reference and reorders it by dragging. Ticking a column rebuilds the selection and a drop edits
 * it; both end in SelectionChanged, which lays out the view again and rebuilds the sample. OK
 * stores the selection in the options, where the next import finds it.
 */
#include "ui/dialogs/address/ImportCsvForm.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "controls/MessageBoxes.h"
#include "controls/TDlgButtons.h"
#include "foundation/CodePages.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"
#include "ui/dialogs/address/AddressDialogs.h"

namespace tessarin {

namespace {

constexpr int32_t TemplateLines = 6;

// For display only: the selection keeps its 8-bit names, and these are what is compared with the
// header and stored.
QString Text8(const std::string& text) { return QString::fromStdU16String(AnsiToWide(text, DefaultCodePage())); }

int32_t LineOf(const TCsvSelection& s, size_t i) { return i < s.Template.size() ? s.Template[i] - '0' : 0; }

std::vector<std::string> SavedNames() {
  std::vector<std::string> names;
  if (!OptionsExist()) return names;
  std::string_view rest = Options().Internal.Envelopes.CSVNames;
  // Splits at CR and at LF alike. "Name\r\nCity" yields "Name", then an empty piece between CR and
  // LF, which the end != 0 test drops, then "City".
  while (!rest.empty()) {
    const size_t end = rest.find_first_of("\r\n");
    if (end != 0) names.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return names;
}

}  // namespace

// Places the boxes line by line, one box per item under the same index. A new line starts when the
// line number differs from the previous item's, so items of one line must stand together in the
// selection; otherwise a box would start at the left edge again, over an earlier one. With a
// height of 18, lines start at y 10, 32, 54.
TCsvItemBoxes LayOutCsvItems(const TCsvSelection& selection, const QFontMetrics& metrics) {
  TCsvItemBoxes layout;
  layout.ItemHeight = metrics.height() + 2;
  const int32_t h = layout.ItemHeight;
  for (size_t i = 0; i < selection.Items.size(); ++i) {
    const int32_t line = LineOf(selection, i);
    const bool newLine = i == 0 || line != LineOf(selection, i - 1);
    // right() is the last pixel inside the box, hence the + 1 before the gap of 4: a box 34 wide
    // at 10 ends at 43 and the next begins at 48.
    const int32_t left = newLine ? 10 : layout.Boxes.back().right() + 1 + 4;
    const int32_t width = metrics.horizontalAdvance(Text8(selection.Items[i])) + 4;
    layout.Boxes.emplace_back(left, line * (h + 4) + 10, width, h);
    layout.ContentWidth = std::max(layout.ContentWidth, left + width + 10);
  }
  return layout;
}

std::pair<int32_t, int32_t> CsvDropTarget(const TCsvSelection& selection, const TCsvItemBoxes& boxes, QPoint point) {
  // A floating-point step, so that the division below can be rounded instead of cut off. The clamp
  // gives points above or below the lines the first or last line.
  const double step = boxes.ItemHeight + 4;
  const int32_t line = std::clamp(int32_t(std::lround((point.y() - 10) / step)), 0, TemplateLines - 1);
  int32_t position = 0;
  for (size_t i = 0; i < boxes.Boxes.size(); ++i)
    if (LineOf(selection, i) == line && boxes.Boxes[i].center().x() < point.x()) ++position;
  return {line, position};
}

// The view keeps a reference, so the selection must outlive it. The scroll bar is a child of the
// parent, not of the view, so that the form can place it below the view.
TCsvTemplateView::TCsvTemplateView(TCsvSelection& selection, QWidget* parent) : QWidget(parent), FSelection(selection) {
  setMinimumSize(360, 0);
  ScrollBar = new QScrollBar(Qt::Horizontal, parent);
  connect(ScrollBar, &QScrollBar::valueChanged, this, [this] { update(); });
}

// Must run after each change of the selection: painting and dragging use box indexes to reach the
// items, so both lists need the same length and order.
void TCsvTemplateView::LayOut() {
  FBoxes = LayOutCsvItems(FSelection, fontMetrics());
  // With a height of 18 the sixth line ends at 5 * 22 + 10 + 18 = 138, the frame is drawn at 142
  // and the view needs 148.
  setMinimumHeight(FBoxes.ItemHeight * TemplateLines + 34 + 6);
  const bool scroll = FBoxes.ContentWidth > width();
  ScrollBar->setVisible(scroll);
  ScrollBar->setRange(0, std::max(0, FBoxes.ContentWidth - width()));
  ScrollBar->setPageStep(width());
  ScrollBar->setSingleStep(std::max(1, ScrollBar->width() / 10));
  ScrollBar->setValue(0);
  update();
}

QPoint TCsvTemplateView::ContentPoint(QPoint point) const { return point + QPoint(ScrollBar->value(), 0); }

void TCsvTemplateView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& p = palette();
  painter.fillRect(rect(), p.color(QPalette::Base));
  painter.save();
  // From here to restore() the drawing is in content coordinates, the same ones ContentPoint gives
  // the mouse handlers.
  painter.translate(-ScrollBar->value(), 0);
  painter.setPen(p.color(QPalette::Dark));
  painter.drawRect(QRect(QPoint(6, 6), QPoint(std::max(FBoxes.ContentWidth, width()) - 6, FBoxes.ItemHeight * 6 + 34)));
  for (size_t i = 0; i < FBoxes.Boxes.size(); ++i) {
    const QRect& box = FBoxes.Boxes[i];
    const bool dragged = int32_t(i) == FDragged;
    painter.fillRect(box, p.color(dragged ? QPalette::Highlight : QPalette::Base));
    painter.setPen(p.color(QPalette::Dark));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(p.color(dragged ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(box, Qt::AlignCenter, Text8(FSelection.Items[i]));
  }
  if (FDragged >= 0 && FTargetLine >= 0) {
    // The mark starts left of the first box and moves behind each box of the target line that
    // precedes the drop position. Behind a box ending at 43 it covers 46 and 47, just before the
    // next box at 48.
    int32_t x = 8, seen = 0;
    for (size_t i = 0; i < FBoxes.Boxes.size(); ++i)
      if (LineOf(FSelection, i) == FTargetLine && seen++ < FTargetPos) x = FBoxes.Boxes[i].right() + 3;
    const int32_t top = FTargetLine * (FBoxes.ItemHeight + 4) + 7;
    // XOR with white inverts what lies below, so the mark shows up on light and dark palettes.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(QRect(x, top, 2, FBoxes.ItemHeight + 6), Qt::white);
  }
  painter.restore();
  painter.setPen(p.color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TCsvTemplateView::mousePressEvent(QMouseEvent* event) {
  if (FSelection.Items.size() < 2 || event->button() != Qt::LeftButton) return;
  const QPoint point = ContentPoint(event->position().toPoint());
  for (size_t i = 0; i < FBoxes.Boxes.size(); ++i)
    if (FBoxes.Boxes[i].contains(point)) {
      FDragged = int32_t(i);
      // No target until the mouse moves, so a mere press draws no insertion mark.
      FTargetLine = FTargetPos = -1;
      update();
      return;
    }
}

void TCsvTemplateView::mouseMoveEvent(QMouseEvent* event) {
  if (FDragged < 0) return;
  const auto [line, position] = CsvDropTarget(FSelection, FBoxes, ContentPoint(event->position().toPoint()));
  if (line == FTargetLine && position == FTargetPos) return;
  FTargetLine = line;
  FTargetPos = position;
  update();
}

void TCsvTemplateView::mouseReleaseEvent(QMouseEvent* event) {
  if (FDragged < 0) return;
  const auto [line, position] = CsvDropTarget(FSelection, FBoxes, ContentPoint(event->position().toPoint()));
  const size_t dragged = size_t(FDragged);
  // The drag ends before the selection changes, because FDragged is an index into the old order. A
  // release inside the item's own box counts as a click and moves nothing.
  FDragged = FTargetLine = FTargetPos = -1;
  if (!FBoxes.Boxes[dragged].contains(ContentPoint(event->position().toPoint()))) {
    MoveCsvItem(FSelection, dragged, line, position);
    LayOut();
    if (OnChange) OnChange();
  }
  update();
}

// Needs the header and at least one more record, since SelectionChanged reads a record behind the
// header. The view is given FSelection while it is still empty; the assignment below fills the
// same object.
TImportCSVForm::TImportCSVForm(std::vector<TCsvRecord> records, QWidget* parent)
    : TStdDlgForm(420, 460, parent), FRecords(std::move(records)) {
  setWindowTitle(QStringLiteral("Import Addresses from CSV File"));
  ValNameLstBx = new QListWidget(this);
  ValNameLstBx->setMinimumHeight(120);
  TemplatePaintBx = new TCsvTemplateView(FSelection, this);
  SampleMemo = new QPlainTextEdit(this);
  SampleMemo->setReadOnly(true);
  SampleMemo->setTabChangesFocus(true);
  SampleMemo->setMinimumHeight(90);
  auto* column = new QVBoxLayout;
  column->addWidget(BuddyLabel(u"&Select items to import:", ValNameLstBx, this));
  column->addWidget(ValNameLstBx);
  column->addWidget(new QLabel(QStringLiteral("Specify import order:"), this));
  column->addWidget(TemplatePaintBx);
  column->addWidget(TemplatePaintBx->ScrollBar);
  // A label without a buddy shows ampersands as they are, so the doubled one is reduced to one.
  column->addWidget(new QLabel(QStringLiteral("Note: use Drag && Drop to reorder items above.").replace(QStringLiteral("&&"), QStringLiteral("&")), this));
  column->addWidget(BuddyLabel(u"Sa&mple imported address:", SampleMemo, this));
  column->addWidget(SampleMemo);
  LayOutStdDialog(*this, column);

  const TCsvRecord& header = FRecords.front();
  FSelection = PreselectCsvItems(header, SavedNames(), OptionsExist() ? Options().Internal.Envelopes.CSVTemplate : std::string());
  for (const std::string& name : header) {
    auto* item = new QListWidgetItem(Text8(name), ValNameLstBx);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    const bool ticked = std::find(FSelection.Items.begin(), FSelection.Items.end(), name) != FSelection.Items.end();
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
  // Connected only after the ticks are set: setting a check state emits itemChanged, which would
  // replace the remembered arrangement with one made from the ticks.
  connect(ValNameLstBx, &QListWidget::itemChanged, this, [this] { ValNameLstBxClickCheck(); });
  TemplatePaintBx->OnChange = [this] { SelectionChanged(); };
  SelectionChanged();
}

TImportCSVForm::~TImportCSVForm() = default;

void TImportCSVForm::ValNameLstBxClickCheck() {
  std::vector<bool> ticked;
  for (int i = 0; i < ValNameLstBx->count(); ++i) ticked.push_back(ValNameLstBx->item(i)->checkState() == Qt::Checked);
  // List rows match header columns by index. The selection is made from header and ticks alone, so
  // an arrangement made by dragging is not carried over.
  FSelection = SelectionOfTicked(FRecords.front(), ticked);
  SelectionChanged();
}

void TImportCSVForm::SelectionChanged() {
  TemplatePaintBx->LayOut();
  const std::vector<bool> include = CsvIncludeFlags(FRecords, FSelection);
  // Record 0 is the header, so the search starts at 1. If records 1 and 2 are left out, record 3
  // is the sample; if no record is included, record 1 still serves.
  size_t sample = 1;
  for (size_t r = 1; r < include.size(); ++r)
    if (include[r]) {
      sample = r;
      break;
    }
  SampleMemo->setPlainText(AddressToQt(BuildCsvAddress(FRecords.front(), FRecords[sample], FSelection)));
  if (TDlgButton* ok = DlgButtons().Button(DlgButtonKind::Ok)) ok->setEnabled(!FSelection.Items.empty());
}

void TImportCSVForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    if (FSelection.Items.empty()) return false;
    if (OptionsExist()) {
      std::string names;
      // Joined with CR LF, the form SavedNames takes apart again.
      for (size_t i = 0; i < FSelection.Items.size(); ++i) names += (i ? "\r\n" : "") + FSelection.Items[i];
      Options().Internal.Envelopes.CSVNames = names;
      Options().Internal.Envelopes.CSVTemplate = FSelection.Template;
    }
    return true;
  });
}

TEnvAddressList TImportCSVForm::Result() const { return MakeCsvAddresses(FRecords, FSelection); }

std::optional<TEnvAddressList> ExecuteImportCSVDialog(const std::filesystem::path& file, QWidget* parent) {
  int32_t unclosedQuoteLine = 0;
  std::vector<TCsvRecord> records = ReadCsvFile(file, &unclosedQuoteLine);
  // Checked before the form is made, because its constructor relies on the header record.
  if (!IsImportableCsv(records)) {
    ShowInformation(u"Tessarin cannot import addresses from \"" + file.filename().u16string() +
                    u"\" because it is not a valid CSV file, or it contains no information to import.");
    return std::nullopt;
  }
  if (unclosedQuoteLine > 0)
    ShowWarning(u"Line " + Utf8ToWide(std::to_string(unclosedQuoteLine)) + u" of \"" + file.filename().u16string() +
                u"\" opens a quotation mark that is never closed. The line is imported as it stands: please check "
                u"the addresses made from it.");
  TImportCSVForm form(std::move(records), parent);
  if (form.exec() != 1) return std::nullopt;
  return form.Result();
}

}  // namespace tessarin
