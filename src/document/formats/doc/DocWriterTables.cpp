// The tables of the DOC writer around the text: font numbers and the font table, style
// numbers and the style sheet, the list tables, and the fields, bookmarks, notes and headers
// met while the text is written, with their position tables.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/formats/doc/TWordReader.h"
#include "document/formats/doc/TWordWriter.h"
#include "document/io/DocWriters.h"
#include "document/model/FieldInstructions.h"
#include "document/model/FieldResults.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "foundation/CodePages.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TTabManager.h"
#include "foundation/UndefValue.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace {

bool IsGivenNumber(int32_t value) { return value != UndefValue; }

// A range that finishes at offset 0 of a later paragraph takes nothing from that paragraph. From
// paragraph 3 to (7, 0) the last one is 6, to (7, 4) it is 7; a range that starts and finishes in
// paragraph 7 gives 7.
int32_t LastParOfRange(const TDocRange& range) {
  return range.Finish.Offset == 0 && range.Finish.Par > range.Start.Par ? range.Finish.Par - 1 : range.Finish.Par;
}

// Numbers 10 to 12 belong to the character styles WriteStyleSheet makes itself. NumberStyles gives
// out only 0 to 9 and 15 upwards, so no style of the document can take them.
constexpr int32_t FootnoteRefNumber = 11;
constexpr int32_t EndnoteRefNumber = 12;
constexpr int32_t DefaultParFontNumber = 10;
constexpr int32_t FirstUserStyleNumber = 15;
constexpr std::u16string_view PictureBulletsBookmark = u"_PictureBullets";
const std::string SpecOn("\x55\x08\x01", 3);      // sprmCFSpec 1
const std::string FieldHidden("\x02\x08\x01", 3);  // sprmCFFldVanish 1

// The length of the longest front of the list that holds only whole properties and is at
// most limit bytes long.
size_t WholePropertiesWithin(const std::string& list, size_t limit) {
  size_t at = 0;
  while (at < list.size()) {
    const int32_t left = int32_t(list.size() - at);
    const int32_t size = Word97SprmSize(reinterpret_cast<const uint8_t*>(list.data()) + at, left);
    // Stops at a property that is cut off by the list's end or would cross the limit. With
    // properties of 3, 4 and 6 bytes and a limit of 8 the result is 7.
    if (size > left || at + size_t(size) > limit) break;
    at += size_t(size);
  }
  return at;
}

void PutName(std::string& out, const std::u16string& name) {
  PutDocLe(out, uint32_t(name.size()), 2);
  for (char16_t ch : name) PutDocLe(out, ch, 2);
}

}  // namespace

// --- fonts ---

void TWordWriter::NumberFonts() {
  FFontTable.clear();
  FFontNumbers.clear();
  // Entries 0 and 1 are fixed for the Times and Symbol fonts. These names stand when there is no
  // font manager or it has no such font; otherwise they are replaced below.
  FFontTable.push_back({u"Times New Roman", 0});
  FFontTable.push_back({u"Symbol", 2});
  if (!FontManagerExists()) return;
  TFontManager& fonts = FontManager();
  // A copy, because the fonts of SYMBOL fields are marked in it and the settings must stay as they
  // came.
  std::vector<uint8_t> used = FSettings.UsedFonts;
  // A SYMBOL field shows its character in its own font, which no run may name.
  for (int32_t i = 0; i < FDoc.FieldCount(); ++i) {
    const TField& field = FDoc.Field(i);
    if (field.Class != FieldClass::Field || field.Type != FieldType::Symbol) continue;
    const TSymbolInstruction symbol = ParseSymbolInstruction(field.Instruction);
    if (symbol.Font.empty()) continue;
    const int32_t index = fonts.GetFontIndex(symbol.Font, 1, false);
    if (index >= 0) {
      // The marks may be fewer than the fonts, so the list is lengthened before the index is used.
      if (used.size() < size_t(fonts.FontCount())) used.resize(size_t(fonts.FontCount()), 0);
      used[size_t(index)] = 1;
    }
  }
  // -1 stands for a font without a number in the file.
  FFontNumbers.assign(size_t(fonts.FontCount()), -1);
  const auto faceOf = [&](int32_t index) { return AnsiToWide(fonts.Font(index).GetFaceName(fonts), 1252); };
  if (fonts.TimesIndex() >= 0 && fonts.TimesIndex() < fonts.FontCount()) {
    FFontNumbers[size_t(fonts.TimesIndex())] = 0;
    FFontTable[0] = {faceOf(fonts.TimesIndex()), fonts.Font(fonts.TimesIndex()).Charset};
  }
  if (fonts.SymbolIndex() >= 0 && fonts.SymbolIndex() < fonts.FontCount()) {
    FFontNumbers[size_t(fonts.SymbolIndex())] = 1;
    FFontTable[1] = {faceOf(fonts.SymbolIndex()), fonts.Font(fonts.SymbolIndex()).Charset};
  }
  for (int32_t i = 0; i < fonts.FontCount(); ++i) {
    // A font that already has a number is passed over, so Times and Symbol are not entered twice.
    // If fonts 4 and 9 are the other used ones, they get numbers 2 and 3.
    if (size_t(i) >= used.size() || !used[size_t(i)] || FFontNumbers[size_t(i)] >= 0) continue;
    FFontNumbers[size_t(i)] = int32_t(FFontTable.size());
    FFontTable.push_back({faceOf(i), fonts.Font(i).Charset});
  }
}

