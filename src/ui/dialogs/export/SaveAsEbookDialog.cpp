/*
 * Writes a document as an EPUB after asking for a file name, the book's texts, a cover and the
 * save options, and then has a MOBI copy made. SaveDocAsEbook drives the steps: the save dialog,
 * the starting texts, TEbookForm, ApplyCover, SaveEpub, the metadata store, MakeMobiCopy. The
 * form's controls write straight into the global options, and EbookSettingsFromOptions reads them
 * back there, so nothing but the texts and the cover is taken from the form itself. Calls to the
 * outside go through TSaveAsEbookHooks, which SaveDocAsEbookFromMainWindow fills with the real
 * dialogs and processes. The batch path skips the form and builds its texts from the document
 * properties.
 */
#include "ui/dialogs/export/SaveAsEbookDialog.h"

#include <QDesktopServices>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QEventLoop>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <system_error>

#include "controls/MessageBoxes.h"
#include "controls/TDlgButtons.h"
#include "document/editing/Bookmarks.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Fields.h"
#include "document/editing/InsertDocument.h"
#include "document/editing/TFieldIndex.h"
#include "document/io/PictureExport.h"
#include "document/io/TDocLoader.h"
#include "document/model/ContentTags.h"
#include "document/model/PageOpSteps.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TField.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TSubOperation.h"
#include "export/epub/EbookMetadata.h"
#include "foundation/Errors.h"
#include "foundation/GuiMetrics.h"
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

// A bit in the same LoadSave.Flags word as EbookFlags (0x1C00 in all). It lies outside that mask,
// so a cancelled dialog leaves it alone.
constexpr uint16_t EbookNamesInInitialFolderFlag = 0x0080;

// The index is the field number: the captions, the hints, Edits and the pointers from
// EbookMetaFields must keep one order, and TitleField and DateField point into it. The letters
// after "&" differ from each other and from those of the other controls the form creates, so each
// shortcut reaches one control.
constexpr const char16_t* EbookEditCaptions[10] = {u"Book &title:",   u"&Author:",   u"&Subject:", u"&Description:",
                                                   u"&Publisher:",    u"Ide&ntifier:", u"&Coverage:", u"&Rights:",
                                                   u"Pr&ice:",        u"Publication dat&e:"};
// An empty hint means that the edit gets no tooltip.
constexpr const char* EbookEditHints[10] = {
    "", "", "", "", "", "A unique identifier for the book, such as an ISBN", "Scope of the publication",
    "A statement about rights", "Example: USD 2.99",
    "Date as YYYY, YYYY-MM, or YYYY-MM-DD.\n\nExamples:\n1995\n2002-05\n2012-07-31"};
constexpr int32_t TitleField = 0;
constexpr int32_t DateField = 9;

// Uses the local calendar day, not UTC. tm_year counts from 1900 and tm_mon from 0, so 112, 6 and
// 31 give "2012-07-31".
std::u16string TodayIso() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return Utf8ToWide(text);
}

// The clipboard history has no file of its own to name its entry by.
std::string EbookKey(const TDoc& doc) {
  return doc.HasState(LoadState::VizariVeva) ? std::string("Vizari Veva") : doc.FileName().string();
}

