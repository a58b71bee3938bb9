/*
 * Runs the save-as-web-page command: a proposed name goes through a file dialog, a form edits the
 * settings, and the page is then written. SaveAsWebPage drives these steps and keeps a copy of the
 * stored options to restore when the form is left without saving. The form works directly on
 * Options().SaveAsWeb, so its background controls, the painted sample and the browser preview
 * share the same values. Commit has to run before a page is written, because the text boxes reach
 * the options and the document only there. File dialogs, browser, clock and running the form come
 * in as hooks.
 */
#include "ui/dialogs/export/SaveAsWebDialog.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

#include "controls/TDlgButtons.h"
#include "controls/MessageBoxes.h"
#include "document/model/TDoc.h"
#include "export/html/WebPageExport.h"
#include "foundation/Errors.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TempFiles.h"
#include "foundation/Utf8.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TColorBox.h"
#include "ui/dialogs/TDlgFormManager.h"
#include "ui/filedialogs/FileDialogSet.h"
#include "ui/filedialogs/TExFileDialog.h"
#include "ui/mainwindow/MainForm.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

// Stored in BkClr for "no colour"; PaintPreview then fills with the palette's base colour instead.
constexpr int32_t NoBackgroundColor = INT32_MIN;
// The colour box reads INT32_MIN as a mixed value that selects nothing: its "(None)" entry
// stands for the stored "no colour" under a value of its own.
constexpr int32_t NoneEntry = 0x7F000000;
// The preview shows the background as on a page of 8.5 inches.
constexpr int32_t PreviewPageTwips = 12240;
// The load/save option that proposes names in the file dialogs' initial folder.
constexpr uint16_t NamesInInitialFolderFlag = 0x0080;

QString PathText(const fs::path& path) { return QString::fromStdString(path.string()); }

// Red goes in the lowest byte and blue in the third: red 255, green 128, blue 0 gives 0x000080FF.
// Alpha is dropped.
uint32_t QtToColorRef(const QColor& color) {
  return uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16);
}

// The reverse of QtToColorRef; the top byte is ignored.
QColor ColorRefToQt(uint32_t color) { return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)); }

// Milliseconds of the steady clock, cut to 31 bits so that the value also fits a signed 32-bit
// integer. It starts again from 0 after about 24.8 days.
uint32_t TickNow() {
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count() &
                  0x7FFFFFFF);
}

// The title the document suggests from its first words; its file name where the text services
// that find them are missing.
QString SuggestedTitle(TDoc& doc) {
  try {
    return QString::fromStdString(doc.SuggestFileName("", true));
  } catch (const TNotAvailable&) {
    // The stem drops the folder and the last extension: /work/report.rtf gives "report".
    // Exceptions of other types pass on to the caller.
    return PathText(doc.FileName().stem());
  }
}

}  // namespace

// With the flag set and /docs as the initial folder, /work/report.rtf becomes /docs/report.htm;
// otherwise it stays in its own folder as /work/report.htm. OptionsExist is asked first, so this
// also works before there are options.
fs::path ProposedWebPageName(const TDoc& doc) {
  fs::path name = doc.FileName();
  if (OptionsExist() && (Options().LoadSave.Flags & NamesInInitialFolderFlag) != 0 &&
      !Options().LoadSave.DocFolder.empty())
    name = Options().LoadSave.DocFolder / name.filename();
  // Only the last extension is replaced: notes.v2.rtf gives notes.v2.htm.
  name.replace_extension(".htm");
  return name;
}

// Used both for the final page and for the browser preview, so the two cannot drift apart in their
// settings. The result is the writer's own code, 0 for success.
uint8_t WriteWebPageWithOptions(TDoc& doc, const fs::path& file, const TSaveAsWebOptions& options,
                                const std::function<uint32_t()>& tickCount) {
  THtmlPageSettings settings;
  settings.BackgroundColor = options.BkClr;
  settings.BackgroundPicture = options.BkImg;
  // Without stored options smart colours count as on.
  settings.SmartColors = !OptionsExist() || Options().Colors.SmrtClrs;
  // Calling an empty std::function throws, so a missing clock is replaced by TickNow here.
  settings.TickCount = tickCount ? tickCount : TickNow;
  TWebPictureNaming naming;
  naming.SeparateFolder = options.SepFldr;
  naming.Background = options.BkImg;
  // Picture names depend on the target file and are settled before writing; the settings carry
  // them to the writer.
  settings.Pictures = NameWebPictures(doc, file, naming);
  return WriteWebPage(doc, file, settings);
}

