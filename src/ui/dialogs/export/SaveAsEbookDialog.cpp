#include "ui/dialogs/export/SaveAsEbookDialog.h"

#include <QDesktopServices>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <system_error>

#include "controls/MessageBoxes.h"
#include "controls/TDlgButtons.h"
#include "document/model/TDoc.h"
#include "export/epub/EbookMetadata.h"
#include "foundation/Errors.h"
#include "foundation/Paths.h"
#include "foundation/TOptions.h"
#include "foundation/TempFiles.h"
#include "foundation/Utf8.h"
#include "ui/dialogs/export/EbookOptionDialogs.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"
#include "ui/filedialogs/FileDialogSet.h"
#include "ui/filedialogs/TExFileDialog.h"
#include "ui/mainwindow/MainForm.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

constexpr uint16_t EbookNamesInInitialFolderFlag = 0x0080;

constexpr const char16_t* EbookEditCaptions[10] = {u"Book &title:",   u"&Author:",   u"&Subject:", u"&Description:",
                                                   u"&Publisher:",    u"Ide&ntifier:", u"&Coverage:", u"&Rights:",
                                                   u"Pr&ice:",        u"Publication dat&e:"};
constexpr const char* EbookEditHints[10] = {
    "", "", "", "", "", "A unique identifier for the book, such as an ISBN", "Scope of the publication",
    "A statement about rights", "Example: USD 2.99",
    "Date as YYYY, YYYY-MM, or YYYY-MM-DD.\n\nExamples:\n1995\n2002-05\n2012-07-31"};
constexpr int32_t TitleField = 0;
constexpr int32_t DateField = 9;

std::u16string TodayIso() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return Utf8ToWide(text);
}

std::string EbookKey(const TDoc& doc) { return doc.FileName().string(); }

TConverterRun RunConverterProcess(const fs::path& program, const std::vector<std::string>& arguments) {
  TConverterRun run;
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QString::fromStdString(program.string()), list);
  if (!process.waitForStarted(10000)) {
    run.Error = process.errorString().toStdString();
    return run;
  }
  run.Started = true;
  // A converter takes its time on a large book; one that hangs is stopped after ten minutes.
  if (!process.waitForFinished(600000)) {
    process.kill();
    process.waitForFinished(5000);
    run.Error = "it did not finish in ten minutes";
    return run;
  }
  if (process.exitStatus() != QProcess::NormalExit) run.Error = "it stopped abnormally";
  run.ExitCode = process.exitCode();
  return run;
}

}  // namespace

fs::path ProposedEbookName(const TDoc& doc) {
  fs::path name = doc.FileName();
  if (OptionsExist() && (Options().LoadSave.Flags & EbookNamesInInitialFolderFlag) != 0 &&
      !Options().LoadSave.DocFolder.empty())
    name = Options().LoadSave.DocFolder / name.filename();
  name.replace_extension(".epub");
  return name;
}

TSaveDocAsEbook_Options InitialEbookMetadata(TDoc& doc, const fs::path& file, const std::u16string& today) {
  TSaveDocAsEbook_Options options;
  if (const TEbookMetaEntry* own = EbookMetaStore().Find(EbookKey(doc))) {
    DecodeEbookMetadata(own->Data, options);
    return options;
  }
  const TDocProps& props = doc.Props();
  options.Title = props.Title.empty() ? Utf8ToWide(file.stem().string()) : props.Title;
  options.Author = props.Author;
  if (options.Author.empty() && OptionsExist()) options.Author = Utf8ToWide(Options().General.UsrName);
  options.Subject = props.Subject;
  options.Description = props.Comments;
  options.Date = today;
  if (OptionsExist() && !Options().LoadSave.Ebook_LastSavedDoc.empty())
    if (const TEbookMetaEntry* last = EbookMetaStore().Find(Options().LoadSave.Ebook_LastSavedDoc))
      DecodeEbookMetadata(last->Data, options, true);
  return options;
}

