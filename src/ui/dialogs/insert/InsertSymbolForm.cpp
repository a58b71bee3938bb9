/*
 * Lets the user find a character by font, subset, code or favourite, or pick a special character,
 * and insert, export or assign a hot key to it through the caller's hooks. The code edit links the
 * parts: a grid writes its current code there, typing there selects in the font's grid, and the
 * actions read the edit and compare it with the grid that TargetGrid names. FActiveMap remembers
 * which grid was used last, and FControlsLive keeps the box and edit handlers silent while code
 * fills the controls. The same window also serves as a modal picker: MakePicker changes it before
 * SelectSymbol and exec, and the choice is then kept for the caller instead of inserted.
 */
#include "ui/dialogs/insert/InsertSymbolForm.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/FormBases.h"
#include "controls/TCharMap.h"
#include "ui/dialogs/insert/SymbolExport.h"

namespace tessarin {

namespace {

// Used when no state was loaded, and when the loaded font is not among the listed families.
constexpr const char* DefaultSymbolFont = "Symbol";

// Silences the change handlers while the window fills its own controls.
class TQuiet {
public:
  // Restores the value it found rather than true, so guards can nest: when the one in FillSubsets
  // ends, the handlers stay silent for the rest of SelectSymbol, which holds its own.
  explicit TQuiet(bool& live) : FLive(live), FWas(live) { live = false; }
  ~TQuiet() { FLive = FWas; }
  TQuiet(const TQuiet&) = delete;
  TQuiet& operator=(const TQuiet&) = delete;

private:
  bool& FLive;
  bool FWas;
};

}  // namespace

// The row order is shared with the list widget: FillSpecialList adds one item for each row, and
// InsertCurrent and ExportCurrent use the current list row as an index into this table. Sorting
// the list on its own would run the wrong command. The table is built at the first call and lives
// until the program ends, so the reference stays valid.
const std::vector<TSpecialCharacter>& SpecialCharacters() {
  static const std::vector<TSpecialCharacter> rows = {
      {u'\x2014', "Long Dash", 3011},          {u'\x2013', "Short Dash", 3012},
      {u'-', "Nonbreaking Hyphen", 3008},      {u'-', "Optional Hyphen", 3009},
      {u' ', "Nonbreaking Space", 3007},       {u' ', "Em Space", 3025},
      {u' ', "En Space", 3026},                {u' ', "1/4 Em Space", 3027},
      {u'\x00A9', "Copyright", 3004},          {u'\x00AE', "Registered", 3005},
      {u'\x2122', "Trademark", 3006},          {u'\x00A7', "Section", 3023},
      {u'\x00B6', "Paragraph", 3024},          {u'\x2026', "Dots", 3010},
      {u'\x2018', "Left Quote", 3014},         {u'\x2019', "Right Quote", 3015},
      {u'\x201C', "Left Double Quote", 3016},  {u'\x201D', "Right Double Quote", 3017},
      {u'\x00AB', "Left French Quote", 3018},  {u'\x00BB', "Right French Quote", 3019},
      {u'\x201E', "Left German Quote", 3020},  {u'\x201C', "Right German Quote", 3021},
  };
  return rows;
}

// The whole text must be a number in the given base; otherwise, or when it is empty, negative or
// too large for 32 bits, the answer is NoCharCell. "41" gives 65 in hexadecimal and 41 in decimal,
// while "1F" is refused in decimal. The 64-bit value lets the range be tested before it is
// narrowed.
int32_t ParseSymbolCode(const QString& text, bool hexadecimal) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return NoCharCell;
  bool ok = false;
  const qlonglong value = trimmed.toLongLong(&ok, hexadecimal ? 16 : 10);
  if (!ok || value < 0 || value > 0x7FFFFFFF) return NoCharCell;
  return int32_t(value);
}

// The counterpart of ParseSymbolCode, without prefix or padding: 8364 gives "20AC" in hexadecimal.
QString SymbolCodeText(int32_t code, bool hexadecimal) {
  return hexadecimal ? QString::number(code, 16).toUpper() : QString::number(code);
}

// Each line must be a font name, one tab and a decimal code. A line that breaks a rule is skipped
// and the rest are still read, so one bad line does not cost the user the whole list.
std::vector<TFavoriteSymbol> ParseFavoriteSymbols(const std::vector<std::string>& lines) {
  std::vector<TFavoriteSymbol> favorites;
  for (const std::string& line : lines) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos) continue;
    const std::string font = line.substr(0, tab);
    const std::string digits = line.substr(tab + 1);
    // These tests also keep std::stoi from throwing: there is at least one digit, and six digits
    // make at most 999999, which fits an int.
    if (font.empty() || digits.empty() || digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const int32_t code = std::stoi(digits);
    if (code < 32 || code > 65535) continue;
    favorites.push_back({font, code});
  }
  return favorites;
}

