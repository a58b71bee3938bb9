// ImportStylesForm.h — the Import Styles dialog: picks a template or an open document and the
// styles of it to copy into a style sheet. It only chooses; the sheet edit imports.
#pragma once
#include <QListWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/FormBases.h"
#include "document/model/TDoc.h"
#include "foundation/TStyleList.h"
#include "ui/dialogs/styles/StyleSources.h"

namespace tessarin {

class TStyleListEdit;

class TImportStylesForm : public TStdDlgForm {
  Q_OBJECT
public:
  TImportStylesForm(const TStyleList& destination, QWidget* parent = nullptr);
  void DlgButtonClick(QObject* sender) override;
  void SrcStyleLstLstBxClick();

  // After OK: the description of the chosen styles and the source they come from.
  std::unique_ptr<TImportStylesInfo> TakeImport() { return std::move(FImport); }
  TSourceDoc TakeSource() { return std::move(FSource); }
  const std::vector<TStyleSource>& Sources() const { return FSources; }

  QListWidget* SrcStyleLstLstBx;
  QListWidget* StylesToImportLstBx;

private:
  bool Validate();

  std::vector<TStyleSource> FSources;
  TSourceDoc FSource;
  std::unique_ptr<TImportStylesInfo> FImport;
};

// On OK the chosen styles and their source document; nullptr import on Cancel.
std::unique_ptr<TImportStylesInfo> ExecuteImportStylesDialog(const TStyleList& destination, TSourceDoc& source,
                                                             QWidget* parent = nullptr);
// The dialog, then the import into the edited sheet; true when styles were imported.
bool ImportStylesIntoList(TStyleListEdit& edit, int32_t& current, QWidget* parent = nullptr);

}  // namespace tessarin