void TWordWriter::WriteFonts() {
  std::string out;
  PutDocLe(out, uint32_t(FFontTable.size()), 4);
  for (const auto& [fullName, charset] : FFontTable) {
    // The entry's length is one byte: a name stays within 107 characters.
    const std::u16string name = fullName.substr(0, 107);
    std::string entry(40, '\0');
    // The length leaves out its own byte: 39 further fixed bytes, the name and two bytes of
    // closing zero. A name of 5 characters gives 51, and one of 107 gives 255, the most a byte
    // holds.
    entry[0] = char(2 * name.size() + 41);
    entry[4] = char(charset);
    for (char16_t ch : name) PutDocLe(entry, ch, 2);
    PutDocLe(entry, 0, 2);
    out += entry;
  }
  PlaceTable(0x112, out);
}

// --- styles ---

void TWordWriter::NumberStyles() {
  // Built-in styles 0 to 9 keep their id as number, and the others are counted from 15 in list
  // order. The highest number starts at 12 so that the style sheet reaches the note reference
  // styles even in a document without styles of its own.
  const TStyleList& styles = FDoc.Styles();
  FStyleNumbers.assign(size_t(styles.Count()), 0);
  int32_t next = FirstUserStyleNumber;
  FMaxStyleNumber = EndnoteRefNumber;
  for (int32_t i = 0; i < styles.Count(); ++i) {
    const int32_t id = styles.Style(i).BuiltInId;
    const int32_t number = id >= 0 && id <= 9 ? id : next++;
    FStyleNumbers[size_t(i)] = number;
    FMaxStyleNumber = std::max(FMaxStyleNumber, number);
  }
}

