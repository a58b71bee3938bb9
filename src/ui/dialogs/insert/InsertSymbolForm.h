// InsertSymbolForm.h — the Insert Symbol window: a modeless tool window that puts a character
// of any installed font into the active document, keeps a row of favourite symbols and offers
// the special characters (dashes, special spaces, quotes) through their commands.
#pragma once
#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tessarin {

class TCharMap;
struct TSymbolExport;

struct TSpecialCharacter {
  char16_t Display;
  const char* Name;
  int32_t Command;
};
// The rows of the special characters page, in their order.
const std::vector<TSpecialCharacter>& SpecialCharacters();

// The code box's text as a code: hexadecimal or decimal; NoCharCell when empty or bad.
int32_t ParseSymbolCode(const QString& text, bool hexadecimal);
// A code as the code box writes it: upper-case hexadecimal or decimal.
QString SymbolCodeText(int32_t code, bool hexadecimal);

// Favourites as the hot-key manager keeps them: "font<TAB>code". An entry that does not split
// into two parts, has no font or a code outside 32..65535 is dropped.
struct TFavoriteSymbol {
  std::string Font;
  int32_t Code = 0;
  bool operator==(const TFavoriteSymbol&) const = default;
};
std::vector<TFavoriteSymbol> ParseFavoriteSymbols(const std::vector<std::string>& lines);
std::vector<std::string> FavoriteSymbolLines(const std::vector<TFavoriteSymbol>& favorites);

// The symbol's entry in the hot-key manager's symbol list ("font<TAB>code<TAB>chord") takes the
// chord, replacing its old one or appended after the others; chord 0 removes the entry.
void SetSymbolHotKey(std::vector<std::string>& symbolList, int32_t existingIndex, int32_t code,
                     const std::string& font, uint32_t chord);
// The name the hot-key question gives the symbol.
std::string SymbolHotKeyItemName(const std::string& font, int32_t code);

struct TInsertSymbolHooks {
  // Puts the symbol into the active document; false when there is none.
  std::function<bool(int32_t code, const std::string& font)> InsertSymbol;
  // Runs a command (the special characters' own) on the active document.
  std::function<void(int32_t command)> RunCommand;
  // The installed font families for the font box.
  std::function<std::vector<std::string>()> FontFamilies;
  // Where the favourites and the window's font and code are kept between runs.
  std::function<std::vector<std::string>()> LoadFavorites;
  std::function<void(const std::vector<std::string>&)> SaveFavorites;
  std::function<void(std::string& font, int32_t& code)> LoadState;
  std::function<void(const std::string& font, int32_t code)> SaveState;
  // The display base of codes.
  std::function<bool()> Hexadecimal;
  std::function<void(bool)> SetHexadecimal;
  // An information box.
  std::function<void(const QString&)> Inform;
  // A question with Yes and No; true for Yes. Without it no other font is searched.
  std::function<bool(const QString&)> Confirm;
  // An installed font that has the character, looked for from the active document's typing
  // font on; empty when none has it.
  std::function<std::string(int32_t code)> FontWithCode;
  // The display text of a symbol's hot key, empty when it has none.
  std::function<std::string(int32_t code, const std::string& font)> SymbolHotKey;
  // Asks for a new hot key of the symbol and keeps it; the Change button shows only with it.
  std::function<void(int32_t code, const std::string& font)> ChangeSymbolHotKey;
  // The display text of a command's first hot key, empty when it has none.
  std::function<std::string(int32_t command)> CommandHotKey;
  // The clip library folder; Add to Clip Library runs only with it and Export.
  std::function<std::filesystem::path()> ClipLibraryFolder;
  // Writes the character as a clip or puts it on the clipboard; both buttons need it.
  std::function<bool(const TSymbolExport&)> Export;
};

class TInsertSymbolForm final : public QDialog {
  Q_OBJECT
public:
  explicit TInsertSymbolForm(TInsertSymbolHooks hooks, QWidget* parent = nullptr);
  ~TInsertSymbolForm() override;

