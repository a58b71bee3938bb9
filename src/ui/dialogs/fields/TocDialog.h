// TocDialog.h — the Table Of Contents dialog: title, page numbers, their alignment and leader,
// the heading levels, and the template whose TOC styles format the entries.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <functional>
#include <string>
#include <vector>

#include "controls/FormBases.h"
#include "document/io/IDocLoadHost.h"
#include "foundation/TOptions.h"

namespace tessarin {

class TDoc;
class TStyleList;

constexpr int32_t TocHelpTopic = 8200;
// The leader of the template's TOC styles when they disagree.
constexpr int8_t MixedTocLeader = -1;

struct TTocDialogServices {
  // The template files, relative to the templates folder.
  std::function<std::vector<std::string>()> ListTemplates;
  std::function<TTemplateDoc(const std::string& name)> GetTemplateDoc;
  // The document whose styles the preview shows; without it there is no preview (a program
  // without its layout cannot draw one).
  std::function<TDoc*()> ActiveDoc;
};
TTocDialogServices& TocDialogServices();

// What the styles "TOC 1" to "TOC 9" of a sheet say of right alignment and leader: aligned only
// when every one that exists has tab stops; the leader of the last stop, or MixedTocLeader when
// two styles disagree. Untouched when no style has a stop.
void ApplyTocTemplateStyles(const TStyleList& styles, TGenerateTOC_Options& options);
// Whether the sheet can format a table of contents: it has "TOC 1".
bool HasTocStyles(const TStyleList& styles);
// The table of contents the options make of nine sample headings ("Heading 1" to "Heading 9"
// in those styles, with the styles of source), drawn on a page of that width in pixels; a null
// image when it cannot be made.
QImage PaintTocPreview(const TGenerateTOC_Options& options, TDoc* source, int32_t width);

class TTocForm : public TStdDlgForm {
  Q_OBJECT
public:
  TTocForm(const TGenerateTOC_Options& options, QWidget* parent = nullptr);
  const TGenerateTOC_Options& TocOptions() const { return FOptions; }
  const std::vector<std::string>& TemplateNames() const { return FTemplateNames; }
  void ControlChange(QObject* control);

  QCheckBox* ShowTitleChkBx;
  QLineEdit* TitleEdt;
  QCheckBox* PageNumChkBx;
  QCheckBox* RightAlignChkBx;
  QComboBox* LeaderCmbBx;
  QSpinBox* LevelUpDnEdt;
  QComboBox* FormatCmbBx;
  QLabel* PreviewImg;

private:
  void UpdateControls();
  void PaintPreview();
  TGenerateTOC_Options FOptions;
  std::vector<std::string> FTemplateNames;
  bool FReady = false;
};

bool ExecuteTOCDialog(TGenerateTOC_Options& options, QWidget* parent = nullptr);

}  // namespace tessarin