std::u16string EbookMetadataProblem(const TSaveDocAsEbook_Options& options, int32_t& field) {
  if (options.Title.empty()) {
    field = TitleField;
    return u"Please specify book title.";
  }
  if (!options.Date.empty() && !IsEbookDateValid(options.Date)) {
    field = DateField;
    return u"Publication date must be in the form YYYY, YYYY-MM, or YYYY-MM-DD.";
  }
  field = -1;
  return {};
}

TEbookForm::TEbookForm(TDoc& doc, const TSaveDocAsEbook_Options& options, const TSaveAsEbookHooks& hooks,
                       QWidget* parent)
    : TStdDlgForm(460, 420, parent), FDoc(doc), FHooks(hooks) {
  setWindowTitle(QStringLiteral("Save As eBook"));
  SetHelpId(SaveAsEbookHelpTopic);
  auto* grid = new QGridLayout;
  auto* intro = new QLabel(QStringLiteral("Please specify basic information about your eBook.\n"
                                          "All fields are optional except for the \"Book title\"."),
                           this);
  grid->addWidget(intro, 0, 0, 1, 2);
  const auto texts = EbookMetaFields(options);
  for (int32_t i = 0; i < 10; ++i) {
    QLineEdit* edit = new QLineEdit(QString::fromStdU16String(*texts[size_t(i)]), this);
    if (*EbookEditHints[i]) edit->setToolTip(QString::fromUtf8(EbookEditHints[i]));
    QLabel* label = BuddyLabel(EbookEditCaptions[i], edit, this);
    if (i == TitleField) {
      QFont bold = label->font();
      bold.setBold(true);
      label->setFont(bold);
    }
    grid->addWidget(label, i + 1, 0);
    grid->addWidget(edit, i + 1, 1);
    Edits[size_t(i)] = edit;
  }
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(15, 1);
  MargChkBx = new QCheckBox(QStringLiteral("Save page mar&gins"), this);
  MargSetupBtn = new QPushButton(QStringLiteral("Set&up..."), this);
  MargSetupBtn->setAutoDefault(false);
  auto* margins = new QHBoxLayout;
  margins->addWidget(MargChkBx);
  margins->addWidget(MargSetupBtn);
  margins->addStretch(1);
  grid->addLayout(margins, 11, 0, 1, 2);
  FntCmbBx = new QComboBox(this);
  FntCmbBx->addItems({QStringLiteral("Don't save"), QStringLiteral("Save, but don't embed"), QStringLiteral("Save and embed")});
  FntCmbBx->setCurrentIndex(OptionsExist() ? std::clamp<int>(Options().LoadSave.EbookFntSave, 0, 2) : 1);
  EmbedExBtn = new QPushButton(QStringLiteral("E&xceptions..."), this);
  EmbedExBtn->setAutoDefault(false);
  auto* fonts = new QHBoxLayout;
  fonts->addWidget(FntCmbBx);
  fonts->addWidget(EmbedExBtn);
  fonts->addStretch(1);
  grid->addWidget(BuddyLabel(u"&Fonts:", FntCmbBx, this), 12, 0);
  grid->addLayout(fonts, 12, 1);
  // Hidden, not disabled, so that the row keeps its height when the button is away.
  EmbedExBtn->setVisible(FntCmbBx->currentIndex() == 2);
  QSizePolicy keep = EmbedExBtn->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  EmbedExBtn->setSizePolicy(keep);
  connect(FntCmbBx, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (OptionsExist()) Options().LoadSave.EbookFntSave = uint8_t(std::clamp(index, 0, 2));
    EmbedExBtn->setVisible(index == 2);
  });
  connect(EmbedExBtn, &QPushButton::clicked, this, [this] {
    if (!OptionsExist()) return;
    if (FHooks.RunEmbedDialog)
      FHooks.RunEmbedDialog();
    else
      ExecuteEbookEmbedDialog();
    activateWindow();
  });
  NoteContNumChkBx = new QCheckBox(QStringLiteral("Nu&mber notes continuously"), this);
  EncloseNoteRefChkBx = new QCheckBox(QStringLiteral("Enclose note references in curly &brackets"), this);
  grid->addWidget(NoteContNumChkBx, 13, 0, 1, 2);
  grid->addWidget(EncloseNoteRefChkBx, 14, 0, 1, 2);
  // Each box sets its option at once; the command puts the options back on a cancel.
  const auto bindFlag = [this](QCheckBox* box, uint16_t flag) {
    box->setChecked(OptionsExist() && (Options().LoadSave.Flags & flag) != 0);
    connect(box, &QCheckBox::toggled, this, [flag](bool on) {
      if (!OptionsExist()) return;
      uint16_t& flags = Options().LoadSave.Flags;
      flags = on ? uint16_t(flags | flag) : uint16_t(flags & ~flag);
    });
  };
  bindFlag(MargChkBx, EbookSaveMarginsFlag);
  bindFlag(NoteContNumChkBx, EbookContinuousNotesFlag);
  bindFlag(EncloseNoteRefChkBx, EbookEncloseNoteRefsFlag);
  MargSetupBtn->setEnabled(MargChkBx->isChecked());
  connect(MargChkBx, &QCheckBox::toggled, MargSetupBtn, &QPushButton::setEnabled);
  connect(MargSetupBtn, &QPushButton::clicked, this, [this] {
    if (!OptionsExist()) return;
    if (FHooks.RunMarginsDialog)
      FHooks.RunMarginsDialog();
    else
      ExecuteEbookPgMargDialog();
    // Without a window manager nothing hands the keyboard back after the nested dialog, and
    // Enter would not reach Save.
    activateWindow();
  });
  PreviewBtn = new QPushButton(QStringLiteral("Previe&w in eBook Reader..."), this);
  PreviewBtn->setAutoDefault(false);
  PreviewBtn->setEnabled(static_cast<bool>(FHooks.OpenInReader));
  LayOutStdDialog(*this, grid, {PreviewBtn});
  if (TDlgButton* save = DlgButtons().Button(DlgButtonKind::Ok)) save->setText(QStringLiteral("Save"));
  connect(PreviewBtn, &QPushButton::clicked, this, [this] { PreviewBtnClick(); });
  Edits[TitleField]->setFocus();
}

