#include "document/io/PostLoadFixups.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>
#include <memory>
#include <string_view>
#include <vector>

#include "document/editing/TableEditingSupport.h"
#include "document/editing/TableQueries.h"
#include "document/io/ReaderServices.h"
#include "document/io/TLoadContext.h"
#include "document/model/TAutoList.h"
#include "document/model/ContentTags.h"
#include "document/model/FieldInstructions.h"
#include "document/model/ModelHelpers.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TField.h"
#include "document/model/TTableRow.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/TStyle.h"
#include "platform/TBitmap32.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"

namespace tessarin {

namespace {

constexpr int32_t FirstBulletKind = 23;
constexpr int32_t NoNumber = 255;

bool IsSetValue(int32_t value) { return value != UndefValue; }

bool ReadsFileListNumbers(const TLoadContext& context) {
  return context.Format == int32_t(TDocFormat::Rtf) || context.Format == int32_t(TDocFormat::Encrypted);
}

// Styles read as complete formats keep only what differs from their bases, so that a change of
// a base reaches the styles built on it. All effective formats are taken before any style
// changes, as each comparison needs the bases as the file gave them.
void ReduceStylesToDifferences(TDoc& doc) {
  TStyleList& styles = doc.Styles();
  std::vector<TCharFormat> chars(size_t(styles.Count()));
  std::vector<TParFormat> pars(size_t(styles.Count()));
  for (int32_t i = 0; i < styles.Count(); ++i)
    styles.Style(i).GetEffectiveFormat(&chars[size_t(i)], &pars[size_t(i)], EffectiveFlag::DifferencesOnly);
  for (int32_t i = 0; i < styles.Count(); ++i) {
    TStyle& style = styles.Style(i);
    const int32_t base = style.BaseIndex;
    TCharFormat charBase = DefCharFormat();
    TParFormat parBase = DefParFormat();
    if (base >= 0 && base < styles.Count()) {
      charBase = chars[size_t(base)];
      parBase = pars[size_t(base)];
      parBase[ParValue::Style] = UndefValue;
      parBase[ParValue::AutoList] = UndefValue;
    }
    const int32_t own = style.ParFormat[ParValue::Style];
    ClearSameCharValues(style.CharFormat, charBase);
    ClearSameParValues(style.ParFormat, parBase);
    style.ParFormat[ParValue::Style] = own;
  }
}

bool IsHeadingStyle(const TStyle& style) { return style.IsHeading(); }

void FixStyles(TLoadContext& context) {
  TDoc& doc = context.Doc;
  if (StyleManagerExists()) StyleManager().AddNormalStyle(doc.Styles());
  if (!context.StylesHoldDifferences) ReduceStylesToDifferences(doc);

  TStyleList& styles = doc.Styles();
  const bool fileListNumbers = ReadsFileListNumbers(context) && context.ListsWithDefinitions;
  for (int32_t i = 0; i < styles.Count(); ++i) {
    TStyle& style = styles.Style(i);
    style.CharFormat[CharValue::Language] = UndefValue;
    if (IsHeadingStyle(style)) style.ParFormat[ParValue::OutlineLevel] = style.BuiltInId - 1;
    int32_t& list = style.ParFormat[ParValue::AutoList];
    if (!IsSetValue(list)) list = 0;
    else if (fileListNumbers && list != 0) {
      const TAutoList* found = ListOfOverride(context, list);
      list = found ? found->TagRef() : 0;
    }
    int32_t& level = style.ParFormat[ParValue::ListLevel];
    if (list != 0 && (!IsSetValue(level) || level < 0 || level >= ListLevelCount)) level = 0;
  }

  for (int32_t p = 0; p < doc.ParCount(); ++p) {
    TParFormat& format = doc.Par(p).Format();
    const int32_t index = format[ParValue::Style];
    if (index < 0 || index >= styles.Count()) continue;
    const TStyle& style = styles.Style(index);
    // A paragraph that names a list itself keeps it and its level: files give the paragraphs
    // of one list style their own levels.
    if (style.HasList() && !doc.ListOfRef(format[ParValue::AutoList])) {
      format[ParValue::AutoList] = style.ParFormat[ParValue::AutoList];
      format[ParValue::ListLevel] = style.ParFormat[ParValue::ListLevel];
    }
    if (IsHeadingStyle(style)) format[ParValue::OutlineLevel] = style.ParFormat[ParValue::OutlineLevel];
  }

  // A row end is only the row's mark: what the file set around it in the cells' formats does
  // not belong to it.
  for (int32_t p = 0; p < doc.ParCount(); ++p) {
    TPar& par = doc.Par(p);
    if (par.Length() == 0 || par.Plain().Data()[0] != PlainCode::RowEnd) continue;
    TParFormat& format = par.Format();
    const int32_t table = format[ParValue::Table];
    format = tableedit::RowEndParFormat();
    if (IsSetValue(table) && table > 0) format[ParValue::Table] = table;
    const uint8_t* data = par.Content().Data();
    int32_t leading = 0;
    while (leading + TagSize <= par.Content().Count() && data[leading] == 0 && IsFormatKind(TagKind(data + leading)))
      leading += TagSize;
    if (leading > 0) {
      par.Content().Delete(0, leading);
      par.RebuildLines(false, 0);
    }
  }
}

// The list every list stands for after the repair: a list replaced by one that was itself
// replaced stands for the last of the chain.
class TListReplacements {
public:
  void Set(TAutoList* list, TAutoList* by) { FBy[list] = by; }
  bool Has(TAutoList* list) const { return FBy.count(list) != 0; }
  TAutoList* Final(TAutoList* list) const {
    for (size_t steps = 0; steps <= FBy.size(); ++steps) {
      const auto it = FBy.find(list);
      if (it == FBy.end() || it->second == list) return list;
      list = it->second;
    }
    return list;
  }

private:
  std::map<TAutoList*, TAutoList*> FBy;
};

bool IsNumberedKind(int32_t kind) { return kind < FirstBulletKind; }

bool HasLiteralText(const std::u16string& text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= ListLevelCount; });
}

