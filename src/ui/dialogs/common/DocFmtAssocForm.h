// DocFmtAssocForm.h — the template of each document format that can be written, and the format
// of new documents.
#pragma once
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "controls/FormBases.h"
#include "foundation/TOptions.h"

namespace tessarin {

constexpr int32_t DocFmtAssocHelpTopic = 2500;

struct TWritableFormat {
  const char16_t* Name;
  int32_t Format;  // the document format number
};
// In the order of the template names of TDefDocTemplates.
extern const std::array<TWritableFormat, TemplateFormatCount> WritableFormats;

// What the dialog needs of the document management.
struct TDocFmtAssocServices {
  std::function<std::filesystem::path()> TemplatesFolder;
  // The template chooser, starting from name; on OK name is the choice relative to the folder.
  std::function<bool(std::string& name)> ChooseTemplate;
  // The next new document reads the templates afresh.
  std::function<void()> ForgetTemplate;
};
TDocFmtAssocServices& DocFmtAssocServices();

class TDocFmtAssocForm : public TStdDlgForm {
  Q_OBJECT
public:
  TDocFmtAssocForm(const TDefDocTemplates& templates, QWidget* parent = nullptr);
  const TDefDocTemplates& Templates() const { return FTemplates; }

  QListWidget* DocFmtLstBx;
  QLineEdit* TemplateEdt;
  QPushButton* ChangeBtn;
  QComboBox* DocFmtCmbBx;

  void SelectFormat(int32_t index);
  void ChangeTemplate();

private:
  TDefDocTemplates FTemplates;
};

bool ExecuteDocFmtAssocDialog(TDefDocTemplates& templates, QWidget* parent = nullptr);

}  // namespace tessarin
