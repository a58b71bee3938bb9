/*
 * Keeps the user's named formats as the styles of a document and moves them to and from the
 * settings as RTF. The first call of FormatPalette() creates the single palette and loads it, from
 * the settings if options exist and from the built-in RTF otherwise. Item n is style n + 1, a
 * shift made in Item, ItemCount and DeleteItem. FChanged decides what Save writes: the RTF when
 * set, an empty text when the palette is the default one, so each change of an item must set it.
 * PaletteSample turns an item into the plain values the painting code uses.
 */
#include "ui/formatpalette/TFormatPalette.h"

#include <algorithm>

#include "document/io/DocWriters.h"
#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "foundation/CommandLine.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TSettingsStorage.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/UndefValue.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace {

// The single owner, empty until FormatPalette() fills it and again after FreeFormatPalette().
// Reading it here does not create a palette.
std::unique_ptr<TFormatPalette>& ThePalette() {
  static std::unique_ptr<TFormatPalette> palette;
  return palette;
}

constexpr int32_t SymbolCharset = 2;

// Stands in wherever no palette is loaded, so that FDoc is never null and Doc() can be
// dereferenced at any time.
std::unique_ptr<TDoc> EmptyPaletteDoc() {
  auto doc = std::make_unique<TDoc>(true);
  doc->CompleteSetup();
  return doc;
}

}  // namespace

// Style s0 is not an item, so s1 to s22 become items 0 to 21; "Bold Red", s5, is item 4. Sizes are
// in half-points (fs16 is 8 points), and colour 1 is blue and 2 red, because the colour table
// opens with an empty automatic entry. Reordering the styles reorders the palette.
const std::string& DefaultPaletteRtf() {
  static const std::string rtf =
      "{\\rtf1\\ansi\\deff2{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fswiss Verdana;}{\\f2\\froman Times New Roman;}}"
      "{\\colortbl;\\red0\\green0\\blue255;\\red255\\green0\\blue0;}"
      "{\\stylesheet{\\s0 Normal;}"
      "{\\s1 No formatting;}"
      "{\\s2\\b Bold;}"
      "{\\s3\\i Italic;}"
      "{\\s4\\b\\i Bold Italic;}"
      "{\\s5\\b\\cf2 Bold Red;}"
      "{\\s6\\ul Underline;}"
      "{\\s7\\strike Strikethrough;}"
      "{\\s8\\f0 Arial;}"
      "{\\s9\\f1 Verdana;}"
      "{\\s10{\\*\\stloverrides\\f2} Times New Roman;}"
      "{\\s11\\fs16 Font Size 8pt;}"
      "{\\s12\\fs20 Font Size 10pt;}"
      "{\\s13{\\*\\stloverrides\\fs24} Font Size 12pt;}"
      "{\\s14\\fs28 Font Size 14pt;}"
      "{\\s15\\expnd-5 Condensed;}"
      "{\\s16\\expnd5 Expanded;}"
      "{\\s17\\cf1\\ul Internet Address;}"
      "{\\s18\\shad Shadow;}"
      "{\\s19\\outl Outline;}"
      "{\\s20\\shad\\outl Shadow+Outline;}"
      "{\\s21\\embo Embossed;}"
      "{\\s22\\impr Engraved;}}"
      "\\pard\\plain\\par}";
  return rtf;
}

TFormatPalette::TFormatPalette() : FDoc(EmptyPaletteDoc()) {}

TFormatPalette::~TFormatPalette() = default;

// Loads into a fresh document that takes FDoc's place only once the outcome is known. References
// to items of the former document end here, whether loading works or not. FChanged is left to the
// caller.
bool TFormatPalette::LoadFromRtf(const std::string& rtf) {
  auto doc = std::make_unique<TDoc>(true);
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = int32_t(TDocFormat::Rtf);
  // Points into the caller's string without copying it, so the string must live until LoadDocument
  // returns.
  options.Data = reinterpret_cast<const uint8_t*>(rtf.data());
  options.DataSize = int32_t(rtf.size());
  options.FileName = "FormatPalette.rtf";
  doc->SetState(LoadState::QuietOpen, true);
  doc->SetState(LoadState::FailOnWrongFormat, true);
  bool loaded = false;
  try {
    // Only RTF is a palette: the loader would take other text as a plain document.
    loaded = rtf.starts_with("{\\rtf") && LoadDocument(*doc, options) && doc->Styles().Count() > 0;
  } catch (const std::exception&) {
    loaded = false;
  }
  FDoc = loaded ? std::move(doc) : EmptyPaletteDoc();
  return loaded;
}