// The text around the level's own placeholder, which a level below repeats with its own number.
std::u16string OwnNumberPart(const std::u16string& text, int32_t level) {
  const size_t own = text.rfind(char16_t(level));
  if (own == std::u16string::npos) return text;
  size_t from = own;
  while (from > 0 && text[from - 1] >= ListLevelCount) --from;
  return text.substr(from);
}

void MakeMultiLevel(TAutoList& list) {
  list.Kind = uint8_t((list.Kind & 0x80) | ListKind::Outline);
  for (int32_t level = 1; level < ListLevelCount; ++level) {
    TListLevel& own = list.Levels[size_t(level)];
    if (!own.LevelText.empty()) continue;
    const TListLevel& above = list.Levels[size_t(level - 1)];
    own = above;
    for (const int32_t value : {ParValue::LeftIndent}) {
      int32_t& indent = own.ParFormat[value];
      if (IsSetValue(indent)) indent += 720;
    }
    if (!IsNumberedKind(own.NumberKind)) continue;
    std::u16string part = OwnNumberPart(above.LevelText, level - 1);
    std::replace(part.begin(), part.end(), char16_t(level - 1), char16_t(level));
    own.LevelText = above.LevelText + part;
  }
}

// A simple list's level counts with the placeholder of level 0; as a level of the joined list
// it counts with its own.
void JoinOldStyleLevel(TAutoList& list, int32_t level, const TListLevel& joined) {
  TListLevel& own = list.Levels[size_t(level)];
  own = joined;
  std::replace(own.LevelText.begin(), own.LevelText.end(), char16_t(0), char16_t(level));
}

// Old-style numbering makes a list of every numbered paragraph; paragraphs that follow each
// other join the list of the first, so that they count on instead of each starting at 1.
void RepairLists(TDoc& doc, const std::set<const TAutoList*>& includingPrevious) {
  std::vector<TAutoList*> lists;
  for (int32_t i = 0; i < doc.ListCount(); ++i) lists.push_back(&doc.List(i));
  std::map<TAutoList*, bool> multiLevel;
  for (TAutoList* list : lists) list->Kind = uint8_t((list->Kind & 0x80) | ListKind::Simple);

  TListReplacements replaced;
  // The joined levels whose number follows the numbers of the levels above it.
  std::set<std::pair<TAutoList*, int32_t>> prefixed;
  for (int32_t story = Story::Main; story < Story::Count; ++story) {
    TAutoList* current = nullptr;
    for (int32_t p = doc.StoryFirstPar(story); p <= doc.StoryLastPar(story); ++p) {
      TParFormat& format = doc.Par(p).Format();
      TAutoList* list = doc.ListOfRef(format[ParValue::AutoList]);
      if (!list) {
        current = nullptr;
        continue;
      }
      const int32_t level = std::clamp(IsSetValue(format[ParValue::ListLevel]) ? format[ParValue::ListLevel] : 0, 0,
                                       ListLevelCount - 1);
      if ((level == 0 && !IsNumberedKind(list->Levels[0].NumberKind)) || list == current || replaced.Has(list))
        continue;
      if (current) {
        JoinOldStyleLevel(*current, level, list->Levels[0]);
        if (level > 0 && includingPrevious.contains(list)) prefixed.insert({current, level});
        else prefixed.erase({current, level});
        format[ParValue::AutoList] = current->TagRef();
        replaced.Set(list, current);
      } else {
        current = list;
      }
      if (level > 0) multiLevel[current] = true;
    }
  }

  for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
    TAutoList& list = **it;
    if (replaced.Has(&list)) continue;
    replaced.Set(&list, &list);
    if (multiLevel[&list]) MakeMultiLevel(list);
    for (int32_t level = 0; level < list.LevelsInUse(); ++level) {
      TListLevel& definition = list.Levels[size_t(level)];
      if (!IsNumberedKind(definition.NumberKind) || definition.NumberKind == NoNumber) continue;
      if (!HasLiteralText(definition.LevelText)) definition.LevelText += u".";
    }
    for (int32_t level = 1; level < list.LevelsInUse(); ++level) {
      TListLevel& definition = list.Levels[size_t(level)];
      if (prefixed.contains({&list, level}) && IsNumberedKind(definition.NumberKind))
        definition.LevelText = list.Levels[size_t(level - 1)].LevelText + definition.LevelText;
    }
    if (list.LevelsInUse() == 1 && !IsNumberedKind(list.Levels[0].NumberKind)) {
      for (TAutoList* earlier : lists) {
        if (earlier == &list) break;
        if (SameAutoList(*earlier, list, 0)) {
          replaced.Set(&list, earlier);
          break;
        }
      }
    }
  }

  for (int32_t p = 0; p < doc.ParCount(); ++p) {
    TParFormat& format = doc.Par(p).Format();
    if (TAutoList* list = doc.ListOfRef(format[ParValue::AutoList]))
      format[ParValue::AutoList] = replaced.Final(list)->TagRef();
  }
  // Styles must not keep naming a list that leaves the document.
  for (int32_t i = 0; i < doc.Styles().Count(); ++i) {
    int32_t& ref = doc.Styles().Style(i).ParFormat[ParValue::AutoList];
    if (TAutoList* list = doc.ListOfRef(ref)) ref = replaced.Final(list)->TagRef();
  }
  for (TAutoList* list : lists)
    if (replaced.Final(list) != list) doc.TakeList(*list);
}

