// Run and paragraph properties, tab stops, list levels, the numbering part and the styles part
// of the DOCX reader. Every value an element does not give stays "not set" for merging.
#include <algorithm>

#include "document/formats/DocxNames.h"
#include "document/formats/docx/DocxValues.h"
#include "document/formats/docx/TDocxReader.h"
#include "document/io/TLoadContext.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "foundation/CodePages.h"
#include "foundation/LangTags.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"

namespace tessarin {

namespace {

// Limits each style sheet separately: once a sheet holds this many styles, ReadStyles skips
// further w:style elements of that kind.
constexpr int32_t MaxStyles = 4096;
constexpr size_t MaxStyleNameLength = 255;
constexpr size_t MaxLists = 16384;
// 22 inches at 1440 twips to the inch. Indents, spacings and line heights are held within this
// distance.
constexpr int32_t MaxTwips = 31680;
// "The default character set" of the font manager's requests.
constexpr int32_t DefaultCharsetRequest = 1;

// UndefValue marks a value the element did not give. Zero and -1 are real values, so tests for
// "given" have to go through here.
bool IsSet(int32_t value) { return value != UndefValue; }
int32_t Twips(std::string_view text, int32_t fallback) { return std::clamp(DocxIntOr(text, fallback), -MaxTwips, MaxTwips); }

// Relies on the order of the CharValue indices: the toggles lie in two runs. A toggle added
// outside both runs would keep its unresolved 129 after ReadStyles.
bool IsToggleValue(int32_t index) {
  return (index >= CharValue::Bold && index <= CharValue::DoubleStrike) ||
         (index >= CharValue::SmallCaps && index <= CharValue::Engrave);
}

std::string StyleName(const TXML& style) {
  std::string name;
  style.FindWChild("name").GetWAttr("val", name);
  if (name.size() > MaxStyleNameLength) name.resize(MaxStyleNameLength);
  return name;
}

}  // namespace

// Turns a face name into a font index. It gives UndefValue for an empty name, without a font
// manager, or once the limit on new names is reached, and callers then leave the font they have.
int32_t TDocxReader::FontIndexOfName(const std::string& name) {
  if (name.empty() || !FontManagerExists()) return UndefValue;
  TFontManager& fonts = FontManager();
  if (fonts.IndexOfFontName(name) < 0) {
    // The limit stops only names that are new to both the manager and this reader. A name counted
    // earlier still passes when the set is full.
    if (FNewFontNames.size() >= MaxNewFonts && FNewFontNames.count(name) == 0) return UndefValue;
    FNewFontNames.insert(name);
  }
  const int32_t index = fonts.GetFontIndex(name, DefaultCharsetRequest, false);
  // Text of code page 1252 is shown in the face's ANSI entry; naming that entry at once keeps
  // every run from switching between the two.
  if (index >= 0 && index < fonts.FontCount() && fonts.Font(index).Charset == DefaultCharsetRequest) {
    // If the face has no ANSI entry, the index found first is returned below.
    const int32_t ansi = fonts.GetFontIndexForCharset(fonts.Font(index).FaceId, CharsetAnsi);
    if (ansi >= 0) return ansi;
  }
  return index;
}

// Gives equal tables one index. An empty table, a missing manager or a full FTabTables gives
// UndefValue, which callers have to expect.
int32_t TDocxReader::RegisterTabTable(TTabTable& table) {
  if (table.Count() == 0) return UndefValue;
  // Sorting comes before the lookup because the stops themselves are the key: the same stops
  // listed in another order must find the same entry. The caller's table stays sorted.
  table.Sort();
  const auto found = FTabTables.find(table.Tabs());
  if (found != FTabTables.end()) return found->second;
  // Comes after the lookup, so tables registered earlier are still found when the limit is
  // reached.
  if (FTabTables.size() >= MaxTabTables || !TabManagerExists()) return UndefValue;
  const int32_t index = TabManager().GetTableIndex(table);
  FTabTables.emplace(table.Tabs(), index);
  return index;
}

// Writes just the values that rPr gives and leaves the others alone. The caller may therefore pass
// an undefined format to collect what is given, or a filled one to lay these properties over it,
// as ApplyConditionalRunProps does.
void TDocxReader::ReadRunProps(TCharFormat& format, const TXML& rPr) {
  for (const auto& child : rPr.Children) {
    const TXML& e = *child;
    const std::string_view name = e.Name;
    if (!name.starts_with("w:")) {
      // The colour is the element's text, not an attribute. Text that is not a number gives
      // AutoColor.
      if (name == "tsn:hilite") format[CharValue::Highlight] = DocxIntOr(std::string(e.Text.begin(), e.Text.end()), AutoColor);
      continue;
    }
    const std::string_view word = name.substr(2);
    const std::string value = DocxVal(e);
    // FInStyleDefinition tells DocxToggle that a style is being read. A toggle may then come back
    // as 129, "the opposite of the base", which ReadStyles resolves once the bases are known.
    const auto toggle = [&](int32_t index) { format[index] = DocxToggle(e, FInStyleDefinition); };
    // Three sources are tried in turn: the ascii name, the theme font, then the East Asian hint. A
    // later one wins if it yields an index; one that yields none leaves the earlier result.
    if (word == "rFonts") {
      std::string font;
      if (e.GetWAttr("ascii", font) && !font.empty()) {
        const int32_t index = FontIndexOfName(font);
        if (IsSet(index)) format[CharValue::Font] = index;
      }
      std::string eastAsia;
      // The first East Asian name is remembered across elements, because a later run may carry
      // just the hint without naming the font.
      if (!FEastAsianFontSeen && e.GetWAttr("eastAsia", eastAsia) && !eastAsia.empty()) {
        FEastAsianFont = eastAsia;
        FEastAsianFontSeen = true;
      }
      const std::string theme = DocxWAttr(e, "asciiTheme");
      if (!theme.empty()) {
        // Any other theme name gives an empty string, for which FontIndexOfName returns
        // UndefValue, so the ascii font stays.
        const std::string& themeFont = theme == "minorHAnsi" ? FMinorFont : theme == "majorHAnsi" ? FMajorFont : std::string();
        const int32_t index = FontIndexOfName(themeFont);
        if (IsSet(index)) format[CharValue::Font] = index;
      }
      if (DocxWAttr(e, "hint") == "eastAsia" && FEastAsianFontSeen) {
        const int32_t index = FontIndexOfName(FEastAsianFont);
        if (IsSet(index)) format[CharValue::Font] = index;
      }
    } else if (word == "sz") {
      const std::optional<int32_t> size = ParseDocxInt(value);
      // w:sz counts half points, so 24 is 12 points. Sizes outside 2 to 2000 are ignored and the
      // value stays unset, to be taken from the style.
      if (size && *size > 1 && *size <= 2000) format[CharValue::Size] = *size;
    } else if (word == "b") toggle(CharValue::Bold);
    else if (word == "i") toggle(CharValue::Italic);
    else if (word == "strike") toggle(CharValue::Strike);
    else if (word == "dstrike") toggle(CharValue::DoubleStrike);
    else if (word == "u") {
      // Kind and colour are taken independently: an unknown underline name leaves the kind unset,
      // yet the colour is still read.
      if (const std::optional<int32_t> kind = DocxNameToCode(TDOCX_UnderlineType, value)) format[CharValue::Underline] = *kind;
      if (HasWAttr(e, "color")) format[CharValue::UnderlineColor] = DocxColor(DocxWAttr(e, "color"));
    } else if (word == "rStyle") {
      const auto found = FCharStyleIds.find(value);
      // An unknown identifier gives -1 and not UndefValue, so the value counts as given and a
      // later merge does not fill it.
      format[CharValue::CharStyle] = found == FCharStyleIds.end() ? -1 : found->second;
    } else if (word == "smallCaps") toggle(CharValue::SmallCaps);
    else if (word == "caps") toggle(CharValue::AllCaps);
    else if (word == "shadow") toggle(CharValue::Shadow);
    else if (word == "outline") toggle(CharValue::Outline);
    else if (word == "emboss") toggle(CharValue::Emboss);
    else if (word == "imprint") toggle(CharValue::Engrave);
    else if (word == "color") format[CharValue::FontColor] = DocxColor(value);
    else if (word == "highlight") format[CharValue::Highlight] = DocxHighlightColor(value);
    else if (word == "shd") DocxShading(e, format[CharValue::Highlight]);
    else if (word == "vertAlign") format[CharValue::Script] = value == "superscript" ? 1 : value == "subscript" ? 2 : 0;
    else if (word == "w") {
      const int32_t scale = DocxIntOr(value, 100);
      // A scale outside 1 to 600 percent is dropped, not clamped. Text without a number was
      // already read as 100.
      if (scale >= 1 && scale <= 600) format[CharValue::Scale] = scale;
    } else if (word == "spacing") format[CharValue::Spacing] = Twips(value, 0);
    else if (word == "position") format[CharValue::VerticalOffset] = std::clamp(DocxIntOr(value, 0), -3200, 3200) / 2;
    else if (word == "kern" || word == "kerning") format[CharValue::Kerning] = std::clamp(DocxIntOr(value, 0), 0, 3200);
    else if (word == "lang") {
      const int32_t language = LangTagToLangId(value);
      // A tag whose language id does not lie above NotProofedLanguage leaves the language unset.
      if (language > NotProofedLanguage) format[CharValue::Language] = language;
    } else if (word == "noProof") {
      if (DocxToggle(e, FInStyleDefinition) == 1) format[CharValue::Language] = NotProofedLanguage;
    }
  }
}

// Collects the stops of one w:tabs element and returns the index of the shared table, or
// UndefValue when no stop could be used. Clear stops are kept as stops of their own kind, so that
// MergeParFormatFrom can let them block a stop of the base; DropClearTabs removes them afterwards.
int32_t TDocxReader::ReadTabs(const TXML& tabs) {
  TTabTable table;
  for (const auto& child : tabs.Children) {
    if (child->Name != "w:tab" || !HasWAttr(*child, "pos")) continue;
    const std::string kindName = DocxVal(*child);
    // The position in this array is the kind code packed into the stop, so the order must not
    // change. "clear" is 5, which DropClearTabs repeats as ClearKind.
    static constexpr std::string_view Kinds[] = {"left", "center", "right", "decimal", "bar", "clear"};
    const auto kind = std::find(std::begin(Kinds), std::end(Kinds), kindName);
    // Newer writers say "start" and "end" for left and right.
    int32_t kindCode = kind == std::end(Kinds) ? -1 : int32_t(kind - std::begin(Kinds));
    if (kindName == "start") kindCode = 0;
    else if (kindName == "end") kindCode = 2;
    // Kinds that are not known are skipped, leaving the other stops of the element in place.
    if (kindCode < 0) continue;
    const std::string leader = DocxWAttr(*child, "leader");
    const int32_t leaderCode = leader == "dot" || leader == "middleDot" ? 1 : leader == "hyphen" ? 2
                               : leader == "heavy" || leader == "underscore" ? 3 : 0;
    // Keeps the position within 24 bits; a negative one becomes 0.
    const int32_t position = std::clamp(DocxIntOr(DocxWAttr(*child, "pos"), 0), 0, 0xFFFFFF);
    table.AddTab(PackTabStop(position, kindCode, leaderCode));
  }
  return RegisterTabTable(table);
}

// Finds the level whose formatting applies to a paragraph format. Null means no list: the
// reference is unset, is 0, or names no list of the document. An unset level counts as the first.
const TListLevel* TDocxReader::ListLevelOf(const TParFormat& format) const {
  if (!IsSet(format[ParValue::AutoList]) || format[ParValue::AutoList] == 0) return nullptr;
  const TAutoList* list = FDoc.ListOfRef(format[ParValue::AutoList]);
  if (!list) return nullptr;
  const int32_t level = IsSet(format[ParValue::ListLevel]) ? std::clamp(format[ParValue::ListLevel], 0, 8) : 0;
  return &list->Level(level);
}

// Writes the values pPr gives into format. With mergeList the list level's formatting then fills
// what is still unset. Callers that collect only what the element itself says, such as ReadStyles
// and ReadListLevel, pass false.
void TDocxReader::ReadParProps(TParFormat& format, const TXML& pPr, bool mergeList) {
  for (const auto& child : pPr.Children) {
    const TXML& e = *child;
    if (!e.Name.starts_with("w:")) continue;
    const std::string_view word = std::string_view(e.Name).substr(2);
    const std::string value = DocxVal(e);
    const auto toggle = [&](int32_t index) { format[index] = DocxToggle(e, false); };
    if (word == "ind") {
      // "start" is read after "left" and so wins when an element has both; "end" wins over "right"
      // in the same way.
      for (const char* side : {"left", "start"})
        if (HasWAttr(e, side)) format[ParValue::LeftIndent] = Twips(DocxWAttr(e, side), 0);
      for (const char* side : {"right", "end"})
        if (HasWAttr(e, side)) format[ParValue::RightIndent] = Twips(DocxWAttr(e, side), 0);
      if (HasWAttr(e, "firstLine")) format[ParValue::FirstIndent] = Twips(DocxWAttr(e, "firstLine"), 0);
      // A hanging indent is a negative first line indent: hanging 360 is stored as -360. It is
      // read after firstLine and replaces it when both are present.
      if (HasWAttr(e, "hanging")) format[ParValue::FirstIndent] = -Twips(DocxWAttr(e, "hanging"), 0);
    } else if (word == "spacing") {
      // Automatic spacing is stored as -20 and takes precedence over the number beside it. Given
      // distances are clamped to 0 or more, so they cannot be mistaken for it.
      if (DocxTrue(DocxWAttr(e, "beforeAutospacing"))) format[ParValue::SpaceBefore] = -20;
      else if (HasWAttr(e, "before")) format[ParValue::SpaceBefore] = std::clamp(DocxIntOr(DocxWAttr(e, "before"), 0), 0, MaxTwips);
      if (DocxTrue(DocxWAttr(e, "afterAutospacing"))) format[ParValue::SpaceAfter] = -20;
      else if (HasWAttr(e, "after")) format[ParValue::SpaceAfter] = std::clamp(DocxIntOr(DocxWAttr(e, "after"), 0), 0, MaxTwips);
      if (HasWAttr(e, "line")) {
        int32_t line = std::clamp(DocxIntOr(DocxWAttr(e, "line"), 0), 0, MaxTwips);
        // A line height of 0 is taken as 240, which is single spacing under the "auto" rule.
        if (line == 0) line = 240;
        const std::string rule = DocxWAttr(e, "lineRule");
        // Without a rule, or with "auto", the number counts 240ths of a line, so 360 means one and
        // a half lines. LineSpacingMultiple tells this case from a height in twips.
        if (rule.empty() || rule == "auto") {
          format[ParValue::LineSpacing] = line;
          format[ParValue::LineSpacingMultiple] = 1;
        } else {
          // The sign carries the rule: 300 with "exact" is stored as -300, while with another
          // rule, such as "atLeast", it stays 300.
          format[ParValue::LineSpacing] = rule == "exact" ? -line : line;
          format[ParValue::LineSpacingMultiple] = 0;
        }
      }
    } else if (word == "jc") {
      // A value that none of these branches knows leaves the alignment unset, so the style still
      // decides it.
      if (value == "left" || value == "start") format[ParValue::Alignment] = 0;
      else if (value == "center") format[ParValue::Alignment] = 1;
      else if (value == "right" || value == "end") format[ParValue::Alignment] = 2;
      else if (value == "both") format[ParValue::Alignment] = 3;
    } else if (word == "keepNext") toggle(ParValue::KeepWithNext);
    else if (word == "keepLines") toggle(ParValue::KeepTogether);
    else if (word == "pageBreakBefore") toggle(ParValue::PageBreakBefore);
    else if (word == "widowControl") toggle(ParValue::WidowControl);
    else if (word == "suppressAutoHyphens") toggle(ParValue::NoHyphenation);
    else if (word == "contextualSpacing") toggle(ParValue::NoSpaceSameStyle);
    else if (word == "pStyle") {
      const auto found = FParStyleIds.find(value);
      // An unknown style identifier falls back to style 0, the document's "Normal".
      format[ParValue::Style] = found == FParStyleIds.end() ? 0 : found->second;
    } else if (word == "outlineLvl") {
      // Level 9 stands for body text, so a value that cannot be read puts the paragraph outside
      // the outline.
      format[ParValue::OutlineLevel] = std::clamp(DocxIntOr(value, 9), 0, 9);
    } else if (word == "tabs") {
      format[ParValue::TabTable] = ReadTabs(e);
    } else if (word == "numPr") {
      const TXML& numId = e.FindWChild("numId");
      if (!numId.IsEmpty()) {
        const TAutoList* list = AutoListOfId(DocxIntOr(DocxVal(numId), 0));
        // An identifier without a list, as numId 0 usually is, stores 0 and not "unset". That says
        // "no list" outright and keeps a merge from bringing in a list.
        format[ParValue::AutoList] = list ? list->TagRef() : 0;
      }
      const TXML& ilvl = e.FindWChild("ilvl");
      if (!ilvl.IsEmpty()) format[ParValue::ListLevel] = std::clamp(DocxIntOr(DocxVal(ilvl), 0), 0, 8);
    }
  }
  // Has to come after the loop: the list level depends on numPr, and the paragraph's own indents
  // and tabs, wherever they stand in pPr, must win over the level's.
  if (mergeList)
    if (const TListLevel* level = ListLevelOf(format)) MergeParFormatFrom(format, level->ParFormat);
}

// Fills what target leaves unset from source, so calls must go from the strongest source to the
// weakest. Tab tables are the exception: when both sides have one, their stops are joined. With a
// clear stop at 720 in target and left stops at 720 and 1440 in source, the result holds the clear
// stop at 720 and the left stop at 1440.
void TDocxReader::MergeParFormatFrom(TParFormat& target, const TParFormat& source) {
  int32_t& tabs = target[ParValue::TabTable];
  const int32_t sourceTabs = source[ParValue::TabTable];
  if (!IsSet(tabs)) {
    tabs = sourceTabs;
  } else if (IsSet(sourceTabs) && sourceTabs >= 0 && tabs >= 0 && tabs != sourceTabs && TabManagerExists()) {
    TTabManager& manager = TabManager();
    TTabTable merged;
    // Works on a copy, since the manager's table is shared by other formats with the same index.
    merged.Assign(manager.Table(tabs));
    const TTabTable& from = manager.Table(sourceTabs);
    for (const int32_t stop : from.Tabs())
      if (!merged.HasTabAt(TabPosition(stop))) merged.AddTab(stop);
    tabs = RegisterTabTable(merged);
  }
  for (int32_t i = 0; i < ParValue::Count; ++i)
    if (!IsSet(target[i])) target[i] = source[i];
}

// Run this after the last merge. A clear stop has to survive until then to hold back the base's
// stop at its position; afterwards it would be a stop of its own.
void TDocxReader::DropClearTabs(TParFormat& format) {
  const int32_t index = format[ParValue::TabTable];
  if (!IsSet(index) || index < 0 || !TabManagerExists()) return;
  const TTabTable& table = TabManager().Table(index);
  constexpr int32_t ClearKind = 5;
  // A table without clear stops keeps its index, and no second table is registered.
  if (std::none_of(table.Tabs().begin(), table.Tabs().end(), [](int32_t stop) { return TabKind(stop) == ClearKind; }))
    return;
  TTabTable kept;
  for (const int32_t stop : table.Tabs())
    if (TabKind(stop) != ClearKind) kept.AddTab(stop);
  const int32_t registered = RegisterTabTable(kept);
  // When only clear stops were there, the table left is empty and has no index. Storing -1 keeps
  // the value given, so that it does not look unset again.
  format[ParValue::TabTable] = IsSet(registered) ? registered : -1;
}

// Null for an unknown identifier. The list belongs to the document; FListsOfId just points to it.
TAutoList* TDocxReader::AutoListOfId(int32_t id) const {
  const auto found = FListsOfId.find(id);
  return found == FListsOfId.end() ? nullptr : found->second;
}

// Changes the level in place and touches just what the children give. ReadNumbering uses this for
// overrides: the level copied from the abstract list keeps everything the override does not
// mention.
void TDocxReader::ReadListLevel(TAutoList& list, const TXML& lvl) {
  const int32_t index = std::clamp(DocxIntOr(lvl.AttrAscii("w:ilvl"), 0), 0, ListLevelCount - 1);
  TListLevel& level = list.Levels[size_t(index)];
  for (const auto& child : lvl.Children) {
    const TXML& e = *child;
    const std::string value = DocxVal(e);
    if (e.Name == "w:start") {
      level.StartNumber = std::clamp(DocxIntOr(value, 1), 0, 32767);
    } else if (e.Name == "w:numFmt") {
      static constexpr struct {
        std::string_view Name;
        int32_t Kind;
      } kinds[] = {{"decimal", 0},     {"upperRoman", 1},   {"lowerRoman", 2},  {"upperLetter", 3},
                   {"lowerLetter", 4}, {"ordinal", 5},      {"cardinalText", 6}, {"ordinalText", 7},
                   {"decimalZero", 22}, {"bullet", 23},     {"none", 255}};
      // A number format that is not in the table leaves the level's kind as it was.
      for (const auto& kind : kinds)
        if (kind.Name == value) level.NumberKind = kind.Kind;
    } else if (e.Name == "w:lvlText") {
      std::u16string source;
      e.GetWAttrW("val", source);
      std::u16string text;
      for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] == u'%' && i + 1 < source.size() && source[i + 1] >= u'1' && source[i + 1] <= u'9') {
          // A placeholder becomes one character whose code is the level counted from 0. On the
          // second level "%1.%2." turns into code 0, a dot, code 1 and a dot. A placeholder for a
          // deeper level is limited to the level itself, so "%5" there also gives code 1. A
          // percent sign without a digit from 1 to 9 behind it is copied as text.
          text += char16_t(std::min(int32_t(source[i + 1] - u'1'), index));
          ++i;
        } else {
          text += source[i];
        }
      }
      level.LevelText = text;
    } else if (e.Name == "w:lvlJc") {
      level.NumberAlignment = value == "center" ? 1 : value == "right" || value == "end" ? 2 : 0;
    } else if (e.Name == "w:suff") {
      level.FollowChar = value == "nothing" ? ListFollowChar::Nothing : value == "space" ? ListFollowChar::Space
                                                                                          : ListFollowChar::Tab;
    } else if (e.Name == "w:lvlRestart") {
      // The value 0 means that numbering does not restart after a higher level; any other value is
      // read as the usual restart.
      level.NoRestart = value == "0" ? 1 : 0;
    } else if (e.Name == "w:isLgl") {
      level.LegalNumbering = uint8_t(DocxToggle(e, false));
    } else if (e.Name == "w:lvlPicBulletId" && FNumberingPart) {
      const TXML& bullet = FNumberingPart->Tree().FindChildByAttr("w:numPicBullet", "w:numPicBulletId", e.Attr("w:val"));
      const TXML& pict = bullet.FindWChild("pict");
      if (!pict.IsEmpty()) {
        const TDocxPart* saved = FCurrentPart;
        // The picture is referred to from the numbering part, so that part must be the current one
        // while the reference is read. The part being read before is put back right after.
        FCurrentPart = FNumberingPart;
        TDocObject* picture = ReadPictureRef(pict.FindChild("v:shape").FindChild("v:imagedata"));
        FCurrentPart = saved;
        if (picture) level.PictureBullet = picture;
      }
    } else if (e.Name == "w:pPr") {
      // No list merging here: the level's own formatting is what paragraphs later merge from.
      ReadParProps(level.ParFormat, e, false);
    } else if (e.Name == "w:rPr") {
      ReadRunProps(level.NumberFormat, e);
    }
  }
}

