// FavoritesDialogs.h — favorites: links to documents kept in the Favorites folder tree, which the
// File menu lists. A favorite is a symbolic link named after its document with ".lnk" added;
// "Add to Favorites" asks into which folder of the tree a new one goes, "Organize Favorites"
// shows the folder, adds documents and removes favorites whose document is gone.
#pragma once
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controls/FormBases.h"

namespace tessarin {

// The folders of the tree as paths relative to the favorites folder: "" first, then every
// subfolder depth first, each followed by its own subfolders.
std::vector<std::string> ListFavoritesFolders(const std::filesystem::path& root);
// The list's text of an entry: the root's own name, or the last name indented five blanks per
// level.
std::string FavoritesFolderCaption(const std::filesystem::path& root, const std::string& entry);

// Makes the favorite of the document in the subfolder (a link; a second favorite of another
// document of the same name gets a number). False when it could not be made.
bool MakeFavorite(const std::filesystem::path& root, const std::filesystem::path& subfolder,
                  const std::filesystem::path& document);
// The document a favorite stands for, or the path itself when it is no link.
std::filesystem::path FavoriteTarget(const std::filesystem::path& favorite);
// Deletes the favorites whose document no longer exists; answers how many.
int32_t RemoveObsoleteFavorites(const std::vector<std::filesystem::path>& favorites);

class TAddToFavFrm final : public TStdDlgForm {
  Q_OBJECT
public:
  TAddToFavFrm(const std::filesystem::path& root, const std::vector<std::string>& folders, QWidget* parent = nullptr);
  std::string Chosen() const;
  QListWidget* LstBx;

private:
  std::vector<std::string> FFolders;
};

// Asks for the folder; true on OK with "LastFavSubfolder" set to the choice.
bool ChooseFavoritesFolder(const std::vector<std::string>& folders, std::string& chosen, QWidget* parent = nullptr);

// What Organize Favorites asks of the program.
struct TOrgFavHooks {
  std::function<void(const std::filesystem::path& folder)> OpenFolder;
  // The open dialog titled "Add Documents To Favorites"; empty when cancelled.
  std::function<std::vector<std::filesystem::path>()> ChooseDocuments;
  // Adds one favorite (the parameter command).
  std::function<void(const std::filesystem::path& document, const std::string& subfolder)> AddFavorite;
  // The favorites the menu lists, and its rebuilding after a removal.
  std::function<std::vector<std::filesystem::path>()> Favorites;
  std::function<void()> FavoritesChanged;
  std::function<bool(const std::vector<std::string>&, std::string&)> ChooseFolder;
};

class TOrgFavForm final : public TFormEx {
  Q_OBJECT
public:
  static constexpr int32_t HelpContext = 2700;
  TOrgFavForm(std::filesystem::path root, TOrgFavHooks hooks, QWidget* parent = nullptr);

  void ViewFldrBtnClick();
  void AddBtnClick();
  void RmvBtnClick();

  QLineEdit* FldrEdt;
  QPushButton* ViewBtn;
  QPushButton* AddBtn;
  QPushButton* RmvBtn;
  QPushButton* CloseBtn;

private:
  std::filesystem::path FRoot;
  TOrgFavHooks FHooks;
};

}  // namespace tessarin