void TWordWriter::WriteStyleSheet() {
  while (FTable.size() % 512) FTable += '\0';
  const TStyleList& styles = FDoc.Styles();
  // The sheet has at least 15 entries, used or not. Two user styles get 15 and 16 and make it 17.
  const int32_t cstd = std::max(15, FMaxStyleNumber + 1);
  std::string sheet;
  // The header's length without this field itself: six values of two bytes, then eight zero bytes,
  // make 20.
  PutDocLe(sheet, 20, 2);
  PutDocLe(sheet, uint32_t(cstd), 2);
  PutDocLe(sheet, 10, 2);
  PutDocLe(sheet, 1, 2);
  PutDocLe(sheet, 105, 2);
  PutDocLe(sheet, 15, 2);
  PutDocLe(sheet, 3, 2);
  PutDocLe(sheet, 0, 6);
  PutDocLe(sheet, 0, 2);

  // Appends one style record: fixed values, name, then the property lists. A paragraph style (sgc
  // 1) must come with a paragraph list and a character style (sgc 2) without one, because the
  // number of lists written into the record is derived from sgc alone.
  const auto putStd = [&](int32_t sti, int32_t sgc, int32_t base, int32_t nextNumber, const std::u16string& name,
                          const std::string* parList, const std::string& charList) {
    std::string std;
    PutDocLe(std, uint32_t(sti), 2);
    // The kind takes the low four bits and the base the twelve above, with 0xFFF for no base: a
    // paragraph style without base gives 0xFFF1, one based on style 0 gives 1.
    PutDocLe(std, uint32_t(sgc) + 16u * uint32_t(base < 0 ? 0xFFF : base), 2);
    // The style that follows shares its value with the number of property lists: a paragraph style
    // followed by style 15 gives 240 + 2 = 242.
    PutDocLe(std, 16u * uint32_t(nextNumber) + uint32_t(sgc == 2 ? 1 : 2), 2);
    PutDocLe(std, 0, 2);  // bchUpe, filled below
    PutDocLe(std, 0, 2);
    PutName(std, name);
    PutDocLe(std, 0, 2);
    if (parList) {
      // The lists start at even offsets. The filling byte counts in the record's size but not in
      // the length of the list before it.
      if (std.size() % 2) std += '\0';
      PutDocLe(std, uint32_t(parList->size()), 2);
      std += *parList;
    }
    if (std.size() % 2) std += '\0';
    PutDocLe(std, uint32_t(charList.size()), 2);
    std += charList;
    if (std.size() % 2) std += '\0';
    // The size is known only now, so it replaces the zero written at offset 6; the same value goes
    // in front of the record.
    std.replace(6, 2, std::string{char(std.size() & 0xFF), char(std.size() >> 8 & 0xFF)});
    PutDocLe(sheet, uint32_t(std.size()), 2);
    sheet += std;
  };

  // A reader finds a style by its place in the sheet, so one entry is written for every number
  // below cstd, in order.
  for (int32_t istd = 0; istd < cstd; ++istd) {
    if (istd == DefaultParFontNumber) {
      putStd(65 | 0x4000, 2, -1, DefaultParFontNumber, u"Default Paragraph Font", nullptr, std::string());
      continue;
    }
    if (istd == FootnoteRefNumber || istd == EndnoteRefNumber) {
      TCharFormat own = istd == FootnoteRefNumber ? FDoc.FootnoteRefFormat() : FDoc.EndnoteRefFormat();
      // The record defines a character style by its properties and must not name another one among
      // them.
      own[CharValue::CharStyle] = UndefValue;
      putStd((istd == FootnoteRefNumber ? 38 : 42) | 0x4000, 2, DefaultParFontNumber, istd,
             istd == FootnoteRefNumber ? u"Footnote Reference" : u"Endnote Reference", nullptr, CharList(own));
      continue;
    }
    // Styles that share a built-in id share a number too; searching from the end lets the last of
    // them fill the entry.
    int32_t found = -1;
    for (int32_t i = styles.Count() - 1; i >= 0 && found < 0; --i)
      if (FStyleNumbers[size_t(i)] == istd) found = i;
    if (found < 0 && istd == 0) {
      // A document without styles still gets its Normal style, so that a reader starts its
      // runs from the fonts and size the writer compared them with.
      TCharFormat defaults = UndefCharFormat();
      defaults[CharValue::Font] = DefCharFormat()[CharValue::Font];
      defaults[CharValue::Size] = 20;
      // Two zero bytes are style number 0 with no paragraph properties after it.
      const std::string parList(2, '\0');
      putStd(0x4000, 1, -1, 0, u"Normal", &parList, CharList(defaults));
      continue;
    }
    if (found < 0) {
      if (sheet.size() % 2) sheet += '\0';
      // A number without a style still takes an entry, of length 0; without it the styles that
      // follow would move to lower numbers.
      PutDocLe(sheet, 0, 2);
      continue;
    }
    const TStyle& style = styles.Style(found);
    // A style that names itself or an index outside the list as its base is written as one without
    // base.
    const bool hasBase = style.BaseIndex >= 0 && style.BaseIndex < styles.Count() && style.BaseIndex != found;
    TCharFormat chars;
    TParFormat pars;
    // The style and its base are both resolved in full, and what they have in common is then
    // cleared, so that the record holds only the differences. With size 28 over a base of 20 the
    // size stays; with 20 over 20 it goes.
    style.GetEffectiveFormat(&chars, &pars, EffectiveFlag::DifferencesOnly | EffectiveFlag::KeepLanguage);
    TCharFormat charReference;
    TParFormat parReference;
    if (hasBase) {
      styles.Style(style.BaseIndex).GetEffectiveFormat(&charReference, &parReference,
                                                        EffectiveFlag::DifferencesOnly | EffectiveFlag::KeepLanguage);
    } else {
      // A style without base states its indents, alignment, font and size whatever they are.
      charReference = DefCharFormat();
      // An undefined reference value equals no given one, so the comparison cannot clear the
      // style's font and size. The paragraph values below are left undefined for the same reason.
      charReference[CharValue::Font] = UndefValue;
      charReference[CharValue::Size] = UndefValue;
      charReference[CharValue::Language] = 0;
      parReference = DefParFormat();
      for (int32_t v : {ParValue::FirstIndent, ParValue::LeftIndent, ParValue::RightIndent, ParValue::Alignment,
                        ParValue::WidowControl})
        parReference[v] = UndefValue;
    }
    ClearSameCharValues(chars, charReference);
    chars[CharValue::CharStyle] = UndefValue;
    ClearSameParValues(pars, parReference);
    // The comparison may have cleared a list that the base uses too; a list the style itself names
    // is put back together with its level.
    if (IsGivenNumber(style.ParFormat[ParValue::AutoList])) {
      pars[ParValue::AutoList] = style.ParFormat[ParValue::AutoList];
      pars[ParValue::ListLevel] = style.ParFormat[ParValue::ListLevel];
    }
    // "No list" is said only against a base that has one.
    if (pars[ParValue::AutoList] == 0 && hasBase && IsGivenNumber(parReference[ParValue::AutoList]) &&
        parReference[ParValue::AutoList] != 0)
      pars[ParValue::AutoList] = -1;
    pars[ParValue::Style] = found;
    pars[ParValue::Table] = UndefValue;
    const std::string parList = ParList(pars, true, true, found, true);
    const int32_t id = style.BuiltInId;
    // The built-in id is kept apart from the number in the sheet: a style with id 31 is numbered
    // from 15 on but still written as 0x401F. A style without an id up to 90 gets 4094.
    const int32_t sti = id >= 0 && id <= 90 ? (id | 0x4000) : 4094;
    // A style without a valid next style is followed by itself.
    const int32_t next = style.NextIndex >= 0 && style.NextIndex < styles.Count() ? StyleNumber(style.NextIndex) : istd;
    putStd(sti, 1, hasBase ? StyleNumber(style.BaseIndex) : -1, next, AnsiToWide(style.Name, 1252), &parList, CharList(chars));
  }
  const uint32_t at = uint32_t(FTable.size());
  SetFib(0xA2, at);
  SetFib(0xA6, uint32_t(sheet.size()));
  FTable += sheet;
}