// Reads the abstract lists first and then the numbered instances, so the order of the two in the
// part does not matter. ReadStyles finds lists through FListsOfId and follows FStyleLinks, so this
// has to run before it.
void TDocxReader::ReadNumbering() {
  FNumberingPart = LoadPartOfType("application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml", false);
  if (!FNumberingPart) return;
  const TXML& root = FNumberingPart->Tree();
  for (const auto& child : root.Children) {
    if (child->Name != "w:abstractNum" || FAbstractLists.size() >= MaxLists) continue;
    auto list = std::make_unique<TAutoList>();
    // Only "singleLevel" makes a simple list; a missing type gives an outline list.
    list->Kind = DocxVal(child->FindWChild("multiLevelType")) == "singleLevel" ? ListKind::Simple : ListKind::Outline;
    for (const auto& lvl : child->Children)
      if (lvl->Name == "w:lvl") ReadListLevel(*list, *lvl);
    const std::string link = DocxVal(child->FindWChild("numStyleLink"));
    // The address serves as the key. It stays valid while FAbstractLists grows, because the vector
    // holds pointers to the lists.
    if (!link.empty()) FStyleLinks[list.get()] = link;
    // Stores the position the list takes in the next statement. When an identifier occurs twice,
    // the later list replaces the earlier one here.
    FAbstractOfId[DocxIntOr(child->AttrAscii("w:abstractNumId"), -1)] = FAbstractLists.size();
    FAbstractLists.push_back(std::move(list));
  }
  for (const auto& child : root.Children) {
    if (child->Name != "w:num" || FListsOfId.size() >= MaxLists) continue;
    auto list = std::make_unique<TAutoList>();
    const auto abstract = FAbstractOfId.find(DocxIntOr(DocxVal(child->FindWChild("abstractNumId")), -1));
    std::string link;
    if (abstract != FAbstractOfId.end()) {
      const TAutoList& source = *FAbstractLists[abstract->second];
      // Each instance gets its own copy, so its overrides change neither the abstract list nor
      // other instances of it. An instance whose abstract list is unknown keeps the new list's own
      // levels.
      list->Assign(source);
      const auto found = FStyleLinks.find(const_cast<TAutoList*>(&source));
      if (found != FStyleLinks.end()) link = found->second;
    }
    for (const auto& override : child->Children)
      if (override->Name == "w:lvlOverride") {
        const TXML& lvl = override->FindWChild("lvl");
        if (!lvl.IsEmpty()) ReadListLevel(*list, lvl);
      }
    // Ownership passes to the document; the link and the identifier map are then keyed to the
    // list's final address.
    TAutoList& added = FDoc.AddList(std::move(list));
    if (!link.empty()) FStyleLinks[&added] = link;
    FListsOfId[DocxIntOr(child->AttrAscii("w:numId"), -1)] = &added;
  }
}

