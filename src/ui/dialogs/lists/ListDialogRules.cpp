/*
 * Applies the list dialog's editing rules directly to level records and their texts. In a level
 * text, a unit whose value is a level index from 0 to 8 stands for that level's number, and the
 * other units are plain characters. Some functions return true when an edit also changed the
 * number style, so the dialog can bring its controls into line.
 */
#include "ui/dialogs/lists/ListDialogRules.h"

#include <algorithm>

#include "document/editing/ListNumbering.h"
#include "document/layout/CharClasses.h"
#include "foundation/FormatRecords.h"
#include "foundation/UndefValue.h"

namespace tessarin {

namespace {

std::u16string Latin1(const std::string& text) {
  std::u16string result;
  // Going through uint8_t stops sign extension: byte 0xE9 becomes U+00E9, not U+FFE9.
  for (char c : text) result.push_back(char16_t(uint8_t(c)));
  return result;
}

// The separator class is looked up by byte, so units above 255 count as no separator.
bool IsSeparator(char16_t unit) { return unit <= 255 && InClass(WordSeparators(), uint8_t(unit)); }

}  // namespace

const std::array<uint32_t, ListLevelCount> PlaceholderColors = {0xC0C0C0, 0x00FFFF, 0x00FF00, 0xFF80FF, 0xFF99CC,
                                                                 0xFFCC99, 0x00A6FF, 0x00CC99, 0x99CCFF};

std::vector<TNumberStyleItem> NumberStyleItems(int32_t language) {
  std::vector<TNumberStyleItem> items = {{u"(None)", NoNumberKind},   {u"1, 2, 3, ...", 0}, {u"I, II, III, ...", 1},
                                         {u"i, ii, iii, ...", 2},     {u"A, B, C, ...", 3}, {u"a, b, c, ...", 4}};
  for (int32_t kind : {5, 6, 7}) {
    std::u16string text;
    // Formats 1 to 3 in the given language, so the item shows the words the list itself would use.
    for (int32_t n = 1; n <= 3; ++n) text += Latin1(FormatListNumber(language, n, kind)) + u", ";
    items.push_back({text + u"...", kind});
  }
  items.push_back({u"01, 02, 03, ...", 22});
  return items;
}

int32_t NumberStyleIndex(const std::vector<TNumberStyleItem>& items, int32_t kind) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].Kind == kind) return int32_t(i);
  return -1;
}

int32_t StartAtMinimum(int32_t kind) { return kind >= 1 && kind <= 7 ? 1 : 0; }

bool HasPlaceholder(const std::u16string& text, int32_t level) {
  return text.find(char16_t(level)) != std::u16string::npos;
}

void RemovePlaceholder(std::u16string& text, int32_t level, int32_t* caret) {
  // Runs backwards so that erasing does not shift units still to be visited. With copies at 1 and
  // 3 and the caret at 4, the caret goes to 3 and then to 2.
  for (size_t i = text.size(); i-- > 0;) {
    if (text[i] != char16_t(level)) continue;
    text.erase(i, 1);
    if (caret && int32_t(i) < *caret) --*caret;
  }
}

void InsertOwnPlaceholder(std::u16string& text, int32_t level) {
  if (HasPlaceholder(text, level)) return;
  const char16_t own = char16_t(level);
  if (!text.empty()) {
    const char16_t last = text.back();
    // Units 0 to 8 are level numbers, so a closing mark must be 9 or above. ")" becomes "1)",
    // while "a." becomes "a.1".
    const bool closing = last >= 9 && IsSeparator(last);
    const bool alone = text.size() == 1;
    const bool afterMark = !alone && IsSeparator(text[text.size() - 2]);
    if (closing && (alone || afterMark)) {
      text.insert(text.size() - 1, 1, own);
      return;
    }
  }
  text.push_back(own);
}