// --- lists ---

std::string TWordWriter::LevelRecord(const TListLevel& level) const {
  // The level belongs to a list and not to a paragraph, so its references to a style, a list and a
  // table are taken out before the properties are written.
  TParFormat parValues = level.ParFormat;
  parValues[ParValue::Style] = UndefValue;
  parValues[ParValue::AutoList] = UndefValue;
  parValues[ParValue::ListLevel] = UndefValue;
  parValues[ParValue::Table] = UndefValue;
  std::string papx = ParList(parValues, false, false, -1, false);
  const int32_t tabs = level.ParFormat[ParValue::TabTable];
  // The tab stops are written here from the tab manager's table. An index that the manager does
  // not have leaves the level without tabs.
  if (IsGivenNumber(tabs) && TabManagerExists() && tabs >= 0 && tabs < TabManager().TableCount()) {
    const TTabTable& table = TabManager().Table(tabs);
    const int32_t count = std::min(table.Count(), 50);
    if (count > 0) {
      std::string operand;
      // No tab is deleted, hence the 0; then come the count, the positions and one byte per tab.
      // At 50 tabs the operand is 2 + 100 + 50 = 152 bytes, which its one-byte length can hold.
      operand += char(0);
      operand += char(count);
      for (int32_t k = 0; k < count; ++k) PutDocLe(operand, uint32_t(TabPosition(table.Tab(k))), 2);
      for (int32_t k = 0; k < count; ++k) {
        const TTabStopInfo info = UnpackTabStop(table.Tab(k));
        // The kind takes the low three bits and the leader the next three: kind 2 with leader 1
        // gives 2 + 8 = 10.
        operand += char((info.Kind & 7) | (info.Leader & 7) << 3);
      }
      PutDocSprm(papx, 0xC615);
      papx += char(operand.size());
      papx += operand;
    }
  }
  TCharFormat number = level.NumberFormat;
  number[CharValue::CharStyle] = UndefValue;
  std::string chpx = CharList(number);
  // Found by the level's address, so CollectPictureBullets must have run before and the caller
  // must pass the document's own level, not a copy.
  const auto bullet = FPictureBulletNumbers.find(&level);
  const bool picture = bullet != FPictureBulletNumbers.end();
  PutDocSprm(chpx, 0x6887);
  PutDocLe(chpx, picture ? uint32_t(bullet->second) : 0, 4);
  PutDocSprm(chpx, 0x4888);
  PutDocLe(chpx, picture ? 1 : 0, 2);
  // The record gives each list's length in one byte; a longer list loses whole properties from
  // its end, never a property's tail.
  papx.resize(WholePropertiesWithin(papx, 255));
  chpx.resize(WholePropertiesWithin(chpx, 255));

  std::string out(28, '\0');
  const uint32_t start = uint32_t(level.StartNumber);
  for (int32_t b = 0; b < 4; ++b) out[size_t(b)] = char(start >> (8 * b) & 0xFF);
  out[4] = char(level.NumberKind);
  // Alignment in the low two bits, then one bit for legal numbering and one for no restart:
  // alignment 1 with legal numbering gives 5.
  out[5] = char((level.NumberAlignment & 3) + (level.LegalNumbering ? 4 : 0) + (level.NoRestart ? 8 : 0));
  const std::string numbers = BuildLevelNumbers(level.LevelText);
  // Nine bytes at most, at offsets 6 to 14; a tenth would run into the follow character at 15.
  // Places without a number stay 0.
  for (size_t k = 0; k < numbers.size() && k < 9; ++k) out[6 + k] = numbers[k];
  out[15] = char(level.FollowChar);
  // The lengths stand with the character list first, while the lists themselves follow with the
  // paragraph list first.
  out[24] = char(chpx.size());
  out[25] = char(papx.size());
  out += papx;
  out += chpx;
  const std::u16string text = level.LevelText.substr(0, 255);
  PutName(out, text);
  return out;
}

// Gives the picture bullets of the used lists their numbers from 0. AddHiddenBookmarks goes
// through FPictureBullets in the same order when it writes the pictures, and LevelRecord looks the
// numbers up, so both depend on this having run.
void TWordWriter::CollectPictureBullets() {
  FPictureBullets.clear();
  FPictureBulletNumbers.clear();
  for (int32_t i = 0; i < FDoc.ListCount() && size_t(i) < FSettings.ListNumbers.size(); ++i) {
    if (FSettings.ListNumbers[size_t(i)] <= 0) continue;
    const TAutoList& list = FDoc.List(i);
    for (int32_t l = 0; l < list.LevelsInUse(); ++l) {
      const TListLevel& level = list.Levels[size_t(l)];
      if (!level.PictureBullet) continue;
      FPictureBulletNumbers[&level] = int32_t(FPictureBullets.size());
      FPictureBullets.push_back(level.PictureBullet);
    }
  }
}