bool IsSymbolFont(int32_t font) { return IsSetValue(font) && FontFamilies().IsSymbolFont(font); }

void FixListLevels(TDoc& doc) {
  for (int32_t i = 0; i < doc.ListCount(); ++i) {
    TAutoList& list = doc.List(i);
    for (int32_t level = 0; level < list.LevelsInUse(); ++level) {
      TListLevel& definition = list.Levels[size_t(level)];
      for (const int32_t value : {ParValue::FirstIndent, ParValue::LeftIndent})
        if (!IsSetValue(definition.ParFormat[value])) definition.ParFormat[value] = 0;
      if (!list.IsBulletLevel(level) || definition.LevelText.empty()) continue;
      char16_t& bullet = definition.LevelText[0];
      if (bullet <= 0xFF && IsSymbolFont(definition.NumberFormat[CharValue::Font])) bullet = char16_t(0xF000 + bullet);
    }
  }
}

// The values by which the reader's character-style tags name the file's two note reference
// styles; NoNoteStyle where the file has no such style.
constexpr int32_t NoNoteStyle = INT32_MIN;

struct TNoteStyles {
  int32_t Footnote = NoNoteStyle;
  int32_t Endnote = NoNoteStyle;
  bool Any() const { return Footnote != NoNoteStyle || Endnote != NoNoteStyle; }
  bool Names(int32_t value) const { return value != NoNoteStyle && (value == Footnote || value == Endnote); }
};

// The note marks take the formats of the file's reference styles.
TNoteStyles TakeNoteReferenceFormats(TLoadContext& context) {
  TNoteStyles found;
  if (!context.TempStyles) return found;
  const TStyleList& temp = *context.TempStyles;
  // RTF and DOC tags carry the style's number in the file, the package formats its place in
  // the list the reader built.
  const bool fileNumbers = context.Format == int32_t(TDocFormat::Rtf) ||
                           context.Format == int32_t(TDocFormat::Encrypted) ||
                           context.Format == int32_t(TDocFormat::Doc);
  const struct {
    const char* Name;
    TCharFormat& Format;
    int32_t& Value;
  } styles[] = {{"Footnote Reference", context.Doc.FootnoteRefFormat(), found.Footnote},
                {"Endnote Reference", context.Doc.EndnoteRefFormat(), found.Endnote}};
  for (const auto& entry : styles) {
    for (int32_t i = 0; i < temp.Count(); ++i)
      if (SameStyleName(temp.Style(i).Name, entry.Name)) {
        entry.Format = temp.Style(i).CharFormat;
        const int32_t value = fileNumbers ? temp.Style(i).FileCharStyleNumber : i;
        // -1 is the tag that resets the style: it can name no style.
        if (value != -1 && value != UndefValue) entry.Value = value;
        break;
      }
  }
  return found;
}

// A paragraph's content as a sequence of tags and text runs, so that tags can be put in, moved
// and taken out without shifting stream positions by hand. The plain stream is not touched:
// only zero-width tags change.
struct TContentItem {
  bool IsTag = false;
  uint8_t Kind = 0;
  int32_t Value = 0;
  std::string Text;
};

std::vector<TContentItem> SplitContent(const TPar& par) {
  std::vector<TContentItem> items;
  const uint8_t* data = par.Content().Data();
  const int32_t count = par.Content().Count();
  for (int32_t i = 0; i < count;) {
    if (data[i] != 0) {
      const int32_t end = TextRunEnd(data, i, count);
      items.push_back({false, 0, 0, std::string(reinterpret_cast<const char*>(data + i), size_t(end - i))});
      i = end;
      continue;
    }
    if (i + TagSize > count) break;
    items.push_back({true, TagKind(data + i), TagValue(data + i), {}});
    i += TagSize;
  }
  return items;
}

void JoinContent(TPar& par, const std::vector<TContentItem>& items) {
  TMemory& content = par.Content();
  content.Clear();
  for (const TContentItem& item : items) {
    if (item.IsTag) AppendTag(content, item.Kind, item.Value);
    else content.AppendString(item.Text);
  }
  par.RebuildLines(false, 0);
}

TContentItem Tag(uint8_t kind, int32_t value) { return {true, kind, value, {}}; }

bool IsTagOf(const TContentItem& item, uint8_t kind) { return item.IsTag && item.Kind == kind; }

TField* FieldOfItem(const TContentItem& item) {
  return item.IsTag && IsFieldKind(item.Kind) ? TagObject<TField>(item.Value) : nullptr;
}

bool IsNoteFieldStart(const TContentItem& item, uint8_t fieldClass) {
  const TField* field = IsTagOf(item, TagKinds::FieldStart) ? FieldOfItem(item) : nullptr;
  return field && field->Class == fieldClass;
}