void TFormatPalette::LoadDefaults() {
  LoadFromRtf(DefaultPaletteRtf());
  // Makes Save store an empty text in place of the RTF.
  FChanged = false;
}

void TFormatPalette::LoadFromSettings(TSettingsStorage& storage) {
  // Set first because LoadDefaults, the way out of each fallback below, clears it again: only a
  // palette really read from the settings stays marked and is written back in full.
  FChanged = true;
  if (HasSwitch(swDontLoadSettings)) {
    LoadDefaults();
    return;
  }
  // The storage has one current root path shared by its users, so it is put back after the read.
  const std::string saved = storage.RootPath();
  storage.SetRootPath(SettingsRootPath);
  const std::string rtf = storage.ReadLongString(PaletteSettingsName, "");
  storage.SetRootPath(saved);
  if (rtf.empty() || !LoadFromRtf(rtf)) LoadDefaults();
}

std::string TFormatPalette::WriteRtf() {
  // Set before Write, which produces the text from this document.
  FDoc->SetState(SaveState::CompactMark, true);  // kept in a settings value
  TDocSavingOptions options;
  options.ToMemory = 1;
  options.Range = GetAllStoriesRange(*FDoc);
  options.Format = int32_t(TDocFormat::Rtf);
  if (FDoc->Write(options) != 0) return {};
  return std::string(reinterpret_cast<const char*>(options.Output.Data()), size_t(options.Output.Count()));
}

void TFormatPalette::Save(TSettingsStorage& storage) {
  const std::string saved = storage.RootPath();
  storage.SetRootPath(SettingsRootPath);
  // Written even when empty, so that a palette stored earlier does not come back after the
  // defaults were restored.
  storage.WriteLongString(PaletteSettingsName, FChanged ? WriteRtf() : std::string());
  storage.SetRootPath(saved);
}

// Leaves out style 0: 23 styles make 22 items. A document without styles gives 0, not -1.
int32_t TFormatPalette::ItemCount() const { return std::max(0, FDoc->Styles().Count() - 1); }

// Does not check the range; callers compare with ItemCount() first.
TStyle& TFormatPalette::Item(int32_t item) { return FDoc->Styles().Style(item + 1); }

const TStyle& TFormatPalette::Item(int32_t item) const { return FDoc->Styles().Style(item + 1); }

int32_t TFormatPalette::AddFormat(const TCharFormat* format) {
  TStyleList& styles = FDoc->Styles();
  std::unique_ptr<TStyle> style = styles.NewStyle();
  if (format) style->CharFormat = *format;
  // Takes the first free number: with "Format 1" and "Format 3" present the new item is "Format
  // 2".
  int32_t n = 1;
  while (styles.IndexOfName("Format " + std::to_string(n)) >= 0) ++n;
  style->Name = style->DisplayName = "Format " + std::to_string(n);
  styles.Add(std::move(style));
  FChanged = true;
  // Relies on the style just added being the last one.
  return ItemCount() - 1;
}

void TFormatPalette::DeleteItem(int32_t item) {
  // Refusing negative items also protects style 0, which item -1 would reach.
  if (item < 0 || item >= ItemCount()) return;
  FDoc->Styles().DeleteStyle(item + 1);
  FChanged = true;
}

bool TFormatPalette::MoveItem(int32_t item, int32_t delta) {
  // A delta beyond one step still exchanges just two items: moving item 3 by 2 swaps it with item
  // 5 and leaves item 4 in place.
  const int32_t to = item + delta;
  if (item < 0 || item >= ItemCount() || to < 0 || to >= ItemCount() || to == item) return false;
  // Items are never the base of another item, so exchanging their settings is the move.
  TStyleList& styles = FDoc->Styles();
  std::unique_ptr<TStyle> held = styles.NewStyle();
  held->Assign(Item(item));
  Item(item).Assign(Item(to));
  Item(to).Assign(*held);
  FChanged = true;
  return true;
}