void TWordWriter::WriteLists() {
  std::vector<int32_t> used;
  for (int32_t i = 0; i < FDoc.ListCount() && size_t(i) < FSettings.ListNumbers.size(); ++i)
    if (FSettings.ListNumbers[size_t(i)] > 0) used.push_back(i);
  // Without a used list none of the three tables is placed.
  if (used.empty()) return;
  std::string lists;
  PutDocLe(lists, uint32_t(used.size()), 2);
  for (int32_t i : used) {
    std::string lstf(28, '\0');
    // The list's id in the file is its number moved up by 0xFFFF, so list 1 becomes 65536. The
    // table of list uses below must form the same id, as it refers to the list by it.
    const uint32_t lsid = uint32_t(FSettings.ListNumbers[size_t(i)]) + 0xFFFF;
    for (int32_t b = 0; b < 4; ++b) lstf[size_t(b)] = char(lsid >> (8 * b) & 0xFF);
    for (int32_t k = 0; k < 9; ++k) {
      // The value 0x0FFF in each of the nine places says that no style is linked to that level.
      lstf[size_t(8 + 2 * k)] = char(0xFF);
      lstf[size_t(9 + 2 * k)] = char(0x0F);
    }
    lstf[26] = FDoc.List(i).LevelsInUse() == 1 ? 1 : 0;
    lists += lstf;
  }
  // The level records follow after the fixed parts of the lists and carry no list id, so they must
  // come in the same list order.
  for (int32_t i : used) {
    const TAutoList& list = FDoc.List(i);
    for (int32_t l = 0; l < list.LevelsInUse(); ++l) lists += LevelRecord(list.Levels[size_t(l)]);
  }
  PlaceTable(0x2E2, lists);

  std::string lfos;
  PutDocLe(lfos, uint32_t(used.size()), 4);
  // Sixteen bytes per used list: its id and twelve zeros. The four bytes of 0xFF for each list
  // come only after the last of these.
  for (int32_t i : used) {
    PutDocLe(lfos, uint32_t(FSettings.ListNumbers[size_t(i)]) + 0xFFFF, 4);
    PutDocLe(lfos, 0, 12);
  }
  for (size_t k = 0; k < used.size(); ++k) PutDocLe(lfos, 0xFFFFFFFFu, 4);
  PlaceTable(0x2EA, lfos);

  std::string names;
  PutDocLe(names, 0xFFFF, 2);
  PutDocLe(names, uint32_t(used.size()), 2);
  PutDocLe(names, 0, 2);
  // An empty name per list, to keep the count given above.
  for (size_t k = 0; k < used.size(); ++k) PutDocLe(names, 0, 2);
  PlaceTable(0x372, names);
}

// --- fields, bookmarks and notes ---

void TWordWriter::FieldStart(TField& field) {
  switch (field.Class) {
    case FieldClass::Field: {
      const bool indexEntry = field.IsIndexEntry();
      std::vector<TDocFieldEntry>& table = FFields[size_t(FStory)];
      // Taken before the mark is written, so the entry gives the position of the mark itself,
      // counted from the start of its story. An index entry gets no table entry and no separator,
      // and its marks are hidden.
      if (!indexEntry) table.push_back({Cp() - FStoryBase, 0x13, field.Type});
      WriteMarkedChar(19, FFormat, (indexEntry ? FieldHidden : std::string()) + SpecOn);
      UseRun(FFormat, std::string());
      PutWide(u" " + field.Instruction + u" ");
      if (!indexEntry) {
        CloseRun();
        // The low five bits are the mark's character: 0x94 & 0x1F is 20, and the end's 0x95 gives
        // 21.
        table.push_back({Cp() - FStoryBase, 0x94, 0xFF});
        WriteMarkedChar(20, FFormat, SpecOn);
      }
      FOpen.push_back(&field);
      break;
    }
    case FieldClass::Bookmark:
      // Positions count through all stories, so notes and headers keep their bookmarks too.
      if (field.Flags & FieldFlags::Internal) return;
      // A run ends at every bookmark edge: readers look for bookmark positions between runs.
      CloseRun();
      // The end stays -1 until FieldEnd meets the same field.
      FBookmarks.push_back({field.Instruction.substr(0, 255), Cp(), -1, &field});
      FOpen.push_back(&field);
      break;
    case FieldClass::NoteReference: {
      // Only the main text may refer to notes; a reference met in another story is passed over,
      // its end included.
      if (FStory != 0) return;
      const bool endnote = field.NoteText && field.NoteText->NoteType == 1;
      TDocNoteTables& notes = FNotes[endnote ? 1 : 0];
      // The three lists grow together, one entry per reference. WriteNoteStory writes the texts in
      // this order, and that order is what ties a text to its reference.
      notes.RefCps.push_back(Cp());
      notes.Frds.push_back((field.Flags & FieldFlags::AutoNumbered) ? 1 : 0);
      notes.Texts.push_back(field.NoteText);
      CloseRun();
      // Holds until FieldEnd sets it back to 0: 1 while inside a footnote's mark, 2 inside an
      // endnote's.
      FNoteMark = endnote ? 2 : 1;
      FOpen.push_back(&field);
      break;
    }
    case FieldClass::NoteMark:
      CloseRun();
      // In the note's own text the kind follows from the story being written: 2 is the endnotes.
      FNoteMark = FStory == 2 ? 2 : 1;
      FOpen.push_back(&field);
      break;
    default: break;
  }
}