// Builds the paragraph styles in the document and the character styles in a temporary sheet. All
// styles are read first, then references are resolved, loops cut, toggles settled and formats
// flattened. That order matters: each step relies on the one before.
void TDocxReader::ReadStyles() {
  TStyleList& styles = FDoc.Styles();
  // A new sheet whose "Normal" is the program's own until the file defines it.
  {
    TStyleList fresh(&FDoc);
    std::unique_ptr<TStyle> normal = fresh.NewStyle();
    if (StyleManagerExists() && StyleManager().DefaultStyles().Count() > 0) {
      normal->Assign(StyleManager().DefaultStyles().Style(0));
    } else if (styles.Count() > 0) {
      normal->Assign(styles.Style(0));
    } else {
      normal->Name = normal->DisplayName = "Normal";
      normal->BuiltInId = 0;
    }
    fresh.Add(std::move(normal));
    // Replaces whatever styles the document had; from here on style 0 is "Normal".
    styles.Assign(fresh);
  }
  styles.Style(0).FileStyleNumber = 0;
  styles.Style(0).ParFormat[ParValue::Style] = 0;

  FStylesPart = LoadPartOfType("application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml", false);
  if (!FStylesPart) return;
  const TXML& root = FStylesPart->Tree();
  const TXML& defaults = root.FindWChild("docDefaults");
  {
    // Defaults are collected in an undefined format and copied value by value, so what the file
    // does not give, including a tab table that yields no index, leaves the program's default
    // standing. FInStyleDefinition is not yet set.
    TParFormat par = UndefParFormat();
    ReadParProps(par, defaults.FindWChild("pPrDefault").FindWChild("pPr"), false);
    for (int32_t i = 0; i < ParValue::Count; ++i)
      if (IsSet(par[i])) FDefaultPar[i] = par[i];
    TCharFormat chars = UndefCharFormat();
    ReadRunProps(chars, defaults.FindWChild("rPrDefault").FindWChild("rPr"));
    for (int32_t i = 0; i < CharValue::Count; ++i)
      if (IsSet(chars[i])) FDefaultChar[i] = chars[i];
    const TXML& language = defaults.FindChild("tsn:defLang");
    if (!language.IsEmpty())
      FDoc.FileSettings().DefaultInputLanguage = DocxIntOr(std::string(language.Text.begin(), language.Text.end()), 0);
  }

  TStyleList& charStyles = *FContext.TempStyles;
  // A style may name a base or next style that comes later in the part, so the names are kept
  // until every identifier is known. Sheet and index are stored because they stay right while the
  // sheet grows.
  struct TLinks {
    TStyleList* Sheet;
    int32_t Index;
    std::string Base;
    std::string Next;
  };
  std::vector<TLinks> links;
  bool normalTaken = false;
  FInStyleDefinition = true;
  for (const auto& child : root.Children) {
    const TXML& e = *child;
    if (e.Name != "w:style") continue;
    const std::string type = e.AttrAscii("w:type");
    const std::string id = e.AttrAscii("w:styleId");
    if (type == "numbering") {
      TParFormat par = UndefParFormat();
      ReadParProps(par, e.FindWChild("pPr"), false);
      // A numbering style adds no style to a sheet. Just its list is noted, for the lists that
      // refer to the style by name.
      if (IsSet(par[ParValue::AutoList]) && par[ParValue::AutoList] != 0) FNumberingStyleLists[id] = par[ParValue::AutoList];
      continue;
    }
    const bool character = type == "character";
    // A missing type counts as a paragraph style. Table styles are left out here; ReadTable looks
    // them up in the part itself.
    if (!character && !type.empty() && type != "paragraph") continue;
    TStyleList& sheet = character ? charStyles : styles;
    if (sheet.Count() >= MaxStyles) continue;
    std::unique_ptr<TStyle> style = sheet.NewStyle();
    std::string name = StyleName(e);
    if (name.empty()) name = id.substr(0, MaxStyleNameLength);
    style->Name = style->DisplayName = name;
    // Clears what a new style starts with, so that only what the element gives counts as set and
    // the rest comes from the base.
    style->CharFormat = UndefCharFormat();
    style->ParFormat = UndefParFormat();
    ReadParProps(style->ParFormat, e.FindWChild("pPr"), false);
    ReadRunProps(style->CharFormat, e.FindWChild("rPr"));
    const TXML& hotKey = e.FindChild("tsn:hotKey");
    if (!hotKey.IsEmpty()) style->HotKey = DocxIntOr(std::string(hotKey.Text.begin(), hotKey.Text.end()), 0);
    const std::string base = DocxVal(e.FindWChild("basedOn"));
    const std::string next = DocxVal(e.FindWChild("next"));
    if (character) {
      // The first character style with an identifier is kept, and a repeated one is dropped.
      if (FCharStyleIds.count(id)) continue;
      const int32_t index = charStyles.Count();
      style->FileCharStyleNumber = index;
      charStyles.Add(std::move(style));
      FCharStyleIds[id] = index;
      links.push_back({&charStyles, index, base, next});
      continue;
    }
    // The file's default paragraph style becomes the document's "Normal", which keeps its name.
    const bool isNormal = !normalTaken && (SameStyleName(name, "Normal") || e.AttrAscii("w:default") == "1");
    int32_t index = -1;
    if (isNormal) {
      TStyle& target = styles.Style(0);
      // Assign overwrites name and built-in number, so both are saved and put back.
      const int32_t builtIn = target.BuiltInId;
      const std::string normalName = target.Name;
      target.Assign(*style);
      target.BuiltInId = builtIn;
      target.Name = target.DisplayName = normalName;
      target.FileStyleNumber = 0;
      index = 0;
      normalTaken = true;
    } else if (styles.IndexOfName(name) >= 0) {
      // A name that is already taken adds no style: the identifier leads to the existing one,
      // whose formatting stays.
      FParStyleIds.emplace(id, styles.IndexOfName(name));
      continue;
    } else {
      index = styles.Count();
      style->FileStyleNumber = index;
      styles.Add(std::move(style));
    }
    // A style's own format names the style itself, replacing anything read from its pPr.
    styles.Style(index).ParFormat[ParValue::Style] = index;
    FParStyleIds.emplace(id, index);
    links.push_back({&styles, index, base, next});
  }
  FInStyleDefinition = false;

  // Bases and next styles by identifier; a missing base gives none, a missing next the style.
  for (const TLinks& link : links) {
    // Identifiers are looked up among styles of the same kind, so a paragraph style cannot take a
    // character style as its base.
    const auto& ids = link.Sheet == &styles ? FParStyleIds : FCharStyleIds;
    TStyle& style = link.Sheet->Style(link.Index);
    const auto base = ids.find(link.Base);
    style.BaseIndex = link.Base.empty() || base == ids.end() || base->second == link.Index ? -1 : base->second;
    const auto next = ids.find(link.Next);
    style.NextIndex = next == ids.end() ? link.Index : next->second;
  }
  // Base chains that lead back into themselves are cut where they close; then every toggle
  // that says "the opposite of the base" takes the value it stands for.
  for (TStyleList* sheet : {&styles, &charStyles}) {
    const int32_t count = sheet->Count();
    for (int32_t i = 0; i < count; ++i) {
      // Each walk marks the styles it has passed. With A based on B, B on C and C on A, the walk
      // from A finds A again at C and cuts C's base, leaving A, B, C. The toggle loop below
      // depends on this, as it follows bases without a step limit.
      std::vector<bool> seen(size_t(count), false);
      seen[size_t(i)] = true;
      for (int32_t at = i; sheet->Style(at).BaseIndex >= 0;) {
        int32_t& base = sheet->Style(at).BaseIndex;
        if (base >= count || seen[size_t(base)]) {
          base = -1;
          break;
        }
        seen[size_t(base)] = true;
        at = base;
      }
    }
    for (int32_t i = 0; i < count; ++i) {
      TStyle& style = sheet->Style(i);
      for (int32_t v = 0; v < CharValue::Count; ++v) {
        if (!IsToggleValue(v) || style.CharFormat[v] != 129) continue;
        // Counts how often the value is reversed down to the first base that states it, or to the
        // document default. If a style and its base both hold 129 over a base that is bold, there
        // are two flips and the result is bold; with one flip it is not. Bases already settled by
        // this loop hold 0 or 1 and lead to the same answer.
        int32_t flips = 1;
        int32_t value = FDefaultChar[v] == 1 ? 1 : 0;
        for (int32_t at = style.BaseIndex; at >= 0; at = sheet->Style(at).BaseIndex) {
          const int32_t own = sheet->Style(at).CharFormat[v];
          if (own == 129) ++flips;
          else if (IsSet(own)) {
            value = own != 0 ? 1 : 0;
            break;
          }
        }
        // In a character style the toggle simply switches the value on.
        style.CharFormat[v] = sheet == &charStyles ? 1 : (flips % 2 == 1 ? 1 - value : value);
      }
    }
  }
  for (int32_t i = 0; i < styles.Count(); ++i) {
    int32_t& list = styles.Style(i).ParFormat[ParValue::AutoList];
    if (!IsSet(list)) list = 0;
  }
  // Character styles over their bases, as runs take them; what was emitted before came from
  // other ones.
  FEmitKnown = false;
  FCharStyleFormats.assign(size_t(charStyles.Count()), UndefCharFormat());
  for (int32_t i = 0; i < charStyles.Count(); ++i) {
    TCharFormat& format = FCharStyleFormats[size_t(i)];
    // Goes from the style to its bases and fills only unset values, so the nearest style wins.
    // Toggles are settled by now, so no 129 gets into these formats.
    int32_t steps = 0;
    for (int32_t at = i; at >= 0 && at < charStyles.Count() && steps <= charStyles.Count();
         at = charStyles.Style(at).BaseIndex, ++steps)
      for (int32_t v = 0; v < CharValue::Count; ++v)
        if (!IsSet(format[v])) format[v] = charStyles.Style(at).CharFormat[v];
  }
  if (StyleManagerExists()) StyleManager().IdentifyBuiltInStyles(styles);

  // Lists that follow a numbering style take that style's list's levels.
  for (const auto& [list, link] : FStyleLinks) {
    const auto style = FNumberingStyleLists.find(link);
    if (style == FNumberingStyleLists.end()) continue;
    const TAutoList* source = FDoc.ListOfRef(style->second);
    if (!source || source == list) continue;
    // FStyleLinks also holds the abstract lists as keys. Only lists that belong to the document
    // are changed.
    bool isDocumentList = false;
    for (int32_t i = 0; i < FDoc.ListCount(); ++i) isDocumentList = isDocumentList || &FDoc.List(i) == list;
    if (isDocumentList) list->Assign(*source);
  }
}