// A note's paragraphs show its mark in the reference style: the automatic number, or else the
// note's first superscript run, which is how files without the style on the mark give it.
void StyleNoteNumbers(TDoc& doc, int32_t story, int32_t value) {
  if (value == NoNoteStyle) return;
  for (int32_t p = doc.StoryFirstPar(story); p <= doc.StoryLastPar(story); ++p) {
    TPar& par = doc.Par(p);
    std::vector<TContentItem> items = SplitContent(par);
    bool changed = false;
    bool numbered = false;
    int32_t current = -1;  // the character style in effect
    for (size_t i = 0; i < items.size(); ++i) {
      if (IsTagOf(items[i], uint8_t(CharValue::CharStyle))) current = items[i].Value;
      if (!IsTagOf(items[i], TagKinds::SpecialChar) || items[i].Value != PlainCode::NoteMark) continue;
      numbered = true;
      // A number the file already gave the style keeps its tags as they are.
      if (current == value) continue;
      items.insert(items.begin() + std::ptrdiff_t(i) + 1, Tag(CharValue::CharStyle, -1));
      items.insert(items.begin() + std::ptrdiff_t(i), Tag(CharValue::CharStyle, value));
      i += 2;
      current = -1;
      changed = true;
    }
    if (!numbered) {
      const auto noteStart = std::find_if(items.begin(), items.end(),
                                          [](const TContentItem& item) { return IsNoteFieldStart(item, FieldClass::NoteText); });
      if (noteStart == items.end()) continue;
      auto from = std::find_if(noteStart, items.end(), [](const TContentItem& item) {
        return IsTagOf(item, uint8_t(CharValue::Script)) && item.Value == 1;
      });
      if (from == items.end()) continue;
      auto to = std::find_if(from + 1, items.end(), [](const TContentItem& item) {
        return IsTagOf(item, uint8_t(CharValue::Script)) && item.Value != 1;
      });
      // A run that goes on to the paragraph's mark is the note's text rather than its mark.
      if (to == items.end()) continue;
      const size_t end = size_t(to - items.begin());
      const size_t start = size_t(from - items.begin()) + 1;
      items.insert(items.begin() + std::ptrdiff_t(end), Tag(CharValue::CharStyle, -1));
      items.insert(items.begin() + std::ptrdiff_t(start), Tag(CharValue::CharStyle, value));
      changed = true;
    }
    if (changed) JoinContent(par, items);
  }
}

// Where the run of the style tag at i ends: at the next style tag naming another style, the
// next field tag, or the paragraph's end.
size_t StyledRunEnd(const std::vector<TContentItem>& items, size_t i) {
  const int32_t value = items[i].Value;
  size_t j = i + 1;
  for (; j < items.size(); ++j) {
    const TContentItem& item = items[j];
    if (IsTagOf(item, uint8_t(CharValue::CharStyle)) && item.Value != value) break;
    if (item.IsTag && IsFieldKind(item.Kind)) break;
  }
  return j;
}

bool HoldsCharacter(const std::vector<TContentItem>& items, size_t from, size_t to) {
  for (size_t k = from; k < to; ++k)
    if (!items[k].IsTag || IsCharKind(items[k].Kind)) return true;
  return false;
}

// The reference whose start tag is among the zero-width tags directly before position i.
size_t ReferenceStartBefore(const std::vector<TContentItem>& items, size_t i) {
  for (size_t k = i; k-- > 0;) {
    const TContentItem& item = items[k];
    if (!item.IsTag || !IsZeroWidthKind(item.Kind)) break;
    if (IsNoteFieldStart(item, FieldClass::NoteReference)) return k;
  }
  return items.size();
}

// Text in the reference styles is a note mark: beside a note reference it is that reference's
// mark, inside a note the note's own copy of it. Marks that a file gives as plain styled text
// (custom marks) then behave as the marks the program makes.
void MakeStyledMarksFields(TDoc& doc, const TNoteStyles& styles) {
  for (int32_t story = Story::Main; story < Story::Count; ++story) {
    const bool inNotes = story == Story::Footnotes || story == Story::Endnotes;
    TField* note = nullptr;
    for (int32_t p = doc.StoryFirstPar(story); p <= doc.StoryLastPar(story); ++p) {
      TPar& par = doc.Par(p);
      std::vector<TContentItem> items = SplitContent(par);
      bool changed = false;
      for (size_t i = 0; i < items.size(); ++i) {
        if (IsNoteFieldStart(items[i], FieldClass::NoteText)) note = FieldOfItem(items[i]);
        if (!IsTagOf(items[i], uint8_t(CharValue::CharStyle)) || !styles.Names(items[i].Value)) continue;
        size_t end = StyledRunEnd(items, i);
        // A reader may put a reference's start behind the style tag, next to its mark; it
        // belongs in front, where the reference takes in the mark's formats.
        if (!HoldsCharacter(items, i + 1, end) && end < items.size() &&
            IsNoteFieldStart(items[end], FieldClass::NoteReference) && ReferenceStartBefore(items, i) == items.size()) {
          const TContentItem start = items[end];
          items.erase(items.begin() + std::ptrdiff_t(end));
          items.insert(items.begin() + std::ptrdiff_t(i), start);
          ++i;
          end = StyledRunEnd(items, i);
          changed = true;
        }
        if (!HoldsCharacter(items, i + 1, end)) continue;
        const size_t referenceAt = ReferenceStartBefore(items, i);
        if (referenceAt < items.size()) {
          TField* reference = FieldOfItem(items[referenceAt]);
          if (end < items.size() && IsTagOf(items[end], TagKinds::FieldEnd) && items[end].Value == reference->TagRef()) {
            i = end;
            continue;
          }
          const auto oldEnd = std::find_if(items.begin() + std::ptrdiff_t(end), items.end(), [&](const TContentItem& item) {
            return IsTagOf(item, TagKinds::FieldEnd) && item.Value == reference->TagRef();
          });
          if (oldEnd != items.end()) items.erase(oldEnd);
          items.insert(items.begin() + std::ptrdiff_t(end), Tag(TagKinds::FieldEnd, reference->TagRef()));
          if (!(reference->Flags & FieldFlags::AutoNumbered)) {
            // A custom mark is raised by the superscript set just before it.
            size_t raise = referenceAt;
            for (size_t k = referenceAt; k-- > 0;) {
              const TContentItem& item = items[k];
              if (!item.IsTag || !IsFormatKind(item.Kind)) break;
              if (item.Kind == CharValue::Script && item.Value == 1) {
                raise = k;
                break;
              }
            }
            if (raise != referenceAt) {
              const TContentItem start = items[referenceAt];
              items.erase(items.begin() + std::ptrdiff_t(referenceAt));
              items.insert(items.begin() + std::ptrdiff_t(raise), start);
            }
          }
          changed = true;
          i = end;
          continue;
        }
        // A styled run outside notes names no note; it stays text.
        if (!inNotes || !note || !note->NoteRef) {
          i = end - 1;
          continue;
        }
        auto created = std::make_unique<TField>();
        created->Class = FieldClass::NoteMark;
        created->NoteRef = note->NoteRef;
        created->MarkText = note->NoteRef->MarkText;
        TField& mark = doc.AddField(std::move(created));
        items.insert(items.begin() + std::ptrdiff_t(end), Tag(TagKinds::FieldEnd, mark.TagRef()));
        items.insert(items.begin() + std::ptrdiff_t(i), Tag(TagKinds::FieldStart, mark.TagRef()));
        changed = true;
        i = end + 1;
      }
      if (changed) JoinContent(par, items);
    }
  }
}