std::u16string TFormatPalette::ValidateName(const std::string& name, int32_t item) const {
  if (name.empty()) return u"Format name cannot be blank.";
  // Counts UTF-16 units, not the bytes of the UTF-8 name: "é" takes two bytes but counts as one.
  if (int32_t(Utf8ToWide(name).size()) > PaletteNameLimit)
    return u"Format name cannot be longer than " + Utf8ToWide(std::to_string(PaletteNameLimit)) + u" characters.";
  for (int32_t i = 0; i < ItemCount(); ++i) {
    if (i != item && SameStyleName(Item(i).Name, name))
      return u"The Format Palette already includes a format with the \"" + Utf8ToWide(name) +
             u"\" name.\rPlease choose another name.";
  }
  return {};
}

void TFormatPalette::Rename(int32_t item, const std::string& name) {
  if (item < 0 || item >= ItemCount()) return;
  // Both names are kept equal, as in AddFormat. The name is not checked here; callers run
  // ValidateName first.
  Item(item).Name = Item(item).DisplayName = name;
  FChanged = true;
}

int32_t TFormatPalette::ItemOfHotKey(int32_t key) const {
  // Zero means no hot key; without this test the first item lacking one would match. If two items
  // share a key, the earlier one is found.
  if (key == 0) return -1;
  for (int32_t i = 0; i < ItemCount(); ++i)
    if (Item(i).HotKey == key) return i;
  return -1;
}

TFormatPalette& FormatPalette() {
  if (!ThePalette()) {
    // With options absent the settings are not touched and the defaults are used.
    ThePalette() = std::make_unique<TFormatPalette>();
    if (OptionsExist()) ThePalette()->LoadFromSettings(OptionsHolder().GetStorage());
    else ThePalette()->LoadDefaults();
  }
  return *ThePalette();
}

bool FormatPaletteExists() { return ThePalette() != nullptr; }

// Ends all references to the palette and its items; the next FormatPalette() loads a new one, so
// changes must be saved before.
void FreeFormatPalette() { ThePalette().reset(); }

TPaletteSample PaletteSample(const TStyle& item) {
  const TCharFormat& c = item.CharFormat;
  const auto set = [&](int32_t value) { return c[value] != UndefValue; };
  TPaletteSample sample;
  // An empty name makes the sample keep the base font's family. That covers an unknown font index
  // and symbol fonts, in which the item's name could not be read.
  const auto fontName = [](int32_t face) -> std::string {
    if (!FontManagerExists() || face < 0 || face >= FontManager().FontCount()) return {};
    const TRegFont& font = FontManager().Font(face);
    return font.Charset == SymbolCharset ? std::string() : font.Name;
  };
  sample.FontName = set(CharValue::Font) ? fontName(c[CharValue::Font]) : std::string();
  // An unset size counts as 22, or 11 points; a 36-point item (72) is shown at 28, or 14 points,
  // so that it fits the row.
  sample.HalfPoints = std::clamp(set(CharValue::Size) ? c[CharValue::Size] : 22, 8, 28);
  sample.Bold = set(CharValue::Bold) && c[CharValue::Bold] != 0;
  sample.Italic = set(CharValue::Italic) && c[CharValue::Italic] != 0;
  sample.Underline = set(CharValue::Underline) && c[CharValue::Underline] != 0;
  sample.Strike = set(CharValue::Strike) && c[CharValue::Strike] != 0;
  sample.Shadow = set(CharValue::Shadow) && c[CharValue::Shadow] != 0;
  sample.Outline = set(CharValue::Outline) && c[CharValue::Outline] != 0;
  sample.Emboss = set(CharValue::Emboss) && c[CharValue::Emboss] != 0;
  sample.Engrave = set(CharValue::Engrave) && c[CharValue::Engrave] != 0;
  // Cutting to 24 bits keeps a set colour from ever being negative, as -1 stands for automatic.
  if (set(CharValue::FontColor) && c[CharValue::FontColor] != AutoColor) sample.Color = c[CharValue::FontColor] & 0xFFFFFF;
  if (set(CharValue::Spacing)) sample.Expand = c[CharValue::Spacing];
  return sample;
}

}  // namespace tessarin
