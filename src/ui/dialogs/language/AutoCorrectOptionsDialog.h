// AutoCorrectOptionsDialog.h — the AutoCorrect options of one language: the program-wide rule
// switches, the quote style, the replacement pairs, the exception and ordinal lists, the rules of
// spaces around punctuation and the language's own rules. The dialog edits the live language set
// and switches; Cancel puts back the copies taken when it opened.
#pragma once
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/FormBases.h"
#include "ui/commands/CommandBlockRouter.h"

namespace tessarin {

class TAutocorrectLangOptions;

class TAutoCorrectOptionsForm : public TStdDlgForm {
  Q_OBJECT
public:
  // flags: the live rule switches; fileExts: the extensions that end no sentence (nullptr: the
  // button is hidden).
  TAutoCorrectOptionsForm(TAutocorrectLangOptions& options, uint16_t& flags, std::vector<std::string>* fileExts = nullptr,
                          QWidget* parent = nullptr);

  QCheckBox* AsYouTypeChkBx;
  QCheckBox* InitCapsChkBx;
  QCheckBox* CapSentChkBx;
  QCheckBox* CapsLockChkBx;
  QCheckBox* RmvSpacesChkBx;
  QCheckBox* RplcQuotesChkBx;
  std::array<QRadioButton*, 4> QuoteRadBtns{};
  QCheckBox* FmtUrlChkBx;
  QCheckBox* OrdinalChkBx;
  QCheckBox* FractChkBx;
  QCheckBox* NumberingChkBx;
  QCheckBox* HRChkBx;
  QCheckBox* RplcChkBx;
  QCheckBox* SplchkChkBx;
  QLineEdit* RplcEdt;
  QLineEdit* WithEdt;
  // Picks a character from the symbol picker into the With box, over its selection.
  QPushButton* CharMapBtn;
  QTreeWidget* RplcLstBx;
  QPushButton* AddBtn;
  QPushButton* RplcBtn;
  QPushButton* DelBtn;
  QPushButton* RestoreBtn;
  QPushButton* CapSentExceptBtn;
  QPushButton* RulesBtn;
  QPushButton* OrdinalBtn;
  QPushButton* FileExtBtn;
  QPushButton* OtherExBtn;
  QPushButton* LoadBtn;
  QPushButton* SaveBtn;
  QPushButton* MoreOptBtn;

  void DlgButtonClick(QObject* sender) override;
  // The whole replacement list from a file, or the list into one; false with the reason.
  bool LoadFromFile(const std::string& path, std::u16string& error);
  bool SaveToFile(const std::string& path, std::u16string& error) const;
  // The name Save To File proposes: the window's caption as a file name.
  std::string SaveFileName() const;
  void AddClick();
  void ReplaceClick();
  void DeleteClick();
  void RestoreDefaults(bool ask);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ControlChange();
  void ListClick();
  void CapSentExceptClick();
  void OtherExClick();
  void OrdinalClick();
  void FileExtClick();
  void RulesClick();
  void CharMapClick();
  void MoreOptClick();
  void LoadClick();
  void SaveClick();
  void FillList(int32_t select);
  void UpdateControls();
  std::string ReplaceText() const;
  TAutocorrectLangOptions& FOptions;
  uint16_t& FFlags;
  std::vector<std::string>* FFileExts;
  bool FReady = false;
  bool FFilling = false;
  bool FFillingFromList = false;  // the boxes take the selected pair: the list stays where it is
  bool FWithEdited = false;       // the list is searched by the replacement
};

// "Smart Space Management": the signs that take a space before and after them, double spaces
// between sentences and no-break spaces.
class TAutocorrectRulesForm : public TStdDlgForm {
  Q_OBJECT
public:
  explicit TAutocorrectRulesForm(const TAutocorrectLangOptions& options, QWidget* parent = nullptr);
  QLineEdit* RightAdjEdt;
  QLineEdit* LeftAdjEdt;
  QCheckBox* TwoSpacesChkBx;
  QCheckBox* NonbrSpcsChkBx;
  // Character-map buttons beside the two edits: the picker offers only the signs that take
  // a space rule.
  QPushButton* RightMapBtn;
  QPushButton* LeftMapBtn;
  // Puts what the form shows into the set.
  void Store(TAutocorrectLangOptions& options) const;
  // A sign picked for an edit: appended when the edit lacks it (one blank apart), then selected.
  static void AddPickedSign(QLineEdit& edit, char16_t sign);

private:
  void PickSign(QLineEdit& edit);
  int32_t FCodePage;
};
// True on OK, with the set changed.
bool EditSmartSpaceRules(TAutocorrectLangOptions& options, QWidget* parent = nullptr);

// The options only one language has, one check mark each.
class TLangSpecificFlagsForm : public TStdDlgForm {
  Q_OBJECT
public:
  TLangSpecificFlagsForm(const std::u16string& caption, int32_t row, uint32_t flags, QWidget* parent = nullptr);
  QListWidget* FlagsLstBx;
  // Bits 0 to count - 1 from the marks, the others as given.
  uint32_t Flags(uint32_t flags) const;
};
// True on OK, with the flags changed.
bool EditLangSpecificFlags(const std::u16string& caption, int32_t row, uint32_t& flags, QWidget* parent = nullptr);

// Runs the dialog for the language (text: put into the Replace box, the With box focused).
// True on OK; on Cancel the language set, the switches and the file extensions (those of the
// options record) are as before.
bool ShowAutocorrectOptions(TAutocorrectLangOptions& options, uint16_t& flags, const std::u16string& text = {},
                            QWidget* parent = nullptr);

namespace AutoCorrectCmd {
enum : int32_t { Run = 850, Options = 860 };
}  // namespace AutoCorrectCmd

class TDoc;

struct TAutoCorrectCommandHooks {
  std::function<TDoc*()> CommandDoc;
  // Runs the options dialog for the language.
  std::function<void(int32_t language)> OptionsDialog;
  // Runs AutoCorrect over the selection or the whole document, asking about each change.
  std::function<void(TDoc& doc)> DocumentRun;
  // The commands of the block this handler does not run.
  ICommandBlockExecutor* Others = nullptr;
};

// The AutoCorrect commands of the file block.
class TAutoCorrectCommands final : public ICommandBlockExecutor {
public:
  explicit TAutoCorrectCommands(TAutoCorrectCommandHooks hooks) : FHooks(std::move(hooks)) {}
  void Execute(int32_t id) override;
  bool Runs(int32_t id) override;

private:
  TAutoCorrectCommandHooks FHooks;
};

}  // namespace tessarin