void FixNoteReferenceStyles(TLoadContext& context) {
  const TNoteStyles styles = TakeNoteReferenceFormats(context);
  TDoc& doc = context.Doc;
  if (!styles.Any() || (doc.StoryCount(Story::Footnotes) == 0 && doc.StoryCount(Story::Endnotes) == 0)) return;
  StyleNoteNumbers(doc, Story::Footnotes, styles.Footnote);
  StyleNoteNumbers(doc, Story::Endnotes, styles.Endnote);
  MakeStyledMarksFields(doc, styles);
  doc.FieldIndex().MarkDirty();
}

// Border kinds: not set (0 or UndefValue), none (255) or a line. Every line is drawn single,
// 10 to 120 twips wide. A border still not set after its fallback stays so: it draws as none
// either way, and writers then add no border words the file did not have.
bool IsUnsetBorder(const TBorderRecord& border) { return border.Kind == 0 || border.Kind == UndefValue; }

void NormalizeBorder(TBorderRecord& border, const TBorderRecord* fallback) {
  if (IsUnsetBorder(border) && fallback && !IsUnsetBorder(*fallback)) border = *fallback;
  if (IsUnsetBorder(border) || border.Kind == NoBorder) return;
  border.Kind = SingleBorder;
  border.Width = std::clamp(border.Width < 5 ? 10 : border.Width, 0, 120);
}

namespace RowBorder {
enum : int32_t { Left = 0, Top, Right, Bottom, InnerHorizontal, InnerVertical };
}  // namespace RowBorder

void NormalizeRowBorders(TRowFormat& row, bool firstRow, bool lastRow) {
  // The cells' fallbacks are the row's borders as the file gave them.
  const std::array<TBorderRecord, 6> given = row.TableBorders;
  for (TBorderRecord& border : row.TableBorders) NormalizeBorder(border, nullptr);
  const int32_t count = row.ValidCellCount();
  for (int32_t c = 0; c < count; ++c) {
    TCellRecord& cell = row.Cells[size_t(c)];
    const TBorderRecord& left = c == 0 ? given[RowBorder::Left] : given[RowBorder::InnerVertical];
    const TBorderRecord& top = firstRow ? given[RowBorder::Top] : given[RowBorder::InnerHorizontal];
    const TBorderRecord& right = c == count - 1 ? given[RowBorder::Right] : given[RowBorder::InnerVertical];
    const TBorderRecord& bottom = lastRow ? given[RowBorder::Bottom] : given[RowBorder::InnerHorizontal];
    NormalizeBorder(cell.Borders[BorderSide::Left], &left);
    NormalizeBorder(cell.Borders[BorderSide::Top], &top);
    NormalizeBorder(cell.Borders[BorderSide::Right], &right);
    NormalizeBorder(cell.Borders[BorderSide::Bottom], &bottom);
  }
}

// A vertical merge shows the borders of its first cell over the whole merged area: the bottom
// is the last continuation's.
void SpreadMergeBorders(const std::vector<TTableRow*>& rows) {
  for (size_t r = 0; r < rows.size(); ++r) {
    TRowFormat& row = rows[r]->Format;
    for (int32_t c = 0; c < row.ValidCellCount(); ++c) {
      TCellRecord& first = row.Cells[size_t(c)];
      if (!first.VMergeFirst) continue;
      std::vector<TCellRecord*> continuations;
      for (size_t below = r + 1; below < rows.size(); ++below) {
        TRowFormat& next = rows[below]->Format;
        if (c >= next.ValidCellCount()) break;
        TCellRecord& cell = next.Cells[size_t(c)];
        if (!cell.VMerged || cell.VMergeFirst) break;
        continuations.push_back(&cell);
      }
      if (continuations.empty()) continue;
      first.Borders[BorderSide::Bottom] = continuations.back()->Borders[BorderSide::Bottom];
      for (TCellRecord* cell : continuations) cell->Borders = first.Borders;
    }
  }
}

constexpr int32_t MergedRowHeight = 180;