// A thumbnail: the picture scaled into the square with a margin, centred on the window colour.
QPixmap CoverThumbnail(const QImage& picture) {
  // With a size of 62 the picture has to fit into 58 x 58: one of 200 x 100 becomes 58 x 29 and is
  // drawn at (2, 16). A null or empty picture leaves the plain white square.
  const int32_t size = EbookThumbnailSize();
  QPixmap thumbnail(size, size);
  thumbnail.fill(QColor(255, 255, 255));
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return thumbnail;
  const QImage scaled = picture.scaled(size - 4, size - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter painter(&thumbnail);
  painter.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
  return thumbnail;
}

// Goes through the PNG export and decodes the result again, so the thumbnail shows what the
// exporter makes of the object. Data that QImage cannot decode gives a null image, which ends as
// the same empty square as an exception.
QPixmap CoverThumbnail(TDocObject& object) {
  try {
    const std::vector<uint8_t> png = PictureFileData(object, PictureFileKind::Png);
    return CoverThumbnail(QImage::fromData(png.data(), int(png.size())));
  } catch (const std::exception&) {
    // A picture that cannot be drawn still is an entry; it shows as an empty square.
    return CoverThumbnail(QImage());
  }
}

QPixmap TextThumbnail(const QString& text) {
  const int32_t size = EbookThumbnailSize();
  QPixmap thumbnail(size, size);
  thumbnail.fill(QColor(255, 255, 255));
  QPainter painter(&thumbnail);
  painter.setPen(QColor(0, 0, 0));
  painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter | Qt::TextWordWrap, text);
  return thumbnail;
}


// Makes a bookmark field whose instruction is the cover name, widened character by character,
// which is correct for ASCII names. ApplyCover calls it inside a begun operation, so the insertion
// belongs to the same undo step as the removal of the old bookmark.
void InsertCoverBookmark(TDoc& doc, const TDocRange& range) {
  auto field = std::make_unique<TField>();
  field->Class = FieldClass::Bookmark;
  for (const char* c = EbookCoverBookmark; *c; ++c) field->Instruction += char16_t(*c);
  InsertFieldMarks(doc, std::move(field), range, 0, LastMarkRank);
}

}  // namespace

// If ScaleUI returns 66 unchanged, the side is 62 pixels. The icon size of the box and both kinds
// of thumbnail use this value, so they stay equal.
int32_t EbookThumbnailSize() { return ScaleUI(66) - 4; }

// Reports one of four outcomes: not started (Error set, Started false), timed out (Error set),
// cancelled (Cancelled set), or ended by itself with an ExitCode, plus an Error after a crash. The
// wait is a local event loop that the end of the process, the Cancel button or the timer can
// leave.
TConverterRun RunConverterWithProgress(const fs::path& program, const std::vector<std::string>& arguments,
                                       QWidget* parent, int limitMs) {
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
  // A converter takes its time on a large book: the window goes on working meanwhile (painting,
  // no input but the progress window's), and Cancel stops the converter.
  QProgressDialog progress(Ui(u"Converting the eBook to MOBI ..."), Ui(u"Cancel"), 0, 0, parent);
  // The range 0 to 0 given above makes a busy indicator, as the converter's progress is not known.
  // The zero minimum duration shows the window without Qt's usual delay, and hiding it is left to
  // the code below.
  progress.setWindowTitle(Ui(u"Save As eBook"));
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setMinimumDuration(0);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  QEventLoop loop;
  // Timeout and Cancel both leave the loop with the process still running; this flag is what tells
  // them apart afterwards.
  bool timedOut = false;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, [&loop, &timedOut] {
    timedOut = true;
    loop.quit();
  });
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
  limit.start(limitMs);
  progress.show();
  // A quick converter may already have ended, and then its finished signal would not come again to
  // leave the loop. The state is therefore tested before waiting.
  if (process.state() != QProcess::NotRunning) loop.exec();
  progress.hide();
  // The state decides, not the signal that ended the loop: a converter that has ended by now
  // counts as finished even if Cancel was pressed at the same moment.
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    // Gives the killed process up to five seconds to go, so that the QProcess is not destroyed
    // while it still runs. The message below gives whole minutes where it can: 600000 reads "10
    // minutes", 1500 reads "1500 ms".
    process.waitForFinished(5000);
    if (timedOut)
      run.Error = "it did not finish in " +
                  (limitMs % 60000 == 0 ? std::to_string(limitMs / 60000) + " minutes" : std::to_string(limitMs) + " ms");
    else run.Cancelled = true;
    return run;
  }
  if (process.exitStatus() != QProcess::NormalExit) run.Error = "it stopped abnormally";
  run.ExitCode = process.exitCode();
  return run;
}

