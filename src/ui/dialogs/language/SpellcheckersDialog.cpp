/*
 * Shows the spellcheckers of the manager with their dictionaries and carries out the user's
 * changes directly on them and on their files. Nothing is held back until OK:
 * ShowSpellcheckersDialog takes a backup first and restores it when the dialog is cancelled. The
 * form keeps two indexes, the selected spellchecker and the selected user dictionary, and Refresh
 * rebuilds lists and buttons from the manager after each change. Code that alters dictionaries
 * also invalidates the manager's results.
 */
#include "ui/dialogs/language/SpellcheckersDialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QString>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <exception>
#include <system_error>

#include "controls/MessageBoxes.h"
#include "foundation/TLangManager.h"
#include "language/TSpellcheckManager.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/language/SpellcheckerBackup.h"

namespace tessarin {
namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 would give where char is signed.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

bool SamePath(const std::filesystem::path& a, const std::filesystem::path& b) {
  return Lower(a.lexically_normal().string()) == Lower(b.lexically_normal().string());
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Initialises the spellchecker if need be, since the language is read from it. Without a usable
// language name, which includes one that starts with '<', the name of the settings file without
// its extension is shown.
std::string DisplayName(TSpellchecker& checker) {
  if (!checker.Initialized()) checker.Initialize();
  if (checker.Initialized() && checker.Language() > 0) {
    const std::string name = GetLangManager().GetLanguageName(checker.Language());
    if (!name.empty() && name.front() != '<') return name;
  }
  return checker.SettingsPath().stem().string();
}

// The other spellcheckers are initialised first so that their lexicon lists can be compared. Main
// and user lexicons are searched separately: a file that another spellchecker lists only in the
// other role is not found.
bool ListedElsewhere(TSpellcheckManager& manager, const TSpellchecker& checker, const std::filesystem::path& path,
                     bool editable) {
  for (const auto& other : manager.Spellcheckers()) {
    if (other.get() == &checker) continue;
    if (!other->Initialized()) other->Initialize();
    for (const auto& entry : editable ? other->EditableLexicons() : other->FixedLexicons())
      if (SamePath(entry.Path, path)) return true;
  }
  return false;
}

// A path that is empty, outside the folder or already absent is passed over without an error.
// Since remove answers false for a file that has vanished since the check, that case is reported.
void DeleteFile(const std::filesystem::path& path, const std::filesystem::path& folder, std::vector<std::u16string>& errors) {
  std::error_code ec;
  if (path.empty() || !IsInSpellcheckFolder(path, folder) || !std::filesystem::exists(path, ec)) return;
  if (!std::filesystem::remove(path, ec) || ec)
    errors.push_back(u"Cannot delete \"" + QString::fromStdString(path.string()).toStdU16String() + u"\".");
}

}  // namespace

// Compares the parent folder of path, so files in subfolders count as well. The slash added to
// root keeps neighbours apart: for the folder "/u/Spell/", "/u/spell/en/a.dic" lies inside, while
// the parent "/u/spell2" of "/u/spell2/a.dic" does not begin with "/u/spell/".
bool IsInSpellcheckFolder(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const std::string parent = Lower(path.lexically_normal().parent_path().string());
  std::string root = Lower(folder.lexically_normal().string());
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return parent == root || parent.rfind(root + "/", 0) == 0;
}

// The paths are read from checker, so all files are dealt with before it is released. After the
// call the reference is dangling, because the released object is destroyed at the end of the if
// statement.
void UninstallSpellchecker(TSpellcheckManager& manager, TSpellchecker& checker, std::vector<std::u16string>& errors) {
  const std::filesystem::path& folder = manager.SpellcheckFolder();
  checker.WaitForZavuzAvev();
  DeleteFile(checker.SettingsPath(), folder, errors);
  for (const auto& entry : checker.FixedLexicons()) {
    if (ListedElsewhere(manager, checker, entry.Path, false)) continue;
    DeleteFile(entry.Path, folder, errors);
    // The .aff file is not listed itself; it follows its dictionary and stays when another
    // spellchecker still uses that dictionary.
    if (checker.IsHunspell()) DeleteFile(std::filesystem::path(entry.Path).replace_extension(".aff"), folder, errors);
  }
  for (const auto& entry : checker.EditableLexicons())
    if (!ListedElsewhere(manager, checker, entry.Path, true)) DeleteFile(entry.Path, folder, errors);
  DeleteFile(checker.CachePath(), folder, errors);
  if (std::unique_ptr<TSpellchecker> released = manager.Release(&checker)) released->Abandon();
  manager.InvalidateResults();
}

TSpellcheckEditForm::TSpellcheckEditForm(TSpellcheckManager& manager, QWidget* parent)
    : TStdDlgForm(520, 360, parent), FManager(manager) {
  setWindowTitle(tr("Spellcheckers & Dictionaries"));
  SetHelpId(30000);
  SystemLstBx = new QListWidget(this);
  UninstallBtn = new QPushButton(tr("Uninstall"), this);
  UsrLexLstBx = new QListWidget(this);
  AddUsrLexBtn = new QPushButton(tr("Add..."), this);
  RmvUsrLexBtn = new QPushButton(tr("Remove"), this);
  NewUsrLexBtn = new QPushButton(tr("New..."), this);
  EdtLexBtn = new QPushButton(tr("Edit..."), this);
  MainLexLstBx = new QListWidget(this);
  // The main dictionaries are only shown; nothing can be selected in this list.
  MainLexLstBx->setEnabled(false);
  auto label = [this](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, this);
    l->setBuddy(buddy);
    return l;
  };
  auto* grid = new QGridLayout;
  grid->addWidget(label(tr("&Spellcheckers:"), SystemLstBx), 0, 0);
  grid->addWidget(SystemLstBx, 1, 0, 3, 1);
  grid->addWidget(label(tr("&User dictionaries:"), UsrLexLstBx), 0, 1);
  grid->addWidget(UsrLexLstBx, 1, 1);
  auto* userButtons = new QVBoxLayout;
  for (QPushButton* b : {AddUsrLexBtn, RmvUsrLexBtn, NewUsrLexBtn, EdtLexBtn}) userButtons->addWidget(b);
  userButtons->addStretch(1);
  grid->addLayout(userButtons, 1, 2);
  grid->addWidget(label(tr("&Main dictionaries:"), MainLexLstBx), 2, 1);
  grid->addWidget(MainLexLstBx, 3, 1);
  grid->addWidget(UninstallBtn, 4, 0, Qt::AlignLeft);
  LayOutStdDialog(*this, grid);