void FixTable(const std::vector<TTableRow*>& rows) {
  if (rows.empty()) return;
  const TRowFormat& first = rows.front()->Format;
  const int32_t firstCells = first.ValidCellCount();
  const int32_t firstWidth = firstCells > 0 ? first.Cells[size_t(firstCells - 1)].RightEdge - first.LeftEdge : 0;
  const int32_t firstPreferred = first.PreferredWidth;
  const std::array<int32_t, 4> paddings = {first.MarginLeft, first.MarginTop, first.MarginRight, first.MarginBottom};
  // Edges a few twips apart are one column edge that files round differently from row to row.
  const std::vector<int32_t> edges = GetTableColumnEdges(rows, true);
  const auto snap = [&edges](int32_t& edge) {
    if (IsSetValue(edge)) edge = FindWithinTolerance(edge, edges);
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    TRowFormat& row = rows[r]->Format;
    row.MarginLeft = paddings[0];
    row.MarginTop = paddings[1];
    row.MarginRight = paddings[2];
    row.MarginBottom = paddings[3];
    const int32_t count = row.ValidCellCount();
    snap(row.LeftEdge);
    for (int32_t c = 0; c < count; ++c) snap(row.Cells[size_t(c)].RightEdge);
    bool allMerged = count > 0;
    bool continues = false;
    for (int32_t c = 0; c < count; ++c) {
      const TCellRecord& cell = row.Cells[size_t(c)];
      allMerged = allMerged && cell.VMerged;
      continues = continues || (cell.VMerged && !cell.VMergeFirst);
    }
    if (row.Height == 0 && allMerged) row.Height = MergedRowHeight;
    if (r > 0) {
      if (!rows[r - 1]->Format.HeaderRow) row.HeaderRow = 0;
      else if (continues) row.HeaderRow = 1;
    }
    NormalizeRowBorders(row, r == 0, r + 1 == rows.size());
    if (count > 0 && row.Cells[size_t(count - 1)].RightEdge - row.LeftEdge == firstWidth)
      row.PreferredWidth = firstPreferred;
  }
  SpreadMergeBorders(rows);
}

bool IsRowEndMark(const TDoc& doc, int32_t par) { return ParEndCode(doc, par) == PlainCode::RowEnd; }

// The row end's mark and what stands behind it: the stream position of its row-end tag, or -1.
int32_t RowEndTagPos(const TPar& par) {
  const uint8_t* data = par.Content().Data();
  const int32_t count = par.Content().Count();
  int32_t found = -1;
  for (int32_t i = 0; i + TagSize <= count;) {
    if (data[i] != 0) {
      i = TextRunEnd(data, i, count);
      continue;
    }
    if (TagKind(data + i) == TagKinds::RowEnd) found = i;
    i += TagSize;
  }
  return found;
}

// A row end that closes a note or a header or footer area, or its story, would leave the
// story ending in a table, where no caret can stand behind it: a paragraph follows it and takes
// the tags that closed the area.
bool RowEndNeedsParAfter(const TDoc& doc, int32_t par, int32_t mark) {
  if (par == doc.StoryLastPar(doc.StoryOfPar(par))) return true;
  const TPar& row = doc.Par(par);
  const uint8_t* data = row.Content().Data();
  for (int32_t i = mark + TagSize; i + TagSize <= row.Content().Count(); i += TagSize) {
    if (data[i] != 0 || TagKind(data + i) != TagKinds::FieldEnd) continue;
    const TField* field = TagObject<TField>(TagValue(data + i));
    if (field && (field->Class == FieldClass::NoteText || field->Class == FieldClass::HeaderFooter)) return true;
  }
  return false;
}

