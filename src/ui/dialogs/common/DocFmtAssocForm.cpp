/*
 * Edits which template belongs to each writable format and which format new documents get. The
 * form works on its own copy of the templates, and ExecuteDocFmtAssocDialog copies it back only on
 * OK, so Cancel drops every change. Rows of the format list serve directly as indexes into the
 * Files array, while the combo box carries format numbers as item data. Choosing and locating
 * templates goes through the hooks in DocFmtAssocServices, which may be left empty.
 */
#include "ui/dialogs/common/DocFmtAssocForm.h"

#include <QGridLayout>
#include <QLabel>

#include "controls/MessageBoxes.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

// The position is the index into the template names, and the number beside it is the document
// format. The two differ: "Plain Text" is at index 4 but has format number 6. Reordering the
// entries would pair formats with the wrong templates.
const std::array<TWritableFormat, TemplateFormatCount> WritableFormats = {{
    {u"Rich Text Format", 0},
    {u"MS Word DOC", 1},
    {u"MS Word DOCX", 2},
    {u"Encrypted Document", 4},
    {u"Plain Text", 6},
}};

TDocFmtAssocServices& DocFmtAssocServices() {
  // One shared instance, created at the first call. ChooseTemplate has to be set before a form is
  // built, because the constructor decides then whether the Change button is enabled.
  static TDocFmtAssocServices services;
  return services;
}

TDocFmtAssocForm::TDocFmtAssocForm(const TDefDocTemplates& templates, QWidget* parent)
    : TStdDlgForm(396, 156, parent), FTemplates(templates) {
  setWindowTitle(QStringLiteral("Document Formats & Templates"));
  SetHelpId(DocFmtAssocHelpTopic);
  DocFmtLstBx = new QListWidget(this);
  TemplateEdt = new QLineEdit(this);
  TemplateEdt->setReadOnly(true);
  ChangeBtn = new QPushButton(QStringLiteral("&Change Template..."), this);
  ChangeBtn->setAutoDefault(false);
  ChangeBtn->setEnabled(static_cast<bool>(DocFmtAssocServices().ChooseTemplate));
  DocFmtCmbBx = new QComboBox(this);
  for (const TWritableFormat& format : WritableFormats) {
    DocFmtLstBx->addItem(Ui(format.Name));
    DocFmtCmbBx->addItem(Ui(format.Name), format.Format);
  }
  auto* grid = new QGridLayout;
  grid->addWidget(BuddyLabel(u"Document &formats:", DocFmtLstBx, this), 0, 0);
  grid->addWidget(DocFmtLstBx, 1, 0, 4, 1);
  grid->addWidget(BuddyLabel(u"&Template:", TemplateEdt, this), 0, 1);
  grid->addWidget(TemplateEdt, 1, 1);
  grid->addWidget(ChangeBtn, 2, 1, Qt::AlignLeft);
  grid->addWidget(BuddyLabel(u"&Default format for new documents:", DocFmtCmbBx, this), 3, 1);
  grid->addWidget(DocFmtCmbBx, 4, 1);
  LayOutStdDialog(*this, grid);
  // findData searches by format number, so 4 selects row 3, and an unlisted number gives -1, which
  // becomes row 0. The handler is connected afterwards, so this fallback is only displayed: the
  // stored number stays until the user picks another row.
  DocFmtCmbBx->setCurrentIndex(std::max(0, DocFmtCmbBx->findData(FTemplates.DefDocFmt)));
  connect(DocFmtCmbBx, &QComboBox::currentIndexChanged, this,
          [this](int index) { FTemplates.DefDocFmt = DocFmtCmbBx->itemData(index).toInt(); });
  connect(ChangeBtn, &QPushButton::clicked, this, [this] { ChangeTemplate(); });
  DocFmtLstBx->setCurrentRow(0);
  TemplateEdt->setText(QString::fromStdString(FTemplates.Files[0]));
  // The missing-file check waits for the user's own choice, so the dialog opens quietly.
  connect(DocFmtLstBx, &QListWidget::currentRowChanged, this, [this](int row) { SelectFormat(row); });
}

void TDocFmtAssocForm::SelectFormat(int32_t index) {
  // A list without a current row reports -1, which must be stopped before the cast to size_t.
  if (index < 0 || index >= TemplateFormatCount) return;
  const std::string& name = FTemplates.Files[size_t(index)];
  TemplateEdt->setText(QString::fromStdString(name));
  const TDocFmtAssocServices& services = DocFmtAssocServices();
  if (!services.TemplatesFolder) return;
  const std::filesystem::path file = services.TemplatesFolder() / name;
  std::error_code error;
  // The error_code overload does not throw, and a failure counts as a missing file. The message is
  // only a warning: the name stays in the templates.
  if (!std::filesystem::is_regular_file(file, error))
    ShowError(u"Cannot open file \"" + file.u16string() + u"\".");
}

void TDocFmtAssocForm::ChangeTemplate() {
  const int32_t index = DocFmtLstBx->currentRow();
  const TDocFmtAssocServices& services = DocFmtAssocServices();
  if (index < 0 || !services.ChooseTemplate) return;
  // The chooser works on a copy, so a cancelled choice leaves the stored name alone.
  std::string name = FTemplates.Files[size_t(index)];
  if (services.ChooseTemplate(name)) {
    FTemplates.Files[size_t(index)] = name;
    TemplateEdt->setText(QString::fromStdString(name));
  }
  // Runs whether or not a template was chosen.
  if (services.ForgetTemplate) services.ForgetTemplate();
}

bool ExecuteDocFmtAssocDialog(TDefDocTemplates& templates, QWidget* parent) {
  TDocFmtAssocForm form(templates, parent);
  if (form.exec() != MsgResult::Ok) return false;
  templates = form.Templates();
  return true;
}

}  // namespace tessarin
