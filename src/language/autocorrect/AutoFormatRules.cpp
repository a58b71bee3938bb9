// The AutoCorrect rules that reshape a paragraph, and the rules of single languages. Like the
// other rules they read the paragraph's plain stream, whose bytes are the 8-bit text.
#include "language/autocorrect/AutoFormatRules.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/editing/ListOperations.h"
#include "document/editing/Paste.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TextConversions.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/ContentTags.h"
#include "document/model/DefaultTableFormats.h"
#include "document/model/FieldResults.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"
#include "document/model/TObjectRegistry.h"
#include "document/model/TPar.h"
#include "document/model/TTableRow.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/CodePages.h"
#include "foundation/ConstantTables.h"
#include "foundation/FontFamilies.h"
#include "foundation/TOptions.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"

namespace tessarin {

namespace {

constexpr int32_t FrenchId = 12;
constexpr int32_t SpanishId = 10;
constexpr int32_t AutoFormatSymbolCharset = 2;

// The paragraph's text without its end mark.
std::string_view ParText(const TDoc& doc, int32_t par) {
  const TPar& p = doc.Par(par);
  return std::string_view(reinterpret_cast<const char*>(p.Plain().Data()), size_t(std::max(p.Length() - 1, 0)));
}

bool IsFormatWordChar(uint8_t c) { return c >= 32 && IsAlphaNumChar(c); }
bool IsAsciiLetterOrDigit(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// The word before the offset: back over separators, then over word characters.
void FormatWordBefore(std::string_view text, int32_t offset, int32_t& start, int32_t& end) {
  end = std::min(offset, int32_t(text.size()));
  while (end > 0 && !IsFormatWordChar(uint8_t(text[size_t(end - 1)]))) --end;
  start = end;
  while (start > 0 && IsFormatWordChar(uint8_t(text[size_t(start - 1)]))) --start;
}

void ReplaceWord(TDoc& doc, int32_t par, int32_t start, int32_t end, const std::u16string& text) {
  const TDocPos from{par, start, 0, 0};
  UpdateTypingFormat(doc, from, true);
  ReplaceRange(doc, from, TDocPos{par, end, 0, 0}, 0, text);
}

// --- rule 11: lists ---

// The unit a private-use or symbol-font bullet shows, or 0 when the first character is none.
char16_t SymbolBullet(const TPar& par, bool symbolFont) {
  const uint8_t first = par.Plain().Data()[0];
  if (first == PlainCode::UnicodeChar) {
    const TMemory& content = par.Content();
    const int32_t at = par.StreamPos(0);
    if (at + TagSize > content.Count()) return 0;
    const int32_t unit = TagValue(content.Data() + at);
    if ((unit >= 0xE000 && unit <= 0xF8FF) || symbolFont) return char16_t(unit);
    return 0;
  }
  // A symbol font's 8-bit codes are its private-use characters.
  if (symbolFont && first >= 32) return char16_t(0xF000 + first);
  return 0;
}

TListLevel DefaultLevel(int32_t kind, std::u16string text) {
  TListLevel level;
  level.NumberKind = kind;
  level.LevelText = std::move(text);
  level.ParFormat[ParValue::LeftIndent] = 360;
  level.ParFormat[ParValue::FirstIndent] = -360;
  return level;
}

std::vector<const TAutoList*> Templates(int32_t listType) {
  const TListTemplates& hooks = ListTemplates();
  return hooks.OfType ? hooks.OfType(listType) : std::vector<const TAutoList*>{};
}

// A copy of a gallery list for the document; its picture bullets become the document's own.
std::unique_ptr<TAutoList> CopyTemplate(const TAutoList& source, TDoc& doc) {
  auto list = std::make_unique<TAutoList>();
  list->AssignToDoc(source, doc);
  return list;
}

// The list a new typed bullet starts from: the gallery's default bulleted list, else a plain
// bullet.
std::unique_ptr<TAutoList> DefaultTemplate(TDoc& doc, bool bulleted) {
  const std::vector<const TAutoList*> templates = Templates(bulleted ? ListType::Bulleted : ListType::Numbered);
  if (!templates.empty() && templates.front()) return CopyTemplate(*templates.front(), doc);
  auto list = std::make_unique<TAutoList>();
  list->Kind = ListKind::Simple;
  list->Levels[0] = bulleted ? DefaultLevel(23, u"\u2022") : DefaultLevel(0, std::u16string{char16_t(0), u'.'});
  return list;
}

// The numbered list a typed number starts from: the gallery's default when its first level has
// the kind and text, then any such list, then any of the kind, else the default.
std::unique_ptr<TAutoList> NumberedTemplate(TDoc& doc, int32_t kind, const std::u16string& text) {
  const std::vector<const TAutoList*> templates = Templates(ListType::Numbered);
  const auto find = [&](bool sameText) -> const TAutoList* {
    for (const TAutoList* t : templates)
      if (t && t->Levels[0].NumberKind == kind && (!sameText || t->Levels[0].LevelText == text)) return t;
    return nullptr;
  };
  const TAutoList* chosen = find(true);
  if (!chosen) chosen = find(false);
  return chosen ? CopyTemplate(*chosen, doc) : DefaultTemplate(doc, false);
}

// The largest side of a picture that may stand for a bullet, in twips.
constexpr int32_t MaxPictureBulletSide = 1440;

// A small picture typed in front of the text becomes the bullet of a new list; how many
// characters in front of the text it and its blank take, 0 when the paragraph starts otherwise.
std::unique_ptr<TAutoList> TypedPictureBulletList(TDoc& doc, int32_t par, int32_t& typedLength) {
  const std::string_view text = ParText(doc, par);
  if (text.size() < 2 || uint8_t(text[0]) != PlainCode::Picture) return nullptr;
  const uint8_t second = uint8_t(text[1]);
  if (IsAsciiLetterOrDigit(second)) {
    typedLength = 1;
  } else if ((second == PlainCode::Tab || second == ' ') && text.size() >= 3 && IsAsciiLetterOrDigit(uint8_t(text[2]))) {
    typedLength = 2;
  } else {
    return nullptr;
  }
  auto* picture = dynamic_cast<TDocObject*>(GetObjectAt(doc, TDocPos{par, 0, 0, 0}));
  if (!picture || picture->IsHorizontalLine()) return nullptr;
  const TDocObjFormatParams& format = picture->FormatParams();
  if (format.ZoomToFitPage != 0 || int64_t(format.Width) * format.HorzScale > int64_t(MaxPictureBulletSide) * 100 ||
      int64_t(format.Height) * format.VertScale > int64_t(MaxPictureBulletSide) * 100)
    return nullptr;
  // The gallery's first picture-bullet list lends its indents and format, else its default bullet.
  const TAutoList* pictureTemplate = nullptr;
  for (const TAutoList* t : Templates(ListType::Bulleted))
    if (t && t->Levels[0].PictureBullet && !pictureTemplate) pictureTemplate = t;
  auto list = pictureTemplate ? CopyTemplate(*pictureTemplate, doc) : DefaultTemplate(doc, true);
  TListLevel& level = list->Levels[0];
  if (level.PictureBullet) doc.ObjectRegistry().UnregisterObject(*level.PictureBullet);
  level.PictureBullet = &doc.ObjectRegistry().CloneObject(*picture);
  return list;
}

// A list made for the paragraph that turned out to equal one of the document's gives back the
// pictures its copy took.
void DropMadeList(TDoc& doc, TAutoList& made) {
  for (int32_t i = 0; i < made.LevelsInUse(); ++i)
    if (TDocObject* picture = made.Levels[size_t(i)].PictureBullet) doc.ObjectRegistry().UnregisterObject(*picture);
}

// The bulleted list the paragraph's first character asks for, or nullptr.
std::unique_ptr<TAutoList> TypedBulletList(TDoc& doc, int32_t par) {
  const std::string_view text = ParText(doc, par);
  if (text.size() < 3) return nullptr;
  const uint8_t first = uint8_t(text[0]);
  const uint8_t second = uint8_t(text[1]);
  if ((second != PlainCode::Tab && second != ' ') || !IsAsciiLetterOrDigit(uint8_t(text[2]))) return nullptr;
  const TPar& p = doc.Par(par);
  const TCharFormat format = CharFormatAtOffset(p, 0);
  const bool symbolFont = FontFamilies().IsSymbolFont(format[CharValue::Font]);
  const char16_t symbol = SymbolBullet(p, symbolFont);
  const bool dash = first == PlainCode::EmDash || first == PlainCode::EnDash || first == '-';
  if (!symbol && !dash && first != '*' && first != '>') return nullptr;
  // A line that a break starts again with the same bullet is a drawing, not a list.
  for (size_t i = 2; i + 2 < text.size(); ++i) {
    const uint8_t c = uint8_t(text[i]);
    if ((c == PlainCode::SectionBreak || c == PlainCode::ColumnBreak || c == PlainCode::PageBreak ||
         c == PlainCode::LineBreak) &&
        text[i + 1] == text[0] && text[i + 2] == text[1])
      return nullptr;
  }
  auto list = DefaultTemplate(doc, true);
  TListLevel& level = list->Levels[0];
  if (symbol) {
    const TCharFormat& defaults = DefCharFormat();
    for (size_t v = 0; v < format.Values.size(); ++v)
      if (format.Values[v] != defaults.Values[v]) level.NumberFormat.Values[v] = format.Values[v];
    level.LevelText = std::u16string(1, symbol);
  } else if (first == PlainCode::EmDash) {
    level.LevelText = u"\u2014";
  } else if (first == PlainCode::EnDash) {
    level.LevelText = u"\u2013";
  } else if (first == '-') {
    level.LevelText = u"-";
  } else if (first == '>') {
    level.LevelText = u"\uF0D8";
    if (FontManagerExists()) level.NumberFormat[CharValue::Font] = FontManager().GetFontIndex("Wingdings", AutoFormatSymbolCharset, false);
  }
  return list;
}

// How many paragraphs of the list come before the paragraph, in document order.
int32_t ItemsBefore(const TDoc& doc, const TAutoList& list, int32_t par) {
  int32_t count = 0;
  for (int32_t p : GetListParagraphs(doc, list, ListSpan::All))
    if (p < par) ++count;
  return count;
}

// The list the typed number continues, or a new one; nullptr when the text is no number that
// starts or continues a list.
TAutoList* TypedNumberList(TDoc& doc, int32_t par, std::unique_ptr<TAutoList>& made) {
  const std::string_view text = ParText(doc, par);
  size_t end = 0;
  while (end < text.size() && text[end] != '\t' && text[end] != ' ') ++end;
  if (end == 0 || end > 12 || end + 1 >= text.size()) return nullptr;
  std::u16string pattern;
  std::vector<int32_t> kinds, values;
  if (!RecognizeTypedNumber(text.substr(0, end), pattern, kinds, values)) return nullptr;
  std::set<const TAutoList*> seen;
  const int32_t first = doc.StoryFirstPar(doc.StoryOfPar(par));
  for (int32_t p = par - 1; p >= first; --p) {
    TAutoList* list = doc.ListOfPar(doc.Par(p));
    if (!list || !seen.insert(list).second) continue;
    if (IsStyleList(doc, *list) || list->LevelsInUse() != 1) continue;
    const TListLevel& level = list->Levels[0];
    if (level.LevelText != pattern) continue;
    for (size_t k = 0; k < kinds.size(); ++k)
      if (level.NumberKind == kinds[k] && int64_t(level.StartNumber) + ItemsBefore(doc, *list, par) == values[k])
        return list;
  }
  // A new list only starts at 1 (or 0).
  size_t chosen = kinds.size();
  for (size_t k = 0; k < kinds.size() && chosen == kinds.size(); ++k)
    if (values[k] == 1) chosen = k;
  for (size_t k = 0; k < kinds.size() && chosen == kinds.size(); ++k)
    if (values[k] == 0) chosen = k;
  if (chosen == kinds.size()) return nullptr;
  made = NumberedTemplate(doc, kinds[chosen], pattern);
  TListLevel& level = made->Levels[0];
  level.NumberKind = kinds[chosen];
  level.LevelText = pattern;
  level.StartNumber = values[chosen];
  return nullptr;
}

void ApplyListAt(TDoc& doc, TAutoList& list, int32_t par) {
  doc.Selection().Clear();
  doc.Caret() = TDocPos{par, 0, 0, 0};
  ApplyListFormat(doc, list);
}

// --- rule 15: tables ---

// The cells' Tab counts of a typed row, or none when the paragraph is no typed row.
std::vector<int32_t> TypedCells(std::string_view text) {
  std::vector<int32_t> cells;
  if (text.size() <= 3 || (text[0] != '+' && text[0] != '|')) return {};
  size_t i = 1;
  while (i < text.size()) {
    if (cells.size() == size_t(MaxTableCells)) return {};
    int32_t tabs = 0;
    while (i < text.size() && text[i] == '\t') {
      ++tabs;
      ++i;
    }
    if (tabs == 0 || i >= text.size() || (text[i] != '+' && text[i] != '|')) return {};
    cells.push_back(tabs);
    ++i;
  }
  return cells;
}

void UseTemplateCell(TCellRecord& cell, const TCellRecord& source) {
  cell.MarginTop = source.MarginTop;
  cell.MarginLeft = source.MarginLeft;
  cell.MarginRight = source.MarginRight;
  cell.MarginBottom = source.MarginBottom;
  cell.VAlign = source.VAlign;
  cell.Borders = source.Borders;
  cell.Shading = source.Shading;
}

TRowFormat TypedRowFormat(TDoc& doc, int32_t par, const std::vector<int32_t>& cells) {
  const TParFormat& format = doc.Par(par).Format();
  const auto value = [&](int32_t k) { return format[k] == UndefValue ? 0 : format[k]; };
  TabManager().PrepareEffectiveTabs(format, doc.DefaultTabWidth());
  const TTabTable& tabs = TabManager().WorkTabs();
  TRowFormat row{};
  row.LeftEdge = value(ParValue::LeftIndent) + value(ParValue::FirstIndent);
  row.MarginLeft = 108;
  row.MarginRight = 108;
  row.CellCount = int32_t(cells.size());
  int32_t edge = row.LeftEdge;
  for (size_t c = 0; c < cells.size(); ++c) {
    for (int32_t t = 0; t < cells[c]; ++t) {
      const int32_t next = tabs.GetNextTab(edge, false);
      edge = next == NoNextTab || TabPosition(next) <= edge ? edge + 180 : TabPosition(next);
    }
    TCellRecord& cell = row.Cells[c];
    cell.RightEdge = edge;
    cell.MarginTop = cell.MarginLeft = cell.MarginRight = cell.MarginBottom = UndefValue;
    for (TBorderRecord& border : cell.Borders) border = {10, SingleBorder, AutoColor, {}};
    cell.Shading = NoShading;
  }
  std::vector<TRowFormat> templates;
  std::vector<TDefaultCellFormat> buffer;
  try {
    templates = LoadDefaultTableFormats(&buffer);
  } catch (const std::exception&) {
    // An unreadable default table leaves the plain cells.
    templates.clear();
  }
  if (!templates.empty()) {
    const TRowFormat& source = templates.front();
    row.Height = source.Height;
    row.MarginLeft = source.MarginLeft;
    row.MarginTop = source.MarginTop;
    row.MarginRight = source.MarginRight;
    row.MarginBottom = source.MarginBottom;
    const int32_t count = source.ValidCellCount();
    if (count > 0) {
      const int32_t last = row.CellCount - 1;
      for (int32_t c = 0; c <= last; ++c) {
        int32_t from = c == 0 ? 0 : c == last ? count - 1 : std::min(c, std::max(count - 2, 0));
        UseTemplateCell(row.Cells[size_t(c)], source.Cells[size_t(from)]);
      }
    }
  }
  return row;
}

}  // namespace

bool InSymbolFont(const TDoc& doc, int32_t par, int32_t offset) {
  return FontFamilies().IsSymbolFont(CharFormatAtOffset(doc.Par(par), offset)[CharValue::Font]);
}

bool AutoFormatList(TDoc& doc, TDocPos& pos, bool typing, TAutoFormatResult& result) {
  const int32_t par = pos.Par;
  const TPar& p = doc.Par(par);
  if (pos.Offset < p.Length() - 1 || doc.ListOfPar(p) || IsTablePar(doc, par)) return false;
  if (doc.FieldIndex().FindFieldAt(TDocPos{par, pos.Offset, 0, 0}, nullptr, {}, FieldTypeCode::Toc)) return false;
  TAutoList* list = nullptr;
  int32_t pictureLength = 0;
  std::unique_ptr<TAutoList> made = TypedPictureBulletList(doc, par, pictureLength);
  if (!made) made = TypedBulletList(doc, par);
  if (!made) list = TypedNumberList(doc, par, made);
  if (!list && !made) return false;
  if (made) {
    for (int32_t k = 0; k < doc.ListCount() && !list; ++k) {
      TAutoList& existing = doc.List(k);
      if (SameAutoList(existing, *made, 0) && !IsStyleList(doc, existing)) list = &existing;
    }
    if (list) DropMadeList(doc, *made);
    else list = &doc.AddList(std::move(made));
  }
  TDocPos caret = doc.Caret();
  const int32_t before = p.Length();
  result.Word = std::string(ParText(doc, par));
  // The list shows the picture now: the typed one goes with its blank.
  if (pictureLength > 0) {
    ReplaceWord(doc, par, 0, pictureLength, u"");
    if (caret.Par == par) caret.Offset = std::max(0, caret.Offset - pictureLength);
  }
  ApplyListAt(doc, *list, par);
  pos.Offset += doc.Par(par).Length() - before;
  if (typing && par + 1 < doc.ParCount() && doc.StoryOfPar(par + 1) == doc.StoryOfPar(par) &&
      !doc.ListOfPar(doc.Par(par + 1)))
    ApplyListAt(doc, *list, par + 1);
  doc.Selection().Clear();
  doc.Caret() = caret;
  result.ChangeStart = 0;
  result.ChangeEnd = std::max(doc.Par(par).Length() - 1, 0);
  return true;
}

bool LanguageRuleApplies(const TAutocorrectLangOptions& options, int32_t rule) {
  if (rule < 12 || rule > 14 || options.LangFlagsIndex < 0 ||
      options.LangFlagsIndex >= int32_t(LangSpecificAutoCorrectFlags.size()))
    return false;
  const TLangSpecificFlags& group = LangSpecificAutoCorrectFlags[size_t(options.LangFlagsIndex)];
  return rule - 12 < group.Count && (options.LangFlags & (1u << (rule - 12))) != 0;
}

std::string LanguageRuleName(int32_t language, int32_t rule) {
  if (rule < 12 || rule > 14) return {};
  for (const TLangSpecificFlags& group : LangSpecificAutoCorrectFlags)
    if (group.Language == (language & 0x3FF) && rule - 12 < group.Count) return std::string(group.Captions[size_t(rule - 12)]);
  return {};
}

bool AutoFormatLanguageRule(TDoc& doc, TDocPos& pos, TAutocorrectLangOptions& options, int32_t rule,
                            TAutoFormatResult& result) {
  const std::string_view text = ParText(doc, pos.Par);
  int32_t start = 0;
  int32_t end = 0;
  FormatWordBefore(text, pos.Offset, start, end);
  if (end <= start || InSymbolFont(doc, pos.Par, start)) return false;
  const std::string word(text.substr(size_t(start), size_t(end - start)));
  if (options.InOtherEx(word)) return false;
  std::u16string replacement;
  if (options.LangId == FrenchId && rule == 12) {
    const TSpellRange url = GetUrlAt(doc, TDocPos{pos.Par, start, 0, 0});
    if (url.Length > 0 && url.Pos.Par == pos.Par) return false;
    const std::string changed = options.ApplyLigatures(word);
    if (changed == word) return false;
    replacement = AnsiToWide(changed, 1252);
  } else if (options.LangId == FrenchId && rule == 13) {
    if (word.size() <= 4 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    for (size_t i = 0; i < word.size(); ++i) {
      if (i > 0 && (word.size() - i) % 3 == 0) replacement += u'\u00A0';
      replacement += char16_t(uint8_t(word[i]));
    }
  } else if (options.LangId == SpanishId && rule == 12) {
    const TSplitNumber split = SplitNumberAndSuffix(word, false);
    if (!split.Ok || split.Roman || (split.Suffix != "a" && split.Suffix != "o")) return false;
    replacement = AnsiToWide(split.Number, 1252) + (split.Suffix == "a" ? u"\u00AA" : u"\u00BA");
  } else {
    return false;
  }
  ReplaceWord(doc, pos.Par, start, end, replacement);
  const int32_t change = int32_t(replacement.size()) - (end - start);
  if (pos.Offset >= end) pos.Offset += change;
  result.Word = word;
  result.ChangeStart = start;
  result.ChangeEnd = end + change;
  return true;
}

bool AutoFormatTable(TDoc& doc, TDocPos& pos, bool typing, TAutoFormatResult& result) {
  const int32_t par = pos.Par;
  if (IsTablePar(doc, par)) return false;
  // A copy: the paragraph's text is deleted before the report takes it.
  const std::string text(ParText(doc, par));
  const std::vector<int32_t> cells = TypedCells(text);
  if (cells.empty()) return false;
  const TRowFormat row = TypedRowFormat(doc, par, cells);
  const int32_t length = int32_t(text.size());
  // While typing, the paragraph Enter made follows: the table takes the typed paragraph's place
  // rather than leaving an empty one between it and the new paragraph.
  const bool joinNext = typing && par + 1 < doc.ParCount() && doc.StoryOfPar(par + 1) == doc.StoryOfPar(par) &&
                        !IsTablePar(doc, par + 1) && doc.Par(par + 1).Length() <= 1;
  doc.Selection().Clear();
  DeleteRange(doc, TDocPos{par, 0, 0, 0}, joinNext ? TDocPos{par + 1, 0, 0, 0} : TDocPos{par, length, 0, 0}, 0,
              nullptr);
  doc.Caret() = TDocPos{par, 0, 0, 0};
  const std::vector<TRowFormat> rows{row};
  InsertTable(doc, 1, int32_t(cells.size()), false, &rows);
  TParFormat flat = UndefParFormat();
  flat[ParValue::FirstIndent] = 0;
  flat[ParValue::LeftIndent] = 0;
  flat[ParValue::RightIndent] = 0;
  flat[ParValue::Alignment] = 0;
  for (int32_t p = par; p < doc.ParCount() && IsTablePar(doc, p); ++p) SetParFormat(doc, p, flat);
  doc.Selection().Clear();
  doc.Caret() = TDocPos{par, 0, 0, 0};
  pos = TDocPos{par, 0, 0, 0};
  result.TableMade = true;
  result.Word = text;
  result.ChangeStart = 0;
  result.ChangeEnd = 0;
  return true;
}

bool AutoFormatHyphenLine(TDoc& doc, TDocPos& pos, TAutoFormatResult& result) {
  const int32_t par = pos.Par;
  const std::string_view text = ParText(doc, par);
  const auto isDash = [](char c) { return uint8_t(c) == PlainCode::EmDash || uint8_t(c) == PlainCode::EnDash; };
  // Only a paragraph of nothing but hyphens: the rule deletes the paragraph's text.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [&](char c) { return c == '-' || isDash(c); })) return false;
  if (text.size() < 3 && !(text.size() == 2 && isDash(text[0]))) return false;
  if (IsTablePar(doc, par)) return false;
  // The line looks like the one made last: the properties the options keep, read as a document
  // reads them, so that nothing of the stored text but the line's own properties goes into the
  // paste. The RTF reader gives a horizontal-line picture the properties it lacks.
  TDocObjFormatParams line;
  line.ParseProps((OptionsExist() ? Options().Internal.HRProps : std::string()) + "{\\sp{\\sn fHorizRule}{\\sv 1}}");
  line.SetProp(ShapeProp::HorizRule, 1);
  const int32_t length = int32_t(text.size());
  result.Word = std::string(text);
  doc.Selection().Clear();
  DeleteRange(doc, TDocPos{par, 0, 0, 0}, TDocPos{par, length, 0, 0}, 0, nullptr);
  doc.Caret() = TDocPos{par, 0, 0, 0};
  TMemory rtf;
  const std::string block = "{\\rtf1\\ansi{\\pict{\\*\\picprop" + line.WritePropsRtf() + "}}}";
  rtf.SetData(reinterpret_cast<const uint8_t*>(block.data()), int32_t(block.size()));
  TPasteData data;
  data.Kind = PasteSource::RtfText;
  data.Command = PasteMode::Paste;
  data.Flags = PasteFlag::AtCaret | PasteFlag::NotWholeWords;
  data.RtfData = &rtf;
  PasteFragment(doc, data);
  doc.Selection().Clear();
  pos = TDocPos{par, std::max(doc.Par(par).Length() - 1, 0), 0, 0};
  result.ChangeStart = 0;
  result.ChangeEnd = pos.Offset;
  return true;
}

TListTemplates& ListTemplates() {
  static TListTemplates templates;
  return templates;
}

}  // namespace tessarin