// Writes the form that ParseFavoriteSymbols reads. Codes are decimal whatever base the window
// shows.
std::vector<std::string> FavoriteSymbolLines(const std::vector<TFavoriteSymbol>& favorites) {
  std::vector<std::string> lines;
  for (const TFavoriteSymbol& favorite : favorites) lines.push_back(favorite.Font + "\t" + std::to_string(favorite.Code));
  return lines;
}

// An index outside the list means that the symbol has no line yet. A chord of 0 removes the line
// of a known symbol and does nothing for an unknown one; any other chord replaces the line in
// place or appends a new one.
void SetSymbolHotKey(std::vector<std::string>& symbolList, int32_t existingIndex, int32_t code,
                     const std::string& font, uint32_t chord) {
  const bool known = existingIndex >= 0 && size_t(existingIndex) < symbolList.size();
  if (chord == 0) {
    if (known) symbolList.erase(symbolList.begin() + existingIndex);
    return;
  }
  // The chord is stored as a signed number, so one with the top bit set is written negative:
  // 0x80000041 becomes -2147483583. A reader has to convert it back to unsigned.
  std::string line = font + "\t" + std::to_string(code) + "\t" + std::to_string(int32_t(chord));
  if (known) symbolList[size_t(existingIndex)] = std::move(line);
  else symbolList.push_back(std::move(line));
}

std::string SymbolHotKeyItemName(const std::string& font, int32_t code) {
  return "'" + font + "' symbol #" + std::to_string(code);
}