  // Clearing and filling the list also moves the current row. FRefreshing keeps those changes from
  // starting another Refresh, and row -1 means that no row is current.
  connect(SystemLstBx, &QListWidget::currentRowChanged, this, [this](int row) {
    if (FRefreshing || row < 0) return;
    FSpellchecker = row;
    Refresh();
  });
  connect(UsrLexLstBx, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!FRefreshing) FUserDictionary = std::max(row, 0);
  });
  connect(AddUsrLexBtn, &QPushButton::clicked, this, [this] { AddClick(false); });
  connect(NewUsrLexBtn, &QPushButton::clicked, this, [this] { AddClick(true); });
  connect(RmvUsrLexBtn, &QPushButton::clicked, this, [this] { RemoveClick(); });
  connect(EdtLexBtn, &QPushButton::clicked, this, [this] { EditClick(); });
  connect(UninstallBtn, &QPushButton::clicked, this, [this] { UninstallClick(); });
  Refresh();
}

// Answers null when the index is outside the manager's list, as with index 0 when no spellchecker
// is left. The pointer belongs to the manager and must not be kept across an uninstall or a
// restore.
TSpellchecker* TSpellcheckEditForm::Selected() const {
  const auto& checkers = FManager.Spellcheckers();
  if (FSpellchecker < 0 || FSpellchecker >= static_cast<int32_t>(checkers.size())) return nullptr;
  return checkers[size_t(FSpellchecker)].get();
}

void TSpellcheckEditForm::Refresh() {
  FRefreshing = true;
  const auto& checkers = FManager.Spellcheckers();
  if (FSpellchecker >= static_cast<int32_t>(checkers.size())) FSpellchecker = 0;
  QStringList lines;
  for (const auto& checker : checkers) lines << Q(DisplayName(*checker));
  QStringList shown;
  for (int i = 0; i < SystemLstBx->count(); ++i) shown << SystemLstBx->item(i)->text();
  // Refresh also runs from this list's own row change, so the rows are replaced only when the
  // names really differ.
  if (shown != lines) {
    SystemLstBx->clear();
    SystemLstBx->addItems(lines);
  }
  TSpellchecker* checker = Selected();
  if (checker) {
    // Only the selected spellchecker gets its lexicons opened here. DisplayName has already tried
    // to initialise all of them, and one that failed stays closed, which disables the buttons for
    // user dictionaries below.
    if (checker->Initialized() && !checker->IsOpen()) checker->OpenLexicons();
    SystemLstBx->setCurrentRow(FSpellchecker);
  }
  UninstallBtn->setEnabled(!checkers.empty());
  // The first user dictionary is the one selected after every refresh; Add selects its own again.
  FUserDictionary = 0;

  MainLexLstBx->clear();
  UsrLexLstBx->clear();
  if (checker) {
    for (const auto& entry : checker->FixedLexicons()) MainLexLstBx->addItem(Q(entry.Path.filename().string()));
    for (const auto& entry : checker->EditableLexicons()) UsrLexLstBx->addItem(Q(entry.Path.filename().string()));
    if (UsrLexLstBx->count() > 0) UsrLexLstBx->setCurrentRow(FUserDictionary);
  }
  UsrLexLstBx->setEnabled(!checkers.empty());
  const bool open = checker && checker->IsOpen();
  const bool hasUser = open && !checker->EditableLexicons().empty();
  AddUsrLexBtn->setEnabled(open);
  NewUsrLexBtn->setEnabled(open);
  RmvUsrLexBtn->setEnabled(hasUser);
  // Editing the words needs the program's string-list editor behind the manager.
  EdtLexBtn->setEnabled(hasUser && FManager.Host() != nullptr);
  FRefreshing = false;
}