// Gives a paragraph style's formats with its bases merged in. The pair is worked out once per
// style and is not renewed here when a style changes, so the styles must be complete before the
// first call. Either pointer may be null.
void TDocxReader::StyleEffectiveFormats(int32_t index, TCharFormat* charFormat, TParFormat* parFormat) {
  const TStyleList& styles = FDoc.Styles();
  // An index outside the sheet is treated as "Normal".
  if (index < 0 || index >= styles.Count()) index = 0;
  if (FStyleFormats.size() < size_t(styles.Count())) FStyleFormats.resize(size_t(styles.Count()));
  std::unique_ptr<std::pair<TCharFormat, TParFormat>>& cached = FStyleFormats[size_t(index)];
  if (!cached) {
    TCharFormat chars = UndefCharFormat();
    TParFormat pars = UndefParFormat();
    int32_t steps = 0;
    for (int32_t at = index; at >= 0 && at < styles.Count() && steps <= styles.Count();
         at = styles.Style(at).BaseIndex, ++steps) {
      const TStyle& style = styles.Style(at);
      for (int32_t v = 0; v < CharValue::Count; ++v)
        if (!IsSet(chars[v])) chars[v] = style.CharFormat[v];
      // Unlike the plain values above, tab stops of the base are joined in, and clear stops stay
      // in the result.
      MergeParFormatFrom(pars, style.ParFormat);
    }
    cached = std::make_unique<std::pair<TCharFormat, TParFormat>>(chars, pars);
  }
  if (charFormat) *charFormat = cached->first;
  if (parFormat) *parFormat = cached->second;
}

}  // namespace tessarin