// Builds both pages, connects the grids and controls, then loads the favourites, the number base
// and the last symbol. Each hook may be empty and is tested before it is called, so a caller sets
// only those it supports.
TInsertSymbolForm::TInsertSymbolForm(TInsertSymbolHooks hooks, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FHooks(std::move(hooks)) {
  setWindowTitle("Symbols & Characters");
  setModal(false);
  FPages = new QTabWidget(this);

  // The controls of the pages are created without a parent. The layouts and addTab give them one,
  // and they are then destroyed with the window.
  auto* symbols = new QWidget;
  FFontLabel = new QLabel("&Font:");
  FFontBox = new QComboBox;
  FFontBox->setMinimumWidth(200);
  FFontLabel->setBuddy(FFontBox);
  FSubsetLabel = new QLabel("&Subset:");
  FSubsetBox = new QComboBox;
  FSubsetBox->setMinimumWidth(200);
  FSubsetLabel->setBuddy(FSubsetBox);
  FCharMap = new TCharMap;
  FFavLabel = new QLabel("Fa&vorite symbols:");
  auto* favLabel = FFavLabel;
  FFavCharMap = new TCharMap;
  FFavCharMap->SetMultiFont(true);
  FFavCharMap->SetVisibleRows(1);
  FFavLabel->setBuddy(FFavCharMap);
  FAddFav = new QPushButton("&Add to Favorites");
  FDelFav = new QPushButton("&Remove");
  FAddFav->setToolTip("Add to Favorite symbols");
  FDelFav->setToolTip("Delete Favorite symbol");
  auto* codeLabel = new QLabel("Symbol &code:");
  FCodeEdit = new QLineEdit;
  FCodeEdit->setMaximumWidth(90);
  codeLabel->setBuddy(FCodeEdit);
  FDecButton = new QRadioButton("&decimal");
  FHexButton = new QRadioButton("&hexadecimal");
  FHotKeyLabel = new QLabel("Hot key:");
  auto* hotKeyLabel = FHotKeyLabel;
  FHotKeyEdit = new QLineEdit;
  // Only shows the key; changing it goes through the button beside it, which is visible only when
  // the caller supplies the hook.
  FHotKeyEdit->setEnabled(false);
  FHotKeyEdit->setBackgroundRole(QPalette::Button);
  FHotKeyEdit->setMaximumWidth(150);
  FHotKeyButton = new QPushButton("Cha&nge...");
  FHotKeyButton->setVisible(static_cast<bool>(FHooks.ChangeSymbolHotKey));

  auto* top = new QHBoxLayout;
  top->addWidget(FFontLabel);
  top->addWidget(FFontBox, 1);
  top->addSpacing(12);
  top->addWidget(FSubsetLabel);
  top->addWidget(FSubsetBox, 1);
  auto* favButtons = new QHBoxLayout;
  favButtons->addWidget(favLabel);
  favButtons->addStretch(1);
  favButtons->addWidget(FAddFav);
  favButtons->addWidget(FDelFav);
  auto* code = new QHBoxLayout;
  code->addWidget(codeLabel);
  code->addWidget(FCodeEdit);
  code->addWidget(FDecButton);
  code->addWidget(FHexButton);
  code->addStretch(1);
  code->addWidget(hotKeyLabel);
  code->addWidget(FHotKeyEdit);
  code->addWidget(FHotKeyButton);
  auto* symbolsLayout = new QVBoxLayout(symbols);
  symbolsLayout->addLayout(top);
  symbolsLayout->addWidget(FCharMap);
  symbolsLayout->addLayout(favButtons);
  symbolsLayout->addWidget(FFavCharMap);
  symbolsLayout->addLayout(code);
  FPages->addTab(symbols, "Character Map");

  auto* specials = new QWidget;
  FSpecialList = new QListWidget;
  auto* specialsLayout = new QVBoxLayout(specials);
  auto* header = new QHBoxLayout;
  auto* characterHeader = new QLabel("Character:");
  // The same 260 pixels to which FillSpecialList pads its texts, so that the header stands over
  // the hot key column. Change both together.
  characterHeader->setMinimumWidth(260);
  header->addWidget(characterHeader);
  header->addWidget(new QLabel("Hot key:"));
  header->addStretch(1);
  specialsLayout->addLayout(header);
  specialsLayout->addWidget(FSpecialList);
  FillSpecialList();
  FSpecialList->setCurrentRow(0);
  FPages->addTab(specials, "Special Characters");

  FClipButton = new QPushButton("Add to Clip Li&brary");
  // The clip library needs a folder to write to as well as the export itself; the clipboard needs
  // the export only.
  FClipButton->setEnabled(FHooks.Export && FHooks.ClipLibraryFolder);
  FCopyButton = new QPushButton("S&end to Clipboard");
  FCopyButton->setEnabled(static_cast<bool>(FHooks.Export));
  FInsert = new QPushButton("Insert");
  FInsert->setDefault(true);
  FClose = new QPushButton("Close");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(FClipButton);
  buttons->addWidget(FCopyButton);
  buttons->addStretch(1);
  buttons->addWidget(FInsert);
  buttons->addWidget(FClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FPages);
  layout->addLayout(buttons);

  FActiveMap = FCharMap;
  // Each grid asks again whenever it needs to know, and the answer depends on the code edit too.
  // This is why handlers that change the edit or FActiveMap repaint the grids.
  FCharMap->IsActiveGrid = [this] { return &TargetGrid() == FCharMap; };
  FFavCharMap->IsActiveGrid = [this] { return &TargetGrid() == FFavCharMap; };
  FFavCharMap->CodeText = [this](int32_t c) { return SymbolCodeText(c, Hex()); };
  for (TCharMap* grid : {FCharMap, FFavCharMap}) {
    grid->OnCurrentChanged = [this, grid] { GridChanged(*grid); };
    grid->OnActivated = [this, grid] {
      // Without this return, activating the font's grid again would replace a code the user has
      // just typed with the grid's current one.
      if (FActiveMap == grid) return;
      FActiveMap = grid;
      GridChanged(*grid);
    };
    grid->OnChosen = [this, grid] {
      FActiveMap = grid;
      InsertCurrent();
    };
  }
  connect(FFontBox, &QComboBox::currentTextChanged, this, [this] {
    if (FControlsLive) FontChanged();
  });
  connect(FSubsetBox, &QComboBox::currentIndexChanged, this, [this] {
    if (FControlsLive) SubsetChanged();
  });
  connect(FCodeEdit, &QLineEdit::textChanged, this, [this] {
    if (FControlsLive) CodeChanged();
  });
  // The two radio buttons exclude each other, so the signal of one of them reports every switch of
  // the base, and reports it once.
  connect(FHexButton, &QRadioButton::toggled, this, [this] {
    if (FControlsLive) BaseChanged();
  });
  connect(FAddFav, &QPushButton::clicked, this, [this] { AddFavorite(); });
  connect(FDelFav, &QPushButton::clicked, this, [this] { RemoveFavorite(); });
  connect(FInsert, &QPushButton::clicked, this, [this] { InsertCurrent(); });
  connect(FClipButton, &QPushButton::clicked, this, [this] { ExportCurrent(false); });
  connect(FCopyButton, &QPushButton::clicked, this, [this] { ExportCurrent(true); });
  connect(FHotKeyButton, &QPushButton::clicked, this, [this] { ChangeHotKey(); });
  connect(FClose, &QPushButton::clicked, this, [this] { close(); });
  connect(FSpecialList, &QListWidget::itemDoubleClicked, this, [this] { InsertCurrent(); });

  std::vector<TFavoriteSymbol> favorites =
      FHooks.LoadFavorites ? ParseFavoriteSymbols(FHooks.LoadFavorites()) : std::vector<TFavoriteSymbol>();
  std::vector<int32_t> codes;
  std::vector<std::string> fonts;
  for (const TFavoriteSymbol& favorite : favorites) {
    codes.push_back(favorite.Code);
    fonts.push_back(favorite.Font);
  }
  // Codes and font names are parallel lists: entry i of one belongs to entry i of the other. Every
  // change has to keep them the same length and order.
  FFavCharMap->SetCodes(std::move(codes), std::move(fonts));
  if (!FFavCharMap->Codes().empty())
    FFavCharMap->SelectChar(FFavCharMap->Codes().front(), FFavCharMap->FontNames().front(), NoCharCell, false);
  FHexMode = FHooks.Hexadecimal && FHooks.Hexadecimal();
  (FHexMode ? FHexButton : FDecButton)->setChecked(true);

  std::string font = DefaultSymbolFont;
  int32_t symbol = 32;
  if (FHooks.LoadState) FHooks.LoadState(font, symbol);
  // The families must be in the box before the next line can look for the loaded font there.
  UpdateFontList();
  // Only the font is replaced; the loaded code is kept and looked for in the fallback font.
  if (FFontBox->findText(QString::fromStdString(font)) < 0) font = DefaultSymbolFont;
  SelectSymbol(font, symbol);
  // Comes last, after the controls are filled; from here on changes in the boxes and the code edit
  // run their handlers.
  FControlsLive = true;
}

TInsertSymbolForm::~TInsertSymbolForm() = default;

// Answers from the stored base, not from the radio button. While a switch is under way the button
// already shows the new base, but the text in the edit is still written in the old one.
bool TInsertSymbolForm::Hex() const { return FHexMode; }

// The favourites grid itself is the store of the list, so the pairs are put together from its two
// lists on each call.
std::vector<TFavoriteSymbol> TInsertSymbolForm::Favorites() const {
  std::vector<TFavoriteSymbol> favorites;
  for (size_t i = 0; i < FFavCharMap->Codes().size(); ++i)
    favorites.push_back({FFavCharMap->FontNames()[i], FFavCharMap->Codes()[i]});
  return favorites;
}

// Clearing and refilling the box changes its current text several times. Unless silenced, each
// change would load another font into the grid.
void TInsertSymbolForm::UpdateFontList() {
  TQuiet quiet(FControlsLive);
  const QString current = FFontBox->currentText();
  FFontBox->clear();
  std::vector<std::string> families;
  if (FHooks.FontFamilies) {
    families = FHooks.FontFamilies();
  } else {
    for (const QString& family : QFontDatabase::families()) families.push_back(family.toStdString());
  }
  for (const std::string& family : families) FFontBox->addItem(QString::fromStdString(family));
  // The grid's font stays choosable even when no family of that name is installed.
  if (!FCharMap->FontName().empty() && FFontBox->findText(QString::fromStdString(FCharMap->FontName())) < 0)
    FFontBox->addItem(QString::fromStdString(FCharMap->FontName()));
  // The box is not editable, so a family that has gone from the list is not selected here.
  // UpdateControls then sets the box to the grid's font.
  if (!current.isEmpty()) FFontBox->setCurrentText(current);
  UpdateControls();
}

// The font comes first, because the subsets are made from its codes and the character is selected
// among them. The guard covers the whole sequence, so the half-filled boxes do not start their
// handlers.
void TInsertSymbolForm::SelectSymbol(const std::string& fontName, int32_t code) {
  TQuiet quiet(FControlsLive);
  FCharMap->SelectNothing();
  FCharMap->LoadFont(fontName);
  FillSubsets();
  FCharMap->SelectChar(code, {}, NoCharCell, false);
  FActiveMap = FCharMap;
  GridChanged(*FCharMap);
  UpdateControls();
  FPages->setCurrentIndex(0);
  UpdateButtons();
}

// Each item carries its subset row as data. GridChanged finds the item by that row, and
// SubsetChanged reads it back to find the characters. The first item added becomes current by
// itself, which the guard keeps from moving the selection.
void TInsertSymbolForm::FillSubsets() {
  TQuiet quiet(FControlsLive);
  FSubsetBox->clear();
  for (const TCharSubset& subset : CharSubsets(FCharMap->Codes()))
    FSubsetBox->addItem(QString::fromStdString(subset.Name), subset.Row);
}

void TInsertSymbolForm::UpdateControls() {
  TQuiet quiet(FControlsLive);
  const QString font = QString::fromStdString(FCharMap->FontName());
  if (FFontBox->currentText() != font) {
    // A font that is not installed is still the grid's (it shows a substitute's characters):
    // the box names it rather than a family the grid does not show.
    if (!font.isEmpty() && FFontBox->findText(font) < 0) FFontBox->addItem(font);
    const int32_t index = FFontBox->findText(font);
    if (index >= 0) FFontBox->setCurrentIndex(index);
  }
  // Choosing a subset makes sense only when there are at least two, the font has a Unicode mapping
  // and the grid is not limited to a fixed set of codes.
  const bool subsets = FSubsetBox->count() > 1 && FCharMap->HasUnicodeCmap() && FCharMap->FixedCodes().empty();
  FSubsetLabel->setVisible(subsets);
  FSubsetBox->setVisible(subsets);
}

// The favourites answer only while they were used last and their current cell still has the code
// in the edit; otherwise the font's grid does. That grid is returned even when its current cell
// has another code, so callers must compare the two themselves.
TCharMap& TInsertSymbolForm::TargetGrid() {
  const int32_t code = ParseSymbolCode(FCodeEdit->text(), Hex());
  if (FActiveMap == FFavCharMap && !FFavCharMap->Codes().empty() && FFavCharMap->CurrentCode() == code)
    return *FFavCharMap;
  return *FCharMap;
}

// Carries a grid's selection over to the other controls. Without the guard, setting the text would
// run CodeChanged, which makes the font's grid the active one and would take the turn from the
// favourites.
void TInsertSymbolForm::GridChanged(TCharMap& grid) {
  {
    TQuiet quiet(FControlsLive);
    // An empty grid empties the edit, which then parses as NoCharCell.
    FCodeEdit->setText(grid.Codes().empty() ? QString() : SymbolCodeText(grid.CurrentCode(), Hex()));
    // The subsets are those of the font's grid, so a favourite, which may be of another font,
    // leaves the box alone.
    if (&grid == FCharMap) {
      const int32_t row = CharSubsetRow(grid.CurrentCode());
      const int32_t index = FSubsetBox->findData(row);
      if (index >= 0 && index != FSubsetBox->currentIndex()) FSubsetBox->setCurrentIndex(index);
    }
  }
  UpdateButtons();
  FCharMap->update();
  FFavCharMap->update();
}

void TInsertSymbolForm::FillSpecialList() {
  FSpecialList->clear();
  const QFontMetrics metrics(FSpecialList->font());
  for (const TSpecialCharacter& row : SpecialCharacters()) {
    // A blank character is shown as four spaces, so that its name still starts behind a visible
    // gap.
    const QString display = row.Display == u' ' ? QString("    ") : QString(QChar(row.Display));
    QString text = QString("%1\t%2").arg(display, QString::fromUtf8(row.Name));
    // The hot keys are read when the list is filled. A key changed afterwards shows only after
    // another fill.
    const std::string hotKey = FHooks.CommandHotKey ? FHooks.CommandHotKey(row.Command) : std::string();
    if (!hotKey.empty()) {
      // The hot keys stand in a column of their own behind the names.
      while (metrics.horizontalAdvance(text) < 260) text += ' ';
      text += QString::fromStdString(hotKey);
    }
    FSpecialList->addItem(text);
  }
}

// Unlike TargetGrid with a compare, this accepts any code that the font has, whether or not its
// cell is selected. On false the font is left unset, but code already holds the parsed value.
bool TInsertSymbolForm::CurrentSymbol(int32_t& code, std::string& font) {
  code = ParseSymbolCode(FCodeEdit->text(), Hex());
  if (FActiveMap == FFavCharMap && !FFavCharMap->Codes().empty() && FFavCharMap->CurrentCode() == code) {
    font = FFavCharMap->CurrentFontName();
    return true;
  }
  const std::vector<int32_t>& codes = FCharMap->Codes();
  if (std::find(codes.begin(), codes.end(), code) == codes.end()) return false;
  font = FCharMap->FontName();
  return true;
}

void TInsertSymbolForm::UpdateButtons() {
  FAddFav->setEnabled(!FCharMap->Codes().empty());
  FDelFav->setEnabled(!FFavCharMap->Codes().empty());
  int32_t code = 0;
  std::string font;
  if (CurrentSymbol(code, font)) {
    const std::string hotKey = FHooks.SymbolHotKey ? FHooks.SymbolHotKey(code, font) : std::string();
    // "(None)" means a valid symbol without a key, while the empty text further down means that
    // there is no symbol to give a key to.
    FHotKeyEdit->setText(hotKey.empty() ? QString("(None)") : QString::fromStdString(hotKey));
    FHotKeyButton->setEnabled(true);
  } else {
    FHotKeyEdit->clear();
    FHotKeyButton->setEnabled(false);
  }
}

void TInsertSymbolForm::ChangeHotKey() {
  int32_t code = 0;
  std::string font;
  if (!FHooks.ChangeSymbolHotKey || !CurrentSymbol(code, font)) return;
  FHooks.ChangeSymbolHotKey(code, font);
  // The hook does the assigning, so the key is asked for again to show what it is now.
  UpdateButtons();
}

// Describes the selection for the Export hook: a command for a special character, or a code with
// its font for a symbol. Nothing is exported when the list has no current row, the grid is empty
// or the code does not match the grid.
void TInsertSymbolForm::ExportCurrent(bool toClipboard) {
  if (!FHooks.Export) return;
  TSymbolExport what;
  what.ToClipboard = toClipboard;
  std::string clipName;
  if (FPages->currentIndex() == 1) {
    const int32_t row = FSpecialList->currentRow();
    if (row < 0 || size_t(row) >= SpecialCharacters().size()) return;
    what.Command = SpecialCharacters()[size_t(row)].Command;
    clipName = SpecialCharacterClipName(SpecialCharacters()[size_t(row)].Name);
  } else {
    const int32_t code = ParseSymbolCode(FCodeEdit->text(), Hex());
    TCharMap& grid = TargetGrid();
    if (grid.Codes().empty()) return;
    // A difference means that the edit holds no usable number or a code the font lacks, as
    // CodeChanged moves the grid only to codes it contains. The two cases get different messages.
    if (grid.CurrentCode() != code) {
      if (code == NoCharCell) {
        if (FHooks.Inform) FHooks.Inform("The specified number is invalid.");
        FCodeEdit->setFocus();
      } else {
        // A font found by the search is only shown: the user exports again from it.
        ReportMissingCode(code);
      }
      return;
    }
    what.Code = code;
    // The favourites mix fonts, so the font of the current cell counts there; the other grid has
    // one font for all its cells.
    what.Font = &grid == FFavCharMap ? grid.CurrentFontName() : grid.FontName();
    clipName = SymbolClipName(what.Font, code);
  }
  if (!toClipboard) {
    if (!FHooks.ClipLibraryFolder) return;
    what.File = SymbolClipFile(FHooks.ClipLibraryFolder(), clipName);
    // An empty file name means that no clip file could be named, so the user is told and the hook
    // is not called.
    if (what.File.empty()) {
      if (FHooks.Inform) FHooks.Inform(QString("Unable to save the clip \"%1\".").arg(QString::fromStdString(clipName)));
      return;
    }
  }
  FHooks.Export(what);
}

void TInsertSymbolForm::FontChanged() {
  FCharMap->LoadFont(FFontBox->currentText().toStdString());
  // Refilled before GridChanged, which looks up the subset of the current character in the new
  // list.
  FillSubsets();
  GridChanged(*FCharMap);
  UpdateControls();
}

// Looks for the first and last cell of the chosen subset. With codes 32, 65, 1040, 1041, 8364,
// where only 1040 and 1041 belong to the row, first is 2 and last is 3. The first one is selected,
// and the last index goes to the grid with it. A row without characters changes nothing.
void TInsertSymbolForm::SubsetChanged() {
  const int32_t row = FSubsetBox->currentData().toInt();
  const std::vector<int32_t>& codes = FCharMap->Codes();
  int32_t first = NoCharCell, last = NoCharCell;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (CharSubsetRow(codes[i]) != row) continue;
    if (first == NoCharCell) first = int32_t(i);
    last = int32_t(i);
  }
  if (first == NoCharCell) return;
  FActiveMap = FCharMap;
  FCharMap->SelectChar(codes[size_t(first)], {}, last, false);
  FFavCharMap->update();
}