void TWordWriter::FieldEnd(TField& field) {
  const auto found = std::find(FOpen.begin(), FOpen.end(), &field);
  if (found == FOpen.end()) return;
  FOpen.erase(found);
  switch (field.Class) {
    case FieldClass::Bookmark:
      for (TBookmarkOut& bookmark : FBookmarks)
        if (bookmark.Field == &field && bookmark.EndIndex < 0) {
          CloseRun();
          // Ends are numbered in the order they are met, which is not that of the starts. If A
          // opens before B and B closes first, B gets end 0 and A end 1.
          bookmark.EndIndex = int32_t(FBookmarkEnds.size());
          FBookmarkEnds.push_back(Cp());
          break;
        }
      break;
    case FieldClass::NoteReference:
    case FieldClass::NoteMark:
      CloseRun();
      FNoteMark = 0;
      break;
    case FieldClass::Field: {
      CloseRun();
      const bool indexEntry = field.IsIndexEntry();
      if (!indexEntry) FFields[size_t(FStory)].push_back({Cp() - FStoryBase, 0x95, 0x80});
      WriteMarkedChar(21, FFormat, SpecOn + (indexEntry ? FieldHidden : std::string()));
      break;
    }
    default: break;
  }
}

// Ends what is still open, the last opened first. The size check makes sure that the loop moves on
// even if FieldEnd takes nothing off.
void TWordWriter::CloseOpenFields() {
  while (!FOpen.empty()) {
    const size_t before = FOpen.size();
    FieldEnd(*FOpen.back());
    if (FOpen.size() == before) FOpen.pop_back();
  }
}

// Writes an empty paragraph in style 0 for a place that needs a mark but has no paragraph of the
// document to take it from. Its paragraph run is added at once, and the next one starts behind it.
void TWordWriter::WriteStoryMark() {
  FParStyle = 0;
  UseRun(StyleCharReference(0), std::string());
  PutChar(13);
  CloseRun();
  AddParRun(FParRunStart, Fc(), std::string(2, '\0'));
  FParRunStart = Fc();
}

// Writes the texts gathered by FieldStart, so the main text must have been written first. Without
// notes there is no story and its length is left alone.
void TWordWriter::WriteNoteStory(bool endnotes) {
  TDocNoteTables& notes = FNotes[endnotes ? 1 : 0];
  if (notes.Texts.empty()) return;
  FStory = endnotes ? 2 : 1;
  FStoryBase = Cp();
  ++FStoryDepth;
  int32_t lastPar = -1;
  for (TField* text : notes.Texts) {
    // Recorded before the check, so that a note whose text is missing still has its position and
    // the later texts stay with their references.
    notes.TextCps.push_back(Cp() - FStoryBase);
    if (!text || text->Range.Start.Par < 0 || text->Range.Start.Par >= FDoc.ParCount()) continue;
    WriteRange(text->Range);
    lastPar = std::min(LastParOfRange(text->Range), FDoc.ParCount() - 1);
  }
  // Taken before the closing paragraph mark, which the story's length then adds. Notes of 10 and
  // 15 characters start at 0 and 10, the count is 25 and the length 26.
  const int32_t count = Cp() - FStoryBase;
  notes.TextCps.push_back(count);
  if (lastPar >= 0) ExtraParagraphMark(lastPar);
  else WriteStoryMark();
  notes.TextCps.push_back(count + 3);
  (endnotes ? FCcpEdn : FCcpFtn) = count + 1;
  --FStoryDepth;
  FStory = 0;
  FStoryBase = 0;
}

