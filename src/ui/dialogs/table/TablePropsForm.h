// TablePropsForm.h — the Table Properties dialog: the table's width, alignment, indent and
// default cell margins; the rows' height, breaking and header flag; the columns' and cells'
// widths, vertical alignment and margins; the cells' borders, set by clicking a preview; and
// their shading. It edits the private copies of its model; OK hands them to one row-format
// operation, so the whole dialog is one undo step. The Row and Column pages walk the table by
// moving the document's selection while the dialog stays open.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/FormBases.h"
#include "ui/dialogs/table/TablePropsModel.h"

class QMenu;

namespace tessarin {

class TColorBox;
class TDoc;
class TValidationEdit;
class TTablePropsForm;

constexpr int32_t TablePropsHelpTopic = 37630;

// The nine border widths of the Borders page, in twips, and their labels.
struct TBorderWidthItem {
  int32_t Width;
  const char16_t* Label;
};
extern const std::array<TBorderWidthItem, 9> BorderWidths;
// The width in points as the preview's hint says it: "1 1/4" for 25 twips, "0.35" for 7.
std::u16string BorderWidthPoints(int32_t twips);

// The border preview's sample: a table of the summary's rows and columns whose edges carry its
// borders, laid out and painted by the engine onto the picture (whose top-left pixel gives the
// background). Answers the cells' pixel rectangle as the engine placed them, from the first
// cell's corner to the far corner of the last; empty when no table could be laid out.
QRect PaintBorderSample(QImage& image, const TTablePropsModel::TBorderSummary& summary);

// The border preview: it paints what the form drew and hands the mouse to it.
class TBorderPreview : public QWidget {
  Q_OBJECT
public:
  TBorderPreview(TTablePropsForm& form, QWidget* parent);
  QImage Image;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

private:
  TTablePropsForm& FForm;
};

class TTablePropsForm : public TStdDlgForm {
  Q_OBJECT
public:
  TTablePropsForm(TTablePropsModel& model, QWidget* parent = nullptr);

  TTablePropsModel& Model() { return FModel; }
  void SetDataToControls(QObject* sender);
  void ControlChange(QObject* sender);
  void ApplyPendingEdit();
  bool ValidateEdits();
  void DlgButtonClick(QObject* sender) override;
  void DefBtnClick();

  // Borders page.
  int32_t HitTestBorder(QPoint point) const;
  int32_t HoveredBorder() const { return FHovered; }
  const TTablePropsModel::TBorderSummary& Summary() const { return FSummary; }
  void BorderPaintBoxMouseMove(QPoint point);
  void BorderPaintBoxMouseDown(Qt::MouseButton button);
  void BorderPaintBoxMouseUp(Qt::MouseButton button, QPoint global);
  void BorderPaintBoxLeave();
  void PaintBorderPreview();
  QString BorderPaintBoxHint() const;
  void BorderButtonClick(int32_t tag);
  void BorderMenuClick(int32_t tag);
  // A press held longer than this picks the border up instead of setting it.
  void SetPressTime(int64_t msSinceEpoch) { FMouseDownTick = msSinceEpoch; }
  // Whether the preview's context-menu item (by tag) would be enabled now.
  bool BorderMenuItemEnabled(int32_t tag) const;
  bool BorderTargetIsWholeTable() const;
  std::array<QToolButton*, 4> BorderButtons{};

  QTabWidget* Pages;
  // Table
  TValidationEdit* TableWidthEdt;
  QComboBox* TableWidthCmbBx;
  QRadioButton* TableLAlignRadBtn;
  QRadioButton* TableCAlignRadBtn;
  QRadioButton* TableRAlignRadBtn;
  TValidationEdit* LeftIndentEdt;
  TValidationEdit* DefLMarginEdt;
  TValidationEdit* DefTMarginEdt;
  TValidationEdit* DefRMarginEdt;
  TValidationEdit* DefBMarginEdt;
  // Row
  QPushButton* PrevRowBtn;
  QPushButton* NextRowBtn;
  QLabel* RowLbl;
  QCheckBox* RowHeightChkBx;
  QComboBox* RowHeightCmbBx;
  TValidationEdit* RowHeightEdt;
  QCheckBox* CantSplitChkBx;
  QCheckBox* HeaderRowChkBx;
  // Column
  QPushButton* PrevColBtn;
  QPushButton* NextColBtn;
  QLabel* ColLbl;
  TValidationEdit* ColWidthEdt;
  QComboBox* ColWidthCmbBx;
  // Cell
  TValidationEdit* CellWidthEdt;
  QComboBox* CellWidthCmbBx;
  QRadioButton* CellTAlignRadBtn;
  QRadioButton* CellCAlignRadBtn;
  QRadioButton* CellBAlignRadBtn;
  QCheckBox* SameAsTableChkBx;
  TValidationEdit* CellLMarginEdt;
  TValidationEdit* CellTMarginEdt;
  TValidationEdit* CellRMarginEdt;
  TValidationEdit* CellBMarginEdt;
  // Borders
  QComboBox* BorderCmbBx;
  QComboBox* BorderWidthCmbBx;
  TColorBox* BorderColorCmbBx;
  TBorderPreview* BorderPaintBox;
  // Shading
  QComboBox* ShadingCmbBx;
  TColorBox* ShadingColorCmbBx;
  QPushButton* DefBtn;

private:
  TValidationEdit* MakeEdit(QWidget* parent, int32_t minTwips, int32_t maxTwips);
  void ShowTwips(TValidationEdit* edit, int32_t twips);
  void SetPercentMode(TValidationEdit* edit, bool percent, int32_t minTenths, int32_t maxTenths, int32_t minTwips);
  void FillWidths(TValidationEdit* edit, QComboBox* combo, const std::vector<TCellRef>& cells, QObject* sender,
                  bool cellPage);
  void FillTarget(QComboBox* combo, QObject* sender);
  void UpdateBorderButtons();
  void ApplyCellChange(QObject* sender, const std::vector<TCellRef>& cells);
  void WalkRows(bool next);
  void WalkColumns(bool next);
  void ToggleHoveredBorder();
  TBorderRecord ChosenBorder() const;
  bool IsWidthEdit(QObject* sender) const;

  TTablePropsModel& FModel;
  std::vector<TRowFormat> FUnedited;
  bool FFilled = false;
  bool FRefillNeeded = true;
  QObject* FPending = nullptr;
  bool FApplyingPending = false;
  std::vector<QObject*> FTouched;
  TTablePropsModel::TBorderSummary FSummary;
  std::array<QRect, 6> FHotAreas{};
  int32_t FHovered = BorderKind::None;
  int64_t FMouseDownTick = 0;
  std::array<int32_t, 4> FButtonImages{-1, -1, -1, -1};
  QMenu* FBorderMenu = nullptr;
};

// Writes a default-table document of the rows to the default-table path; the file there is
// replaced only when the new one was written whole. False when the writing failed.
// The first paragraph of each cell of the table from its first paragraph on, row by row.
std::vector<int32_t> CellFirstParagraphs(const TDoc& doc, int32_t firstPar);
// Each cell of the default table takes the character format of its cell (in the same order as
// CellFirstParagraphs), so new tables start in the fonts of this one.
bool WriteDefaultTable(const std::vector<TRowFormat>& rows, const std::vector<TCharFormat>& cellFormats = {});

// Runs the dialog on the table at the document's selection; OK applies the edited rows as one
// undoable operation. False when the document holds no table there or the dialog was cancelled.
bool ExecuteTablePropsDialog(TDoc& doc, QWidget* parent);

}  // namespace tessarin
