// StrListEdit.h — the editor of a list of short 8-bit strings (words, phrases, extensions, font
// names). The list logic lives in TStrListModel so that it runs without a window.
#pragma once
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/FormBases.h"

namespace tessarin {

using TStrAcceptCallback = std::function<bool(const std::string& text)>;

// The edited list: sorted, case-insensitive as to order, search and membership, the letters'
// case folded in the code page of the entries.
class TStrListModel {
public:
  explicit TStrListModel(std::vector<std::string> entries = {}, int32_t codePage = 1252);
  int32_t CodePage() const { return FCodePage; }
  const std::vector<std::string>& Entries() const { return FEntries; }
  // The index of the first entry that begins with text; when none does, text is shortened from
  // its end until one does. -1 for an empty list.
  int32_t BestMatch(std::string_view text) const;
  int32_t IndexOf(std::string_view text) const;
  bool Contains(std::string_view text) const { return IndexOf(text) >= 0; }
  // Adds in sorted order; the index of the entry.
  int32_t Add(const std::string& text);
  // Deletes the entry at index; the index to select next (-1 when the list became empty).
  int32_t DeleteAt(int32_t index);
  void Clear() { FEntries.clear(); }
  void Assign(std::vector<std::string> entries);

private:
  bool Less(const std::string& a, const std::string& b) const;
  std::vector<std::string> FEntries;
  int32_t FCodePage;
};

// The lines of a loaded file as the list takes them: sorted, without empty lines, lines that
// accept refuses, or repeats (exact comparison).
std::vector<std::string> CleanLoadedLines(std::vector<std::string> lines, const TStrAcceptCallback& accept,
                                          int32_t codePage = 1252);
// The proposed file name of Save: the caption without the characters file names may not hold.
std::string SaveFileNameFor(std::string_view caption);

class TStrLstEditForm : public TStdDlgForm {
  Q_OBJECT
public:
  TStrLstEditForm(const std::vector<std::string>& list, const std::vector<std::string>* predefined,
                  const std::u16string& caption, const std::u16string& labelText, bool showLoadSave,
                  int32_t language, QWidget* parent = nullptr);

  QLabel* MainLbl;
  QLineEdit* StrEdt;
  QComboBox* PredefCmbBx;
  QListWidget* StrLstBx;
  QPushButton* AddBtn;
  QPushButton* DelBtn;
  QPushButton* DelAllBtn;
  QPushButton* LoadBtn;
  QPushButton* SaveBtn;

  TStrAcceptCallback AcceptCallback;
  std::function<bool()> OKCallback;

  const TStrListModel& Model() const { return FModel; }
  void UpdateButtons();
  void ListClick();
  void AddClick();
  void DelClick();
  void DelAllClick();
  // Replaces the entries by the lines of the file; false with the reason in error.
  bool LoadFromFile(const std::string& path, std::u16string& error);
  bool SaveToFile(const std::string& path, std::u16string& error) const;
  void DlgButtonClick(QObject* sender) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool UsesPredefined() const { return FPredefined; }
  std::string EntryText() const;
  void FillList(int32_t selected);
  void LoadClick();
  void SaveClick();

  TStrListModel FModel;
  bool FPredefined;
  int32_t FCodePage;
  std::u16string FCaption;
  bool FReady = false;
  bool FFillingFromList = false;
};

// An edit linked to a list walks it with Up, Down, Page Up, Page Down, Home and End: the row
// the key moves the list's selection to, among count rows of which pageRows show at once; -1 for
// any other key or an empty list.
int32_t LinkedListRow(int key, int32_t current, int32_t count, int32_t pageRows);
// The same for a key event of an edit over the list widget; -1 when the key is no list key (a
// key with modifiers is not).
int32_t LinkedListRow(const QKeyEvent& key, const QAbstractItemView& list, int32_t current, int32_t count);

// The text the edit of the next editor starts with; callers set it before opening.
std::u16string& StrListEditInitialText();

// On OK list becomes the edited entries and the answer is true.
bool ExecuteStrListEditDialog(std::vector<std::string>& list, const std::vector<std::string>* predefined,
                              const std::u16string& caption,
                              const std::function<void(TStrLstEditForm&)>& initCallback,
                              const std::function<bool()>& okCallback, const TStrAcceptCallback& acceptCallback,
                              bool showLoadSave, int32_t helpContext, int32_t language,
                              const std::u16string& labelText, QWidget* parent = nullptr);

}  // namespace tessarin
