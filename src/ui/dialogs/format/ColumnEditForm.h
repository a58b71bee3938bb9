// ColumnEditForm.h — the Columns dialog: the number of text columns of the sections of a scope,
// equal or individual widths and spacing, a line between them, with pattern presets.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

#include <array>
#include <cstdint>

#include "controls/FormBases.h"
#include "controls/TValidationEdit.h"
#include "document/layout/TPageParams.h"
#include "ui/dialogs/TDlgFormManager.h"

namespace tessarin {

class TDoc;

class TColumnEditForm : public TStdDlgForm {
  Q_OBJECT
public:
  // Without a document the dialog edits the block for a Letter page and offers no scopes.
  TColumnEditForm(TDoc* doc, const TColumnSettings& columns, const TPageParams& page, QWidget* parent = nullptr);

  const TColumnSettings& Columns() const { return FColumns; }
  int32_t Scope() const;
  int32_t FirstShown() const { return FFirst; }
  TDlgFormManager& Manager() { return FManager; }
  void DlgButtonClick(QObject* sender) override;
  void PresetClick(int32_t preset);

  // The scope chosen last time, for the next dialog.
  static int32_t& RememberedScope();
  // Set while the Sections page opens the dialog for its one highlighted section: the dialog
  // then offers that section alone and does not remember the scope.
  static bool& OneSection();

  static constexpr int32_t Rows = 3;
  std::array<QToolButton*, 5> PresetBtns{};
  TUpDownEdit* ColCountUpDnEdt;
  QCheckBox* LineBetweenChkBx;
  QLabel* ColNoLbl;
  QLabel* ColWidthLbl;
  QLabel* ColSpacingLbl;
  std::array<QLabel*, Rows> ColLbls{};
  std::array<TUpDownEdit*, Rows> WidthEdts{};
  std::array<TUpDownEdit*, Rows> SpacingEdts{};
  QScrollBar* ScrlBar;
  QCheckBox* EqualWidthChkBx;
  QComboBox* ApplyToCmbBx;
  QLabel* PreviewImg;

protected:
  // A double click on a preset takes it and closes the dialog as OK does.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildControls();
  void GetDataFromControls(QObject* sender);
  void SetDataToControls();
  void CountChanged();
  void WidthChanged(int32_t row);
  void SpacingChanged(int32_t row);
  void PaintPresets();
  void DrawPreview();

  TDoc* FDoc;
  TColumnSettings FColumns;
  TPageParams FPage;
  int32_t FFirst = 0;
  TDlgFormManager FManager;
};

// Runs the dialog on the active document's section format; on OK applies the columns to the
// chosen scope as one undoable operation (in the Print Layout view) and answers true.
bool ExecuteColumnsDialog(TDoc& doc, QWidget* parent = nullptr);

}  // namespace tessarin
