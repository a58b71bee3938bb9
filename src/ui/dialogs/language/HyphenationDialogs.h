// HyphenationDialogs.h — the hyphenation options of a document and the user's list of custom
// hyphenations of a language. The list logic lives in TCustomHyphList so that it runs without a
// window.
#pragma once
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/FormBases.h"
#include "document/model/TDoc.h"

namespace tessarin {

class TUpDownEdit;

// The typed text as a hyphenated form: blanks removed, "--" made "-", no hyphen at either end.
std::string NormaliseHyphenationPattern(std::string_view text);

// The custom words (sorted without regard to case, without hyphens) and their forms in the same
// order, as the dialog edits them.
class TCustomHyphList {
public:
  TCustomHyphList(std::vector<std::string> words, std::vector<std::string> forms);
  const std::vector<std::string>& Words() const { return FWords; }
  const std::vector<std::string>& Forms() const { return FForms; }

  // What the controls show for a typed pattern: the first form whose word begins with its key
  // (-1 for none), whether Add is enabled and whether it reads "Replace".
  struct TState {
    int32_t Selected = -1;
    bool CanAdd = false;
    bool Replaces = false;
  };
  TState StateFor(std::string_view typed, int32_t selected) const;
  int32_t FirstStartingWith(std::string_view key) const;
  // Adds the pattern, or replaces the selected form of the same word; the index of the form.
  int32_t Add(std::string_view typed, int32_t selected);
  // The index to select next, -1 when the list is empty.
  int32_t Delete(int32_t index);
  // Replaces the list by the lines of a file.
  void Assign(const std::vector<std::string>& lines);

private:
  std::vector<std::string> FWords;
  std::vector<std::string> FForms;
};

class TCustomizeHyphForm : public TStdDlgForm {
  Q_OBJECT
public:
  TCustomizeHyphForm(std::vector<std::string> words, std::vector<std::string> forms, int32_t language,
                     const std::optional<std::string>& pattern, QWidget* parent = nullptr);
  QLineEdit* PatternEdt;
  QPushButton* AddBtn;
  QListWidget* PatternLstBx;
  QPushButton* DelBtn;
  QPushButton* LoadBtn;
  QPushButton* SaveBtn;
  const TCustomHyphList& List() const { return FList; }
  void DlgButtonClick(QObject* sender) override;
  // File work, without the file dialogs.
  bool LoadFromFile(const std::string& path);
  bool SaveToFile(const std::string& path) const;

private:
  void UpdateControls(bool fromClick);
  void FillList(int32_t select);
  void AddClick();
  void DeleteClick();
  void LoadClick();
  void SaveClick();

  TCustomHyphList FList;
  TCustomHyphList::TState FState;
  int32_t FCodePage;
  bool FUpdating = false;
};

// True on OK: the lists are then the edited ones.
bool ShowCustomizeHyphenation(std::vector<std::string>& words, std::vector<std::string>& forms, int32_t language,
                              const std::optional<std::string>& pattern, QWidget* parent = nullptr);

// The consecutive-hyphens edit: 0 shows as "No limit", which reads back as 0.
bool ParseNoLimit(const std::u16string& text, int32_t& value);

class THyphOptForm : public TStdDlgForm {
  Q_OBJECT
public:
  THyphOptForm(const THyphenationSettings& options, int32_t language, QWidget* parent = nullptr);
  QCheckBox* AutoChkBx;
  QPushButton* CustomizeBtn;
  QCheckBox* CapsChkBx;
  TUpDownEdit* HyphZoneUpDnEdt;
  TUpDownEdit* ConsecHyphLimitUpDnEdt;
  QPushButton* ManualBtn;
  void DlgButtonClick(QObject* sender) override;
  THyphenationSettings Options() const;
  // The Manual button's question answered No keeps the dialog open.
  void ManualClick();

private:
  bool Validate();
  void CustomizeClick();
  int32_t FLanguage;
  THyphenationSettings FOptions;
  int32_t FShownZone = 0;
};

namespace HyphOptResult {
enum : int32_t { Ok = 0, Cancel = 1, Manual = 2 };
}  // namespace HyphOptResult

// 0 OK (options updated), 1 Cancel (the language's custom list as before), 2 manual
// hyphenation asked for (options updated, automatic hyphenation off).
int32_t ShowHyphenationOptions(THyphenationSettings& options, int32_t language, QWidget* parent = nullptr);

}  // namespace tessarin