TEbookForm::~TEbookForm() {
  std::error_code error;
  if (!FPreviewFile.empty()) fs::remove(FPreviewFile, error);
}

TSaveDocAsEbook_Options TEbookForm::GetMetadata() const {
  TSaveDocAsEbook_Options options;
  const auto fields = EbookMetaFields(options);
  for (size_t i = 0; i < fields.size(); ++i) *fields[i] = Edits[i]->text().trimmed().toStdU16String();
  return options;
}

bool TEbookForm::Validate() {
  int32_t field = -1;
  const std::u16string problem = EbookMetadataProblem(GetMetadata(), field);
  if (problem.empty()) return true;
  if (field >= 0) Edits[size_t(field)]->setFocus();
  ShowInformation(problem);
  return false;
}

void TEbookForm::DlgButtonClick(QObject* sender) { ValidatedDlgButtonClick(*this, sender, [this] { return Validate(); }); }

TEbookSettings EbookSettingsFromOptions() {
  TEbookSettings settings;
  if (!OptionsExist()) return settings;
  const TLoadSaveOptions& options = Options().LoadSave;
  settings.SizeLimit = options.Ebook300KB;
  settings.ForceManualLists = options.EbookForceManualLists;
  settings.SaveMargins = (options.Flags & EbookSaveMarginsFlag) != 0;
  settings.ContinuousNoteNumbers = (options.Flags & EbookContinuousNotesFlag) != 0;
  settings.EncloseNoteRefs = (options.Flags & EbookEncloseNoteRefsFlag) != 0;
  settings.MarginUnit = options.EbookMargUnit;
  settings.MarginLeft = options.EbookMargL;
  settings.MarginRight = options.EbookMargR;
  settings.MarginTop = options.EbookMargT;
  settings.MarginBottom = options.EbookMargB;
  settings.FontMode = TEbookFontMode(std::clamp<int32_t>(options.EbookFntSave, 0, 2));
  settings.EmbedExceptions = EbookEmbedExceptions(options.EbookFntEmbedEx);
  return settings;
}