// Returns how many paragraphs were inserted behind the row end.
int32_t RepairRowEnd(TDoc& doc, int32_t par) {
  TPar& row = doc.Par(par);
  const int32_t mark = RowEndTagPos(row);
  if (mark < 0) return 0;
  int32_t added = 0;
  const TMemory& content = row.Content();
  const int32_t behind = mark + TagSize;
  if (RowEndNeedsParAfter(doc, par, mark)) {
    TParPtr after = NewPar(&doc);
    after->Format() = row.Format();
    after->Format()[ParValue::Table] = 0;
    const TCharFormat start = CharFormatAtOffset(row, 0);
    for (int32_t k = 0; k < CharValue::Count; ++k) AppendTag(after->Content(), uint8_t(k), start[k]);
    AppendTag(after->Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
    after->Plain().AppendByte(PlainCode::ParEnd);
    after->Content().AppendBuffer(content.Data() + behind, content.Count() - behind);
    row.Content().SetCount(behind);
    after->RebuildLines(false, 0);
    std::vector<TParPtr> pars;
    pars.push_back(std::move(after));
    doc.InsertPars(doc.StoryOfPar(par), par + 1, std::move(pars));
    added = 1;
  }
  // Only the mark stays; characters in front of it would be lost, and fields that open or close
  // there keep their tags.
  TPar& reduced = doc.Par(par);
  if (reduced.Length() == 1) {
    TMemory kept;
    const uint8_t* data = reduced.Content().Data();
    for (int32_t i = 0; i + TagSize <= reduced.Content().Count(); i += TagSize)
      if (data[i] == 0 && !IsFormatKind(TagKind(data + i))) kept.AppendBuffer(data + i, TagSize);
    if (kept.Count() != reduced.Content().Count()) reduced.Content().Assign(kept);
  }
  reduced.RebuildLines(false, 0);
  return added;
}

// Table paragraphs that no row end closes are no table; every row end stands alone in its
// paragraph and never ends its story.
void CloseRows(TDoc& doc) {
  for (int32_t p = 0; p < doc.ParCount();) {
    if (!IsTablePar(doc, p)) {
      ++p;
      continue;
    }
    const int32_t last = doc.StoryLastPar(doc.StoryOfPar(p));
    int32_t end = p;
    while (end <= last && IsTablePar(doc, end) && !IsRowEndMark(doc, end)) ++end;
    if (end > last || !IsTablePar(doc, end)) {
      for (int32_t q = p; q < end; ++q) doc.Par(q).Format()[ParValue::Table] = 0;
      p = end;
      continue;
    }
    p = end + 1 + RepairRowEnd(doc, end);
  }
}

void FixTables(TDoc& doc) {
  if (doc.HasState(LoadState::RepairTrailingStructure) || doc.HasState(DocState::CreatedWithWindow)) CloseRows(doc);
  int32_t p = 0;
  while (p < doc.ParCount()) {
    if (!IsTablePar(doc, p)) {
      ++p;
      continue;
    }
    std::vector<TTableRow*> rows;
    TDocRange range = NullRange;
    GetTableRows(doc, p, rows, range);
    FixTable(rows);
    p = std::max(p + 1, range.Finish.Par + 1);
  }
  ClearTableCache(doc);
}

constexpr uint8_t IncludePictureType = 67;

// Where a field's start tag stands: paragraph and stream position, or par -1.
struct TTagPlace {
  int32_t Par = -1;
  int32_t Stream = 0;
};

// The start tags of the fields, in one pass over the text.
std::map<int32_t, TTagPlace> FindFieldStarts(TDoc& doc, const std::vector<TField*>& fields) {
  std::map<int32_t, TTagPlace> places;
  for (const TField* field : fields) places[field->TagRef()] = {};
  for (int32_t p = 0; p < doc.ParCount(); ++p) {
    const TMemory& content = doc.Par(p).Content();
    const uint8_t* data = content.Data();
    for (int32_t i = 0; i + TagSize <= content.Count();) {
      if (data[i] != 0) {
        i = TextRunEnd(data, i, content.Count());
        continue;
      }
      if (TagKind(data + i) == TagKinds::FieldStart) {
        const auto found = places.find(TagValue(data + i));
        if (found != places.end() && found->second.Par < 0) found->second = {p, i};
      }
      i += TagSize;
    }
  }
  return places;
}

int32_t PlainOffsetAt(const TPar& par, int32_t stream) {
  const uint8_t* data = par.Content().Data();
  int32_t offset = 0;
  for (int32_t i = 0; i < stream;) {
    if (data[i] == 0) {
      if (IsCharKind(TagKind(data + i))) ++offset;
      i += TagSize;
      continue;
    }
    const int32_t end = std::min(TextRunEnd(data, i, stream), stream);
    offset += end - i;
    i = end;
  }
  return offset;
}

// A picture whose placeholder is missing or blank is read from the address the instruction
// names; the placeholder (or the field's first character) makes room for it.
void FixLinkedPicture(TDoc& doc, TField& field, const TTagPlace& start, ILinkedPictures& pictures) {
  if (start.Par < 0) return;
  TPar& par = doc.Par(start.Par);
  const uint8_t* data = par.Content().Data();
  const int32_t count = par.Content().Count();
  int32_t at = start.Stream + TagSize;
  while (at + TagSize <= count && data[at] == 0 && IsZeroWidthKind(TagKind(data + at)) &&
         !(TagKind(data + at) == TagKinds::FieldEnd && TagValue(data + at) == field.TagRef()))
    at += TagSize;
  const bool isTag = at < count && data[at] == 0;
  const uint8_t kind = isTag ? TagKind(data + at) : 0;
  // Only a text character or a picture gives way; before anything else (the field's end, a
  // paragraph mark, an object) the picture is put in.
  const bool replace = at < count && (!isTag || kind == TagKinds::Picture || kind == TagKinds::UnicodeChar);
  TDocObject* placeholder = replace && kind == TagKinds::Picture ? TagObject<TDocObject>(TagValue(data + at)) : nullptr;
  if (placeholder && !pictures.IsBlankPicture(*placeholder)) return;

  std::u16string address;
  for (const std::u16string& argument : SplitFieldInstruction(field.Instruction)) {
    if (!argument.empty() && argument[0] == u'\\') continue;
    address = argument;
    break;
  }
  if (address.empty()) return;
  TDocObject* picture = pictures.LoadLinkedPicture(doc, address);
  if (!picture) return;

  const int32_t offset = PlainOffsetAt(par, at);
  if (placeholder) {
    WriteTag(par.Content().Data() + at, TagKinds::Picture, picture->TagRef());
    doc.ObjectRegistry().UnregisterObject(*placeholder);
  } else if (!replace) {
    InsertTag(par.Content(), at, TagKinds::Picture, picture->TagRef());
    const uint8_t code = PlainCode::Picture;
    par.Plain().Insert(&code, offset, 1);
  } else {
    if (isTag) par.Content().Delete(at, TagSize);
    else par.Content().Delete(at, 1);
    InsertTag(par.Content(), at, TagKinds::Picture, picture->TagRef());
    par.Plain().Data()[offset] = PlainCode::Picture;
  }
  field.Instruction = u"INCLUDEPICTURE \"" + EscapeFieldArgument(address) + u"\"";
  par.RebuildLines(false, 0);
}

// From the last field to the first, so that a change in a paragraph leaves the places found
// in front of it valid.
void FixLinkedPictures(TDoc& doc, ILinkedPictures& pictures) {
  std::vector<TField*> fields;
  for (int32_t f = 0; f < doc.FieldCount(); ++f) {
    TField& field = doc.Field(f);
    if (field.Class == FieldClass::Field && field.Type == IncludePictureType) fields.push_back(&field);
  }
  if (fields.empty()) return;
  const std::map<int32_t, TTagPlace> places = FindFieldStarts(doc, fields);
  std::vector<std::pair<TTagPlace, TField*>> ordered;
  for (TField* field : fields) ordered.emplace_back(places.at(field->TagRef()), field);
  std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    return a.first.Par != b.first.Par ? a.first.Par > b.first.Par : a.first.Stream > b.first.Stream;
  });
  try {
    for (const auto& [place, field] : ordered) FixLinkedPicture(doc, *field, place, pictures);
  } catch (...) {
    pictures.EndLoad();
    throw;
  }
  pictures.EndLoad();
}