void TWordWriter::WriteHeaderStory() {
  const TDocRange& range = FSettings.Range;
  // A selection made inside a header or footer is written as main text and brings no headers of
  // its own.
  if (FSettings.SelectionSave && FDoc.EditedHeaderFooter()) return;
  if (FDoc.ParCount() == 0 || FDoc.SectionCount() == 0) return;
  const int32_t firstPar = std::clamp(range.Start.Par, 0, FDoc.ParCount() - 1);
  const int32_t lastPar = std::clamp(LastParOfRange(range), firstPar, FDoc.ParCount() - 1);
  if (FDoc.StoryOfPar(firstPar) != Story::Main || FDoc.StoryOfPar(lastPar) != Story::Main) return;
  const int32_t firstSection = FDoc.SectionOfPar(firstPar).Index();
  const int32_t lastSection = FDoc.SectionOfPar(lastPar).Index();
  // Gives the area to write for a slot, or null to leave it out. It serves both the test whether
  // the story is needed and the writing, so the two cannot disagree.
  const auto slotArea = [&](const TSection& section, int32_t slot) -> TField* {
    TField* area = section.HeaderFooter[size_t(slot)];
    if (!area || !RangeReachesSectionEnd(section, range)) return nullptr;
    if (area->Range.Start.Par < 0 || area->Range.Start.Par >= FDoc.ParCount()) return nullptr;
    if (IsSingleEmptyParagraph(FDoc, area->Range) && !(range.Finish.Par < section.LastPar())) return nullptr;
    return area;
  };
  const uint8_t separators = FDoc.NoteSeparators();
  // With both separator bits set the separators need no text of their own, and the story is then
  // written only for the sake of a header or footer.
  bool needed = (separators & 3) != 3;
  for (int32_t s = firstSection; s <= lastSection && !needed; ++s)
    for (int32_t slot = 0; slot < HeaderFooterSlot::Count && !needed; ++slot)
      if (slotArea(FDoc.Section(s), slot)) needed = true;
  if (!needed) return;

  FStory = 3;
  FStoryBase = Cp();
  ++FStoryDepth;
  const auto count = [&] { return Cp() - FStoryBase; };
  // Six separator entries come before the headers, three for each bit. A clear bit gives its
  // entries two empty paragraphs, a set bit leaves them without length: with only bit 0 set the
  // positions are 0, 0, 0, 0, 2, 4, and 6 follows as the end.
  for (int32_t i = 0; i < 6; ++i) {
    FHeaderCps.push_back(count());
    const bool empty = i < 3 ? (separators & 1) == 0 : (separators & 2) == 0;
    if (empty) {
      WriteStoryMark();
      WriteStoryMark();
    }
  }
  FHeaderCps.push_back(count());
  // The order of the slots within a section in the file; a reader tells them apart by place alone.
  static constexpr int32_t order[6] = {HeaderFooterSlot::EvenHeader, HeaderFooterSlot::OddHeader,
                                       HeaderFooterSlot::EvenFooter, HeaderFooterSlot::OddFooter,
                                       HeaderFooterSlot::FirstHeader, HeaderFooterSlot::FirstFooter};
  int32_t storyLast = -1;
  for (int32_t s = firstSection; s <= lastSection; ++s)
    for (int32_t slot : order) {
      if (TField* area = slotArea(FDoc.Section(s), slot)) {
        WriteRange(area->Range);
        const int32_t last = std::min(LastParOfRange(area->Range), FDoc.ParCount() - 1);
        ExtraParagraphMark(last);
        storyLast = last;
      }
      // Added for a slot without an area too, which gives it length 0 and keeps six entries per
      // section.
      FHeaderCps.push_back(count());
    }
  // The last mark is not part of this count, but it is in the story's length and in the closing
  // position.
  const int32_t total = count();
  if (storyLast >= 0) ExtraParagraphMark(storyLast);
  else WriteStoryMark();
  FHeaderCps.push_back(total + 1);
  FCcpHdd = total + 1;
  --FStoryDepth;
  FStory = 0;
  FStoryBase = 0;
}

// Needs the lengths of the stories and therefore has to run after they are written. Three
// references make four positions of 4 bytes and three marks of 2, 22 bytes in all.
void TWordWriter::WriteNoteTables() {
  const uint32_t after = uint32_t(FCcpText + FCcpFtn + FCcpHdd + 1);
  for (int32_t kind = 0; kind < 2; ++kind) {
    const TDocNoteTables& notes = FNotes[size_t(kind)];
    if (notes.RefCps.empty()) continue;
    std::string refs;
    for (int32_t cp : notes.RefCps) PutDocLe(refs, uint32_t(cp), 4);
    PutDocLe(refs, after, 4);
    for (uint16_t frd : notes.Frds) PutDocLe(refs, frd, 2);
    PlaceTable(kind == 0 ? 0xAA : 0x20A, refs);
    std::string texts;
    for (int32_t cp : notes.TextCps) PutDocLe(texts, uint32_t(cp), 4);
    PlaceTable(kind == 0 ? 0xB2 : 0x212, texts);
  }
}