fs::path ProposedEbookName(const TDoc& doc) {
  fs::path name = doc.FileName();
  // Only the folder is replaced: "/tmp/a.doc" with the initial folder "/books" gives
  // "/books/a.epub". Just the last extension is exchanged, so "a.v2.doc" becomes "a.v2.epub".
  if (OptionsExist() && (Options().LoadSave.Flags & EbookNamesInInitialFolderFlag) != 0 &&
      !Options().LoadSave.DocFolder.empty())
    name = Options().LoadSave.DocFolder / name.filename();
  name.replace_extension(".epub");
  return name;
}

TSaveDocAsEbook_Options InitialEbookMetadata(TDoc& doc, const fs::path& file, const std::u16string& today) {
  TSaveDocAsEbook_Options options;
  // Remembered texts win completely: the function returns here, so later changes to the document
  // properties do not show up in the dialog.
  if (const TEbookMetaEntry* own = EbookMetaStore().Find(EbookKey(doc))) {
    DecodeEbookMetadata(own->Data, options);
    return options;
  }
  const TDocProps& props = doc.Props();
  // The stem is that of the chosen eBook file, not of the document, which is why the save dialog
  // has to run first.
  options.Title = props.Title.empty() ? Utf8ToWide(file.stem().string()) : props.Title;
  options.Author = props.Author;
  if (options.Author.empty() && OptionsExist()) options.Author = Utf8ToWide(Options().General.UsrName);
  options.Subject = props.Subject;
  options.Description = props.Comments;
  options.Date = today;
  // Comes after the properties are filled in, because it adds to the same options object. The key
  // was stored by the last successful SaveDocAsEbook; when its entry is gone, the texts stay as
  // they are.
  if (OptionsExist() && !Options().LoadSave.Ebook_LastSavedDoc.empty())
    if (const TEbookMetaEntry* last = EbookMetaStore().Find(Options().LoadSave.Ebook_LastSavedDoc))
      DecodeEbookMetadata(last->Data, options, true);
  return options;
}