void ChooseNumberKind(TListLevel& record, int32_t level, int32_t kind) {
  record.NumberKind = kind;
  if (kind == NoNumberKind) RemovePlaceholder(record.LevelText, level);
  else InsertOwnPlaceholder(record.LevelText, level);
  // A start of 0 carried over from "1, 2, 3, ..." rises to 1 for a Roman or letter style; higher
  // starts stay.
  if (kind != NoNumberKind && record.StartNumber < StartAtMinimum(kind)) record.StartNumber = StartAtMinimum(kind);
}

bool TakeLevelText(TListLevel& record, int32_t level, const std::u16string& text) {
  record.LevelText = text;
  if (HasPlaceholder(text, level) || record.NumberKind == NoNumberKind) return false;
  record.NumberKind = NoNumberKind;
  return true;
}

bool InsertLevelNumber(TListLevel& record, int32_t level, int32_t numberLevel, int32_t& caret) {
  // Passing the caret keeps it at the same place in the text. Moving unit 0 to the end of a
  // three-unit text takes the caret from 3 to 2 and, after the insertion, back to 3.
  RemovePlaceholder(record.LevelText, numberLevel, &caret);
  caret = std::clamp(caret, 0, int32_t(record.LevelText.size()));
  record.LevelText.insert(size_t(caret), 1, char16_t(numberLevel));
  ++caret;
  if (HasPlaceholder(record.LevelText, level) && record.NumberKind == NoNumberKind) {
    record.NumberKind = 0;
    return true;
  }
  return false;
}

void FillUnsetIndents(TListLevel& record) {
  for (int32_t value : {ParValue::FirstIndent, ParValue::LeftIndent})
    if (record.ParFormat[size_t(value)] == UndefValue) record.ParFormat[size_t(value)] = 0;
}

// The first-line indent is relative to the left indent: 720 and -360 put the number at 360. Unset
// values count as 0.
int32_t NumberPosition(const TListLevel& record) {
  const int32_t left = record.ParFormat[ParValue::LeftIndent] == UndefValue ? 0 : record.ParFormat[ParValue::LeftIndent];
  const int32_t first = record.ParFormat[ParValue::FirstIndent];
  return first == UndefValue ? left : left + first;
}

void SetTextIndent(TListLevel& record, int32_t left) {
  // Read before the left indent changes. Moving the text from 720 to 1080 turns a first indent of
  // -360 into -720, and the number stays at 360.
  const int32_t position = NumberPosition(record);
  record.ParFormat[ParValue::LeftIndent] = left;
  record.ParFormat[ParValue::FirstIndent] = position - left;
}

void SetNumberPosition(TListLevel& record, int32_t position) {
  // An unset left indent must become 0 first, or its marker value would enter the subtraction.
  FillUnsetIndents(record);
  record.ParFormat[ParValue::FirstIndent] = position - record.ParFormat[ParValue::LeftIndent];
}

void TLevelMemory::Remember(const TAutoList& list) {
  // Lists that do not use all nine levels leave the memory alone. For each level just the set of
  // its kind is overwritten.
  if (list.LevelsInUse() != ListLevelCount) return;
  for (int32_t level = 0; level < ListLevelCount; ++level) {
    const TListLevel& record = list.Levels[size_t(level)];
    (IsBulletKind(record.NumberKind) ? Bullets : Numbers)[size_t(level)] = record;
  }
}

void SwitchLevelKind(TAutoList& list, int32_t level, bool toBullet, TLevelMemory& memory) {
  TListLevel& record = list.Level(level);
  // Without this return a level already of the wanted kind would be replaced by remembered
  // settings.
  if (IsBulletKind(record.NumberKind) == toBullet) return;
  (toBullet ? memory.Numbers : memory.Bullets)[size_t(level)] = record;
  record = (toBullet ? memory.Bullets : memory.Numbers)[size_t(level)];
}

TApplyToChoice ChooseApplyTo(bool usedByStyle, bool wholeListSelected, bool hasSelection) {
  // Item 0 and item 1 are forced in the first two cases; otherwise the selection just sets the
  // preset and the user may change it.
  if (usedByStyle) return {0, false};
  if (wholeListSelected) return {1, false};
  return {hasSelection ? 0 : 1, true};
}

}  // namespace tessarin
