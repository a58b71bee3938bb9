// OptionsForm.h — the Options dialog: six pages over a working copy of the program-wide options,
// copied back only on OK. Colour schemes are previewed on the running program while they are
// chosen and put back on Cancel. The check boxes are bound to their option bits through one
// table per page, so that reading and writing the controls cannot drift apart.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/FormBases.h"
#include "controls/MessageBoxes.h"
#include "foundation/TMemory.h"
#include "foundation/TOptions.h"
#include "ui/dialogs/TDlgFormManager.h"

namespace tessarin {

class TColorBox;
class TUpDownEdit;

constexpr int32_t OptionsHelpTopic = 24000;

// The option words the check boxes of the dialog switch bits of.
enum class TOptionWord : uint8_t { GeneralFlags, SpecSymbols, FullScreenGui, ViewFlags, EditFlags, LoadSaveFlags, SpellFlags };

// A check box of the dialog: its caption, the word and bit it stands for, and whether a checked
// box clears the bit.
struct TOptionCheck {
  const char16_t* Caption;
  TOptionWord Word;
  uint32_t Bit;
  bool ClearedWhenChecked = false;
};

namespace EditFlag {
enum : uint32_t { DragDrop = 0x1, ClipboardHistory = 0x800, ZavuzAvevOn = 0x1000, ZavuzAvevOffWithSpelling = 0x2000,
                  NoInstanceHighlight = 0x10000, NoFastNavigation = 0x100000 };
}  // namespace EditFlag
namespace SpellFlag {
enum : uint16_t { KeptBit = 0x20, AsYouType = 0x80, Underline = 0x100 };
}  // namespace SpellFlag

constexpr uint8_t AllSpecSymbols = 0x7F;
constexpr uint8_t SpecSymbolsAlwaysSet = 0x80;
constexpr uint32_t HyperlinkAutoColor = 0xFF000000u;
constexpr int32_t SystemColorEntry = -1;

// The part of the options the dialog edits, as a copyable record.
struct TOptionsDialogData {
  TGeneralOptions General;
  TViewOptions View;
  TEditOptions Edit;
  TLoadSaveOptions LoadSave;
  TSpellcheckOptions Spellcheck;
  TColorOptions Colors;
  TMemory OptMsgs;

  static TOptionsDialogData FromOptions(const TOptions& options);
  // Everything but the overused-words data, which the dialog never shows.
  void StoreInto(TOptions& options) const;
};

uint32_t OptionWordValue(const TOptionsDialogData& data, TOptionWord word);
void SetOptionWordValue(TOptionsDialogData& data, TOptionWord word, uint32_t value);

// What the dialog asks of the running program; a missing hook disables its button or does
// nothing.
struct TOptionsDialogHooks {
  std::function<bool(std::vector<std::string>& fonts, QWidget* parent)> EditFavoriteFonts;
  std::function<void(QWidget* parent)> AddressBooks;
  std::function<void(QWidget* parent)> Spellcheckers;
  std::function<std::optional<std::filesystem::path>(const std::u16string& title, const std::filesystem::path& start)>
      BrowseFolder;
  // The colours on screen follow the scheme and the contrast flag.
  std::function<void(const TColorScheme& scheme, bool smartColors)> PreviewColors;
  std::function<std::optional<std::filesystem::path>(bool saving, const std::filesystem::path& start)> ChooseSettingsFile;
  std::function<void(const TOptionsDialogData& data, const std::filesystem::path& file)> SaveSettingsFile;
  // The program restarts with the settings of the file when the dialog has closed.
  std::function<void(const std::filesystem::path& file)> QueueLoadSettings;
  // Takes the queued restart back: the user kept the program running after all.
  std::function<void()> DropQueuedLoad;
  std::function<std::filesystem::path()> DocumentsFolder;
  // Questions and notices; by default the program's message boxes.
  std::function<TModalResult(const std::u16string& text, uint8_t kind, TMessageButtons buttons, uint8_t optionalIndex)> Ask;
};

class TOptionsEditorForm : public TStdDlgForm {
  Q_OBJECT
public:
  TOptionsEditorForm(const TOptionsDialogData& data, std::vector<std::string> favoriteFonts,
                     TOptionsDialogHooks hooks, QWidget* parent = nullptr);

  const TOptionsDialogData& Data() const { return FData; }
  const std::vector<std::string>& FavoriteFonts() const { return FFavoriteFonts; }
  bool FavoriteFontsChanged() const { return FFavFontsChanged; }
  bool ColorsPreviewed() const { return FColorsPreviewed; }
  // Set when Load from File asked the program to restart.
  bool RestartQueued() const { return FRestartQueued; }
  void DlgButtonClick(QObject* sender) override;