// Reports one problem at a time, the title before the date. An empty date is accepted; field is -1
// when nothing is wrong.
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
  // These are pointers into options, one per field in caption order, so options must outlive the
  // loop.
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
  grid->setRowStretch(16, 1);
  CoverCmbBx = new QComboBox(this);
  const int32_t thumb = EbookThumbnailSize();
  CoverCmbBx->setIconSize(QSize(thumb, thumb));
  // Entry 0 is the empty "(None)" cover. From here on an index in the box equals the index in
  // FCovers, except for the last item, "Load from file...", whose index is FCovers.size(). With
  // three candidates the entries are 0 to 3 and the load item is 4.
  FCovers.push_back({});
  for (TAvailableCover& cover : GetCoverCandidates(doc)) FCovers.push_back(cover);
  FChosenCover = 0;
  // Searches from the end, so the last chosen candidate wins if several are marked. Without one,
  // entry 0 stays selected.
  for (int32_t i = int32_t(FCovers.size()) - 1; i > 0; --i)
    if (FCovers[size_t(i)].Chosen) {
      FChosenCover = i;
      break;
    }
  CoverCmbBx->addItem(QIcon(TextThumbnail(QStringLiteral("(None)"))), QString());
  for (size_t i = 1; i < FCovers.size(); ++i) CoverCmbBx->addItem(QIcon(CoverThumbnail(*FCovers[i].Object)), QString());
  CoverCmbBx->addItem(QIcon(TextThumbnail(QStringLiteral("Load\nfrom\nfile..."))), QString());
  CoverCmbBx->setItemData(0, QStringLiteral("(None)"), Qt::ToolTipRole);
  CoverCmbBx->setItemData(CoverCmbBx->count() - 1, QStringLiteral("Load from file..."), Qt::ToolTipRole);
  CoverCmbBx->setCurrentIndex(FChosenCover);
  FLastCover = FChosenCover;
  // As many thumbnails as fit below the box, at least three.
  CoverCmbBx->setMaxVisibleItems(std::max(3, (ScaleUI(900) - ScaleUI(420)) / std::max(1, thumb)));
  // activated is emitted for a choice of the user and not for setCurrentIndex, so the handler can
  // move the selection itself without being called again.
  connect(CoverCmbBx, &QComboBox::activated, this, [this](int index) { CoverCmbBxChange(index); });
  grid->addWidget(BuddyLabel(u"Co&ver image:", CoverCmbBx, this), 11, 0);
  auto* coverRow = new QHBoxLayout;
  coverRow->addWidget(CoverCmbBx);
  coverRow->addStretch(1);
  grid->addLayout(coverRow, 11, 1);
  MargChkBx = new QCheckBox(QStringLiteral("Save page mar&gins"), this);
  MargSetupBtn = new QPushButton(QStringLiteral("Set&up..."), this);
  // An auto-default button would take over Enter in a dialog when it has the focus. Switching that
  // off here and on the other extra buttons leaves Enter to Save.
  MargSetupBtn->setAutoDefault(false);
  auto* margins = new QHBoxLayout;
  margins->addWidget(MargChkBx);
  margins->addWidget(MargSetupBtn);
  margins->addStretch(1);
  grid->addLayout(margins, 12, 0, 1, 2);
  FntCmbBx = new QComboBox(this);
  FntCmbBx->addItems({QStringLiteral("Don't save"), QStringLiteral("Save, but don't embed"), QStringLiteral("Save and embed")});
  // The stored value is clamped because it is used as an index: a 7 would select "Save and embed".
  // The signal is connected further down, so this first selection does not write to the options.
  FntCmbBx->setCurrentIndex(OptionsExist() ? std::clamp<int>(Options().LoadSave.EbookFntSave, 0, 2) : 1);
  EmbedExBtn = new QPushButton(QStringLiteral("E&xceptions..."), this);
  EmbedExBtn->setAutoDefault(false);
  auto* fonts = new QHBoxLayout;
  fonts->addWidget(FntCmbBx);
  fonts->addWidget(EmbedExBtn);
  fonts->addStretch(1);
  grid->addWidget(BuddyLabel(u"&Fonts:", FntCmbBx, this), 13, 0);
  grid->addLayout(fonts, 13, 1);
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
  grid->addWidget(NoteContNumChkBx, 14, 0, 1, 2);
  grid->addWidget(EncloseNoteRefChkBx, 15, 0, 1, 2);
  // Each box sets its option at once; the command puts the options back on a cancel.
  const auto bindFlag = [this](QCheckBox* box, uint16_t flag) {
    // Set before the connection, so that showing the stored state does not write it back. The slot
    // takes flag by value, since it outlives this call.
    box->setChecked(OptionsExist() && (Options().LoadSave.Flags & flag) != 0);
    connect(box, &QCheckBox::toggled, this, [flag](bool on) {
      if (!OptionsExist()) return;
      uint16_t& flags = Options().LoadSave.Flags;
      // Changes the box's own bit and no other: clearing 0x0400 in 0x0C80 leaves 0x0880.
      flags = on ? uint16_t(flags | flag) : uint16_t(flags & ~flag);
    });
  };
  bindFlag(MargChkBx, EbookSaveMarginsFlag);
  bindFlag(NoteContNumChkBx, EbookContinuousNotesFlag);
  bindFlag(EncloseNoteRefChkBx, EbookEncloseNoteRefsFlag);
  // toggled is emitted on a change only, so the button's first state has to be set by hand.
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

// The preview file lives as long as the form, since the reader may still be showing it. The error
// code overload keeps a failed removal from throwing out of the destructor.
TEbookForm::~TEbookForm() {
  std::error_code error;
  if (!FPreviewFile.empty()) fs::remove(FPreviewFile, error);
}

// Trimming means that a title made of spaces counts as empty, and Validate then refuses it.
TSaveDocAsEbook_Options TEbookForm::GetMetadata() const {
  TSaveDocAsEbook_Options options;
  const auto fields = EbookMetaFields(options);
  for (size_t i = 0; i < fields.size(); ++i) *fields[i] = Edits[i]->text().trimmed().toStdU16String();
  return options;
}

