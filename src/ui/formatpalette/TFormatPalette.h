// TFormatPalette.h — the user's named formats: each item is a style of a hidden document (style
// 0 is never an item), holding character and paragraph values of which any may be unset. The
// palette is stored in the settings as the RTF of that document, or as nothing while it is the
// default palette, which the next start loads again.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/FormatRecords.h"
#include "foundation/OptionsServices.h"

namespace tessarin {

class TDoc;
class TSettingsStorage;
class TStyle;

constexpr int32_t PaletteNameLimit = 255;
constexpr const char* PaletteSettingsName = "FormatPalette";

// The palette shipped with the program: 22 formats from "No formatting" to "Engraved".
const std::string& DefaultPaletteRtf();

class TFormatPalette {
public:
  TFormatPalette();
  TFormatPalette(const TFormatPalette&) = delete;
  TFormatPalette& operator=(const TFormatPalette&) = delete;
  ~TFormatPalette();

  // Replaces the palette by the RTF; a text that does not load leaves an empty palette and
  // answers false.
  bool LoadFromRtf(const std::string& rtf);
  void LoadDefaults();
  // The stored palette, or the defaults when nothing (or nothing loadable) is stored.
  void LoadFromSettings(TSettingsStorage& storage);
  void Save(TSettingsStorage& storage);
  std::string WriteRtf();

  int32_t ItemCount() const;
  TStyle& Item(int32_t item);
  const TStyle& Item(int32_t item) const;
  bool Changed() const { return FChanged; }
  void MarkChanged() { FChanged = true; }
  TDoc& Doc() { return *FDoc; }

  // The item added, named "Format n" with the smallest free n, with the character values given.
  int32_t AddFormat(const TCharFormat* format);
  void DeleteItem(int32_t item);
  // Exchanges the item with its neighbour; false when the new place lies outside the list.
  bool MoveItem(int32_t item, int32_t delta);
  // Empty when the name is acceptable for the item (-1: a new item), else the message.
  std::u16string ValidateName(const std::string& name, int32_t item) const;
  void Rename(int32_t item, const std::string& name);
  int32_t ItemOfHotKey(int32_t key) const;

private:
  std::unique_ptr<TDoc> FDoc;
  bool FChanged = true;
};

// The one palette, made by whoever needs it first.
TFormatPalette& FormatPalette();
bool FormatPaletteExists();
void FreeFormatPalette();

// The palette's part of saving the settings.
class TFormatPaletteSettings final : public IFormatPalette {
public:
  bool Exists() const override { return FormatPaletteExists(); }
  void Create() override { FormatPalette(); }
  void Save(TSettingsStorage& store) override { FormatPalette().Save(store); }
};

// The character format a sample is painted in: the defaults with the item's set values, the
// size kept between 4 and 14 points; a symbol font gives way to the default font.
struct TPaletteSample {
  std::string FontName;
  int32_t HalfPoints = 22;
  bool Bold = false, Italic = false, Underline = false, Strike = false;
  bool Shadow = false, Outline = false, Emboss = false, Engrave = false;
  int32_t Color = -1;  // RGB, -1 automatic
  int32_t Expand = 0;  // twentieths of a point
};
TPaletteSample PaletteSample(const TStyle& item);

}  // namespace tessarin