// The answer tells AddClick whether to stop asking. A path outside the folder gives false, so the
// file dialog comes up again; a failure in AddLexicon has been shown to the user and gives true,
// which ends the loop.
bool TSpellcheckEditForm::AddUserDictionary(const std::filesystem::path& path, int32_t kind) {
  TSpellchecker* checker = Selected();
  if (!checker || !checker->IsOpen()) return false;
  if (!IsInSpellcheckFolder(path, FManager.SpellcheckFolder())) {
    ShowMessageBox(u"Spellchecker files should be stored under this folder:\r\r" +
                       QString::fromStdString(FManager.SpellcheckFolder().string()).toStdU16String(),
                   MsgKind::Information, MsgSet::Ok);
    return false;
  }
  try {
    checker->AddLexicon(path, kind);
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()).toStdU16String());
    return true;
  }
  FManager.InvalidateResults();
  const auto& editable = checker->EditableLexicons();
  for (size_t i = 0; i < editable.size(); ++i)
    if (editable[i].Path == path) FUserDictionary = int32_t(i);
  // Refresh resets the selection to the first user dictionary, so the index of the added one is
  // carried over it and selected afterwards.
  const int32_t keep = FUserDictionary;
  Refresh();
  FUserDictionary = keep;
  UsrLexLstBx->setCurrentRow(keep);
  return true;
}

void TSpellcheckEditForm::AddClick(bool create) {
  TSpellchecker* checker = Selected();
  if (!checker) return;
  const QString folder = QString::fromStdString(FManager.SpellcheckFolder().string());
  const QString filter = tr("Dictionaries (*.tlx *.dic *.txt);;All Files (*)");
  for (;;) {
    QString path;
    if (create) {
      const QString name = QString::fromStdString(checker->MakeUserDictionaryName().filename().string());
      path = QFileDialog::getSaveFileName(this, tr("Create New User Dictionary"), folder + u'/' + name, filter);
    } else {
      path = QFileDialog::getOpenFileName(this, tr("Add Dictionary"), folder, filter);
    }
    // An empty path means that the user cancelled the file dialog.
    if (path.isEmpty() || AddUserDictionary(path.toStdString(), create ? 2 : 1)) return;
  }
}

void TSpellcheckEditForm::RemoveClick() {
  TSpellchecker* checker = Selected();
  if (!checker || checker->EditableLexicons().empty()) return;
  // The index fits because Refresh fills the list box in the order of EditableLexicons.
  checker->RemoveLexicon(FUserDictionary, true);
  FManager.InvalidateResults();
  FUserDictionary = 0;
  Refresh();
}

void TSpellcheckEditForm::EditClick() {
  TSpellchecker* checker = Selected();
  // The button's state stands for two conditions set in Refresh: there is a user dictionary, and
  // the manager has a host to edit it with.
  if (!checker || !EdtLexBtn->isEnabled()) return;
  try {
    checker->EditLexicon(FUserDictionary);
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()).toStdU16String());
  }
  Refresh();
}

void TSpellcheckEditForm::UninstallClick() {
  TSpellchecker* checker = Selected();
  if (!checker) return;
  const std::u16string question = u"Are you sure that you want to remove the " +
                                  QString::fromStdString(DisplayName(*checker)).toStdU16String() +
                                  u" spellchecker from Tessarin completely?";
  if (ShowMessageBox(question, MsgKind::Confirmation, MsgSet::YesNo) != MsgResult::Yes) return;
  std::vector<std::u16string> errors;
  // The spellchecker no longer exists after this call, so checker must not be used below; Refresh
  // looks the selection up again by index.
  UninstallSpellchecker(FManager, *checker, errors);
  if (!errors.empty()) {
    std::u16string text = u"Some files of the spellchecker could not be deleted:";
    for (const auto& error : errors) text += u"\r" + error;
    ShowError(text);
  }
  FSpellchecker = 0;
  Refresh();
}

bool ShowSpellcheckersDialog(QWidget* parent) {
  TSpellcheckManager& manager = GetSpellcheckManager();
  TSpellcheckerBackup outer = std::move(SpellcheckerBackup());
  // The defaulted move empties the paths and pairs but merely copies the flags. Without this reset
  // the program's backup would still claim to exist, and Make would return at once without copying
  // anything.
  SpellcheckerBackup() = TSpellcheckerBackup();
  BackupSpellcheckerSettings();
  bool ok;
  {
    // The block ends the form's life before Restore frees the spellcheckers that it displays.
    TSpellcheckEditForm form(manager, parent);
    ok = form.exec() == 1;
  }
  if (!ok) RestoreSpellcheckerSettings();
  // Two backups cannot share the one place. The inner one has served its purpose once the dialog
  // is closed, and the outer one, holding the older state, takes its place again for the caller's
  // own Cancel.
  if (outer.Exists()) {
    DiscardSpellcheckerBackup();
    SpellcheckerBackup() = std::move(outer);
  }
  return ok;
}

}  // namespace tessarin