// A typed code is looked for in the selected font, so the favourites lose their turn. A code that
// the font lacks leaves the grid's selection where it was; InsertCurrent and ExportCurrent
// recognise a missing character by that difference.
void TInsertSymbolForm::CodeChanged() {
  FActiveMap = FCharMap;
  const int32_t code = ParseSymbolCode(FCodeEdit->text(), Hex());
  const std::vector<int32_t>& codes = FCharMap->Codes();
  if (std::find(codes.begin(), codes.end(), code) != codes.end()) {
    TQuiet quiet(FControlsLive);
    FCharMap->SelectChar(code, {}, NoCharCell, false);
  }
  UpdateButtons();
  FCharMap->update();
  FFavCharMap->update();
}

void TInsertSymbolForm::BaseChanged() {
  // The text must be read in the old base before FHexMode changes. Switching from hexadecimal with
  // "41" in the edit reads 65 and writes "65"; read after the change, it would be taken as 41.
  const int32_t code = ParseSymbolCode(FCodeEdit->text(), FHexMode);
  FHexMode = FHexButton->isChecked();
  if (FHooks.SetHexadecimal) FHooks.SetHexadecimal(FHexMode);
  // A code outside 32 to 65535 is not converted: the text stays as typed and is read in the new
  // base from now on.
  if (code >= 32 && code <= 65535) {
    TQuiet quiet(FControlsLive);
    FCodeEdit->setText(SymbolCodeText(code, FHexMode));
  }
}