// The numbers after the name's prefix, split at "_"; empty when any part is not a number.
std::vector<int32_t> BookmarkNumbers(std::u16string_view name, std::u16string_view prefix) {
  std::vector<int32_t> numbers;
  std::u16string_view rest = name.substr(prefix.size());
  while (true) {
    const size_t end = rest.find(u'_');
    const std::u16string_view part = rest.substr(0, end);
    if (part.empty() || part.size() > 10) return {};
    int64_t value = 0;
    size_t i = part[0] == u'-' ? 1 : 0;
    if (i == part.size()) return {};
    for (; i < part.size(); ++i) {
      if (part[i] < u'0' || part[i] > u'9') return {};
      value = value * 10 + (part[i] - u'0');
    }
    if (part[0] == u'-') value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return {};
    numbers.push_back(int32_t(value));
    if (end == std::u16string_view::npos) return numbers;
    rest = rest.substr(end + 1);
  }
}

// The caret and the writing target that the DOC writer keeps in hidden bookmarks go back
// where they belong, and the bookmarks go.
void TakeInternalBookmarks(TLoadContext& context) {
  TDoc& doc = context.Doc;
  static constexpr std::u16string_view CaretPrefix = u"_CursorPos_";
  static constexpr std::u16string_view TargetPrefix = u"_WritingTarget_";
  for (const std::u16string_view prefix : {CaretPrefix, TargetPrefix}) {
    TField* found = nullptr;
    for (int32_t f = 0; f < doc.FieldCount() && !found; ++f) {
      TField& field = doc.Field(f);
      if (field.Class == FieldClass::Bookmark && std::u16string_view(field.Instruction).starts_with(prefix))
        found = &field;
    }
    if (!found) continue;
    const std::vector<int32_t> numbers = BookmarkNumbers(found->Instruction, prefix);
    if (prefix == CaretPrefix && numbers.size() == 2) {
      context.Caret = {numbers[0], numbers[1]};
    } else if (prefix == TargetPrefix && numbers.size() == 3) {
      TDocFileSettings& file = doc.FileSettings();
      file.WritingTargetKind = numbers[0];
      file.WritingTarget = numbers[1];
      file.WritingTargetRelativeTo = numbers[2];
    }
    RemoveLoadedBookmark(doc, *found);
  }
}

TPostLoadFixups* Installed = nullptr;

}  // namespace

bool IsBlankRaster(const TBitmap32& bitmap) {
  if (bitmap.Empty()) return true;
  const auto white = [&bitmap](uint32_t pixel) {
    const uint32_t alpha = bitmap.Opaque ? 255 : pixel >> 24;
    for (const int32_t shift : {0, 8, 16}) {
      const uint32_t channel = (pixel >> shift) & 0xFF;
      if ((channel * alpha + 255 * (255 - alpha)) / 255 != 255) return false;
    }
    return true;
  };
  // Rows counted from the bottom, as the blank test of the file format's pictures counts them.
  const int32_t height = bitmap.Height;
  for (int32_t row = 0; row < height; ++row) {
    if (row >= height / 3 && row <= 2 * height / 3) continue;
    const int32_t y = height - 1 - row;
    for (int32_t x = 0; x < bitmap.Width; ++x)
      if (!white(bitmap.Pixel(x, y))) return false;
  }
  return true;
}

void TPostLoadFixups::RunFixUps(TLoadContext& context) {
  TDoc& doc = context.Doc;
  if (context.Format == int32_t(TDocFormat::Doc)) TakeInternalBookmarks(context);
  FixStyles(context);
  const bool repairs = context.Format == int32_t(TDocFormat::Rtf) || context.Format == int32_t(TDocFormat::Doc) ||
                       context.Format == int32_t(TDocFormat::Encrypted);
  if (repairs && !context.ListsWithDefinitions && doc.ListCount() > 0)
    RepairLists(doc, context.ListsIncludingPrevious);
  FixListLevels(doc);
  if (FPictures) FixLinkedPictures(doc, *FPictures);
  // A safe copy is always RTF; the document goes back to the format it had, or saving would
  // write RTF bytes under its DOCX or text name.
  if (doc.HasState(LoadState::RestoredFromSafeCopy) && context.SafeCopyFormat >= 0 &&
      context.SafeCopyFormat <= int32_t(TDocFormat::Text))
    doc.SetFormat(TDocFormat(context.SafeCopyFormat));
  FixNoteReferenceStyles(context);
}

void TPostLoadFixups::RunTableFixUps(TLoadContext& context) { FixTables(context.Doc); }

void InstallPostLoadFixups(ILinkedPictures* pictures) {
  static std::unique_ptr<TPostLoadFixups> fixups;
  fixups = std::make_unique<TPostLoadFixups>(pictures);
  Installed = fixups.get();
  DocLoadServices().PostLoad = Installed;
}

void UninstallPostLoadFixups() {
  if (DocLoadServices().PostLoad == Installed) DocLoadServices().PostLoad = nullptr;
}

}  // namespace tessarin
