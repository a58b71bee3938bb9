// PageNumDialog.h — the Insert Page Numbers dialog: where the numbers go (header or footer,
// alignment, first page), with a page preview, and a way to the number format.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <optional>

#include "controls/FormBases.h"
#include "document/layout/TPageParams.h"
#include "foundation/TOptions.h"

namespace tessarin {

constexpr int32_t PageNumHelpTopic = 21000;

struct TPageNumDialogServices {
  // The page parameters that govern the caret in the active document; none without one. The
  // preview shows the default page when it is empty or answers none.
  std::function<std::optional<TPageParams>()> CaretPageParams;
  // Runs the page-number format command; true when it changed the numbering (as an undoable
  // operation already). The button is disabled when empty.
  std::function<bool()> FormatPageNumbers;
};
TPageNumDialogServices& PageNumDialogServices();

// The stored choices, clamped into their ranges as when they are read from the settings.
TPageNumOptions ClampedPageNumOptions(TPageNumOptions options);
// Inside and outside alignments show a pair of facing pages.
inline bool FacingPagesPreview(uint8_t alignment) { return alignment == 3 || alignment == 4; }

class TPageNumForm : public TStdDlgForm {
  Q_OBJECT
public:
  explicit TPageNumForm(const TPageNumOptions& options, QWidget* parent = nullptr);
  TPageNumOptions Options() const;
  void FormatClick();

  QComboBox* PosCmbBx;
  QComboBox* AlignCmbBx;
  QCheckBox* FirstPageChkBx;
  QPushButton* FormatBtn;
  QLabel* PreviewImg;

private:
  void DrawPreview();
};

bool ExecutePageNumDialog(TPageNumOptions& options, QWidget* parent = nullptr);

}  // namespace tessarin
