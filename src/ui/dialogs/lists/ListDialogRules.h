// ListDialogRules.h — what the bullets and numbering dialog decides without a widget: the number
// styles it offers, where a level's own number goes into its text, the start minimums, the
// remembered bullet and number levels, indents that keep the number in place, and the choice of
// "Apply changes to:".
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/model/FieldResults.h"
#include "document/model/TAutoList.h"

namespace tessarin {

class TDoc;

constexpr int32_t BulletNumberKind = 23;

struct TNumberStyleItem {
  std::u16string Text;
  int32_t Kind = 0;
};
// "(None)" first, then the nine styles; the ordinal and word styles in the language given.
std::vector<TNumberStyleItem> NumberStyleItems(int32_t language);
// The item of a kind, -1 when none.
int32_t NumberStyleIndex(const std::vector<TNumberStyleItem>& items, int32_t kind);

// Background of each level's number in the level text (COLORREF), levels 1 to 9.
extern const std::array<uint32_t, ListLevelCount> PlaceholderColors;

// Roman and letter styles and the words start at 1; the others may start at 0.
int32_t StartAtMinimum(int32_t kind);

bool HasPlaceholder(const std::u16string& text, int32_t level);
// Removes every unit standing for the level; the caret (a unit index) moves back past each
// removed unit before it.
void RemovePlaceholder(std::u16string& text, int32_t level, int32_t* caret = nullptr);
// Puts the level's own number into a text that lacks it: at the end, or before a closing
// punctuation mark that is the whole text or follows another mark ("(1)", not "a.1").
void InsertOwnPlaceholder(std::u16string& text, int32_t level);

// A number style chosen for a level: "(None)" takes the own number out of the text, any other
// style puts it in when it is missing.
void ChooseNumberKind(TListLevel& record, int32_t level, int32_t kind);
// The text typed in the level text edit; true when the own number went missing and the style
// became "(None)".
bool TakeLevelText(TListLevel& record, int32_t level, const std::u16string& text);
// The number of another level inserted at the caret (any earlier copy removed first); true when
// the style came back from "(None)" to "1, 2, 3, ...".
bool InsertLevelNumber(TListLevel& record, int32_t level, int32_t numberLevel, int32_t& caret);

// Indents: moving the text keeps the number where it is; moving the number keeps the text.
void FillUnsetIndents(TListLevel& record);
void SetTextIndent(TListLevel& record, int32_t left);
void SetNumberPosition(TListLevel& record, int32_t position);
int32_t NumberPosition(const TListLevel& record);

// The remembered levels: set 0 bullets, set 1 numbers.
struct TLevelMemory {
  std::array<TListLevel, ListLevelCount> Bullets;
  std::array<TListLevel, ListLevelCount> Numbers;
  // The levels of an outline list go into the set of their kind.
  void Remember(const TAutoList& list);
};
// An outline level switching kind leaves its settings in the set of its old kind and takes those
// of its new kind.
void SwitchLevelKind(TAutoList& list, int32_t level, bool toBullet, TLevelMemory& memory);

// "Apply changes to:": item 0 the selected or current paragraphs, 1 the whole list.
struct TApplyToChoice {
  int32_t Index = 0;
  bool Enabled = true;
};
TApplyToChoice ChooseApplyTo(bool usedByStyle, bool wholeListSelected, bool hasSelection);

}  // namespace tessarin