// Runs before both Save and the preview. The focus moves before the message is shown, so the user
// is back on the faulty field once it is closed.
bool TEbookForm::Validate() {
  int32_t field = -1;
  const std::u16string problem = EbookMetadataProblem(GetMetadata(), field);
  if (!problem.empty()) {
    if (field >= 0) Edits[size_t(field)]->setFocus();
    ShowInformation(problem);
    return false;
  }
  const int32_t cover = CoverCmbBx->currentIndex();
  // The upper bound leaves out the load item, which has no entry in FCovers. Only a cover from a
  // file is checked, as that file may have disappeared since it was picked.
  if (cover > 0 && cover < int32_t(FCovers.size()) && !FCovers[size_t(cover)].FileName.empty()) {
    std::error_code error;
    if (!fs::exists(FCovers[size_t(cover)].FileName, error)) {
      CoverCmbBx->setFocus();
      ShowError(u"Cannot open file \"" + Utf8ToWide(FCovers[size_t(cover)].FileName.string()) + u"\".");
      return false;
    }
  }
  return true;
}

void TEbookForm::CoverCmbBxChange(int index) {
  if (index != CoverCmbBx->count() - 1) {
    FLastCover = index;
    return;
  }
  // The load item is an action and not a cover, so the box goes back to the previous entry first.
  // A cancelled file dialog or an unreadable picture then needs no further undoing.
  CoverCmbBx->setCurrentIndex(FLastCover);
  fs::path file;
  if (!FHooks.ChooseCoverFile || !FHooks.ChooseCoverFile(file) || file.empty()) return;
  QImage picture(QString::fromStdString(file.string()));
  if (picture.isNull()) {
    ShowError(u"Cannot open file \"" + Utf8ToWide(file.string()) + u"\".");
    return;
  }
  // One file entry: a second file takes the place of the first.
  const int32_t last = int32_t(FCovers.size()) - 1;
  int32_t entry = last;
  // Inserting before the load item keeps box and FCovers in step. With entries 0 to 2, the first
  // file becomes entry 3 and the load item moves from 3 to 4; a second file finds a file name in
  // entry 3 and overwrites it.
  if (last == 0 || FCovers[size_t(last)].FileName.empty()) {
    FCovers.push_back({});
    entry = last + 1;
    CoverCmbBx->insertItem(entry, QIcon(), QString());
  }
  FCovers[size_t(entry)].FileName = file;
  CoverCmbBx->setItemIcon(entry, QIcon(CoverThumbnail(picture)));
  CoverCmbBx->setItemData(entry, QString::fromStdString(file.filename().string()), Qt::ToolTipRole);
  CoverCmbBx->setCurrentIndex(entry);
  FLastCover = entry;
}