  QCheckBox* Check(const char16_t* caption) const;
  QTabWidget* Pages;
  // General
  TUpDownEdit* HistEdt;
  QComboBox* MeasSysCmbBx;
  QLineEdit* UserNameEdt;
  QPushButton* FavFntBtn;
  QPushButton* FntSizesBtn;
  QPushButton* OptMsgsBtn;
  QPushButton* FormatsBtn;
  QPushButton* AddrBooksBtn;
  // View
  QCheckBox* ViewAllSymbChkBx;
  QComboBox* FieldShadingCmbBx;
  // Edit
  TColorBox* HLinkColCmbBx;
  QCheckBox* HLinkULineChkBx;
  // Load / Save
  QPushButton* BackupFilesBtn;
  QCheckBox* SafeguardChkBx;
  TUpDownEdit* SafeguardIntEdt;
  QLineEdit* DocFldrEdt;
  QPushButton* BrowseFldrBtn;
  // Colors
  QComboBox* ColSchemeCmbBx;
  QPushButton* SaveColSchemeBtn;
  QPushButton* DelColSchemeBtn;
  QListWidget* ColItemLstBx;
  TColorBox* ColCmbBx;
  QCheckBox* SmrtClrsChkBx;
  // Spellcheck
  QCheckBox* SplChkAsYouTypeChkBx;
  QPushButton* SpellcheckersBtn;
  QPushButton* SaveToFileBtn;
  QPushButton* LoadFromFileBtn;

  // The list of schemes: the built-in ones first, then copies of the user's.
  const std::vector<TColorScheme>& Schemes() const { return FSchemes; }
  void ChooseScheme(int32_t index);
  // Save As with a name already given (the prompt's validation included); false when refused.
  bool SaveSchemeAs(const std::u16string& name);
  void DeleteScheme();
  void SaveToFile();
  void LoadFromFile();
  void BrowseDocFolder();

private:
  QWidget* MakeGeneralPage();
  QWidget* MakeViewPage();
  QWidget* MakeEditPage();
  QWidget* MakeLoadSavePage();
  QWidget* MakeColorsPage();
  QWidget* MakeSpellcheckPage();
  void AddChecks(QLayout* layout, const TOptionCheck* checks, size_t count);
  void SetDataToControls();
  void GetDataFromControls(QObject* sender);
  void SpellAsYouTypeToggled();
  void PreviewColors();
  void ShowSchemeControls();
  void PaintItemList();
  TModalResult Ask(const std::u16string& text, uint8_t kind, TMessageButtons buttons, uint8_t optionalIndex = NoOptionalMessage);

  TOptionsDialogData FData;
  std::vector<std::string> FFavoriteFonts;
  TOptionsDialogHooks FHooks;
  TDlgFormManager FManager;
  std::vector<std::pair<QCheckBox*, const TOptionCheck*>> FChecks;
  std::vector<TColorScheme> FSchemes;
  int32_t FSelectedScheme = -1;
  std::string FUserSchemeName;
  bool FColorsPreviewed = false;
  bool FFavFontsChanged = false;
  bool FRestartQueued = false;
};

// The page shown and the colour item chosen last, kept for the program's run.
struct TOptionsDialogMemory {
  int32_t Page = 0;
  int32_t ColorItem = 0;
};
TOptionsDialogMemory& OptionsDialogMemory();

// The page numbers of ExecuteOptionsDialog.
namespace OptionsPage {
enum : int32_t { General = 0, View, Edit, LoadSave, Colors, Spellcheck };
}  // namespace OptionsPage

// What the program does around the dialog when it ends with OK; every hook may be empty.
struct TOptionsApplyHooks {
  std::function<std::vector<std::string>()> FavoriteFonts;
  std::function<void(const std::vector<std::string>& fonts)> SetFavoriteFonts;
  // The ruler, scroll-bar and status-bar switches of the record go into the view set of the
  // current mode.
  std::function<void()> StoreViewFlags;
  std::function<void()> ApplyChanges;
  std::function<void()> ClearInstanceHighlights;
  std::function<void()> ValidateNavMarks;
  std::function<void()> RebuildFontBoxes;
  std::function<void()> RefreshInsertSymbolFonts;
  std::function<bool()> InFullScreen;
  std::function<void()> ToggleFullScreen;
  std::function<void(bool accept)> AcceptDroppedFiles;
  // Cancel after a preview: the saved colours come back on screen.
  std::function<void()> RestoreColors;
  std::function<void()> RestoreSpellcheckerSettings;
  std::function<void()> DiscardSpellcheckerBackup;
  // Load from File: the program ends and starts again with the chosen file. False when the user
  // cancelled the closing (a document kept open, say).
  std::function<bool()> ExitProgram;
};

// Runs the dialog on the given page on a copy of Options() and applies it on OK; true then.
bool ExecuteOptionsDialog(int32_t page, TOptionsDialogHooks hooks, const TOptionsApplyHooks& apply,
                          QWidget* parent = nullptr);

}  // namespace tessarin