// Builds the controls, then the layout, then the connections, and fills the background group last.
// FControlsLive is still false while this runs, so no handler writes an option before
// RefreshBackground has shown the stored ones. The form reads Options() without asking
// OptionsExist, so the options must be there first.
TSaveAsWebForm::TSaveAsWebForm(TDoc& doc, const fs::path& file, const TSaveAsWebHooks& hooks, QWidget* parent)
    : TStdDlgForm(460, 380, parent), FDoc(doc), FHooks(hooks) {
  setWindowTitle(QStringLiteral("Save As Web Page"));
  SetHelpId(SaveAsWebHelpTopic);
  const TSaveAsWebOptions& options = Options().SaveAsWeb;

  HTMLFileNameEdt = new QLineEdit(PathText(file), this);
  HTMLFileNameEdt->setReadOnly(true);
  ChangeFileNameBtn = new QPushButton(QStringLiteral("..."), this);
  // Push buttons in a dialog are auto-default by default and could take the Enter key; this and
  // the other small buttons give that up so that Enter is left to the standard buttons.
  ChangeFileNameBtn->setAutoDefault(false);
  TitleEdt = new QLineEdit(SuggestedTitle(doc), this);
  KeywordsEdt = new QLineEdit(QString::fromStdString(options.KWrds), this);
  AuthorEdt = new QLineEdit(QString::fromStdString(options.Author), this);
  SepFldrChkBx = new QCheckBox(QStringLiteral("Store pictures in a &separate folder"), this);
  SepFldrChkBx->setChecked(options.SepFldr);

  BkGrndGrpBx = new QGroupBox(QStringLiteral("Background"), this);
  BkColorCmbBx = new TColorBox(BkGrndGrpBx);
  // The last argument gives the entry the colour that PaintPreview uses for a page without a
  // background colour.
  BkColorCmbBx->AddSpecial(QStringLiteral("(None)"), NoneEntry, QtToColorRef(palette().color(QPalette::Base)));
  PictEdit = new QLineEdit(BkGrndGrpBx);
  PictEdit->setReadOnly(true);
  BrowsePictBtn = new QPushButton(QStringLiteral("&Browse..."), BkGrndGrpBx);
  BrowsePictBtn->setAutoDefault(false);
  ClearPictBtn = new QPushButton(QStringLiteral("Cl&ear"), BkGrndGrpBx);
  ClearPictBtn->setAutoDefault(false);
  BkPreviewImage = new QLabel(BkGrndGrpBx);
  BkPreviewImage->setFixedSize(150, 110);
  PagePreviewBtn = new QPushButton(QStringLiteral("Preview in Bro&wser..."), this);
  PagePreviewBtn->setAutoDefault(false);

  auto* background = new QGridLayout(BkGrndGrpBx);
  background->addWidget(BuddyLabel(u"&Color:", BkColorCmbBx, BkGrndGrpBx), 0, 0);
  background->addWidget(BkColorCmbBx, 0, 1, 1, 2);
  background->addWidget(BuddyLabel(u"&Picture:", PictEdit, BkGrndGrpBx), 1, 0);
  background->addWidget(PictEdit, 1, 1, 1, 2);
  auto* pictureButtons = new QHBoxLayout;
  pictureButtons->addWidget(BrowsePictBtn);
  pictureButtons->addWidget(ClearPictBtn);
  pictureButtons->addStretch(1);
  background->addLayout(pictureButtons, 2, 1, 1, 2);
  background->addWidget(new QLabel(QStringLiteral("Preview:"), BkGrndGrpBx), 0, 3);
  background->addWidget(BkPreviewImage, 1, 3, 3, 1);
  background->setColumnStretch(1, 1);

  auto* grid = new QGridLayout;
  grid->addWidget(BuddyLabel(u"&Filename:", HTMLFileNameEdt, this), 0, 0);
  grid->addWidget(HTMLFileNameEdt, 0, 1);
  grid->addWidget(ChangeFileNameBtn, 0, 2);
  grid->addWidget(BuddyLabel(u"&Title:", TitleEdt, this), 1, 0);
  grid->addWidget(TitleEdt, 1, 1, 1, 2);
  grid->addWidget(BuddyLabel(u"&Keywords:", KeywordsEdt, this), 2, 0);
  grid->addWidget(KeywordsEdt, 2, 1, 1, 2);
  grid->addWidget(BuddyLabel(u"&Author:", AuthorEdt, this), 3, 0);
  grid->addWidget(AuthorEdt, 3, 1, 1, 2);
  grid->addWidget(SepFldrChkBx, 4, 1, 1, 2);
  grid->addWidget(BkGrndGrpBx, 5, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(6, 1);
  LayOutStdDialog(*this, grid, {PagePreviewBtn});
  if (TDlgButton* save = DlgButtons().Button(DlgButtonKind::Ok)) save->setText(QStringLiteral("Save"));
  ChangeFileNameBtn->setFixedWidth(ChangeFileNameBtn->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);

  connect(ChangeFileNameBtn, &QPushButton::clicked, this, [this] { ChangeFileNameClick(); });
  connect(SepFldrChkBx, &QCheckBox::toggled, this, [this](bool on) {
    if (FControlsLive) Options().SaveAsWeb.SepFldr = on;
  });
  connect(BkColorCmbBx, &QComboBox::currentIndexChanged, this, [this] {
    if (!FControlsLive) return;
    const int32_t value = BkColorCmbBx->Value();
    // Translates the entry's own value back to the stored one; RefreshBackground makes the
    // opposite translation.
    Options().SaveAsWeb.BkClr = value == NoneEntry ? NoBackgroundColor : value;
    RefreshBackground();
  });
  connect(BrowsePictBtn, &QPushButton::clicked, this, [this] { BrowsePictureClick(); });
  connect(ClearPictBtn, &QPushButton::clicked, this, [this] { ClearPictureClick(); });
  connect(PagePreviewBtn, &QPushButton::clicked, this, [this] { PagePreviewClick(); });
  // A button whose hook is missing is greyed out. The click methods test the hook again because
  // they are public and can be called without the button.
  PagePreviewBtn->setEnabled(static_cast<bool>(FHooks.OpenInBrowser));
  BrowsePictBtn->setEnabled(static_cast<bool>(FHooks.ChoosePicture));
  ChangeFileNameBtn->setEnabled(static_cast<bool>(FHooks.RunSaveDialog));
  // Must follow the creation of the background controls, which it fills, and it is what turns
  // FControlsLive on.
  RefreshBackground();
  TitleEdt->setFocus();
}

// The preview page lives as long as the form. The error_code overload keeps remove_all from
// reporting a locked file by an exception, which must not leave a destructor.
TSaveAsWebForm::~TSaveAsWebForm() {
  std::error_code error;
  if (!FPreviewFolder.empty()) fs::remove_all(FPreviewFolder, error);
}

fs::path TSaveAsWebForm::FileName() const { return fs::path(HTMLFileNameEdt->text().toStdString()); }

// While the controls are filled FControlsLive is off. Otherwise SetValue could trigger the colour
// handler, which would write the option again and call this method from within itself.
void TSaveAsWebForm::RefreshBackground() {
  FControlsLive = false;
  const TSaveAsWebOptions& options = Options().SaveAsWeb;
  BkColorCmbBx->SetValue(options.BkClr == NoBackgroundColor ? NoneEntry : options.BkClr);
  PictEdit->setText(options.BkImg.empty() ? QStringLiteral("(None)") : PathText(options.BkImg));
  ClearPictBtn->setEnabled(!options.BkImg.empty());
  PaintPreview();
  FControlsLive = true;
}

// Paints the sample into an image of the label's size: background colour first, then the picture
// as tiles, then the word "Preview" on six lines and a frame. A picture that is missing or cannot
// be read is left out and the colour stays visible.
void TSaveAsWebForm::PaintPreview() {
  const TSaveAsWebOptions& options = Options().SaveAsWeb;
  const QSize size = BkPreviewImage->size();
  QImage image(size, QImage::Format_RGB32);
  const QColor window = palette().color(QPalette::Base);
  const QColor back = options.BkClr == NoBackgroundColor ? window : ColorRefToQt(uint32_t(options.BkClr));
  image.fill(back);
  QPainter painter(&image);
  bool drawn = false;
  std::error_code error;
  if (!options.BkImg.empty() && fs::is_regular_file(options.BkImg, error)) {
    QImage picture(PathText(options.BkImg));
    if (!picture.isNull()) {
      // Scaled as the page of a browser 8.5 inches wide would show it in the preview's width.
      const double pagePixels = PreviewPageTwips * 96.0 / 1440.0;
      // 12240 twips at 96 pixels per inch are 816 pixels, so a label 150 wide gives a scale of
      // about 0.184 and a picture 100 pixels wide becomes a tile of 18.
      const double scale = size.width() / pagePixels;
      // At least 2 pixels: a tiny picture would otherwise round to 0 and the loops below would
      // divide by zero.
      const int tileWidth = std::max(2, int(std::lround(picture.width() * scale)));
      const int tileHeight = std::max(2, int(std::lround(picture.height() * scale)));
      const QImage tile = picture.scaled(tileWidth, tileHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      // Integer division drops the remainder, so extra tiles cover the right and bottom edges.
      // With 18-pixel tiles on 150 by 110 that makes 10 columns and 8 rows; what lies outside the
      // image is clipped.
      for (int row = 0; row < size.height() / tileHeight + 2; ++row)
        for (int column = 0; column < size.width() / tileWidth + 2; ++column)
          painter.drawImage(column * tileWidth, row * tileHeight, tile);
      drawn = true;
    }
  }
  const QColor text = palette().color(QPalette::Text);
  // Over a plain colour the ink is chosen to suit that colour; over a picture there is no single
  // colour to go by, so the normal text colour is used.
  const QColor ink = drawn ? text : ColorRefToQt(ColorOnBackground(QtToColorRef(text), QtToColorRef(back)));
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(8);
  painter.setFont(font);
  painter.setPen(ink);
  const QFontMetrics metrics(font);
  const int textWidth = metrics.horizontalAdvance(QStringLiteral("Preview"));
  for (int line = 0; line < 6; ++line) {
    // Each line is centred, and every second one is moved 5 pixels to the right.
    const int x = (size.width() - textWidth) / 2 + (line % 2 ? 5 : 0);
    painter.drawText(x, line * metrics.height() + 5 + metrics.ascent(), QStringLiteral("Preview"));
  }
  // A one-pixel outline reaches one pixel beyond the given width and height, hence the minus 1.
  painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
  // Painting has to end before the image is converted to a pixmap.
  painter.end();
  BkPreviewImage->setPixmap(QPixmap::fromImage(image));
}

// The texts are stored before the picture is checked, so they are kept even when the result is
// false. Keywords and author go to two places: UTF-8 in the options as the start values for the
// next time, UTF-16 in the document for this page.
bool TSaveAsWebForm::Commit() {
  TSaveAsWebOptions& options = Options().SaveAsWeb;
  options.KWrds = KeywordsEdt->text().toStdString();
  options.Author = AuthorEdt->text().toStdString();
  TSaveAsWebInfo& info = WebPageInfoOf(FDoc);
  info.Title = TitleEdt->text().toStdU16String();
  info.Keywords = KeywordsEdt->text().toStdU16String();
  info.Author = AuthorEdt->text().toStdU16String();
  std::error_code error;
  if (!options.BkImg.empty() && !fs::exists(options.BkImg, error)) {
    ShowWarning(Utf8ToWide("Cannot open file \"" + options.BkImg.string() + "\"."));
    PictEdit->setFocus();
    return false;
  }
  return true;
}

// Commit is passed as the check, so a background picture that has gone can be reported while the
// form is still open.
void TSaveAsWebForm::DlgButtonClick(QObject* sender) { ValidatedDlgButtonClick(*this, sender, [this] { return Commit(); }); }

void TSaveAsWebForm::ChangeFileNameClick() {
  if (!FHooks.RunSaveDialog) return;
  // The hook works on a copy; the box changes only when the dialog was accepted.
  fs::path file = FileName();
  if (FHooks.RunSaveDialog(file)) HTMLFileNameEdt->setText(PathText(file));
}

void TSaveAsWebForm::BrowsePictureClick() {
  if (!FHooks.ChoosePicture) return;
  fs::path picture = Options().SaveAsWeb.BkImg;
  if (!FHooks.ChoosePicture(picture)) return;
  Options().SaveAsWeb.BkImg = picture;
  RefreshBackground();
}

void TSaveAsWebForm::ClearPictureClick() {
  Options().SaveAsWeb.BkImg.clear();
  RefreshBackground();
}

// Writes the page with the current settings to a temporary folder and shows it, leaving the chosen
// file untouched. Nothing is opened when Commit fails or the writer returns anything but 0.
void TSaveAsWebForm::PagePreviewClick() {
  if (!FHooks.OpenInBrowser || !Commit()) return;
  std::error_code error;
  // Each preview gets a new folder, and the one before is removed first, so at most one is
  // remembered for the destructor.
  if (!FPreviewFolder.empty()) fs::remove_all(FPreviewFolder, error);
  FPreviewFolder = MakeTempFolder();
  // Only the name part is used, which places the page in the temporary folder whatever folder was
  // chosen.
  const fs::path page = FPreviewFolder / FileName().filename();
  if (WriteWebPageWithOptions(FDoc, page, Options().SaveAsWeb, FHooks.TickCount) == 0)
    FHooks.OpenInBrowser(page);
}

// The note numbering object is created first and lives to the end of the function, so it covers
// the browser previews made inside the form as well as the final page.
void SaveAsWebPage(TDoc& doc, const TSaveAsWebHooks& hooks) {
  // Notes are numbered straight through on a page, whatever the sections restart.
  TContinuousNoteNumbers notes(doc);
  fs::path file = ProposedWebPageName(doc);
  if (!hooks.RunSaveDialog) throw TNotAvailable("Save As Web Page dialog");
  if (!hooks.RunSaveDialog(file)) return;
  // A full copy, taken before the form exists, because the form's controls write to the stored
  // options while it is open.
  const TSaveAsWebOptions saved = Options().SaveAsWeb;
  TSaveAsWebForm form(doc, file, hooks, ProgramMainForm());
  // The form's own result counts as Save only when it is 1, the value of an accepted dialog.
  const bool ok = hooks.RunForm ? hooks.RunForm(form) : form.exec() == 1;
  if (!ok) {
    Options().SaveAsWeb = saved;
    return;
  }
  // The save routine reports what it knows (a file it could not commit); a page the writer gave
  // up on must not pass for written either.
  if (WriteWebPageWithOptions(doc, form.FileName(), Options().SaveAsWeb, hooks.TickCount) != 0)
    ShowError(Utf8ToWide("Error writing file \"" + form.FileName().string() + "\"."));
}

// Fills the hooks from the main window's dialogs. The lambdas hold the plain pointer to the dialog
// set, which is enough because they are used only during this call.
void SaveAsWebPageFromMainWindow(TDoc& doc) {
  TMainForm* main = ProgramMainForm();
  TFileDialogSet* dialogs = main ? main->FileDialogs() : nullptr;
  // Both dialogs are checked before anything is shown, since the lambdas dereference them without
  // a test.
  if (!dialogs || !dialogs->SaveAsWebDlg || !dialogs->OpenPicDlg) throw TNotAvailable("File dialogs");
  TSaveAsWebHooks hooks;
  hooks.RunSaveDialog = [dialogs](fs::path& file) {
    TExSaveDialog& dialog = *dialogs->SaveAsWebDlg;
    dialog.SetFileName(file);
    if (!dialog.Execute()) return false;
    file = dialog.FileName();
    return true;
  };
  // Borrows the shared picture dialog for a single file, then turns multiple selection back on and
  // restores the earlier name for its other users.
  hooks.ChoosePicture = [dialogs](fs::path& file) {
    TExOpenDialog& dialog = *dialogs->OpenPicDlg;
    const fs::path previousName = dialog.FileName();
    dialog.SetMultiSelect(false);
    dialog.SetFileName(file);
    const bool chosen = dialog.Execute();
    // Must be read before the previous name is put back, or the choice would be lost.
    if (chosen) file = dialog.FileName();
    dialog.SetMultiSelect(true);
    dialog.SetFileName(previousName);
    return chosen;
  };
  hooks.OpenInBrowser = [](const fs::path& page) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page.string())));
  };
  SaveAsWebPage(doc, hooks);
}

}  // namespace tessarin
