/*
 * Works out the number of each list paragraph and builds the label paragraph that shows it.
 * RenumberLists goes through the document in order and keeps, per list, the levels and numbers
 * already given; NumberParagraph reads that record to fill the level's pattern, turns the text
 * into tagged content and compares it with the label the paragraph holds. Only a label that
 * differs is refilled, broken into lines and, when centred or right-aligned, shifted. The shift,
 * picture scales and alignment are kept in the label's layout values, from which TListLabels
 * answers the layout.
 */
#include "document/editing/ListNumbering.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "document/editing/TableQueries.h"
#include "document/layout/LineBreaking.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/model/ContentTags.h"
#include "document/model/ModelHooks.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TPar.h"
#include "document/model/TSubOperation.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/Errors.h"
#include "foundation/NumberWords.h"

namespace tessarin {

namespace {

constexpr int32_t TwoDigitKind = 22;
// Labels are short; a label wider than the widest page is cut by its own line breaking.
constexpr int32_t UnplacedLabelWidth = 31680;

// Code page 1252 text as UTF-16: number texts are ASCII but for the accented letters of the
// words, which 1252 places where Latin-1 does.
std::u16string Widen(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char c : text) out += char16_t(uint8_t(c));
  return out;
}

// The negative of INT32_MIN does not fit in 32 bits, so it yields INT32_MAX.
int32_t AbsoluteValue(int32_t n) { return n == INT32_MIN ? INT32_MAX : (n < 0 ? -n : n); }

// The kind a placeholder's number is shown in when the shown level has legal numbering:
// numberings become decimal except the two-digit kind; bullets stay as they are.
int32_t LegalKind(int32_t kind) {
  if (IsBulletKind(kind) || kind == TwoDigitKind) return kind;
  return 0;
}

int32_t EffectiveLevel(const TAutoList& list, const TPar& par) {
  if (list.LevelsInUse() == 1) return 0;
  return std::clamp(par.Format()[ParValue::ListLevel], 0, ListLevelCount - 1);
}

int32_t LanguageAtEnd(const TPar& par) {
  if (par.Length() == 0) return DefCharFormat()[CharValue::Language];
  return CharFormatAtOffset(par, par.Length() - 1)[CharValue::Language];
}

// One visited list paragraph of this run: its level and its number.
struct TVisited {
  int32_t Level = 0;
  int32_t Number = 0;
};

// The paragraph's own number at level L (walking the list's visited paragraphs backwards).
int32_t OwnNumber(const TListLevel& level, int32_t L, const std::vector<TVisited>& visited) {
  // The nearest earlier paragraph of the level gives its number plus one; a higher-level paragraph
  // met first ends the search unless the level has NoRestart. When only deeper paragraphs were
  // met, OtherLevelNumber answered the start number for them, so counting goes on behind it: with
  // start 1 and a single deeper paragraph before, the answer is 2.
  bool deeperSeen = false;
  for (auto it = visited.rbegin(); it != visited.rend(); ++it) {
    if (it->Level < L && !level.NoRestart) break;
    if (it->Level == L) return it->Number >= INT32_MAX ? INT32_MAX : it->Number + 1;
    if (it->Level > L) deeperSeen = true;
  }
  const int32_t start = level.StartNumber;
  return deeperSeen && start < INT32_MAX ? start + 1 : start;
}

// The current number of the higher or deeper level p, as the latest paragraph of level p left it.
int32_t OtherLevelNumber(const TListLevel& level, int32_t p, const std::vector<TVisited>& visited) {
  // Unlike OwnNumber this adds nothing, and a level that has had no paragraph since the last
  // higher one shows its start number, unless it has NoRestart.
  for (auto it = visited.rbegin(); it != visited.rend(); ++it) {
    if (it->Level < p && !level.NoRestart) break;
    if (it->Level == p) return it->Number;
  }
  return level.StartNumber;
}

// Content gets a whole tag and plain one byte for each character, so a character index means the
// same in both streams.
void AppendCharTag(TMemory& content, TMemory& plain, uint8_t kind, int32_t value) {
  AppendTag(content, kind, value);
  plain.AppendByte(PlainCodeOfTag(kind, value));
}

// Format tags for every value of target that differs from reference, except the one skipped.
void AppendFormatTags(TMemory& content, const TCharFormat& target, const TCharFormat& reference, int32_t skipped) {
  for (int32_t v = 0; v < CharValue::Count; ++v)
    if (v != skipped && target[v] != reference[v]) AppendTag(content, uint8_t(v), target[v]);
}

struct TLabelStreams {
  TMemory Content;
  TMemory Plain;
};

// Settles the label's format in three layers: the format at the owner's end without its underline,
// for bullets also without bold, italic and the like, and last whatever values the level sets
// itself. Tags are then written as differences from the default format, which is where a label's
// content starts.
void BuildLabelStreams(const TAutoList& list, int32_t L, const TPar& owner, const std::u16string& text,
                       TLabelStreams& out, TLabelValues& values) {
  const TListLevel& level = list.Level(L);
  if (text.empty() && level.FollowChar == ListFollowChar::Nothing) return;
  const TCharFormat ownerFormat = owner.Length() > 0 ? CharFormatAtOffset(owner, owner.Length() - 1) : DefCharFormat();
  TCharFormat format = ownerFormat;
  format[CharValue::Underline] = 0;
  const bool bullet = IsBulletKind(level.NumberKind);
  if (bullet) {
    for (int32_t v : {CharValue::Bold, CharValue::Italic, CharValue::Strike, CharValue::DoubleStrike,
                      CharValue::SmallCaps, CharValue::AllCaps, CharValue::Script, CharValue::Spacing,
                      CharValue::Kerning})
      format[v] = 0;
    if (level.PictureBullet) {
      const int32_t size = level.NumberFormat[CharValue::Size] != UndefValue ? level.NumberFormat[CharValue::Size]
                                                                              : ownerFormat[CharValue::Size];
      // Half-points to pixels at 96 per inch and 100 % zoom.
      const int64_t fontPixels = int64_t(std::max(size, 0)) * 96 / 144;
      const int32_t pictureHeight = level.PictureBullet->GetPixelSize().Height;
      if (pictureHeight > 0) {
        // The picture is scaled to 85 percent of the font's height: size 24 gives 16 pixels, and a
        // picture 32 pixels high gets 16 * 8500 / 3200, cut to 42 percent. The clamp fits the 16
        // bits SetLabelValues has for each scale.
        const int64_t scale = fontPixels * 100 * 85 / (int64_t(pictureHeight) * 100);
        values.HorzScale = values.VertScale = int32_t(std::clamp<int64_t>(scale, 1, 0xFFFF));
      }
    }
  }
  // The level's values come after the bullet reset, so a bold set on the level itself survives on
  // a bullet.
  for (int32_t v = 0; v < CharValue::Count; ++v)
    if (level.NumberFormat[v] != UndefValue) format[v] = level.NumberFormat[v];

  if (!text.empty()) {
    AppendFormatTags(out.Content, format, DefCharFormat(), -1);
    if (level.PictureBullet) {
      AppendCharTag(out.Content, out.Plain, TagKinds::Picture, level.PictureBullet->TagRef());
    } else {
      for (const char16_t c : text) AppendCharTag(out.Content, out.Plain, TagKinds::UnicodeChar, int32_t(c));
    }
  }
  if (level.FollowChar == ListFollowChar::Nothing) return;
  // The follower is in the paragraph's own format, at the number's size.
  TCharFormat back = ownerFormat;
  back[CharValue::Size] = format[CharValue::Size];
  // Behind a number the size tag is already in force, and only the other values that differ are
  // written.
  AppendFormatTags(out.Content, back, text.empty() ? DefCharFormat() : format, CharValue::Size);
  if (level.FollowChar == ListFollowChar::Tab) {
    AppendCharTag(out.Content, out.Plain, TagKinds::SpecialChar, PlainCode::Tab);
  } else {
    out.Content.AppendByte(uint8_t(' '));
    out.Plain.AppendByte(uint8_t(' '));
  }
}

bool SameMemory(const TMemory& a, const TMemory& b) {
  return a.Count() == b.Count() && (a.Count() == 0 || std::memcmp(a.Data(), b.Data(), size_t(a.Count())) == 0);
}

void SetStreams(TPar& label, const TLabelStreams& streams) {
  label.Content().Assign(streams.Content);
  label.Plain().Assign(streams.Plain);
  label.ExcludeFlags(ParFlag::Normalized | ParFlag::UnicodeValid);
}

int32_t LabelBreakWidth(TDoc& doc, int32_t p) {
  TPar& owner = doc.Par(p);
  if (!owner.Lines().empty() && owner.Lines().front()->Box) return owner.Lines().front()->Box->GetTextWidth(p);
  return UnplacedLabelWidth;
}

// Breaks the label into lines; true when it has a first line to measure.
bool BreakLabel(TPar& label, int32_t width) {
  try {
    label.RebuildLines(true, width);
  } catch (const TNotAvailable&) {
    // Without a layout the label keeps no lines; layout breaks it when it places the owner.
    return false;
  }
  return label.LineCount() > 0 && label.Lines().front()->CharCount > 0;
}

// Lays out the label of a centred or right-aligned number and answers the shift by which its
// first line moves left. With a tab follower the text after the tab stays where a left-aligned
// number would put it: the tab keeps the width measured for a label holding only the tab.
int32_t PlaceAlignedLabel(TDoc& doc, int32_t p, TPar& label, const TListLevel& level) {
  const int32_t width = LabelBreakWidth(doc, p);
  if (!BreakLabel(label, width)) return 0;
  TLine* line = label.Lines().front();
  const bool tabFollows = level.FollowChar == ListFollowChar::Tab;
  const int32_t count = line->CharCount;
  // The tab itself is no part of the number's width: for "12." and a tab, count is 4 and the width
  // runs from position 0 to position 3.
  const int32_t end = tabFollows && count > 0 ? count - 1 : count;
  int32_t shift = line->Position(end) - line->Position(0);
  if (level.NumberAlignment == 1) shift /= 2;
  if (!tabFollows) {
    for (int32_t k = 0; k <= count; ++k) line->Positions()[k] -= shift;
    return shift;
  }
  // The tab alone, in the owner's format, for centring with the first line moved right.
  TLabelStreams real;
  real.Content.Assign(label.Content());
  real.Plain.Assign(label.Plain());
  TLabelStreams tabOnly;
  AppendCharTag(tabOnly.Content, tabOnly.Plain, TagKinds::SpecialChar, PlainCode::Tab);
  const int32_t savedFirst = label.Format()[ParValue::FirstIndent];
  if (level.NumberAlignment == 1) {
    // The indent is in twips, the shift in layout units.
    const int32_t unitsPerInch = std::max(1, TwipsToLayoutUnits(doc, 1440));
    // Adding half the divisor rounds a positive shift to the nearest twip: 10 units at 96 per inch
    // give 14448 / 96, that is 150 twips. Working in 64 bits keeps the product from overflowing.
    const int64_t twips = (int64_t(shift) * 1440 + unitsPerInch / 2) / unitsPerInch;
    label.Format()[ParValue::FirstIndent] = int32_t(std::clamp<int64_t>(int64_t(savedFirst) + twips, INT32_MIN / 2, INT32_MAX / 2));
  }
  SetStreams(label, tabOnly);
  int32_t tabWidth = 0;
  if (BreakLabel(label, width)) {
    const TLine& tab = *label.Lines().front();
    tabWidth = tab.Position(1) - tab.Position(0);
  }
  // The label holds the lone tab at this point; without putting the indent and streams back and
  // breaking again, its lines would describe the measuring text.
  label.Format()[ParValue::FirstIndent] = savedFirst;
  SetStreams(label, real);
  if (!BreakLabel(label, width)) return 0;
  line = label.Lines().front();
  for (int32_t k = 0; k <= line->CharCount; ++k) line->Positions()[k] -= shift;
  if (line->CharCount > 0) {
    const int32_t tab = line->CharCount - 1;
    // The tab is the last character, so its far edge is its moved near edge plus the width
    // measured alone, which keeps the paragraph's text in place.
    line->Positions()[tab + 1] = line->Position(tab) + tabWidth;
  }
  return shift;
}

// Takes away what the label shows but keeps the label object for later use. An already empty label
// returns early, so plain paragraphs do not mark the layout dirty at every renumbering.
void EmptyLabel(TDoc& doc, int32_t p, TPar& par) {
  TPar* label = par.Label();
  if (!label || (label->Content().Count() == 0 && label->Plain().Count() == 0)) return;
  label->Content().Clear();
  label->Plain().Clear();
  label->ExcludeFlags(ParFlag::Normalized | ParFlag::UnicodeValid);
  label->RebuildLines(false, 0);
  doc.MarkLayoutDirty(p);
}

// A table paragraph for which IsVMergedCell holds gets no label and uses up no number.
bool IsNumbered(TDoc& doc, int32_t p, const TPar& par) {
  return par.Plain().Count() > 0 && !(par.Format()[ParValue::Table] == 1 && IsVMergedCell(doc, p));
}

// Numbers one paragraph and appends it to the visited record. It must be called in document order,
// since both the paragraph's own number and those of the other levels come from the latest
// entries.
void NumberParagraph(TDoc& doc, int32_t p, TAutoList& list, std::vector<TVisited>& visited) {
  TPar& par = doc.Par(p);
  const int32_t L = EffectiveLevel(list, par);
  const TListLevel& level = list.Level(L);
  const int32_t language = LanguageAtEnd(par);
  const bool legal = level.LegalNumbering != 0;
  int32_t number = level.StartNumber;
  std::u16string text;
  const std::u16string& pattern = level.LevelText;
  // Pattern characters 0 to 8 stand for levels and larger ones for themselves. The pattern is read
  // from its end and each piece put in front, so the text comes out in order: level 0, a full stop
  // and level 1, with 2 the latest number of level 0 and 3 that of level 1 after it, give "2.4"
  // for a level 1 paragraph.
  for (size_t i = pattern.size(); i-- > 0;) {
    const char16_t c = pattern[i];
    if (c > 8) {
      text.insert(text.begin(), c);
      continue;
    }
    const int32_t placeholder = int32_t(c);
    // Stays empty, and so adds nothing, when the placeholder names a level beyond those in use.
    std::string piece;
    if (placeholder == L) {
      number = OwnNumber(level, L, visited);
      piece = FormatListNumber(language, number, legal && level.NumberKind != TwoDigitKind ? 0 : level.NumberKind);
    } else if (placeholder < list.LevelsInUse()) {
      const TListLevel& other = list.Level(placeholder);
      const int32_t shown = OtherLevelNumber(other, placeholder, visited);
      piece = FormatListNumber(language, shown, legal ? LegalKind(other.NumberKind) : other.NumberKind);
    }
    text.insert(0, Widen(piece));
  }
  // The single picture character makes the text count as present; BuildLabelStreams writes the
  // picture's tag in its place.
  if (level.PictureBullet) text = std::u16string(1, char16_t(PlainCode::Picture));

  TPar* label = par.Label();
  if (!label) {
    TParPtr made = NewPar(&doc);
    made->IncludeFlags(ParFlag::IsLabel);
    made->SetOwner(&par);
    made->Format() = par.Format();
    // Alignment 0 keeps the owner's own alignment out of the label; a centred or right-aligned
    // number is made by shifting positions instead.
    made->Format()[ParValue::Alignment] = 0;
    label = made.get();
    par.SetLabel(std::move(made));
  }
  TLabelValues values = GetLabelValues(*label);
  TLabelValues built;
  TLabelStreams streams;
  BuildLabelStreams(list, L, par, text, streams, built);
  const TParFormat& own = par.Format();
  const TParFormat& held = label->Format();
  // The label is left as it is when its content, the indents, the tab table and the number
  // alignment all match, which spares it a new line break and the paragraph a new layout. Plain is
  // not compared because it is written alongside the content.
  const bool unchanged = SameMemory(streams.Content, label->Content()) &&
                         held[ParValue::FirstIndent] == own[ParValue::FirstIndent] &&
                         held[ParValue::LeftIndent] == own[ParValue::LeftIndent] &&
                         held[ParValue::TabTable] == own[ParValue::TabTable] &&
                         values.Alignment == level.NumberAlignment;
  if (!unchanged) {
    SetStreams(*label, streams);
    built.Alignment = level.NumberAlignment;
    if (streams.Plain.Count() == 0) {
      label->RebuildLines(false, 0);
    } else {
      label->Format()[ParValue::LeftIndent] = own[ParValue::LeftIndent];
      label->Format()[ParValue::FirstIndent] = own[ParValue::FirstIndent];
      label->Format()[ParValue::TabTable] = own[ParValue::TabTable];
      if (!text.empty() && (level.NumberAlignment == 1 || level.NumberAlignment == 2))
        built.Shift = PlaceAlignedLabel(doc, p, *label, level);
      else
        BreakLabel(*label, LabelBreakWidth(doc, p));
    }
    SetLabelValues(*label, built);
    doc.MarkLayoutDirty(p);
  }
  // Recorded last, so that the paragraph did not find itself while its text was made.
  visited.push_back({L, number});
  // Slots left from the previous run are overwritten first; entries of Pars from ParCount on are
  // out of date.
  if (list.ParCount < int32_t(list.Pars.size()))
    list.Pars[size_t(list.ParCount)] = &par;
  else
    list.Pars.push_back(&par);
  ++list.ParCount;
}

}  // namespace

