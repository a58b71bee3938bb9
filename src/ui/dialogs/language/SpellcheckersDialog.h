// SpellcheckersDialog.h — the dialog that lists the installed spellcheckers with their main and
// user dictionaries, adds, creates, removes and edits user dictionaries, and uninstalls a
// spellchecker.
#pragma once
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/FormBases.h"

namespace tessarin {

class TSpellcheckManager;
class TSpellchecker;

// Whether path lies in folder (names compared without regard to case).
bool IsInSpellcheckFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

// Deletes the spellchecker's files that no other spellchecker lists (only files in the
// spellcheck folder: dictionaries of the distribution stay), removes it from the manager and frees
// it without writing anything back. The files that could not be deleted are added to errors.
void UninstallSpellchecker(TSpellcheckManager& manager, TSpellchecker& checker, std::vector<std::u16string>& errors);

class TSpellcheckEditForm : public TStdDlgForm {
  Q_OBJECT
public:
  explicit TSpellcheckEditForm(TSpellcheckManager& manager, QWidget* parent = nullptr);

  QListWidget* SystemLstBx;
  QPushButton* UninstallBtn;
  QListWidget* UsrLexLstBx;
  QPushButton* AddUsrLexBtn;
  QPushButton* RmvUsrLexBtn;
  QPushButton* NewUsrLexBtn;
  QPushButton* EdtLexBtn;
  QListWidget* MainLexLstBx;

  void Refresh();
  TSpellchecker* Selected() const;
  // Adds (kind 1) or creates and adds (kind 2) the file as a user dictionary of the selected
  // spellchecker; false with a message when it lies outside the spellcheck folder.
  bool AddUserDictionary(const std::filesystem::path& path, int32_t kind);
  void RemoveClick();
  void EditClick();
  void UninstallClick();

private:
  void AddClick(bool create);

  TSpellcheckManager& FManager;
  int32_t FSpellchecker = 0;
  int32_t FUserDictionary = 0;
  bool FRefreshing = false;
};

// Sets an existing backup aside, backs the spellchecker files up, shows the dialog and restores
// the files on Cancel; the new backup stays for the options dialog unless one was set aside.
bool ShowSpellcheckersDialog(QWidget* parent = nullptr);

}  // namespace tessarin