// On the special characters page the command of the row is run. On the other page the symbol is
// taken only if the grid's current cell has the code in the edit; otherwise the user is told why
// nothing was inserted.
void TInsertSymbolForm::InsertCurrent() {
  if (FPages->currentIndex() == 1) {
    const int32_t row = FSpecialList->currentRow();
    if (row >= 0 && size_t(row) < SpecialCharacters().size() && FHooks.RunCommand)
      FHooks.RunCommand(SpecialCharacters()[size_t(row)].Command);
    return;
  }
  const int32_t code = ParseSymbolCode(FCodeEdit->text(), Hex());
  TCharMap& grid = TargetGrid();
  if (grid.Codes().empty()) return;
  if (grid.CurrentCode() == code) {
    const std::string font = &grid == FFavCharMap ? grid.CurrentFontName() : grid.FontName();
    // A picker keeps the choice for ExecuteSymbolDialog and closes as accepted. The ordinary
    // window calls the hook and stays open for the next symbol.
    if (FPickerMode != 0) {
      FPickedCode = code;
      FPickedFont = font;
      accept();
      return;
    }
    if (FHooks.InsertSymbol) FHooks.InsertSymbol(code, font);
    return;
  }
  if (code == NoCharCell) {
    if (FHooks.Inform) FHooks.Inform("The specified number is invalid.");
    FCodeEdit->setFocus();
    return;
  }
  ReportMissingCode(code);
}