std::string FormatListNumber(int32_t language, int32_t number, int32_t kind) {
  switch (kind) {
    case 0:
      return std::to_string(number);
    case 1:
      return IntToRoman(number);
    case 2: {
      std::string text = IntToRoman(number);
      for (char& c : text) c = char(c - 'A' + 'a');
      return text;
    }
    case 3:
    case 4: {
      std::string text = IntToLetters(number);
      if (kind == 4)
        for (char& c : text) c = char(c - 'A' + 'a');
      return text;
    }
    case 5:
      return IntToOrdinal(AbsoluteValue(number), language);
    case 6:
      return IntToCardinalWords(AbsoluteValue(number), language);
    case 7:
      return IntToOrdinalWords(AbsoluteValue(number), language);
    case TwoDigitKind:
      // 7 becomes 07, while 12 and -3 stay as they are.
      return (number >= 0 && number < 10 ? "0" : "") + std::to_string(number);
    default:
      return {};
  }
}

std::string FormatListNumber(const TPar& par, int32_t number, int32_t kind) {
  return FormatListNumber(LanguageAtEnd(par), number, kind);
}

std::u16string FormatListLevelText(const TAutoList& list, int32_t level, int32_t language,
                                   std::vector<std::pair<std::string, int32_t>>* parts) {
  const bool simple = list.LevelsInUse() == 1;
  const int32_t index = simple ? 0 : std::clamp(level, 0, ListLevelCount - 1);
  const TListLevel& shown = list.Level(index);
  std::u16string text;
  const std::u16string& pattern = shown.LevelText;
  for (size_t i = pattern.size(); i-- > 0;) {
    const char16_t c = pattern[i];
    if (c > 8) {
      text.insert(text.begin(), c);
      continue;
    }
    const int32_t p = int32_t(c);
    std::string piece;
    if (simple) {
      // A one-level list has no deeper levels to preview, so the asked level counts as the
      // position of an item: start 3 and level 2 show 5. The sum is formed in 64 bits and capped.
      const int64_t n = int64_t(shown.StartNumber) + std::clamp(level, 0, ListLevelCount - 1);
      piece = FormatListNumber(language, int32_t(std::min<int64_t>(n, INT32_MAX)), shown.NumberKind);
    } else {
      const TListLevel& other = list.Level(p);
      int32_t kind = other.NumberKind;
      if (shown.LegalNumbering && kind != TwoDigitKind) kind = 0;
      if (IsBulletKind(kind)) kind = 0;
      piece = FormatListNumber(language, other.StartNumber, kind);
    }
    if (parts) parts->insert(parts->begin(), {piece, p});
    text.insert(0, Widen(piece));
  }
  return text;
}