void TWordWriter::AddHiddenBookmarks() {
  const bool copy = (FSettings.Flags & SaveFlag::Copy) != 0;
  // A document that already has a bookmark of this name keeps that one, and no second is added.
  const auto unused = [this](const std::u16string& name) {
    for (int32_t i = 0; i < FDoc.FieldCount(); ++i) {
      const TField& field = FDoc.Field(i);
      if (field.Class == FieldClass::Bookmark && field.Instruction == name) return false;
    }
    return true;
  };
  // A bookmark without length: start and end are the same position, so it needs no FieldEnd.
  const auto add = [this](std::u16string name) {
    FBookmarks.push_back({std::move(name), Cp(), int32_t(FBookmarkEnds.size()), nullptr});
    FBookmarkEnds.push_back(Cp());
  };
  // The lists' bullet pictures have no place of their own in the file: they go, hidden, into
  // a bookmark at the text's start, which the reader takes out again.
  if (!FPictureBullets.empty()) {
    // The pictures stand in front of the first written paragraph and so take its style, or style 0
    // if it has no valid one.
    const int32_t first = std::clamp(FSettings.Range.Start.Par, 0, std::max(FDoc.ParCount() - 1, 0));
    if (FDoc.ParCount() > 0) {
      const TParFormat& format = FDoc.Par(first).Format();
      const int32_t style = format[ParValue::Style];
      FParStyle = IsGivenNumber(style) && style >= 0 && style < FDoc.Styles().Count() ? style : 0;
    }
    FFormat = StyleCharReference(FParStyle);
    CloseRun();
    const size_t index = FBookmarks.size();
    FBookmarks.push_back({std::u16string(PictureBulletsBookmark), Cp(), -1, nullptr});
    for (TDocObject* picture : FPictureBullets) WritePicture(*picture, true);
    CloseRun();
    // Reached by index, which stays good if the list of bookmarks moves in memory.
    FBookmarks[index].EndIndex = int32_t(FBookmarkEnds.size());
    FBookmarkEnds.push_back(Cp());
  }
  const TDocPos& caret = FSettings.Caret;
  // A safe copy keeps the caret whatever the option says, while an ordinary copy does not follow
  // the option. A caret at the very start is not written. Paragraph 12, offset 5 gives the name
  // _CursorPos_12_5.
  if ((FSettings.SafeCopy || FSettings.VizariVeva || (FSettings.SaveCursorOption && !copy)) &&
      (caret.Par != 0 || caret.Offset != 0)) {
    const std::u16string name = u"_CursorPos_" + Utf8ToWide(std::to_string(caret.Par) + "_" + std::to_string(caret.Offset));
    if (unused(name)) add(name);
  }
  // A reached target is over: the document is saved without it.
  const TDocFileSettings& file = FDoc.FileSettings();
  // A progress of INT32_MAX marks the target as reached. An ordinary copy goes without the target,
  // but one that is also a safe, backup or automatic save has it.
  if (file.WritingTarget != 0 && file.WritingTargetProgress != INT32_MAX &&
      (!copy || FSettings.SafeCopy || FSettings.BackupCopy || FSettings.AutomaticSave || FSettings.VizariVeva)) {
    const std::u16string name =
        u"_WritingTarget_" + Utf8ToWide(std::to_string(file.WritingTargetKind) + "_" + std::to_string(file.WritingTarget) +
                                        "_" + std::to_string(file.WritingTargetRelativeTo));
    if (unused(name)) add(name);
  }
}

void TWordWriter::WriteBookmarks() {
  if (FBookmarks.empty()) return;
  // The end of the last story, which closes both position tables; the four lengths must be final
  // by now.
  const uint32_t final = uint32_t(FCcpText + FCcpFtn + FCcpHdd + FCcpEdn);
  std::string names;
  PutDocLe(names, 0xFFFF, 2);
  PutDocLe(names, uint32_t(FBookmarks.size()), 2);
  PutDocLe(names, 0, 2);
  for (const TBookmarkOut& bookmark : FBookmarks) PutName(names, bookmark.Name);
  PlaceTable(0x142, names);
  std::string starts;
  for (const TBookmarkOut& bookmark : FBookmarks) PutDocLe(starts, uint32_t(bookmark.Start), 4);
  PutDocLe(starts, final, 4);
  // Names, starts and these entries share one order, and the entry's first value leads to the
  // bookmark's end in the third table. A bookmark that was not closed has no end there and gets
  // 0xFFFF.
  for (const TBookmarkOut& bookmark : FBookmarks) {
    PutDocLe(starts, uint32_t(bookmark.EndIndex < 0 ? 0xFFFF : bookmark.EndIndex), 2);
    PutDocLe(starts, 0, 2);
  }
  PlaceTable(0x14A, starts);
  std::string ends;
  for (int32_t cp : FBookmarkEnds) PutDocLe(ends, uint32_t(cp), 4);
  PutDocLe(ends, final, 4);
  PlaceTable(0x152, ends);
}

void TWordWriter::WriteFieldTables() {
  // Main text, header story, footnotes, endnotes, in that order.
  const struct {
    int32_t Story;
    int32_t Length;
    int32_t Fib;
  } tables[] = {{0, FCcpText, 0x11A}, {3, FCcpHdd, 0x122}, {1, FCcpFtn, 0x12A}, {2, FCcpEdn, 0x21A}};
  // Positions count within the story, so the closing one is the story's length. A field with its
  // start, separator and end takes four positions of 4 bytes and three entries of 2, 22 bytes; a
  // story without fields gets no table.
  for (const auto& t : tables) {
    const std::vector<TDocFieldEntry>& entries = FFields[size_t(t.Story)];
    if (entries.empty()) continue;
    std::string out;
    for (const TDocFieldEntry& e : entries) PutDocLe(out, uint32_t(e.Cp), 4);
    PutDocLe(out, uint32_t(t.Length), 4);
    for (const TDocFieldEntry& e : entries) {
      out += char(e.Ch);
      out += char(e.Flt);
    }
    PlaceTable(t.Fib, out);
  }
}

}  // namespace tessarin