void TEbookForm::PreviewBtnClick() {
  if (!FHooks.OpenInReader || !Validate()) return;
  std::error_code error;
  if (!FPreviewFile.empty()) fs::remove(FPreviewFile, error);
  FPreviewFile = MakeTempFileName(".epub");
  try {
    SaveEpub(FDoc, FPreviewFile, GetMetadata(), EbookSettingsFromOptions());
  } catch (const TEbookError& failure) {
    ShowError(Utf8ToWide(failure.what()));
    return;
  }
  if (!FHooks.OpenInReader(FPreviewFile))
    ShowInformation(u"Sorry, but Tessarin cannot detect an EPUB reader in your system, or there are problems with "
                    u"running it.");
}

void SaveDocAsEbook(TDoc& doc, const TSaveAsEbookHooks& hooks) {
  if (!hooks.RunSaveDialog) throw TNotAvailable("Save As eBook dialog");
  fs::path file = ProposedEbookName(doc);
  if (!hooks.RunSaveDialog(file)) return;
  const TSaveDocAsEbook_Options initial = InitialEbookMetadata(doc, file, hooks.Today ? hooks.Today() : TodayIso());
  // The form's option controls change the settings at once; a cancel puts them back.
  const std::optional<TLoadSaveOptions> before =
      OptionsExist() ? std::optional<TLoadSaveOptions>(Options().LoadSave) : std::nullopt;
  TEbookForm form(doc, initial, hooks, ProgramMainForm());
  const bool ok = hooks.RunForm ? hooks.RunForm(form) : form.exec() == 1;
  if (!ok) {
    if (before && OptionsExist()) {
      TLoadSaveOptions& options = Options().LoadSave;
      options.Flags = uint16_t((options.Flags & ~EbookFlags) | (before->Flags & EbookFlags));
      options.EbookMargUnit = before->EbookMargUnit;
      options.EbookMargL = before->EbookMargL;
      options.EbookMargR = before->EbookMargR;
      options.EbookMargT = before->EbookMargT;
      options.EbookMargB = before->EbookMargB;
      options.EbookFntSave = before->EbookFntSave;
      options.EbookFntEmbedEx = before->EbookFntEmbedEx;
    }
    return;
  }
  const TSaveDocAsEbook_Options metadata = form.GetMetadata();
  const TEbookSettings settings = EbookSettingsFromOptions();
  TEbookResult result;
  try {
    result = SaveEpub(doc, file, metadata, settings);
  } catch (const TEbookError& failure) {
    // No book, no MOBI copy of it.
    ShowError(Utf8ToWide(failure.what()));
    return;
  }
  EbookMetaStore().Put(EbookKey(doc), EncodeEbookMetadata(metadata));
  if (OptionsExist()) Options().LoadSave.Ebook_LastSavedDoc = EbookKey(doc);
  if (!result.Problems.empty()) ShowWarning(Utf8ToWide("The eBook was saved, but " + result.Problems.front()));
  const fs::path converter = !hooks.ConverterFile.empty()
                                 ? hooks.ConverterFile
                                 : FindMobiConverter(ProgramFolder(), GetSpecialFolder(DocumentsFolderKind));
  const std::string commandTemplate = OptionsExist() ? Options().LoadSave.kindlegen_cmdline : std::string("\"%1\"");
  const std::string problem = ConvertEbookToMobi(file, converter, commandTemplate, hooks.LaunchConverter);
  if (!problem.empty()) ShowError(Utf8ToWide(problem));
}

void SaveDocAsEbookFromMainWindow(TDoc& doc) {
  TMainForm* main = ProgramMainForm();
  TFileDialogSet* dialogs = main ? main->FileDialogs() : nullptr;
  if (!dialogs || !dialogs->SaveAsEbookDlg) throw TNotAvailable("File dialogs");
  TSaveAsEbookHooks hooks;
  hooks.RunSaveDialog = [dialogs](fs::path& file) {
    TExSaveDialog& dialog = *dialogs->SaveAsEbookDlg;
    dialog.SetFileName(file);
    if (!dialog.Execute()) return false;
    file = dialog.FileName();
    return true;
  };
  hooks.OpenInReader = [](const fs::path& book) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(book.string())));
  };
  hooks.LaunchConverter = RunConverterProcess;
  SaveDocAsEbook(doc, hooks);
}

}  // namespace tessarin