  // Shows a font and a code on the first page.
  void SelectSymbol(const std::string& fontName, int32_t code);
  // Turns the window into a modal picker of one symbol: mode 1 with the choice of font, 2 for
  // the font shown alone; codes, when not empty, are the only characters offered. Insert reads
  // "OK" and chooses; the favourites, the special characters, the hot key and the export
  // buttons go; nothing the picker shows is kept for the next window.
  void MakePicker(uint8_t mode, std::vector<int32_t> codes);
  // After OK in a picker: the code and its font.
  int32_t PickedCode() const { return FPickedCode; }
  const std::string& PickedFont() const { return FPickedFont; }
  void UpdateFontList();

  TCharMap& CharMap() { return *FCharMap; }
  TCharMap& FavCharMap() { return *FFavCharMap; }
  QComboBox& FontBox() { return *FFontBox; }
  QComboBox& SubsetBox() { return *FSubsetBox; }
  QLineEdit& CodeEdit() { return *FCodeEdit; }
  QRadioButton& HexButton() { return *FHexButton; }
  QPushButton& AddFavoriteButton() { return *FAddFav; }
  QPushButton& RemoveFavoriteButton() { return *FDelFav; }
  QPushButton& InsertButton() { return *FInsert; }
  QTabWidget& Pages() { return *FPages; }
  QListWidget& SpecialList() { return *FSpecialList; }
  QLineEdit& HotKeyEdit() { return *FHotKeyEdit; }
  QPushButton& HotKeyButton() { return *FHotKeyButton; }
  QPushButton& ClipButton() { return *FClipButton; }
  QPushButton& CopyButton() { return *FCopyButton; }
  std::vector<TFavoriteSymbol> Favorites() const;

  // The Insert button: the symbol of the code box, or the special character of the page.
  void InsertCurrent();
  void AddFavorite();
  void RemoveFavorite();
  // The two export buttons: the symbol of the code box, or the special character of the page.
  void ExportCurrent(bool toClipboard);
  void ChangeHotKey();

  // The window's help topic, which F1 opens.
  static constexpr int32_t HelpId = 7000;

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void UpdateControls();
  void UpdateButtons();
  void FillSubsets();
  void FontChanged();
  void SubsetChanged();
  void CodeChanged();
  void BaseChanged();
  void GridChanged(TCharMap& grid);
  // The code box holds no character of the grid's font: says so, and offers to look for an
  // installed font that has it (not in the one-font picker).
  void ReportMissingCode(int32_t code);
  bool Hex() const;
  // The grid the code box refers to.
  TCharMap& TargetGrid();
  // The symbol the code box names, in the grid it belongs to; false when it names none.
  bool CurrentSymbol(int32_t& code, std::string& font);
  void FillSpecialList();
  void SaveState();

  TInsertSymbolHooks FHooks;
  TCharMap* FCharMap;
  TCharMap* FFavCharMap;
  TCharMap* FActiveMap;
  QTabWidget* FPages;
  QComboBox* FFontBox;
  QLabel* FFontLabel;
  QComboBox* FSubsetBox;
  QLabel* FSubsetLabel;
  QLabel* FFavLabel;
  QLabel* FHotKeyLabel;
  QLineEdit* FCodeEdit;
  QRadioButton* FDecButton;
  QRadioButton* FHexButton;
  QPushButton* FAddFav;
  QPushButton* FDelFav;
  QListWidget* FSpecialList;
  QLineEdit* FHotKeyEdit;
  QPushButton* FHotKeyButton;
  QPushButton* FClipButton;
  QPushButton* FCopyButton;
  QPushButton* FInsert;
  QPushButton* FClose;
  bool FControlsLive = false;
  bool FHexMode = false;
  uint8_t FPickerMode = 0;
  int32_t FPickedCode = 0;
  std::string FPickedFont;
};

// The Insert Symbol window as a modal picker (mode 1 or 2, as MakePicker): starts at the font and,
// when not 0, the code; answers the chosen code with fontName set to its font, or 0 on Cancel
// with fontName unchanged.
int32_t ExecuteSymbolDialog(const TInsertSymbolHooks& hooks, std::string& fontName, int32_t code,
                            std::vector<int32_t> codes, uint8_t mode, QWidget* parent = nullptr);

}  // namespace tessarin
