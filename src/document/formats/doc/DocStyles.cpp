// The tables a DOC file's text refers to: the font table, the style sheet and the list tables.
#include <algorithm>

#include "document/formats/doc/TWordReader.h"
#include "document/io/ReaderServices.h"
#include "document/io/TLoadContext.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"

namespace tessarin {

namespace {

// Fills the tables that property lists and paragraphs refer to by number, reading them from blocks
// of the file's table stream. Fonts become a map from file number to font index; styles are
// created first and filled in later passes, because one can refer to another further on; list
// definitions are gathered in temporary lists and reach the document through the override table.
// Style and level properties are decoded by ApplyList into records, whose values are then copied
// into the model.
bool IsStyleSetValue(int32_t value) { return value != UndefValue; }

constexpr int32_t StiUser = 4094;
// Both numbers are compared with 12-bit fields of a style entry; 4095, all bits set, says that the
// style has no base.
constexpr int32_t NoBase = 4095;

// A cursor over a table block; reading past its end is a read error of the table.
class TDocCursor {
public:
  // The cursor keeps views and copies nothing, so the table must outlive it, and so must the parts
  // it hands out.
  TDocCursor(std::string_view data, std::string_view what) : FData(data), FWhat(what) {}
  size_t Pos() const { return FPos; }
  size_t Left() const { return FData.size() - FPos; }
  std::string_view Take(size_t count) {
    // Comparing with what is left avoids adding a length from the file to the position, which
    // could overflow. The position stays put when this throws, so the error tells where the bad
    // entry part begins.
    if (count > Left()) throw TReaderError("the " + std::string(FWhat) + " ends inside an entry", int64_t(FPos));
    const std::string_view part = FData.substr(FPos, count);
    FPos += count;
    return part;
  }
  // Lowest byte first: the bytes 34 and 12 in hexadecimal give 0x1234. The result holds at most
  // four bytes.
  uint32_t Number(size_t count) {
    const std::string_view b = Take(count);
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= uint32_t(uint8_t(b[i])) << (8 * i);
    return value;
  }

private:
  std::string_view FData;
  std::string_view FWhat;
  size_t FPos = 0;
};

const uint8_t* Bytes(std::string_view view) { return reinterpret_cast<const uint8_t*>(view.data()); }

// Cuts the name at its first zero character; when there is none, find returns the largest size and
// min brings it back to the full length.
std::string NarrowName(std::u16string_view wide) {
  std::string name;
  WideToAnsiAutoCodePage(wide.substr(0, std::min<size_t>(wide.find(u'\0'), wide.size())), name);
  return name;
}

}  // namespace

// --- fonts ---

void TWordReader::ReadFonts() {
  // A font's position in this map is its number in the file, so every entry read below must add
  // exactly one element, usable or not.
  FFontMap.clear();
  FMissingFonts.clear();
  const std::string_view table = TableBlock(0x112, 0xD0);
  if (table.size() < 4 || !FontManagerExists()) return;
  TFontManager& fonts = FontManager();
  const uint8_t* d = Bytes(table);
  const size_t size = table.size();
  // Word 97 tables begin with a count and four header bytes. Older ones have two header bytes and
  // no count, so the largest number stands in and the size of the table ends the loop.
  const uint32_t count = FWord97 ? CfbWord(d) : uint32_t(-1);
  size_t at = FWord97 ? 4 : 2;
  while (at < size && FFontMap.size() < count && int32_t(FFontMap.size()) < MaxFonts) {
    // The length byte does not count itself; with it added, an entry of length 0 still moves the
    // position on.
    const size_t length = size_t(d[at]) + 1;
    if (at + length > size) break;
    const uint8_t* e = d + at;
    at += length;
    std::string name;
    std::string alternate;
    int32_t charset = CharsetAnsi;
    if (FWord97) {
      // An entry too short to hold its charset gets the default font instead of being dropped,
      // which would shift the numbers of all the fonts after it.
      if (length < 6) {
        FFontMap.push_back(DefCharFormat()[CharValue::Font]);
        FFontCharsets.push_back(CharsetAnsi);
        continue;
      }
      charset = e[4];
      const size_t alt = e[5];
      std::u16string wide;
      // The names follow 40 bytes of fixed data as two-byte characters. The alternate name lies in
      // the same text after the zero of the first, and alt is its index in characters, not bytes.
      for (size_t i = 40; i + 1 < length; i += 2) wide += char16_t(CfbWord(e + i));
      const size_t nul = wide.find(u'\0');
      name = NarrowName(std::u16string_view(wide).substr(0, nul));
      if (alt != 0 && alt < wide.size()) alternate = NarrowName(std::u16string_view(wide).substr(alt));
    } else {
      if (length < 6) {
        FFontMap.push_back(DefCharFormat()[CharValue::Font]);
        FFontCharsets.push_back(CharsetAnsi);
        continue;
      }
      charset = e[4];
      const size_t alt = e[5];
      std::string narrow(reinterpret_cast<const char*>(e + 6), length - 6);
      name = narrow.substr(0, narrow.find('\0'));
      if (alt != 0 && alt < narrow.size()) {
        alternate = narrow.substr(alt);
        alternate = alternate.substr(0, alternate.find('\0'));
      }
    }
    // The alternate name replaces the main one just when the font manager does not know the main
    // one.
    if (!alternate.empty() && fonts.IndexOfFontName(name) < 0) name = alternate;
    int32_t index = name.empty() ? -1 : fonts.GetFontIndex(name, charset, false);
    // The size of the map before the push is the number of this font, so the record must come
    // first. The font itself is shown in the default font.
    if (index < 0) FMissingFonts.push_back(int32_t(FFontMap.size()));
    if (index < 0) index = DefCharFormat()[CharValue::Font];
    FFontMap.push_back(index);
    FFontCharsets.push_back(charset);
  }
}

// --- styles ---

void TWordReader::StyleEffective(int32_t styleIndex, TCharFormat* charFormat, TParFormat* parFormat) const {
  // An index outside the list, such as the -1 of a style without a base, gives undefined formats
  // and is no error. Either pointer may be null when the caller wants one format.
  const TStyleList& styles = FDoc.Styles();
  if (styleIndex < 0 || styleIndex >= styles.Count()) {
    if (charFormat) *charFormat = UndefCharFormat();
    if (parFormat) *parFormat = UndefParFormat();
    return;
  }
  styles.Style(styleIndex).GetEffectiveFormat(charFormat, parFormat,
                                              EffectiveFlag::DifferencesOnly | EffectiveFlag::KeepLanguage);
}

// Replaces the document's styles by those of the file and keeps character styles in a separate
// list. A first pass creates the styles, three rounds then read names, bases and properties, and
// the end repairs next styles and base loops. The document leaves with at least one style.
void TWordReader::ReadStyleSheet() {
  TStyleList& styles = FDoc.Styles();
  styles.Assign(TStyleList(&FDoc));
  FCharStyles = std::make_unique<TStyleList>(&FDoc);
  const std::string_view sheet = TableBlock(0xA2, 0x60);
  struct TStd {
    int32_t Istd;
    std::string_view Bytes;
    int32_t Sgc;
  };
  std::vector<TStd> stds;
  int32_t baseSize = 0;
  if (sheet.size() >= 2) {
    const uint8_t* d = Bytes(sheet);
    // The header states its own length without the two bytes that hold it, so the entries begin at
    // 2 + cbStshi.
    const size_t cbStshi = CfbWord(d);
    if (cbStshi + 2 > sheet.size() || cbStshi < 4) throw TReaderError("the style sheet is damaged", 0);
    const int32_t cstd = CfbWord(d + 2);
    baseSize = CfbWord(d + 4);
    size_t at = 2 + cbStshi;
    // An empty slot has length 0 and still uses up a number; counting it keeps istd equal to the
    // number the text refers to.
    for (int32_t istd = 0; istd < cstd && at + 2 <= sheet.size(); ++istd) {
      const size_t length = CfbWord(d + at);
      at += 2;
      // Some writers cut the last style short; the styles before it are kept.
      if (at + length > sheet.size()) break;
      // The passes below read the words at offsets 0, 2 and 4 without checking, so shorter entries
      // must be kept out here.
      if (length >= 6) {
        const std::string_view std = sheet.substr(at, length);
        stds.push_back({istd, std, CfbWord(Bytes(std) + 2) & 0xF});
      }
      at += length;
    }
  }

  // Pass 1: a style per entry of each kind, in file order.
  for (int32_t kind : {1, 2}) {
    TStyleList& list = kind == 1 ? styles : *FCharStyles;
    for (const TStd& s : stds) {
      if (s.Sgc != kind || list.Count() >= MaxStyles) continue;
      std::unique_ptr<TStyle> style = list.NewStyle();
      // Setting the file number for all styles before any base is looked up lets the next pass
      // find a base that stands later in the file.
      style->FileStyleNumber = s.Istd;
      const int32_t sti = CfbWord(Bytes(s.Bytes)) & 0xFFF;
      if (sti != StiUser && sti < 91) style->BuiltInId = sti;
      style->CharFormat = UndefCharFormat();
      style->ParFormat = UndefParFormat();
      list.Add(std::move(style));
    }
  }

  // Pass 2: names, bases and property lists; twice for paragraph styles so that a style whose
  // base comes later in the file sees its base's values.
  std::vector<int32_t> nextNumbers(size_t(styles.Count()), 0);
  // Rounds 0 and 1 read paragraph styles and round 2 character styles. If style 3 is based on
  // style 8, round 0 sees an empty base, while round 1 starts from the values that round 0 read
  // for it.
  for (int32_t round = 0; round < 3; ++round) {
    const int32_t kind = round < 2 ? 1 : 2;
    TStyleList& list = kind == 1 ? styles : *FCharStyles;
    int32_t k = 0;
    for (const TStd& s : stds) {
      if (s.Sgc != kind) continue;
      // The counter k follows the entries of one kind as the first pass added them; it stops where
      // that pass reached the limit of styles.
      if (k >= list.Count()) break;
      TStyle& style = list.Style(k);
      const uint8_t* p = Bytes(s.Bytes);
      const size_t size = s.Bytes.size();
      // The base number takes the upper 12 bits of the word whose low four bits hold the kind:
      // 0x0051 is a paragraph style based on style 5. A style that names itself is treated as
      // having no base.
      const int32_t base = CfbWord(p + 2) >> 4;
      style.BaseIndex = base == NoBase ? -1 : IndexOfFileStyleNumber(list, base);
      if (style.BaseIndex == k) style.BaseIndex = -1;
      if (kind == 1) nextNumbers[size_t(k)] = CfbWord(p + 4) >> 4;
      // The name.
      size_t at = size_t(std::max(baseSize, 0));
      std::string name;
      if (FWord97) {
        if (at + 2 <= size) {
          const size_t count = CfbWord(p + at);
          at += 2;
          std::u16string wide;
          for (size_t i = 0; i < count && at + 2 <= size; ++i, at += 2) wide += char16_t(CfbWord(p + at));
          // Steps over the zero that ends the name and is not counted in its length; the property
          // lists are found from here, so missing it would misplace them.
          at += 2;
          name = NarrowName(wide);
        }
      } else if (at + 1 <= size) {
        const size_t count = p[at];
        at += 1;
        const size_t taken = std::min(count, size - at);
        name.assign(reinterpret_cast<const char*>(p + at), taken);
        at += taken + 1;
      }
      if (style.BuiltInId >= 0 && !StdStyleName(style.BuiltInId).empty()) {
        style.Name = std::string(StdStyleName(style.BuiltInId));
      } else {
        // The file may list aliases after a comma: "Body,b" becomes "Body". An entry without a
        // name is called by its file number, as in "Style 17".
        style.Name = name.substr(0, name.find(','));
        if (style.Name.empty()) style.Name = "Style " + std::to_string(s.Istd);
      }
      style.DisplayName = style.Name;
      // The property lists, each at an even offset.
      const auto nextList = [&](std::string_view& out) {
        // An odd position moves up by one, so 37 becomes 38. A list that would pass the end of the
        // entry is not read, and the style keeps what it has so far.
        at += at & 1;
        if (at + 2 > size) return false;
        const size_t length = CfbWord(p + at);
        at += 2;
        if (at + length > size) return false;
        out = s.Bytes.substr(at, length);
        at += length;
        return true;
      };
      FCurrentBaseStyle = style.BaseIndex;
      std::string_view upx;
      if (kind == 1 && nextList(upx)) {
        TDocParRecord record;
        record.Reset();
        if (style.BaseIndex >= 0) {
          TParFormat baseFormat;
          StyleEffective(style.BaseIndex, nullptr, &baseFormat);
          // Tab stops in the list are changes to the base's table, so the record has to start from
          // that table before the list is applied.
          record.Values[ParValue::TabTable] = baseFormat[ParValue::TabTable];
        } else {
          // A style without a base starts with widow control on, and its list may still switch it
          // off.
          record.Values[ParValue::WidowControl] = 1;
        }
        // The first two bytes are a style number and not a property, so they are skipped.
        if (upx.size() > 2)
          ApplyList(Bytes(upx) + 2, int32_t(upx.size() - 2), &record, nullptr, nullptr, TDocListOwner::Style);
        for (int32_t v = 0; v < ParValue::Count; ++v)
          if (v != ParValue::Style) style.ParFormat[v] = record.Values[size_t(v)];
        // A style that names no list holds 0, which states that there is none, instead of leaving
        // the value undefined.
        if (!IsStyleSetValue(style.ParFormat[ParValue::AutoList])) style.ParFormat[ParValue::AutoList] = 0;
      }
      if (nextList(upx)) {
        TDocRunRecord run;
        run.Reset();
        ApplyList(Bytes(upx), int32_t(upx.size()), nullptr, &run, nullptr, TDocListOwner::Style);
        for (int32_t v = 0; v < CharValue::Count; ++v) {
          const int32_t value = run.Values[size_t(v)];
          // The operand 128 means that the value is as in the base, which the model expresses by
          // leaving it undefined.
          style.CharFormat[v] = value == 128 ? UndefValue : value;
        }
        style.CharFormat[CharValue::CharStyle] = UndefValue;
      }
      // A paragraph style at the root has nothing to inherit a size from, so it gets 20 half
      // points, 10 points.
      if (kind == 1 && style.BaseIndex < 0 && !IsStyleSetValue(style.CharFormat[CharValue::Size])) style.CharFormat[CharValue::Size] = 20;
      ++k;
    }
  }
  FCurrentBaseStyle = -1;

  // Character styles take the values of their whole base chain.
  for (int32_t i = 0; i < FCharStyles->Count(); ++i) {
    TCharFormat effective;
    FCharStyles->Style(i).GetEffectiveFormat(&effective, nullptr, EffectiveFlag::DifferencesOnly | EffectiveFlag::KeepLanguage);
    FCharStyles->Style(i).CharFormat = effective;
  }
  // These are still file numbers; the next call turns them into indexes, so nothing may use
  // NextIndex before it.
  for (int32_t i = 0; i < styles.Count(); ++i) styles.Style(i).NextIndex = nextNumbers[size_t(i)];
  ResolveNextStyleNumbers(styles);
  FixStyleBaseLoops(styles, DefCharFormat());
  if (styles.Count() == 0) {
    std::unique_ptr<TStyle> normal = styles.NewStyle();
    if (StyleManagerExists() && StyleManager().DefaultStyles().Count() > 0) {
      normal->Assign(StyleManager().DefaultStyles().Style(0));
    } else {
      normal->Name = normal->DisplayName = "Normal";
      normal->BuiltInId = 0;
    }
    // File number 0 lets text that refers to style 0 find this substitute.
    normal->FileStyleNumber = 0;
    styles.Add(std::move(normal));
  }
  for (int32_t i = 0; i < styles.Count(); ++i) {
    styles.Style(i).ParFormat[ParValue::Style] = i;
    // A next style that was not found becomes the style itself, so the following paragraph keeps
    // the style.
    if (styles.Style(i).NextIndex < 0 || styles.Style(i).NextIndex >= styles.Count()) styles.Style(i).NextIndex = i;
  }
}

// --- lists ---

int32_t TWordReader::ReadLevel(std::string_view& data, TListLevel& level) {
  // Reads one level from the front of data and moves data past it, so the caller can read levels
  // in a row. The result is the number of the level's picture bullet, or -1 without one.
  TDocCursor cursor(data, "list table");
  const std::string_view lvlf = cursor.Take(28);
  const uint8_t* f = Bytes(lvlf);
  // The comparison is unsigned, so a start with the top bit set also ends at 32767 and not below
  // zero.
  level.StartNumber = int32_t(std::min<uint32_t>(CfbDWord(f), 32767));
  level.NumberKind = f[4];
  level.NumberAlignment = std::min<int32_t>(f[5] & 3, 2);
  level.LegalNumbering = f[5] >> 2 & 1;
  level.NoRestart = f[5] >> 3 & 1;
  level.FollowChar = uint8_t(std::min<int32_t>(f[15], 2));
  // The paragraph properties are stored before the character properties, although their length
  // comes second in the record. Swapping these two reads would give each list the other's bytes.
  const std::string_view papx = cursor.Take(f[25]);
  const std::string_view chpx = cursor.Take(f[24]);
  const size_t count = cursor.Number(2);
  const std::string_view text = cursor.Take(2 * count);
  data = data.substr(cursor.Pos());

  TDocRunRecord run;
  run.Reset();
  level.PictureBullet = nullptr;
  // The picture fields are cleared before the character list is applied and read after it, so a
  // picture of the level before cannot carry over.
  FLevelBeingRead = &level;
  FLevelPictureFlag = 0;
  FLevelPictureNumber = 0;
  ApplyList(Bytes(chpx), int32_t(chpx.size()), nullptr, &run, nullptr, TDocListOwner::ListLevel);
  FLevelBeingRead = nullptr;
  const int32_t picture = FLevelPictureFlag ? FLevelPictureNumber : -1;
  for (int32_t v = 0; v < CharValue::Count; ++v) {
    int32_t value = run.Values[size_t(v)];
    // The value 128 leaves the property open, and 129 counts as plainly on.
    if (value == 128) value = UndefValue;
    else if (value == 129) value = 1;
    level.NumberFormat[v] = value;
  }
  TDocParRecord record;
  record.Reset();
  ApplyList(Bytes(papx), int32_t(papx.size()), &record, nullptr, nullptr, TDocListOwner::ListLevel);
  for (int32_t v = 0; v < ParValue::Count; ++v) level.ParFormat[v] = record.Values[size_t(v)];
  if (level.ParFormat[ParValue::TabTable] == -1) level.ParFormat[ParValue::TabTable] = UndefValue;
  std::u16string chars;
  for (size_t i = 0; i < count && i < 255; ++i) {
    char16_t c = char16_t(CfbWord(Bytes(text) + 2 * i));
    // Symbol fonts keep their characters in the private range from 0xF000; 0xF0B7 becomes 0xB7.
    if (c >= 0xF000 && c <= 0xF0FF) c = char16_t(c & 0xFF);
    chars += c;
  }
  level.LevelText = chars;
  return picture;
}

void TWordReader::ReadListTables() {
  const auto [fcLst, lcbLst] = FibPair(0x2E2, -1);
  const auto [fcLfo, lcbLfo] = FibPair(0x2EA, -1);
  if (lcbLst == 0 || lcbLfo == 0) return;
  // The level records follow the list array without being counted in its length.
  const std::string_view lists = FTable->Bytes(fcLst, FTable->Size() - int64_t(fcLst));
  const std::string_view overrides = FTable->Bytes(fcLfo, lcbLfo);

  TDocCursor cursor(lists, "list table");
  const uint32_t count = cursor.Number(2);
  std::vector<std::pair<int32_t, bool>> heads;  // lsid, simple
  for (uint32_t i = 0; i < count; ++i) {
    const std::string_view lstf = cursor.Take(28);
    // The heads are collected first because the level records begin after the whole array; bit 0
    // of byte 26 marks a list with a single level.
    heads.push_back({int32_t(CfbDWord(Bytes(lstf))), (uint8_t(lstf[26]) & 1) != 0});
  }
  std::string_view rest = lists.substr(cursor.Pos());
  for (const auto& [lsid, simple] : heads) {
    auto list = std::make_unique<TAutoList>();
    list->Kind = simple ? ListKind::Simple : ListKind::Outline;
    const int32_t levels = simple ? 1 : 9;
    std::array<int32_t, 9> pictures;
    pictures.fill(-1);
    // Levels are read even when the limit of lists is reached, because each read moves rest on to
    // the next list's records.
    for (int32_t l = 0; l < levels; ++l) pictures[size_t(l)] = ReadLevel(rest, list->Levels[size_t(l)]);
    if (int32_t(FTempLists.size()) < MaxLists) {
      FTempLists.push_back(std::move(list));
      FTempListIds.push_back(lsid);
      FTempListPictures.push_back(pictures);
    }
  }

  TDocCursor lfo(overrides, "list override table");
  const uint32_t lfoCount = lfo.Number(4);
  struct TLfo {
    int32_t Lsid;
    int32_t Levels;
  };
  std::vector<TLfo> lfos;
  for (uint32_t j = 0; j < lfoCount; ++j) {
    const std::string_view entry = lfo.Take(16);
    lfos.push_back({int32_t(CfbDWord(Bytes(entry))), uint8_t(entry[12])});
  }
  std::string_view data = overrides.substr(lfo.Pos());
  for (size_t j = 0; j < lfos.size(); ++j) {
    // A word of all ones may stand before the overrides; it is skipped so that it is not taken for
    // a start number.
    if (data.size() >= 4 && CfbDWord(Bytes(data)) == 0xFFFFFFFF) data.remove_prefix(4);
    // The level overrides of this LFO, read before deciding what they do.
    struct TOverride {
      int32_t Start;
      int32_t Level;
      bool StartAt;
      bool Formatting;
      TListLevel Format;
      int32_t Picture = -1;
    };
    std::vector<TOverride> levelOverrides;
    for (int32_t k = 0; k < lfos[j].Levels; ++k) {
      if (data.size() >= 4 && CfbDWord(Bytes(data)) == 0xFFFFFFFF) data.remove_prefix(4);
      TDocCursor c(data, "list override table");
      const int32_t start = int32_t(c.Number(4));
      const uint32_t flags = c.Number(4);
      data = data.substr(c.Pos());
      // The low four bits give the level, limited to 8, bit 4 says that the start is replaced and
      // bit 5 that a whole level follows. Flags of 0x12 set a new start for level 2.
      TOverride o{start, std::min<int32_t>(int32_t(flags & 0xF), 8), (flags & 0x10) != 0, (flags & 0x20) != 0, {}};
      if (o.Formatting) o.Picture = ReadLevel(data, o.Format);
      levelOverrides.push_back(std::move(o));
    }
    size_t found = FTempLists.size();
    // Searching from the end lets the last definition win when two lists share an id.
    for (size_t t = FTempLists.size(); t-- > 0;)
      if (FTempListIds[t] == lfos[j].Lsid) {
        found = t;
        break;
      }
    // An unknown id is skipped here and not earlier, since its overrides had to be read to reach
    // those of the next entry.
    if (found == FTempLists.size()) continue;
    const bool anyStart = std::any_of(levelOverrides.begin(), levelOverrides.end(), [](const TOverride& o) { return o.StartAt; });
    // Entries for the same list can share one document list and so number on together. A replaced
    // start needs counting of its own, so such an entry goes on to get a separate list.
    if (!anyStart && RegisterListOverride(FContext, lfos[j].Lsid, int32_t(j))) continue;
    if (FDoc.ListCount() >= MaxLists) continue;
    auto list = std::make_unique<TAutoList>();
    // Works on a copy, because other entries may refer to the same definition and need it
    // unchanged.
    list->Assign(*FTempLists[found]);
    std::array<int32_t, 9> pictures = FTempListPictures[found];
    for (TOverride& o : levelOverrides) {
      TListLevel& level = list->Levels[size_t(o.Level)];
      if (o.Formatting) {
        // A replaced level brings its own start number, so the separate start value counts just
        // when no formatting is given.
        level = o.Format;
        pictures[size_t(o.Level)] = o.Picture;
      } else if (o.StartAt) {
        level.StartNumber = std::clamp(o.Start, 0, 32767);
      }
    }
    TAutoList& added = FDoc.AddList(std::move(list));
    for (int32_t l = 0; l < ListLevelCount; ++l)
      if (pictures[size_t(l)] >= 0) FPictureBullets.push_back({&added, l, pictures[size_t(l)]});
    FContext.FileLists.push_back({lfos[j].Lsid, &added, {int32_t(j)}});
  }
  // The lists carry their own definitions: the repair that joins old-style numbered
  // paragraphs into lists would flatten their levels and merge lists the file keeps apart.
  if (!FTempLists.empty()) FContext.ListsWithDefinitions = true;
  FTempLists.clear();
  FTempListIds.clear();
  FTempListPictures.clear();
}

}  // namespace tessarin