// Offers to search the other fonts for the code. A picker in mode 2 is bound to one font, so it
// only gets the message, as does a caller without the hooks to ask or to search.
void TInsertSymbolForm::ReportMissingCode(int32_t code) {
  const QString text = FCodeEdit->text();
  const QString missing = QString("Sorry but the selected font has no character with code %1.").arg(text);
  if (FPickerMode == 2 || !FHooks.Confirm || !FHooks.FontWithCode) {
    if (FHooks.Inform) FHooks.Inform(missing);
    return;
  }
  if (!FHooks.Confirm(missing + "\rWould you like Tessarin to search for a character with same code in your installed fonts?"))
    return;
  // Only codes up to 65535 are searched for; a larger one goes straight to the message that no
  // font has it. A font that is found must also be listed in the box, or it counts as not found.
  const std::string found = code >= 0 && code <= 0xFFFF ? FHooks.FontWithCode(code) : std::string();
  const int32_t index = found.empty() ? -1 : FFontBox->findText(QString::fromStdString(found));
  if (index < 0) {
    if (FHooks.Inform) FHooks.Inform(QString("Sorry but no font on your system has a character with code %1.").arg(text));
    return;
  }
  {
    TQuiet quiet(FControlsLive);
    FFontBox->setCurrentIndex(index);
  }
  // Called directly because the box sends no signal when the font found is already its current
  // one. The guard above keeps the font from being loaded twice when it does change.
  FontChanged();
  FActiveMap = FCharMap;
  {
    TQuiet quiet(FControlsLive);
    FCharMap->SelectChar(code, {}, NoCharCell, false);
  }
  UpdateButtons();
  FCharMap->update();
  FFavCharMap->update();
}