bool TEbookForm::ApplyCover() {
  const int32_t index = CoverCmbBx->currentIndex();
  // An unchanged choice leaves the document and its undo history alone. A file entry is added
  // behind the candidates, so its index cannot equal FChosenCover.
  if (index < 0 || index >= int32_t(FCovers.size()) || index == FChosenCover) return false;
  const TAvailableCover& cover = FCovers[size_t(index)];
  TDocPicture* picture = nullptr;
  if (!cover.FileName.empty()) {
    // Loaded before the operation begins, so a file that cannot be read returns false with no edit
    // made.
    picture = LoadPictureFile(FDoc, cover.FileName, 0);
    if (!picture) return false;
  }
  // The cover goes into the main text: a header or footer being edited is left first.
  if (FDoc.EditedHeaderFooter()) FDoc.ToggleHeaderFooterMode(nullptr, 0, nullptr);
  TSensitiveOperation sensitive(FDoc);
  auto operation = std::make_unique<TOperation>(FDoc, okFormatPicture);
  FDoc.BeginOperation(operation.get());
  const TDocPos start{0, 0};
  try {
    // Removed for every kind of choice, so that an old cover bookmark does not remain beside the
    // new choice.
    if (const TField* old = FindEbookCoverBookmark(FDoc)) RemoveField(FDoc, const_cast<TField&>(*old));
    if (index == 0) {
      // An empty bookmark at the start: no picture becomes the cover by itself next time.
      InsertCoverBookmark(FDoc, {start, start});
    } else if (picture) {
      // The picture file becomes a paragraph of its own at the start, scaled to the page.
      picture->FormatParams().ZoomToFitPage = 1;
      // The paragraph mark goes in first and splits off an empty paragraph 0; the former first
      // paragraph becomes paragraph 1. The empty one is reset to its style and centred, and only
      // then does the picture tag go in front of its mark, so the text that follows keeps its
      // format.
      TMemory mark;
      mark.AppendByte(13);
      InsertText(FDoc, mark, start, 0);
      ResetParToStyle(FDoc, 0, 0);
      TParFormat centred = UndefParFormat();
      centred[ParValue::Alignment] = 1;
      SetParFormat(FDoc, 0, centred);
      TMemory content;
      AppendTag(content, TagKinds::Picture, picture->TagRef());
      InsertFragment(FDoc, content, start, 0, Story::Main, 0);
    } else {
      // The range covers one character, the picture's own place in the paragraph.
      InsertCoverBookmark(FDoc, {{cover.Par, cover.Pos}, {cover.Par, cover.Pos + 1}});
    }
    FDoc.Caret() = start;
    FDoc.Anchor() = start;
  } catch (...) {
    // The document was given a bare pointer to an operation that is destroyed when the exception
    // leaves, so recording has to end first.
    FDoc.EndOperation();
    throw;
  }
  // Fetched while the operation is still the current one, hence before EndOperation.
  TPostActions& actions = FDoc.CurrentPostActions();
  actions.Caret = start;
  FDoc.EndOperation();
  // Records everything above as a single undo step. PreviewBtnClick relies on that: one Undo takes
  // the whole cover change back.
  CommitRecordedOperation(FDoc, std::move(operation), true);
  return true;
}

// Hands Validate to the shared helper as the check for the buttons.
void TEbookForm::DlgButtonClick(QObject* sender) { ValidatedDlgButtonClick(*this, sender, [this] { return Validate(); }); }

// Without options the defaults of TEbookSettings apply. The font mode is clamped before the cast,
// so a stored value above 2 becomes the last mode and not an undefined one.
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
  // One preview file exists at a time: a new preview removes the last one, and the destructor
  // removes the final one.
  if (!FPreviewFile.empty()) fs::remove(FPreviewFile, error);
  FPreviewFile = MakeTempFileName(".epub");
  // The preview shows the chosen cover but leaves the document as it was.
  const bool changed = ApplyCover();
  try {
    SaveEpub(FDoc, FPreviewFile, GetMetadata(), EbookSettingsFromOptions());
  } catch (const TEbookError& failure) {
    // Undo may run only if ApplyCover recorded a step; otherwise it would take back the user's own
    // last edit. Dropping the redo history keeps the preview's cover from being brought back by
    // Redo.
    if (changed) {
      FDoc.Undo(true);
      FDoc.DropRedoHistory();
    }
    ShowError(Utf8ToWide(failure.what()));
    return;
  }
  // Done before the reader is started, so the document is already back in its former state
  // whatever the reader does.
  if (changed) {
    FDoc.Undo(true);
    FDoc.DropRedoHistory();
  }
  if (!FHooks.OpenInReader(FPreviewFile))
    ShowInformation(u"Sorry, but Tessarin cannot detect an EPUB reader in your system, or there are problems with "
                    u"running it.");
}

