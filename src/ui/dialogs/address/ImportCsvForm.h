// ImportCsvForm.h — "Import Addresses from CSV File": the user ticks the columns to import and
// arranges them on the lines of an address by dragging them in the template view; a sample shows
// the first address. The choice is remembered for the next import.
#pragma once
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <vector>

#include "controls/FormBases.h"
#include "tools/address/CsvAddresses.h"

namespace tessarin {

// The item boxes of the template view, in pixels of the view's content (before scrolling).
struct TCsvItemBoxes {
  std::vector<QRect> Boxes;
  int32_t ItemHeight = 0;
  int32_t ContentWidth = 0;
};
TCsvItemBoxes LayOutCsvItems(const TCsvSelection& selection, const QFontMetrics& metrics);
// The drop target of a point of the content: the line (0..5) and the items of that line left of it.
std::pair<int32_t, int32_t> CsvDropTarget(const TCsvSelection& selection, const TCsvItemBoxes& boxes, QPoint point);

class TCsvTemplateView final : public QWidget {
  Q_OBJECT
public:
  explicit TCsvTemplateView(TCsvSelection& selection, QWidget* parent = nullptr);
  void LayOut();
  QScrollBar* ScrollBar = nullptr;
  std::function<void()> OnChange;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QPoint ContentPoint(QPoint point) const;
  TCsvSelection& FSelection;
  TCsvItemBoxes FBoxes;
  int32_t FDragged = -1;
  int32_t FTargetLine = -1;
  int32_t FTargetPos = -1;
};

class TImportCSVForm final : public TStdDlgForm {
  Q_OBJECT
public:
  TImportCSVForm(std::vector<TCsvRecord> records, QWidget* parent = nullptr);
  ~TImportCSVForm() override;
  void ValNameLstBxClickCheck();
  void SelectionChanged();
  void DlgButtonClick(QObject* sender) override;
  TEnvAddressList Result() const;
  const TCsvSelection& Selection() const { return FSelection; }

  QListWidget* ValNameLstBx;
  TCsvTemplateView* TemplatePaintBx;
  QPlainTextEdit* SampleMemo;

private:
  std::vector<TCsvRecord> FRecords;
  TCsvSelection FSelection;
};

// Reads the file and, when it holds addresses, runs the dialog; the addresses made at OK.
std::optional<TEnvAddressList> ExecuteImportCSVDialog(const std::filesystem::path& file, QWidget* parent = nullptr);

}  // namespace tessarin
