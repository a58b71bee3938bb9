/*
 * Holds the fixed tables of toolbars, commands and combo boxes, and the user's settings laid over
 * them. A toolbar is addressed in memory by its row index and in saved bytes by its Id, with two
 * functions converting between them. Table sizes are for 96 dpi and are scaled on each query with
 * the file-wide screen values, so SetToolbarScreen must come before settings are reset, loaded or
 * measured. In the settings a zero width or row count means "use the table", and the getters at
 * the end make that choice.
 */
#include "ui/toolbars/ToolbarLayouts.h"

#include <algorithm>

#include "foundation/TSettingsStorage.h"

namespace tessarin {

namespace {

// The position in the table is the toolbar's index; the Id is a separate number. Index is at
// position 13 with Id 28, while position 28 is Help with Id 26.
struct TToolbarRow {
  uint32_t Id;
  int32_t Rows;
  int32_t Widths[6];  // at 96 dpi, by SizeColumn
};

// The order must match BuiltIn below, and ResetToDefaults names the three custom toolbars by their
// positions 7 to 9.
constexpr TToolbarRow Toolbars[ToolbarCount] = {
    {1, 3, {138, 118, 153, 134, 171, 151}},        // File
    {2, 3, {114, 98, 127, 111, 141, 125}},         // Edit
    {3, 3, {146, 126, 163, 143, 181, 161}},        // Font
    {4, 3, {138, 118, 153, 134, 171, 151}},        // Paragraph
    {5, 3, {146, 126, 163, 143, 181, 161}},        // Insert
    {6, 2, {70, 60, 78, 68, 86, 76}},              // View
    {7, 2, {82, 70, 91, 79, 101, 89}},             // Tools
    {8, 1, {125, 125, 150, 150, 180, 180}},        // Custom 1
    {9, 1, {125, 125, 150, 150, 180, 180}},        // Custom 2
    {10, 1, {125, 125, 150, 150, 180, 180}},       // Custom 3
    {11, 1, {38, 32, 42, 36, 46, 40}},             // Hyperlink History
    {12, 2, {70, 60, 78, 68, 86, 76}},             // Hyperlink
    {13, 1, {70, 60, 78, 68, 86, 76}},             // Table of Contents
    {28, 1, {70, 60, 78, 68, 86, 76}},             // Index
    {14, 1, {38, 32, 42, 36, 46, 40}},             // Document Project
    {15, 2, {102, 88, 114, 100, 126, 112}},        // Header & Footer
    {16, 2, {102, 88, 114, 100, 126, 112}},        // Bulleted List
    {17, 2, {102, 88, 114, 100, 126, 112}},        // Numbered List
    {18, 1, {70, 60, 78, 68, 86, 76}},             // View Side By Side
    {19, 2, {102, 88, 114, 100, 126, 112}},        // Table
    {20, 1, {70, 60, 78, 68, 86, 76}},             // Picture
    {29, 1, {38, 32, 42, 36, 46, 40}},             // Horizontal Line
    {21, 2, {70, 60, 78, 68, 86, 76}},             // Footnote
    {22, 2, {70, 60, 78, 68, 86, 76}},             // Endnote
    {23, 2, {70, 60, 78, 68, 86, 76}},             // Footnote & Endnote
    {24, 1, {38, 32, 42, 36, 46, 40}},             // Section Break
    {30, 1, {38, 32, 42, 36, 46, 40}},             // Spotlight
    {25, 1, {38, 32, 42, 36, 46, 40}},             // Print Preview
    {26, 1, {50, 42, 55, 47, 61, 53}},             // Help
    {27, 2, {270, 270, 270, 270, 270, 270}},       // Document Bar
};

constexpr int32_t FileCommands[] = {100, 120, 180, 1260, 200, 300, 240, 260, 290, 280, 125,
                                    265, 12310, 123, 231, 230, 202, 220, 1311, 1312, 233, 160};
constexpr int32_t EditCommands[] = {3840, 3860, 3640, 3420, 3340, 3360, 3200, 3740, 8050, 3920, 3500, 3680, 3925, 3745,
                                    5250, 4040, 3930, 3931, 3880, 3900, 4500, 6400, 3440, 3445, 3460, 3480, 3485};
constexpr int32_t FontCommands[] = {212100, 212200, 12120, 12140, 12160, 12170, 704,   705,   702,
                                    12180,  12200,  12380, 12400, 12215, 12210, 12150, 12171, 12360,
                                    12340,  12240,  12220, 12020, 12040, 12320, 12000};
constexpr int32_t ParagraphCommands[] = {209050, 9080, 9081, 9082, 9083, 9320, 9321, 9322, 9120, 9100, 9170, 9235,
                                         9180,   9200, 9220, 9300, 9270, 9271, 9272, 9310, 9020, 9040, 9260, 9000};
constexpr int32_t InsertCommands[] = {3580, 3540, 3560, 3620, 3600, 15600, 5050, 4540, 4531, 15900, 3520,
                                      4600, 5300, 5295, 5051, 5052, 3630,  5000, 3590, 15750, 5100};
constexpr int32_t ViewCommands[] = {6000, 7000, 6500, 7200, 6060, 6065, 6020, 8120, 90400, 90000, 90020, 90040};
constexpr int32_t ToolsCommands[] = {800, 12440, 870, 850, 863, 600, 880, 890, 1200, 4120};
constexpr int32_t HyperlinkHistoryCommands[] = {4546, 4547, 4548};
constexpr int32_t HyperlinkCommands[] = {4541, 4545, 4550, 4555, 4560, 4565, 4561};
constexpr int32_t TocCommands[] = {4601, 4650, 4640, 4645, 4620, 4655, 4630};
constexpr int32_t IndexCommands[] = {5330, 5334, 5332, 5333, 5331, 5335};
constexpr int32_t ProjectCommands[] = {1313, 1314, 1316, 1315};
constexpr int32_t HeaderFooterCommands[] = {7400, 7401, 7350, 3570, 3571, 15700, 7340, 7300, 7410};
constexpr int32_t BulletCommands[] = {9560, 9562, 9564, 9370, 9371, 9380, 9340, 9341, 9535, 9530, 9531, 9532};
constexpr int32_t NumberingCommands[] = {9561, 9563, 9565, 9372, 9373, 9381, 9342, 9343, 9536, 9350, 9351};
constexpr int32_t SideBySideCommands[] = {90405, 90401, 90402, 90403, 90406, 90407};
constexpr int32_t TableCommands[] = {16000, 15950, 16100, 16170, 16110, 15940, 16180,
                                     16111, 16150, 16156, 16155, 16190, 16112, 16160};
constexpr int32_t PictureCommands[] = {15000, 3700, 15045, 15046, 15049, 15047};
constexpr int32_t HorizontalLineCommands[] = {15110, 15115, 15120};
constexpr int32_t FootnoteCommands[] = {5074, 5075, 5080, 5085, 5058, 5063};
constexpr int32_t EndnoteCommands[] = {5074, 5076, 5081, 5086, 5057, 5064};
constexpr int32_t NoteCommands[] = {5074, 5059, 5080, 5085, 5081, 5086, 5062};
constexpr int32_t SectionBreakCommands[] = {15640, 15641, 15642, 15643};
constexpr int32_t SpotlightCommands[] = {8121, 8122};
constexpr int32_t PrintPreviewCommands[] = {703, 291};
constexpr int32_t HelpCommands[] = {100000, 101120, 640};

// Runs parallel to Toolbars. The custom toolbars and the document bar have no commands of their
// own here.
constexpr std::span<const int32_t> BuiltIn[ToolbarCount] = {
    FileCommands,       EditCommands,
    FontCommands,       ParagraphCommands,
    InsertCommands,     ViewCommands,
    ToolsCommands,      {},
    {},                 {},
    HyperlinkHistoryCommands, HyperlinkCommands,
    TocCommands,        IndexCommands,
    ProjectCommands,    HeaderFooterCommands,
    BulletCommands,     NumberingCommands,
    SideBySideCommands, TableCommands,
    PictureCommands,    HorizontalLineCommands,
    FootnoteCommands,   EndnoteCommands,
    NoteCommands,       SectionBreakCommands,
    SpotlightCommands,  PrintPreviewCommands,
    HelpCommands,       {},
};

// 150100 is a separator and 150101 starts a new row.
constexpr int32_t ClassicCommands[] = {
    100,    120,    180,    300,    1260,   150100, 280,    290,  800,  150100, 3420,   3340,
    3360,   702,    150100, 3840,   3860,   150100, 3580,   4540, 15900, 15600, 150100, 6000,
    100000, 150101, 209050, 212100, 212200, 150100, 12120,  12140, 12160, 150100, 9080, 9081,
    9082,   9083,   150100, 9321,   9320,   9120,   9100,   150100, 704,  705};

// Widths and ListExtra are for 96 dpi and are scaled when asked for; Widths is indexed by
// SizeColumn.
struct TComboRow {
  int32_t Command;
  int32_t Style;
  int32_t Widths[6];
  int32_t ListExtra;
};

constexpr TComboRow Combos[] = {
    {206100, 0, {60, 54, 68, 62, 76, 70}, 12},          // Zoom
    {209050, 0, {128, 112, 143, 128, 161, 145}, 12},    // Style
    {209150, 2, {80, 80, 80, 80, 80, 80}, 12},          // Outline level
    {212100, 0, {88, 75, 103, 93, 116, 108}, 12},       // Font
    {212200, 0, {44, 42, 46, 42, 51, 45}, 12},          // Font size
};

// Default tool band widths at 96 dpi, indexed by SizeColumn.
constexpr int32_t BandWidths[6] = {146, 126, 163, 143, 181, 161};
// At 96 dpi; 144 dpi makes it 54. Saved toolbar widths below the scaled value are not taken over.
constexpr int32_t LeastWidth = 36;

// Read by nearly all pixel results below; a change takes effect at the next query, since no scaled
// value is kept.
TToolbarScreen screen;

// Divides last and cuts the fraction: 146 at 120 dpi is 17520 / 96 = 182.
int32_t Scale(int32_t value) { return value * screen.PixelsPerInch / 96; }

const TComboRow* FindCombo(int32_t command) {
  for (const auto& row : Combos)
    if (row.Command == command) return &row;
  return nullptr;
}

bool ValidIndex(int32_t index) { return index >= 0 && index < ToolbarCount; }

uint8_t DefaultBrightness(uint8_t mode) { return mode == ClassicMode ? 4 : 1; }
uint8_t DefaultRows(uint8_t mode) { return mode == ClassicMode ? 2 : 3; }

// These numbers are part of the saved format. Changing one makes settings saved under the old
// number be skipped or misread when loaded.
constexpr uint16_t TagCustomizeContext = 5, TagBrightness = 10, TagCommandRows = 20, TagCompact = 30,
                   TagButtonSize = 35, TagDisabled = 40, TagBanners = 50, TagTooltips = 60, TagWidths = 70,
                   TagRows = 75, TagCustom = 80, TagColor = 90, TagBandWidth = 100, TagCombos = 110;

// A record is a tag word, a length word and the data. The length field has 16 bits, so the data
// must stay below 65536 bytes.
void AppendRecord(TMemory& out, uint16_t tag, const void* data, int32_t length) {
  out.AppendWord(tag).AppendWord(uint16_t(length));
  if (length > 0) out.AppendBuffer(data, length);
}

void AppendValue(TMemory& out, uint16_t tag, int32_t value) {
  out.AppendWord(tag).AppendWord(4).AppendInt(value);
}

// Writes Id and value pairs, so a width of 200 at index 13 is saved as 28, 200. Zeros are left out
// because they mean the default, and with nothing but zeros no record is written.
void AppendPairs(TMemory& out, uint16_t tag, const std::array<int32_t, ToolbarCount>& values) {
  TMemory data;
  for (int32_t i = 0; i < ToolbarCount; ++i)
    if (values[size_t(i)] != 0) data.AppendInt(int32_t(ToolbarRowIndexToId(i))).AppendInt(values[size_t(i)]);
  if (data.Count() > 0) AppendRecord(out, tag, data.Data(), data.Count());
}

// A value record shorter than four bytes is read as zero-extended.
int32_t RecordValue(const uint8_t* data, uint16_t length) {
  // A single byte 3 reads as 3; bytes after the fourth are ignored.
  uint8_t bytes[4] = {0, 0, 0, 0};
  std::copy(data, data + std::min<uint16_t>(length, 4), bytes);
  return ReadInt32(bytes);
}

uint16_t ReadWord(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

uint32_t ToolbarRowIndexToId(int32_t index) { return ValidIndex(index) ? Toolbars[index].Id : 0; }

// An unknown Id gives 255, which lies beyond every toolbar index, so callers discard it with their
// ordinary range test.
uint8_t ToolbarIdToRowIndex(uint32_t id) {
  for (int32_t i = ToolbarCount - 1; i >= 0; --i)
    if (Toolbars[i].Id == id) return uint8_t(i);
  return 255;
}

int32_t DefaultToolbarRows(int32_t index) { return ValidIndex(index) ? Toolbars[index].Rows : 1; }

std::span<const int32_t> BuiltInToolbarCommands(int32_t index) {
  return ValidIndex(index) ? BuiltIn[index] : std::span<const int32_t>();
}

std::span<const int32_t> ClassicToolbarCommands() { return ClassicCommands; }

int32_t SizeColumn(uint8_t buttonSize, bool compactSpacing) {
  // Each button size has two columns, normal then compact: size 1 with compact spacing is column
  // 3. Sizes above 2 count as 2, which keeps the result within the six columns.
  return std::min<int32_t>(buttonSize, 2) * 2 + (compactSpacing ? 1 : 0);
}

bool IsToolbarComboCommand(int32_t command) { return FindCombo(command) != nullptr; }
// Answers 0 for other commands too, which is also a real style; IsToolbarComboCommand tells the
// two apart.
int32_t ComboBoxStyle(int32_t command) {
  const TComboRow* row = FindCombo(command);
  return row ? row->Style : 0;
}
int32_t ComboBoxListExtra(int32_t command) {
  const TComboRow* row = FindCombo(command);
  return row ? Scale(row->ListExtra) : 0;
}

const TToolbarScreen& ToolbarScreen() { return screen; }
void SetToolbarScreen(const TToolbarScreen& value) { screen = value; }
int32_t LeastToolbarWidth() { return Scale(LeastWidth); }

// Compares the monitor width as it would be at 96 dpi: 1920 pixels at 96 dpi give size 1, but at
// 144 dpi they count as 1280 and give 0. The first test also guards the division.
uint8_t DefaultButtonSize(const TToolbarScreen& s) {
  return s.PixelsPerInch > 0 && s.MonitorWidth * 96 / s.PixelsPerInch > 1300 ? 1 : 0;
}

TToolbarSettings::TToolbarSettings() = default;

// Mode is kept and decides several of the defaults, so it must be set before the call.
void TToolbarSettings::ResetToDefaults() {
  const bool classic = Mode == ClassicMode;
  Customized = false;
  CustomizeContext = false;
  IconBrightness = DefaultBrightness(Mode);
  CommandRows = DefaultRows(Mode);
  CompactSpacing = true;
  ButtonSize = classic ? 0 : DefaultButtonSize(screen);
  DisabledToolbars.clear();
  // The three custom toolbars start disabled, as they have no commands yet.
  if (!classic) DisabledToolbars = {7, 8, 9};
  Banners = true;
  AdvancedTooltips = true;
  ToolbarWidths.fill(0);
  ToolbarRows.fill(0);
  for (auto& list : CustomCommands) list.reset();
  BackgroundColor = classic ? 0xC0C0C0 : 0xFFFFFF;
  ToolBandWidth = 0;
  ComboWidths.Clear();
}

// Copies field by field, so a field added to the class must be added here too or the target keeps
// its old value.
void TToolbarSettings::Assign(const TToolbarSettings& source) {
  if (this == &source) return;
  Mode = source.Mode;
  Customized = source.Customized;
  CustomizeContext = source.CustomizeContext;
  IconBrightness = source.IconBrightness;
  CommandRows = source.CommandRows;
  CompactSpacing = source.CompactSpacing;
  ButtonSize = source.ButtonSize;
  DisabledToolbars = source.DisabledToolbars;
  Banners = source.Banners;
  AdvancedTooltips = source.AdvancedTooltips;
  ToolbarWidths = source.ToolbarWidths;
  ToolbarRows = source.ToolbarRows;
  CustomCommands = source.CustomCommands;
  BackgroundColor = source.BackgroundColor;
  ToolBandWidth = source.ToolBandWidth;
  ComboWidths.Assign(source.ComboWidths);
}

// The user's own list comes first, then the classic list, then the built-in one. An own list that
// is empty still counts and shows no commands. The span points into these settings when the list
// is the user's, so it must not be used after that list changes.
std::span<const int32_t> TToolbarSettings::ToolbarCommands(int32_t index) const {
  if (!ValidIndex(index)) return {};
  if (CustomCommands[size_t(index)]) return *CustomCommands[size_t(index)];
  if (index == ClassicToolbarIndex && Mode == ClassicMode) return ClassicCommands;
  return BuiltIn[index];
}

std::vector<uint8_t> TToolbarSettings::SaveToBytes() {
  // No bytes stand for an uncustomized layout; LoadFromBytes reads them back as Customized =
  // false.
  if (!Customized) return {};
  TMemory out;
  AppendValue(out, TagCustomizeContext, CustomizeContext ? 1 : 0);
  AppendValue(out, TagBrightness, IconBrightness);
  AppendValue(out, TagCommandRows, CommandRows);
  AppendValue(out, TagCompact, CompactSpacing ? 1 : 0);
  AppendValue(out, TagButtonSize, ButtonSize);
  // The same set of toolbars then gives the same bytes in whatever order they were disabled. This
  // reorders the member itself, which is why the method is not const.
  std::sort(DisabledToolbars.begin(), DisabledToolbars.end());
  TMemory disabled;
  for (int32_t index : DisabledToolbars) disabled.AppendInt(int32_t(ToolbarRowIndexToId(index)));
  // Written even when empty: without the record, loading would leave the default disabled toolbars
  // in force although the user had enabled them all.
  AppendRecord(out, TagDisabled, disabled.Data(), disabled.Count());
  AppendValue(out, TagBanners, Banners ? 1 : 0);
  AppendValue(out, TagTooltips, AdvancedTooltips ? 1 : 0);
  AppendPairs(out, TagWidths, ToolbarWidths);
  AppendPairs(out, TagRows, ToolbarRows);
  for (int32_t i = 0; i < ToolbarCount; ++i) {
    if (!CustomCommands[size_t(i)]) continue;
    TMemory data;
    // The Id leads the record, so a list the user emptied is saved as these four bytes alone and
    // comes back as an empty list rather than the built-in one.
    data.AppendInt(int32_t(ToolbarRowIndexToId(i)));
    for (int32_t command : *CustomCommands[size_t(i)]) data.AppendInt(command);
    AppendRecord(out, TagCustom, data.Data(), data.Count());
  }
  AppendValue(out, TagColor, int32_t(BackgroundColor));
  // A zero must not be written, because loading raises the value to the least width and the
  // default would be lost.
  if (ToolBandWidth > 0) AppendValue(out, TagBandWidth, ToolBandWidth);
  if (ComboWidths.Count() > 0) AppendRecord(out, TagCombos, ComboWidths.Data(), ComboWidths.Count());
  return {out.Data(), out.Data() + out.Count()};
}

// Lays the saved records over the current values; a setting without a record keeps what it had.
// Call it on freshly reset settings with Mode already set: combo widths are appended and an
// existing command list is not replaced, so leftovers would survive.
void TToolbarSettings::LoadFromBytes(std::span<const uint8_t> value) {
  Customized = !value.empty();
  size_t position = 0;
  // The position never passes the end, because each length is checked before it is added, so the
  // unsigned subtraction cannot wrap.
  while (value.size() - position >= 4) {
    const uint8_t* head = value.data() + position;
    const uint16_t tag = ReadWord(head), length = ReadWord(head + 2);
    // A record that claims more data than is left ends the reading; the records before it stay in
    // effect.
    if (length > value.size() - position - 4) break;
    const uint8_t* data = head + 4;
    position += 4 + size_t(length);
    const int32_t v = RecordValue(data, length);
    switch (tag) {
      case TagCustomizeContext: CustomizeContext = v != 0; break;
      case TagCompact: CompactSpacing = v != 0; break;
      case TagBanners: Banners = v != 0; break;
      case TagTooltips: AdvancedTooltips = v != 0; break;
      case TagBrightness: {
        const uint8_t b = uint8_t(v);
        // Levels 0 to 4 are accepted; a 7 falls back to the mode's default, 4 in classic mode and
        // 1 otherwise.
        IconBrightness = b > 4 ? DefaultBrightness(Mode) : b;
        break;
      }
      case TagCommandRows: {
        const uint8_t r = uint8_t(v);
        // Only 1 to 5 rows are accepted; other values give the mode's default.
        CommandRows = r < 1 || r > 5 ? DefaultRows(Mode) : r;
        break;
      }
      case TagButtonSize: ButtonSize = std::min<uint8_t>(uint8_t(v), 2); break;
      case TagColor: BackgroundColor = uint32_t(v); break;
      case TagBandWidth: ToolBandWidth = std::max(v, LeastToolbarWidth()); break;
      case TagDisabled:
        DisabledToolbars.clear();
        for (size_t at = 0; at + 4 <= length; at += 4) {
          const uint8_t index = ToolbarIdToRowIndex(uint32_t(ReadInt32(data + at)));
          // Drops unknown Ids, which arrive as 255, and the document bar, so saved data cannot
          // disable it.
          if (index < DocumentBarIndex) DisabledToolbars.push_back(index);
        }
        break;
      case TagWidths:
      case TagRows:
        for (size_t at = 0; at + 8 <= length; at += 8) {
          const uint8_t index = ToolbarIdToRowIndex(uint32_t(ReadInt32(data + at)));
          const int32_t amount = ReadInt32(data + at + 4);
          // The Help toolbar takes no width or row count from saved data, and unknown Ids are
          // passed over.
          if (index >= ToolbarCount || index == HelpToolbarIndex) continue;
          // A width that is too small is ignored rather than raised, which leaves the toolbar at
          // its former width.
          if (tag == TagWidths && amount >= LeastToolbarWidth()) ToolbarWidths[index] = amount;
          if (tag == TagRows && amount > 0) ToolbarRows[index] = amount;
        }
        break;
      case TagCustom: {
        if (length < 4) break;
        const uint8_t index = ToolbarIdToRowIndex(uint32_t(ReadInt32(data)));
        // The first list for a toolbar wins; later records with the same Id are ignored.
        if (index >= ToolbarCount || CustomCommands[index]) break;
        std::vector<int32_t> list;
        for (size_t at = 4; at + 4 <= length; at += 4) list.push_back(ReadInt32(data + at));
        CustomCommands[index] = std::move(list);
        break;
      }
      case TagCombos:
        // The data are entries of 12 bytes: toolbar Id, command, width. A length that is no
        // multiple of 12 is refused whole, since a partial entry would shift all those after it.
        if (length % 12 == 0) ComboWidths.AppendBuffer(data, length);
        break;
      default: break;
    }
  }
}

void TToolbarSettings::LoadFromStorage(TSettingsStorage& storage, const std::string& valueName) {
  const std::vector<uint8_t> value = storage.ReadBinary(valueName);
  LoadFromBytes(value);
}

void TToolbarSettings::SaveToStorage(TSettingsStorage& storage, const std::string& valueName) {
  storage.WriteBinary(valueName, SaveToBytes());
}

// The classic toolbar is measured from the real button sizes; the others take their scaled table
// width and ignore the measures.
int32_t GetDefaultToolbarWidth(const TToolbarSettings& settings, int32_t index, const TBarMeasures& measures) {
  if (settings.Mode == ClassicMode && index == ClassicToolbarIndex)
    return 20 * measures.ButtonWidth + 15 * measures.ArrowWidth + 26 * measures.ButtonSpacing + 2;
  if (!ValidIndex(index)) return 0;
  return Scale(Toolbars[index].Widths[SizeColumn(settings.ButtonSize, settings.CompactSpacing)]);
}

// Wide enough for the widest single item, with spacing on both sides and 2 more pixels. With a
// spacing of 1 and a Style box of 128 pixels as the widest, that is 128 + 2 + 2 = 132.
int32_t GetToolbarMinWidth(const TToolbarSettings& settings, int32_t index, const TBarMeasures& measures,
                           int32_t documentBarMinWidth) {
  if (index == DocumentBarIndex) return documentBarMinWidth;
  int32_t widest = measures.ButtonWidth;
  for (int32_t command : settings.ToolbarCommands(index)) {
    // A command of 0 ends the list, so whatever follows it has no influence on the width.
    if (command == 0) break;
    int32_t width;
    if (IsToolbarComboCommand(command))
      width = GetComboBoxWidth(settings, index, command);
    else
      width = measures.ButtonWidth + (measures.HasDropDown && measures.HasDropDown(command) ? measures.ArrowWidth : 0);
    widest = std::max(widest, width);
  }
  return widest + 2 * measures.ButtonSpacing + 2;
}

int32_t GetToolbarWidth(const TToolbarSettings& settings, int32_t index, const TBarMeasures& measures,
                        int32_t documentBarMinWidth) {
  // Only a stored width is held to the minimum: 100 stored with a minimum of 132 gives 132. The
  // default is returned unchecked.
  if (ValidIndex(index) && settings.ToolbarWidths[size_t(index)] != 0)
    return std::max(settings.ToolbarWidths[size_t(index)],
                    GetToolbarMinWidth(settings, index, measures, documentBarMinWidth));
  return GetDefaultToolbarWidth(settings, index, measures);
}

int32_t GetToolbarRowCount(const TToolbarSettings& settings, int32_t index) {
  if (!ValidIndex(index)) return 1;
  const int32_t stored = settings.ToolbarRows[size_t(index)];
  return stored != 0 ? stored : Toolbars[index].Rows;
}

// A stored width is already in screen pixels and is returned unscaled; only the default is scaled.
int32_t GetToolBandWidth(const TToolbarSettings& settings) {
  if (settings.ToolBandWidth != 0) return settings.ToolBandWidth;
  return Scale(BandWidths[SizeColumn(settings.ButtonSize, settings.CompactSpacing)]);
}

int32_t GetComboBoxWidth(const TToolbarSettings& settings, int32_t index, int32_t command) {
  const TMemory& records = settings.ComboWidths;
  // Starts at the last whole entry and goes backwards, so the newest entry wins. With 36 bytes it
  // begins at 24; with none it begins at -12 and the loop does not run.
  for (int32_t at = records.Count() / 12 * 12 - 12; at >= 0; at -= 12) {
    const uint8_t* r = records.Data() + at;
    if (ToolbarIdToRowIndex(uint32_t(ReadInt32(r))) != index || ReadInt32(r + 4) != command) continue;
    // At least two scroll-bar widths, then at most a quarter of the monitor, which prevails if the
    // two conflict. With a 17-pixel scroll bar and a 1920-pixel monitor, 20 becomes 34 and 700
    // becomes 480.
    const int32_t width = std::max(ReadInt32(r + 8), 2 * screen.VertScrollBarWidth);
    return std::min(width, screen.MonitorWidth / 4);
  }
  const TComboRow* row = FindCombo(command);
  return row ? Scale(row->Widths[SizeColumn(settings.ButtonSize, settings.CompactSpacing)]) : 0;
}

// Removes the old entry before adding the new one at the end. A width of zero or less only removes
// it, which returns the box to its default width.
void SetComboBoxWidth(TToolbarSettings& settings, int32_t index, int32_t command, int32_t width) {
  TMemory& records = settings.ComboWidths;
  // Going backwards, a deletion moves only entries that were already checked, so none is skipped
  // and duplicates go too.
  for (int32_t at = records.Count() / 12 * 12 - 12; at >= 0; at -= 12) {
    const uint8_t* r = records.Data() + at;
    if (ToolbarIdToRowIndex(uint32_t(ReadInt32(r))) == index && ReadInt32(r + 4) == command) records.Delete(at, 12);
  }
  if (width > 0)
    records.AppendInt(int32_t(ToolbarRowIndexToId(index))).AppendInt(command).AppendInt(width);
}

}  // namespace tessarin