void SaveDocAsEbook(TDoc& doc, const TSaveAsEbookHooks& hooks) {
  if (!hooks.RunSaveDialog) throw TNotAvailable("Save As eBook dialog");
  // The order matters: the file name comes first, because a document without a title takes the
  // book title from it, and a cancel here ends the command before any option has been touched.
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
      // Puts back the three eBook bits and keeps the rest of the word. With 0x0480 before and
      // 0x1880 now, 0x0080 is kept and 0x0400 restored, giving 0x0480. Copying the whole saved
      // structure would also reset load/save options that are not part of this dialog.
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
  // Unlike the preview, this change stays in the document as an undoable step. It has to come
  // before SaveEpub, which reads the cover from the document.
  form.ApplyCover();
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
  // Stored only after the book has been written, so a failed save does not replace the remembered
  // texts. The same key is kept as the last saved document, where InitialEbookMetadata looks for
  // another document's starting values.
  EbookMetaStore().Put(EbookKey(doc), EncodeEbookMetadata(metadata));
  if (OptionsExist()) Options().LoadSave.Ebook_LastSavedDoc = EbookKey(doc);
  if (!result.Problems.empty()) ShowWarning(Utf8ToWide("The eBook was saved, but " + result.Problems.front()));
  MakeMobiCopy(file, hooks);
}

void MakeMobiCopy(const fs::path& book, const TSaveAsEbookHooks& hooks) {
  // A converter named in the hooks goes before the search in the program and documents folders.
  // Without options the command line is just the quoted first argument, "%1".
  const fs::path converter = !hooks.ConverterFile.empty()
                                 ? hooks.ConverterFile
                                 : FindMobiConverter(ProgramFolder(), GetSpecialFolder(DocumentsFolderKind));
  const std::string commandTemplate = OptionsExist() ? Options().LoadSave.kindlegen_cmdline : std::string("\"%1\"");
  const std::string problem = ConvertEbookToMobi(book, converter, commandTemplate, hooks.LaunchConverter);
  if (!problem.empty()) ShowError(Utf8ToWide(problem));
}

// Neither reads nor updates the remembered metadata, and leaves the last saved document as it was,
// so a batch run does not affect what the dialog offers later. A failed MOBI copy is shown but
// still returns true, because the EPUB exists by then.
bool SaveEbookInBatch(TDoc& doc, const fs::path& target, const TSaveAsEbookHooks& hooks) {
  const TDocProps& props = doc.Props();
  TSaveDocAsEbook_Options options;
  options.Title = props.Title.empty() ? target.stem().u16string() : props.Title;
  options.Author = props.Author;
  if (options.Author.empty() && OptionsExist()) options.Author = Utf8ToWide(Options().General.UsrName);
  options.Subject = props.Subject;
  options.Date = hooks.Today ? hooks.Today() : TodayIso();
  try {
    SaveEpub(doc, target, options, EbookSettingsFromOptions());
  } catch (const TEbookError& error) {
    ShowError(Utf8ToWide(error.what()));
    return false;
  }
  MakeMobiCopy(target, hooks);
  return true;
}

void SaveDocAsEbookFromMainWindow(TDoc& doc) {
  TMainForm* main = ProgramMainForm();
  TFileDialogSet* dialogs = main ? main->FileDialogs() : nullptr;
  // Checked before the lambdas are made: they keep the plain dialogs pointer and use it without
  // another test. The hooks are used up within this call.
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
  hooks.LaunchConverter = [](const fs::path& program, const std::vector<std::string>& arguments) {
    return RunConverterWithProgress(program, arguments, ProgramMainForm());
  };
  // Without the picture dialog the hook stays empty, and "Load from file..." then just returns to
  // the previous cover.
  if (dialogs->OpenPicDlg)
    hooks.ChooseCoverFile = [dialogs](fs::path& file) {
      TExOpenDialog& dialog = *dialogs->OpenPicDlg;
      dialog.SetMultiSelect(false);
      const bool chosen = dialog.Execute();
      // The dialog object is shared, so multiple selection is switched on again before the result
      // is looked at; a cancel restores it too.
      dialog.SetMultiSelect(true);
      if (!chosen) return false;
      file = dialog.FileName();
      return true;
    };
  SaveDocAsEbook(doc, hooks);
}

}  // namespace tessarin