// Takes the current cell of the font's grid, not the code in the edit, so a typed code that the
// font lacks is not added.
void TInsertSymbolForm::AddFavorite() {
  if (FCharMap->Codes().empty()) return;
  const int32_t code = FCharMap->CurrentCode();
  const std::string font = FCharMap->FontName();
  // Working copies, since the grid takes both lists together through SetCodes.
  std::vector<int32_t> codes = FFavCharMap->Codes();
  std::vector<std::string> fonts = FFavCharMap->FontNames();
  // Any favourite of the same code and font makes it one already, not only the first of that
  // code: otherwise a symbol whose code is also a favourite in another font went in again on
  // every add.
  bool known = false;
  for (size_t i = 0; i < codes.size(); ++i) known = known || (codes[i] == code && fonts[i] == font);
  if (!known) {
    codes.push_back(code);
    fonts.push_back(font);
    FFavCharMap->SetCodes(std::move(codes), std::move(fonts));
    UpdateButtons();
  }
  // A symbol that was a favourite already is selected as well, so the user sees where it stands.
  // The favourites must be active before GridChanged, so that the repaint and the buttons refer to
  // them.
  FActiveMap = FFavCharMap;
  FFavCharMap->SelectChar(code, font, NoCharCell, false);
  GridChanged(*FFavCharMap);
  if (FHooks.SaveFavorites) FHooks.SaveFavorites(FavoriteSymbolLines(Favorites()));
}