void RenumberLists(TDoc& doc) {
  // NumberParagraph refills the paragraph lists from slot 0, so the counts must go to zero first,
  // also for lists that no paragraph uses any more.
  for (int32_t i = 0; i < doc.ListCount(); ++i) doc.List(i).ParCount = 0;
  std::map<const TAutoList*, std::vector<TVisited>> visited;
  for (int32_t p = 0; p < doc.ParCount(); ++p) {
    TPar& par = doc.Par(p);
    TAutoList* list = doc.ListOfPar(par);
    if (!list || !IsNumbered(doc, p, par)) {
      EmptyLabel(doc, p, par);
      continue;
    }
    NumberParagraph(doc, p, *list, visited[list]);
  }
  doc.SetState(EditState::ListsDirty, false);
  // Renumbering asked for by a command rather than by the update after a change: the update that
  // follows the command puts back the caret and selection that stood when the labels were made.
  if (!doc.HasState(EditState::UpdatingAfterChange)) {
    TPostActions& post = doc.CurrentPostActions();
    post.Caret = doc.Caret();
    post.Selection->Assign(doc.Selection());
  }
}

TLabelValues GetLabelValues(const TPar& label) {
  // The values are the label's own; TPar offers them through a mutable accessor only.
  const auto& v = const_cast<TPar&>(label).LayoutValues();
  TLabelValues values;
  values.Shift = v[0];
  const uint32_t scales = uint32_t(v[1]);
  values.HorzScale = scales & 0xFFFF ? int32_t(scales & 0xFFFF) : 100;
  values.VertScale = scales >> 16 ? int32_t(scales >> 16) : 100;
  values.Alignment = v[2];
  return values;
}

void SetLabelValues(TPar& label, const TLabelValues& values) {
  auto& v = label.LayoutValues();
  v[0] = values.Shift;
  // The horizontal scale goes in the low 16 bits, the vertical in the high: 100 and 50 pack to
  // 0x00320064. The lower bound of 1 keeps a tiny scale from being read back as the zero that
  // means 100.
  const uint32_t h = uint32_t(std::clamp(values.HorzScale, 1, 0xFFFF));
  const uint32_t vert = uint32_t(std::clamp(values.VertScale, 1, 0xFFFF));
  v[1] = int32_t(h | vert << 16);
  v[2] = values.Alignment;
}

int32_t TListLabels::LabelAlignOffset(const TPar& label) { return GetLabelValues(label).Shift; }

void TListLabels::LabelPictureScale(const TPar& label, int32_t& horizontal, int32_t& vertical) {
  const TLabelValues values = GetLabelValues(label);
  horizontal = values.HorzScale;
  vertical = values.VertScale;
}

TListLabels& ListLabels() {
  static TListLabels labels;
  return labels;
}

}  // namespace tessarin
