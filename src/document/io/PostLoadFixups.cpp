#include "document/io/PostLoadFixups.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>
#include <memory>
#include <string_view>
#include <vector>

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

// The note marks take the formats of the file's reference styles.
void TakeNoteReferenceFormats(TLoadContext& context) {
  if (!context.TempStyles) return;
  const TStyleList& temp = *context.TempStyles;
  const struct {
    const char* Name;
    TCharFormat& Format;
  } styles[] = {{"Footnote Reference", context.Doc.FootnoteRefFormat()},
                {"Endnote Reference", context.Doc.EndnoteRefFormat()}};
  for (const auto& entry : styles) {
    for (int32_t i = 0; i < temp.Count(); ++i)
      if (SameStyleName(temp.Style(i).Name, entry.Name)) {
        entry.Format = temp.Style(i).CharFormat;
        break;
      }
  }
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

void FixTables(TDoc& doc) {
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
  TakeNoteReferenceFormats(context);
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