void TInsertSymbolForm::RemoveFavorite() {
  std::vector<int32_t> codes = FFavCharMap->Codes();
  if (codes.empty()) return;
  std::vector<std::string> fonts = FFavCharMap->FontNames();
  // The clamp keeps the index inside the list whatever the grid reports as current. It needs at
  // least one entry, which the test above ensures.
  const size_t index = size_t(std::clamp(FFavCharMap->CurrentIndex(), 0, int32_t(codes.size()) - 1));
  codes.erase(codes.begin() + std::ptrdiff_t(index));
  fonts.erase(fonts.begin() + std::ptrdiff_t(index));
  FFavCharMap->SetCodes(codes, fonts);
  FActiveMap = FFavCharMap;
  // With no favourite left, the font's grid takes over the active role, the focus and the code
  // edit.
  if (codes.empty()) {
    FFavCharMap->SelectNothing();
    FActiveMap = FCharMap;
    FCharMap->setFocus();
    GridChanged(*FCharMap);
  } else {
    // Selects the favourite that moved into the gap, or the new last one: after removing index 2
    // of three, two remain and min(2, 1) gives 1.
    const size_t next = std::min(index, codes.size() - 1);
    FFavCharMap->SelectNothing();
    FFavCharMap->SelectChar(codes[next], fonts[next], NoCharCell, false);
    GridChanged(*FFavCharMap);
  }
  UpdateButtons();
  if (FHooks.SaveFavorites) FHooks.SaveFavorites(FavoriteSymbolLines(Favorites()));
}

// A picker does not save, so a symbol chosen for another dialog does not replace the one this
// window opens with next time.
void TInsertSymbolForm::SaveState() {
  if (FPickerMode == 0 && FHooks.SaveState) FHooks.SaveState(FCharMap->FontName(), FCharMap->CurrentCode());
}

// Must run before the window is shown, because changing the window flags hides it, and before
// SelectSymbol, which loads the font and sets the visibility of the subset box with the fixed
// codes in place.
void TInsertSymbolForm::MakePicker(uint8_t mode, std::vector<int32_t> codes) {
  FPickerMode = mode;
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);
  // With this page gone the current index cannot be 1, so InsertCurrent takes the symbol branch in
  // a picker.
  FPages->removeTab(1);
  FPages->tabBar()->hide();
  for (QWidget* widget : {static_cast<QWidget*>(FFavLabel), static_cast<QWidget*>(FAddFav),
                          static_cast<QWidget*>(FDelFav), static_cast<QWidget*>(FFavCharMap),
                          static_cast<QWidget*>(FHotKeyLabel), static_cast<QWidget*>(FHotKeyEdit),
                          static_cast<QWidget*>(FHotKeyButton), static_cast<QWidget*>(FClipButton),
                          static_cast<QWidget*>(FCopyButton)})
    widget->hide();
  FActiveMap = FCharMap;
  FInsert->setText("OK");
  FClose->setText("Cancel");
  // Removes the connection made in the constructor, which closes the window; Cancel is to reject
  // the dialog instead.
  disconnect(FClose, nullptr, this, nullptr);
  connect(FClose, &QPushButton::clicked, this, &QDialog::reject);
  const bool oneFont = mode == 2;
  FFontLabel->setVisible(!oneFont);
  FFontBox->setVisible(!oneFont);
  FCharMap->SetFixedCodes(std::move(codes));
}

// Returns 0 and leaves fontName as it was when the user cancels; otherwise it returns the code and
// sets its font. A code of 0 on entry means no choice yet and starts at the space, 32.
int32_t ExecuteSymbolDialog(const TInsertSymbolHooks& hooks, std::string& fontName, int32_t code,
                            std::vector<int32_t> codes, uint8_t mode, QWidget* parent) {
  TInsertSymbolHooks pickerHooks = hooks;
  // The choice goes back to the caller, so the copy of the hooks must not insert into the
  // document.
  pickerHooks.InsertSymbol = nullptr;
  TInsertSymbolForm form(std::move(pickerHooks), parent);
  form.MakePicker(mode, std::move(codes));
  form.SelectSymbol(fontName, code != 0 ? code : 32);
  // The size is settled after MakePicker has hidden its controls, as the centring below depends on
  // it.
  form.adjustSize();
  // The picker stands in the middle of the screen, not over whichever dialog asked for it.
  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // On an area of 1920 by 1040 at 0, 0, a window of 600 by 400 goes to 660, 320.
    form.move(area.left() + (area.width() - form.width()) / 2, area.top() + (area.height() - form.height()) / 2);
  }
  if (form.exec() != QDialog::Accepted) return 0;
  fontName = form.PickedFont();
  return form.PickedCode();
}

// The Close button calls close() and so comes through here just like the title bar's button; both
// save the state.
void TInsertSymbolForm::closeEvent(QCloseEvent* event) {
  SaveState();
  QDialog::closeEvent(event);
}

void TInsertSymbolForm::keyPressEvent(QKeyEvent* event) {
  // Plain F1 is used up here even when there are no help topics; with a modifier it goes on to
  // QDialog like other keys.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    if (IHelpTopics* topics = HelpTopics()) topics->ShowTopic(HelpId);
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace tessarin
