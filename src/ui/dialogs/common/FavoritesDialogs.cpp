/*
 * Manages favorites as symbolic links in a folder tree, with the dialogs that choose a folder and
 * organize the links. The free functions work on the file system with error codes, so a failed
 * operation is skipped or reported by the return value. Folders travel as strings relative to the
 * root, with the empty string for the root itself, from ListFavoritesFolders through the chooser
 * to the AddFavorite hook. TOrgFavForm adds favorites and opens the folder through hooks but
 * removes obsolete links itself. The last chosen subfolder is kept in the global options.
 */
#include "ui/dialogs/common/FavoritesDialogs.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

#include "foundation/TOptions.h"
#include "ui/dialogs/DialogLayout.h"

namespace fs = std::filesystem;

namespace tessarin {

namespace {

constexpr const char* FavoriteExtension = ".lnk";

// Adds each subfolder before descending into it, so a tree with a, a/x and b yields "a", "a/x",
// "b". The relative path grows with each level, while root stays the same.
void ListInto(const fs::path& root, const fs::path& relative, std::vector<std::string>& folders) {
  std::error_code ec;
  std::vector<fs::path> subfolders;
  // An error when opening or advancing ends the loop quietly, so an unreadable folder simply
  // contributes no more entries.
  for (fs::directory_iterator it(root / relative, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec, so that one entry whose type cannot be read does not end the loop.
    std::error_code typeError;
    // is_directory follows links, hence the second test: a link to a folder is not entered, which
    // also prevents endless recursion through a link to a parent.
    if (it->is_directory(typeError) && !it->is_symlink(typeError)) subfolders.push_back(it->path().filename());
  }
  // Directory iteration has no defined order, so sorting keeps the list stable between calls.
  std::sort(subfolders.begin(), subfolders.end());
  for (const fs::path& name : subfolders) {
    const fs::path child = relative / name;
    folders.push_back(child.generic_string());
    ListInto(root, child, folders);
  }
}

}  // namespace

std::vector<std::string> ListFavoritesFolders(const fs::path& root) {
  std::vector<std::string> folders{""};
  ListInto(root, {}, folders);
  return folders;
}

std::string FavoritesFolderCaption(const fs::path& root, const std::string& entry) {
  // A root written with a trailing separator has no file name, so its parent path supplies it:
  // "/home/Fav/" gives "Fav".
  if (entry.empty()) return (root.has_filename() ? root : root.parent_path()).filename().string();
  const fs::path path(entry);
  // Counts the path's components: "a" is indented by 5 blanks, and "a/x" becomes 10 blanks
  // followed by "x".
  const auto depth = std::distance(path.begin(), path.end());
  return std::string(size_t(5 * depth), ' ') + path.filename().string();
}

bool MakeFavorite(const fs::path& root, const fs::path& subfolder, const fs::path& document) {
  std::error_code ec;
  const fs::path folder = root / subfolder;
  fs::create_directories(folder, ec);
  // An absolute target keeps the link valid from any working directory and lets the loop below
  // recognize a document that is already linked.
  const fs::path target = fs::absolute(document, ec);
  fs::path link = folder / (document.filename().string() + FavoriteExtension);
  // symlink_status looks at the link itself, so a name held by a broken link still counts as
  // taken. For "a.txt" the names tried are "a.txt.lnk", "a (2).txt.lnk", "a (3).txt.lnk" and so
  // on.
  for (int n = 2; fs::symlink_status(link, ec).type() != fs::file_type::not_found; ++n) {
    // The same document again changes nothing.
    if (fs::is_symlink(link, ec) && fs::read_symlink(link, ec) == target) return true;
    link = folder / (document.stem().string() + " (" + std::to_string(n) + ")" + document.extension().string() + FavoriteExtension);
  }
  fs::create_symlink(target, link, ec);
  // ec now holds the outcome of create_symlink alone. A folder that could not be created above
  // shows up here as a failed link.
  return !ec;
}

fs::path FavoriteTarget(const fs::path& favorite) {
  std::error_code ec;
  if (!fs::is_symlink(favorite, ec)) return favorite;
  fs::path target = fs::read_symlink(favorite, ec);
  if (ec) return favorite;
  // A relative target is resolved against the folder of the link, as the file system does, not
  // against the working directory.
  return target.is_absolute() ? target : favorite.parent_path() / target;
}

int32_t RemoveObsoleteFavorites(const std::vector<fs::path>& favorites) {
  int32_t removed = 0;
  for (const fs::path& favorite : favorites) {
    std::error_code ec;
    // Only links are candidates for deletion, so an ordinary file among the favorites is left
    // alone.
    if (!fs::is_symlink(favorite, ec)) continue;
    if (fs::exists(FavoriteTarget(favorite), ec)) continue;
    // Removes the link itself, and a favorite that could not be deleted is not counted.
    if (fs::remove(favorite, ec)) ++removed;
  }
  return removed;
}

TAddToFavFrm::TAddToFavFrm(const fs::path& root, const std::vector<std::string>& folders, QWidget* parent)
    : TStdDlgForm(317, 241, parent), FFolders(folders) {
  setWindowTitle(QStringLiteral("Add to Favorites"));
  LstBx = new QListWidget(this);
  for (const std::string& entry : FFolders) LstBx->addItem(QString::fromStdString(FavoritesFolderCaption(root, entry)));
  const std::string last = OptionsExist() ? Options().Internal.LastFavSubfolder : std::string();
  const auto found = std::find(FFolders.begin(), FFolders.end(), last);
  // Falls back to the first row when the remembered folder is no longer in the list.
  LstBx->setCurrentRow(found == FFolders.end() ? 0 : int(found - FFolders.begin()));
  auto* column = new QVBoxLayout;
  column->addWidget(BuddyLabel(u"Choose a &folder:", LstBx, this));
  column->addWidget(LstBx);
  LayOutStdDialog(*this, column);
  connect(LstBx, &QListWidget::itemDoubleClicked, this, [this] { DlgButtonClick(LstBx); });
}

std::string TAddToFavFrm::Chosen() const {
  const int row = LstBx->currentRow();
  // FFolders has the same order as the rows, so the row is the index. Without a current row the
  // answer is the empty string, which stands for the root.
  return row >= 0 && size_t(row) < FFolders.size() ? FFolders[size_t(row)] : std::string();
}

bool ChooseFavoritesFolder(const std::vector<std::string>& folders, std::string& chosen, QWidget* parent) {
  const fs::path root = OptionsExist() ? Options().Internal.FavoritesFolder : fs::path();
  TAddToFavFrm form(root, folders, parent);
  if (form.exec() != 1) return false;
  chosen = form.Chosen();
  // Remembered only after OK, so cancelling keeps the earlier choice as the next preselection.
  if (OptionsExist()) Options().Internal.LastFavSubfolder = chosen;
  return true;
}

TOrgFavForm::TOrgFavForm(fs::path root, TOrgFavHooks hooks, QWidget* parent)
    : TFormEx(parent), FRoot(std::move(root)), FHooks(std::move(hooks)) {
  setWindowTitle(QStringLiteral("Organize Favorites"));
  SetHelpId(HelpContext);
  FldrEdt = new QLineEdit(QString::fromStdString(FRoot.string()), this);
  FldrEdt->setReadOnly(true);
  FldrEdt->setToolTip(FldrEdt->text());
  FldrEdt->setMinimumWidth(360);
  ViewBtn = new QPushButton(QStringLiteral("&View..."), this);
  AddBtn = new QPushButton(QStringLiteral("&Add Documents..."), this);
  RmvBtn = new QPushButton(QStringLiteral("&Remove Obsolete"), this);
  CloseBtn = new QPushButton(QStringLiteral("Close"), this);
  CloseBtn->setDefault(true);
  auto* note = new QLabel(QStringLiteral("Note: the Tessarin Favorites folder does not contain actual documents but only links "
                                         "to your favorite documents."),
                          this);
  note->setWordWrap(true);
  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  auto* main = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("Favorites &folder:"), this);
  label->setBuddy(FldrEdt);
  main->addWidget(label);
  main->addWidget(FldrEdt);
  auto* row = new QHBoxLayout;
  for (QPushButton* b : {ViewBtn, AddBtn, RmvBtn}) row->addWidget(b);
  row->addStretch(1);
  main->addLayout(row);
  main->addWidget(bevel);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(note, 1);
  bottom->addWidget(CloseBtn, 0, Qt::AlignBottom);
  main->addLayout(bottom);
  main->setSizeConstraint(QLayout::SetFixedSize);
  connect(ViewBtn, &QPushButton::clicked, this, [this] { ViewFldrBtnClick(); });
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(RmvBtn, &QPushButton::clicked, this, [this] { RmvBtnClick(); });
  connect(CloseBtn, &QPushButton::clicked, this, [this] { done(1); });
}

void TOrgFavForm::ViewFldrBtnClick() {
  std::error_code ec;
  // Created first so that there is a folder to show. A failure is ignored and the hook is called
  // anyway.
  fs::create_directories(FRoot, ec);
  if (FHooks.OpenFolder) FHooks.OpenFolder(FRoot);
}

void TOrgFavForm::AddBtnClick() {
  // Documents are chosen before the folder, and cancelling either step adds nothing.
  const std::vector<fs::path> files = FHooks.ChooseDocuments ? FHooks.ChooseDocuments() : std::vector<fs::path>();
  if (files.empty()) return;
  std::vector<std::string> folders = ListFavoritesFolders(FRoot);
  std::string target;
  // A single entry means there is only the root, so no question is asked and target stays empty.
  if (folders.size() > 1) {
    // The empty root entry remains first, as it sorts before every other string.
    std::sort(folders.begin(), folders.end());
    // The hook, when set, replaces the built-in chooser, and then LastFavSubfolder is neither read
    // nor updated here.
    const bool chosen = FHooks.ChooseFolder ? FHooks.ChooseFolder(folders, target) : ChooseFavoritesFolder(folders, target, this);
    if (!chosen) return;
  }
  for (const fs::path& file : files)
    if (FHooks.AddFavorite) FHooks.AddFavorite(file, target);
}

void TOrgFavForm::RmvBtnClick() {
  RemoveObsoleteFavorites(FHooks.Favorites ? FHooks.Favorites() : std::vector<fs::path>());
  // Called after the deletion, even when nothing was removed, so that the menu is rebuilt from
  // what is left.
  if (FHooks.FavoritesChanged) FHooks.FavoritesChanged();
  // The button stays disabled for as long as this form exists.
  RmvBtn->setEnabled(false);
}

}  // namespace tessarin
