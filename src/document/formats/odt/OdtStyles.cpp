// Formatting properties, the style sheet, date pictures, list styles and lists, master pages,
// page layouts, columns and sections of the ODT reader. Values a file does not give stay
// "not set" until styles are resolved against their bases and the document's defaults.
#include <algorithm>
#include <cmath>

#include "document/formats/odt/OdtReader.h"
#include "document/formats/odt/TOdtReader.h"
#include "document/io/ReaderServices.h"
#include "document/io/TLoadContext.h"
#include "document/layout/TPageParams.h"
#include "document/model/ContentTags.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocState.h"
#include "document/model/TSection.h"
#include "foundation/CodePages.h"
#include "foundation/LangTags.h"
#include "foundation/TFontManager.h"
#include "foundation/TMemory.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace {

constexpr int32_t DefaultCharsetRequest = 1;
// Counted in bytes of the converted name, as ReadStyle cuts after WideToAnsi.
constexpr size_t MaxStyleNameLength = 255;
// Applies to the bullet text, the prefix and the suffix separately, so a number's whole level text
// may be longer.
constexpr size_t MaxLevelTextLength = 64;
// Content and styles file each have automatic styles and may use the same name, such as "P1", for
// different ones. Those of the styles file are stored under this prefix, and FindStyle adds it in
// FMode 3.
const std::u16string AutoPrefix = u"_tsn_";

bool IsSet(int32_t value) { return value != UndefValue; }

std::string Ascii(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char16_t c : text) out += c < 0x80 ? char(c) : '?';
  return out;
}

// Gives the fallback when the attribute is absent or starts with something other than a digit or a
// minus sign, so ".5" does not count. A unit is ignored and a fraction cut off: "2.9cm" gives 2.
int32_t NumberOr(const TXML& element, std::string_view name, int32_t fallback) {
  if (!element.HasAttr(name)) return fallback;
  const std::string text = element.AttrAscii(name);
  double number = 0;
  ParseOdtNumber(text, number);
  if (text.empty() || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))) return fallback;
  return int32_t(std::clamp(number, -1.0e6, 1.0e6));
}

// Rounds to the nearest integer, halves away from zero, for a positive divisor: 5 * 1 / 2 adds 1
// and gives 3, and -5 gives -3. The product is formed in 64 bits, and a divisor of 0 gives 0.
int32_t MulDiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  const int64_t product = a * b;
  const int64_t half = (c < 0 ? -c : c) / 2;
  const int64_t result = (product + (product >= 0 ? half : -half)) / c;
  return int32_t(std::clamp<int64_t>(result, INT32_MIN + 1, INT32_MAX));
}

// The number kind of a list level from a number format.
int32_t ListNumberKind(std::string_view format) {
  // The two numberings run in opposite directions: "a" is 1 for OdtNumberKind and 4 here, "I" is 4
  // there and 1 here. The note options in ReadStyles use the same values as this function.
  switch (OdtNumberKind(format)) {
    case 1: return 4;
    case 2: return 3;
    case 3: return 2;
    case 4: return 1;
    default: return 0;
  }
}

}  // namespace

// --- fonts and tabs ---

int32_t TOdtReader::FontIndexOfName(const std::string& name) {
  // Without a font manager, or for an empty name, the font stays unset and the style takes it from
  // its base.
  if (name.empty() || !FontManagerExists()) return UndefValue;
  TFontManager& fonts = FontManager();
  if (fonts.IndexOfFontName(name) < 0) {
    // Limits how many names unknown to the font manager one document may bring in. A name that was
    // counted before still passes when the limit is reached.
    if (FNewFontNames.size() >= MaxNewFonts && FNewFontNames.count(name) == 0) return UndefValue;
    FNewFontNames.insert(name);
  }
  const int32_t index = fonts.GetFontIndex(name, DefaultCharsetRequest, false);
  // When the match has just the default character set, the ANSI font of the same face is
  // preferred. If there is none, the first match stands.
  if (index >= 0 && index < fonts.FontCount() && fonts.Font(index).Charset == DefaultCharsetRequest) {
    const int32_t ansi = fonts.GetFontIndexForCharset(fonts.Font(index).FaceId, CharsetAnsi);
    if (ansi >= 0) return ansi;
  }
  return index;
}

int32_t TOdtReader::FontIndexOfFace(std::u16string_view faceName) {
  if (faceName.empty()) return UndefValue;
  // The declarations of the content are asked first, then those of the styles file.
  const TXML* face = &Named(Content().FindChild("office:font-face-decls"), "style:font-face", faceName);
  if (face->IsEmpty())
    face = &Named(Styles().FindChild("office:font-face-decls"), "style:font-face", faceName);
  // The family is a list as in CSS, of which the first entry is used: "'Liberation Serif', serif"
  // loses its quotes, is cut at the comma and trimmed to "Liberation Serif".
  std::u16string family = face->Attr("svg:font-family");
  family.erase(std::remove(family.begin(), family.end(), u'\''), family.end());
  family = family.substr(0, family.find(u','));
  const size_t first = family.find_first_not_of(u' ');
  family = first == std::u16string::npos ? std::u16string() : family.substr(first, family.find_last_not_of(u' ') - first + 1);
  // A face that is not declared, or declared without a family, is taken as the font name itself.
  if (family.empty()) family = faceName;
  if (family.size() > 63) family.resize(63);
  return FontIndexOfName(WideToAnsi(family, CodePageDefault));
}

// Returns the index of a table with these stops, or -1 when there are none or no table can be
// added. Equal sets share one table, and the sort before the lookup makes the order in the file
// irrelevant.
int32_t TOdtReader::RegisterTabTable(std::vector<int32_t> stops) {
  if (stops.empty()) return -1;
  TTabTable table;
  for (const int32_t stop : stops) table.AddTab(stop);
  table.Sort();
  const auto found = FTabTables.find(table.Tabs());
  if (found != FTabTables.end()) return found->second;
  // The limit holds for distinct tables of this document; sets that are already known were
  // answered above.
  if (FTabTables.size() >= MaxTabTables || !TabManagerExists()) return -1;
  const int32_t index = TabManager().GetTableIndex(table);
  FTabTables.emplace(table.Tabs(), index);
  return index;
}

// Turns stops measured from the left indent into stops measured from the margin: with an indent of
// 720 a stop at 1440 moves to 2160. It must run once per table of a format, after the indent is
// resolved, because a second run would add the indent again.
void TOdtReader::ApplyTabsRelativeToIndent(TParFormat& format) {
  const int32_t left = format[ParValue::LeftIndent];
  if (!FTabsRelativeToIndent || !IsSet(format[ParValue::TabTable]) || format[ParValue::TabTable] < 0 || !IsSet(left) ||
      left == 0 || !TabManagerExists())
    return;
  if (format[ParValue::TabTable] >= TabManager().TableCount()) return;
  const TTabTable* table = &TabManager().Table(format[ParValue::TabTable]);
  // The moved stops are gathered completely before RegisterTabTable is called, since that may add
  // a table to the manager that the pointer above reaches into.
  std::vector<int32_t> moved;
  for (int32_t i = 0; i < table->Count(); ++i) {
    const TTabStopInfo stop = UnpackTabStop(table->Tab(i));
    // A negative indent can push a stop to the margin or beyond it, so the position is held at 1
    // or more.
    const int32_t position = std::clamp(stop.Position + left, 1, 31680);
    moved.push_back(PackTabStop(position, stop.Kind, stop.Leader));
  }
  format[ParValue::TabTable] = RegisterTabTable(std::move(moved));
}

// --- properties ---

void TOdtReader::ReadProperties(const TXML& properties, TParFormat* par, TCharFormat* chars) {
  TParFormat ignoredPar = UndefParFormat();
  TCharFormat ignoredChar = UndefCharFormat();
  TParFormat& p = par ? *par : ignoredPar;
  TCharFormat& c = chars ? *chars : ignoredChar;
  for (const auto& [name, wide] : properties.Attributes) {
    const std::string value = Ascii(wide);
    if (name == "fo:background-color") c[CharValue::Highlight] = ParseOdtColor(value);
    else if (name == "fo:break-before") p[ParValue::PageBreakBefore] = value == "page" ? 1 : 0;
    else if (name == "fo:color") c[CharValue::FontColor] = ParseOdtColor(value);
    else if (name == "fo:font-size") {
      // Sizes are stored in half points: "10.5pt" gives 21. A percentage is stored as a negative
      // number, "80%" as -80, until ReadStyles works it out against a base. Other units leave the
      // size unset.
      double number = 0;
      const int32_t unit = ParseOdtNumber(value, number);
      if (unit == OdtUnit::Point) c[CharValue::Size] = std::clamp(int32_t(std::lround(number * 2)), 2, 3276);
      else if (unit == OdtUnit::Percent) c[CharValue::Size] = -std::clamp(int32_t(number), 1, 10000);
    } else if (name == "fo:font-style") c[CharValue::Italic] = value != "normal" ? 1 : 0;
    else if (name == "fo:font-variant") {
      // Small capitals and all capitals exclude each other, so turning one on turns the other off.
      // Turning one off leaves the other alone.
      c[CharValue::SmallCaps] = value == "small-caps" ? 1 : 0;
      if (value == "small-caps") c[CharValue::AllCaps] = 0;
    } else if (name == "fo:font-weight") c[CharValue::Bold] = value != "normal" ? 1 : 0;
    else if (name == "fo:hyphenate") p[ParValue::NoHyphenation] = value != "true" ? 1 : 0;
    else if (name == "fo:keep-together") p[ParValue::KeepTogether] = value == "always" ? 1 : 0;
    else if (name == "fo:keep-with-next") p[ParValue::KeepWithNext] = value == "always" ? 1 : 0;
    else if (name == "fo:language") {
      // "zxx" is the language tag for no linguistic content. Other languages need the country as
      // well: "en" with "US" is looked up as "en-US", and without a country the value stays unset.
      if (value == "zxx") c[CharValue::Language] = NotProofedLanguage;
      else if (properties.HasAttr("fo:country")) {
        const int32_t id = LangTagToLangId(value + "-" + properties.AttrAscii("fo:country"));
        if (id > 0) c[CharValue::Language] = id;
      }
    } else if (name == "fo:letter-spacing") c[CharValue::Spacing] = value == "normal" ? 0 : std::clamp(ParseOdtLength(value), -31680, 31680);
    else if (name == "fo:line-height") {
      // A percentage is a multiple of 240, the value of a single line: "150%" gives 360. A fixed
      // height is stored as a negative number, "0.5cm" as -283, which sets it apart from the
      // positive minimum that style:line-height-at-least gives.
      double number = 0;
      if (ParseOdtNumber(value, number) == OdtUnit::Percent) {
        p[ParValue::LineSpacing] = MulDiv(240, std::clamp<int64_t>(std::llround(number), 0, 10000), 100);
        p[ParValue::LineSpacingMultiple] = 1;
      } else if (value != "normal") {
        p[ParValue::LineSpacing] = -std::clamp(ParseOdtLength(value), 0, 31680);
        p[ParValue::LineSpacingMultiple] = 0;
      }
    } else if (name == "fo:margin-bottom") p[ParValue::SpaceAfter] = std::clamp(ParseOdtLength(value), 0, 31680);
    else if (name == "fo:margin-left") p[ParValue::LeftIndent] = std::clamp(ParseOdtLength(value), -31680, 31680);
    else if (name == "fo:margin-right") p[ParValue::RightIndent] = std::clamp(ParseOdtLength(value), -31680, 31680);
    else if (name == "fo:margin-top") p[ParValue::SpaceBefore] = std::clamp(ParseOdtLength(value), 0, 31680);
    else if (name == "fo:orphans" || name == "fo:widows") {
      // Orphans and widows share one switch, and a number other than 0 in either attribute turns
      // it on.
      double number = 0;
      ParseOdtNumber(value, number);
      p[ParValue::WidowControl] = number != 0 ? 1 : 0;
    } else if (name == "fo:text-align")
      p[ParValue::Alignment] = value == "center" ? 1 : value == "end" || value == "right" ? 2 : value == "justify" ? 3 : 0;
    else if (name == "fo:text-indent") p[ParValue::FirstIndent] = std::clamp(ParseOdtLength(value), -31680, 31680);
    else if (name == "fo:text-shadow") {
      // Shadow and outline exclude each other in the same way as the two kinds of capitals.
      c[CharValue::Shadow] = value != "none" ? 1 : 0;
      if (value != "none") c[CharValue::Outline] = 0;
    } else if (name == "fo:text-transform") {
      c[CharValue::AllCaps] = value == "uppercase" ? 1 : 0;
      if (value == "uppercase") c[CharValue::SmallCaps] = 0;
    } else if (name == "style:font-name") {
      // The name is passed in its wide form, because the ASCII copy would spoil names with other
      // letters.
      const int32_t font = FontIndexOfFace(wide);
      if (IsSet(font) && font >= 0) c[CharValue::Font] = font;
    } else if (name == "style:font-relief") {
      c[CharValue::Emboss] = value == "embossed" ? 1 : 0;
      c[CharValue::Engrave] = value == "engraved" ? 1 : 0;
    } else if (name == "style:letter-kerning") c[CharValue::Kerning] = value == "true" ? 20 : 0;
    else if (name == "style:line-height-at-least") {
      p[ParValue::LineSpacing] = std::clamp(ParseOdtLength(value), 0, 31680);
      p[ParValue::LineSpacingMultiple] = 0;
    } else if (name == "style:line-spacing") {
      // The attribute gives the space between lines, so a single line of 240 is added: "0.1cm" is
      // 57 twips and gives 297 as a minimum height.
      p[ParValue::LineSpacing] = std::clamp(ParseOdtLength(value) + 240, 0, 31680);
      p[ParValue::LineSpacingMultiple] = 0;
    } else if (name == "style:tab-stop-distance") {
      // This is a setting of the whole document, not of the style at hand, so the last properties
      // element with a width from 15 to 31680 twips decides it.
      const int32_t width = ParseOdtLength(value);
      if (width >= 15 && width <= 31680) FDoc.SetDefaultTabWidth(width);
    } else if (name == "style:text-line-through-style") {
      c[CharValue::Strike] = value == "none" ? 0 : 1;
      if (value == "none") c[CharValue::DoubleStrike] = 0;
    } else if (name == "style:text-line-through-type") {
      c[CharValue::Strike] = value == "double" || value == "none" ? 0 : 1;
      c[CharValue::DoubleStrike] = value == "double" ? 1 : 0;
    } else if (name == "style:text-outline") {
      c[CharValue::Outline] = value == "true" ? 1 : 0;
      if (value == "true") c[CharValue::Shadow] = 0;
    } else if (name == "style:text-position") {
      // The first word alone counts: "super 58%" gives 1 and "sub 58%" gives 2. A position written
      // as a number, such as "33% 58%", gives 0.
      c[CharValue::Script] = value.starts_with("super") ? 1 : value.starts_with("sub") ? 2 : 0;
    } else if (name == "style:text-scale") {
      double number = 0;
      ParseOdtNumber(value, number);
      c[CharValue::Scale] = std::clamp(int32_t(std::lround(number)), 1, 600);
    } else if (name == "style:text-underline-color") c[CharValue::UnderlineColor] = ParseOdtColor(value);
    else if (name == "style:text-underline-style") {
      // The underline is one number in the document but several attributes in the file, so width
      // and type are looked up while the style is handled. A solid line gives 1, bold 6 and double
      // 3; double wins over bold.
      const bool thick = properties.AttrAscii("style:text-underline-width") == "bold";
      const bool twice = properties.AttrAscii("style:text-underline-type") == "double";
      int32_t kind = -1;
      if (value == "none") kind = 0;
      else if (value == "solid")
        kind = properties.AttrAscii("style:text-line-through-mode") == "skip-white-space" ? 2 : twice ? 3 : thick ? 6 : 1;
      else if (value == "dotted") kind = thick ? 20 : 4;
      else if (value == "dash") kind = thick ? 23 : 7;
      else if (value == "dot-dash") kind = thick ? 25 : 9;
      else if (value == "dot-dot-dash") kind = thick ? 26 : 10;
      else if (value == "long-dash") kind = thick ? 55 : 39;
      else if (value == "wave") kind = twice ? 43 : thick ? 27 : 11;
      // A line style that is not listed leaves the underline unset, so the base's value is used.
      if (kind >= 0) c[CharValue::Underline] = kind;
    } else if (name == "style:use-window-font-color") {
      if (value == "true") c[CharValue::FontColor] = AutoColor;
    }
  }
  // Stops at or before the margin, or beyond 31680 twips, are left out, and at most 64 are kept. A
  // type that is not listed gives 0, as does a leader other than a point, hyphen or underscore.
  for (const auto& child : properties.Children) {
    if (child->Name != "style:tab-stops") continue;
    std::vector<int32_t> stops;
    for (const auto& stop : child->Children) {
      if (stop->Name != "style:tab-stop" || stops.size() >= 64) continue;
      const int32_t position = ParseOdtLength(stop->AttrAscii("style:position"));
      if (position <= 0 || position > 31680) continue;
      const std::string type = stop->AttrAscii("style:type");
      const std::u16string leaderText = stop->Attr("style:leader-text");
      const char16_t leader = leaderText.empty() ? 0 : leaderText[0];
      stops.push_back(PackTabStop(position, type == "center" ? 1 : type == "right" ? 2 : type == "char" ? 3 : 0,
                                  leader == u'.' ? 1 : leader == u'-' ? 2 : leader == u'_' ? 3 : 0));
    }
    // Reached for an element without usable stops as well; RegisterTabTable then returns -1.
    p[ParValue::TabTable] = RegisterTabTable(std::move(stops));
  }
}

// --- styles ---

void TOdtReader::ReadStyle(const TXML& element, std::vector<TOdtStyle>& pars, std::vector<TOdtStyle>& chars, bool prefixed) {
  // Reads one style into the list of its family and enters it in the index of that list. Here the
  // bases are kept as names, since a base may stand later in the file; ReadStyles resolves them
  // once the lists are filled.
  const std::u16string name = element.Attr("style:name");
  const std::string family = element.AttrAscii("style:family");
  if (name.empty() || (family != "paragraph" && family != "text")) return;
  std::vector<TOdtStyle>& list = family == "paragraph" ? pars : chars;
  if (list.size() >= MaxStyles) return;
  Spend(1);
  TOdtStyle style;
  style.FileName = prefixed ? AutoPrefix + name : name;
  std::u16string display = element.Attr("style:display-name");
  if (display.empty()) display = name;
  style.DisplayName = WideToAnsi(display, CodePageDefault).substr(0, MaxStyleNameLength);
  style.BaseName = element.Attr("style:parent-style-name");
  style.NextName = element.Attr("style:next-style-name");
  style.MasterPage = element.Attr("style:master-page-name");
  // Both elements are given both formats, because some attributes set a character value even in
  // the paragraph properties, as fo:background-color does. The text properties come second and
  // win.
  ReadProperties(element.FindChild("style:paragraph-properties"), &style.OwnPar, &style.OwnChar);
  ReadProperties(element.FindChild("style:text-properties"), &style.OwnPar, &style.OwnChar);
  // Levels count from 1 in the file and from 0 here, so "1" gives 0. A value that is no number
  // gives 9, which lies beyond the nine heading levels.
  if (element.HasAttr("style:default-outline-level"))
    style.OwnPar[ParValue::OutlineLevel] = std::clamp(NumberOr(element, "style:default-outline-level", 10) - 1, 0, 9);
  // OwnChar and OwnPar keep what the style itself says, while Char and Par start as copies and are
  // filled up from the bases.
  style.Char = style.OwnChar;
  style.Par = style.OwnPar;
  // The index is taken before the style is appended, so it is the position the style will have. A
  // second style with the same name takes over the entry. The outer key is the list's address,
  // which must not change.
  FStyleIndexes[&list][style.FileName] = int32_t(list.size());
  list.push_back(std::move(style));
}

// Returns the position in the given list, or -1 for an empty or unknown name or a list that has no
// index.
int32_t TOdtReader::FindStyle(const std::vector<TOdtStyle>& styles, bool prefixed, std::u16string_view name) const {
  if (name.empty()) return -1;
  // Both conditions are needed: callers that search the named styles pass false and find the plain
  // name in every mode.
  const std::u16string wanted = prefixed && FMode == 3 ? AutoPrefix + std::u16string(name) : std::u16string(name);
  const auto index = FStyleIndexes.find(&styles);
  if (index == FStyleIndexes.end()) return -1;
  const auto found = index->second.find(wanted);
  return found == index->second.end() ? -1 : found->second;
}

// Works in stages that depend on each other: note options, defaults and named styles, the cutting
// of base loops, the resolving of values, the document's sheet, the automatic styles, and last the
// outline list. The automatic styles need the resolved named ones, and the list levels look up
// text styles of both kinds.
void TOdtReader::ReadStyles() {
  // Notes options of the document's first section.
  const TXML& officeStyles = Styles().FindChild("office:styles");
  for (const auto& child : officeStyles.Children) {
    if (child->Name != "text:notes-configuration") continue;
    const std::string noteClass = child->AttrAscii("text:note-class");
    if (noteClass != "footnote" && noteClass != "endnote") continue;
    TNoteOptions& options = noteClass == "footnote" ? FDoc.Section(0).Footnotes : FDoc.Section(0).Endnotes;
    const std::string format = child->AttrAscii("style:num-format");
    if (!format.empty()) {
      // The first character decides. A format that is empty or not listed leaves the option as it
      // was.
      const char first = format[0];
      if (first == '1') options.NumberFormat = 0;
      else if (first == 'I') options.NumberFormat = 1;
      else if (first == 'i') options.NumberFormat = 2;
      else if (first == 'A') options.NumberFormat = 3;
      else if (first == 'a') options.NumberFormat = 4;
    }
    const std::string position = child->AttrAscii("text:footnotes-position");
    if (position == "section") options.Position = NotePosition::EndOfSection;
    else if (position == "page") options.Position = NotePosition::BottomOfPage;
    else if (position == "text") options.Position = NotePosition::BeneathText;
    else if (position == "document") options.Position = NotePosition::EndOfDocument;
    const std::string restart = child->AttrAscii("text:start-numbering-at");
    if (restart == "document") options.Restart = NoteRestart::Continuous;
    else if (restart == "chapter") options.Restart = NoteRestart::EachSection;
    else if (restart == "page") options.Restart = NoteRestart::EachPage;
    // The file's value counts from 0, so "0" makes the notes start at 1.
    if (child->HasAttr("text:start-value"))
      options.StartNumber = std::clamp(NumberOr(*child, "text:start-value", 0) + 1, 0, 32767);
  }

  std::vector<TOdtStyle> ignored;
  for (const auto& child : officeStyles.Children) {
    if (child->Name == "style:default-style" && child->AttrAscii("style:family") == "paragraph") {
      ReadProperties(child->FindChild("style:paragraph-properties"), &FDefaultPar, &FDefaultChar);
      ReadProperties(child->FindChild("style:text-properties"), &FDefaultPar, &FDefaultChar);
      // A default size in percent has nothing to refer to, so the program's default size replaces
      // it.
      if (FDefaultChar[CharValue::Size] < 0) FDefaultChar[CharValue::Size] = DefCharFormat()[CharValue::Size];
      ApplyTabsRelativeToIndent(FDefaultPar);
    } else if (child->Name == "style:style") {
      ReadStyle(*child, FDocPar, FDocChar, false);
    }
  }
  // Fills the gaps in the defaults, so that the chains of bases resolved below have somewhere to
  // end.
  for (int32_t v = 0; v < CharValue::Count; ++v)
    if (!IsSet(FDefaultChar[v])) FDefaultChar[v] = DefCharFormat()[v];
  for (int32_t v = 0; v < ParValue::Count; ++v)
    if (!IsSet(FDefaultPar[v])) FDefaultPar[v] = DefParFormat()[v];

  // Bases by name, with loops cut where they close.
  const int32_t count = int32_t(FDocPar.size());
  std::vector<int32_t> bases(size_t(count), -1);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t base = FindStyle(FDocPar, false, FDocPar[size_t(i)].BaseName);
    // A style that names itself as its base gets none. An unknown base name gives -1 as well.
    bases[size_t(i)] = base == i ? -1 : base;
  }
  // Follows the chain from each style and cuts the link that leads back to a style already seen.
  // With A based on B and B on A, the walk from A reaches B, sees A again and takes away B's base.
  // The resolving loops below rely on this, as they run until they meet -1.
  for (int32_t i = 0; i < count; ++i) {
    std::vector<bool> seen(size_t(count), false);
    seen[size_t(i)] = true;
    for (int32_t at = i; bases[size_t(at)] >= 0;) {
      Spend(1);
      int32_t& base = bases[size_t(at)];
      if (seen[size_t(base)]) {
        base = -1;
        break;
      }
      seen[size_t(base)] = true;
      at = base;
    }
  }
  // Resolution: unset values from the bases, percentages of the size against them.
  for (int32_t i = count - 1; i >= 0; --i) {
    // Going from the last style to the first resolves a style while a base listed before it still
    // has its own values as the file gave them. The steps at the end of this loop replace a
    // relative size and the tab table in them.
    TOdtStyle& style = FDocPar[size_t(i)];
    // The nearest base comes first and fills just what is still unset, so a farther base cannot
    // override a nearer one.
    for (int32_t at = bases[size_t(i)]; at >= 0; at = bases[size_t(at)]) {
      Spend(1);
      const TOdtStyle& base = FDocPar[size_t(at)];
      int32_t& size = style.Char[CharValue::Size];
      const int32_t baseSize = base.OwnChar[CharValue::Size];
      // A percentage of a size is worked out at once: -80 on a base of 24 half points gives 19. A
      // percentage of a percentage stays relative for the next base: -80 on -50 gives -40, that is
      // 40 %.
      if (IsSet(size) && size < 0 && IsSet(baseSize))
        size = baseSize < 0 ? -MulDiv(size, baseSize, 100) : std::clamp(MulDiv(-size, baseSize, 100), 2, 3276);
      for (int32_t v = 0; v < CharValue::Count; ++v)
        if (!IsSet(style.Char[v])) style.Char[v] = base.OwnChar[v];
      for (int32_t v = 0; v < ParValue::Count; ++v)
        if (!IsSet(style.Par[v])) style.Par[v] = base.OwnPar[v];
    }
    int32_t& size = style.Char[CharValue::Size];
    // No base in the chain gave an absolute size, so the percentage is taken against the default.
    if (IsSet(size) && size < 0) size = std::clamp(MulDiv(-size, FDefaultChar[CharValue::Size], 100), 2, 3276);
    for (int32_t v = 0; v < CharValue::Count; ++v)
      if (!IsSet(style.Char[v])) style.Char[v] = FDefaultChar[v];
    for (int32_t v = 0; v < ParValue::Count; ++v)
      if (!IsSet(style.Par[v])) style.Par[v] = FDefaultPar[v];
    // The sheet is given the style's own values, so a percentage there is replaced by the size
    // just worked out.
    if (IsSet(style.OwnChar[CharValue::Size]) && style.OwnChar[CharValue::Size] < 0) style.OwnChar[CharValue::Size] = size;
    // Just stops the style sets itself are moved here, using the resolved indent, which may come
    // from a base. The result goes to the own values too, for the sheet.
    if (IsSet(style.OwnPar[ParValue::TabTable])) {
      ApplyTabsRelativeToIndent(style.Par);
      style.OwnPar[ParValue::TabTable] = style.Par[ParValue::TabTable];
    }
  }

  // The document's sheet: "Normal" first, which the file's "Standard" style becomes.
  TStyleList& sheet = FDoc.Styles();
  {
    // Building a fresh list that holds one style and assigning it clears out what the sheet held
    // before. The model for that style is copied first, as it may be the old sheet's own first
    // style.
    TStyleList fresh(&FDoc);
    std::unique_ptr<TStyle> normal = fresh.NewStyle();
    if (StyleManagerExists() && StyleManager().DefaultStyles().Count() > 0) {
      normal->Assign(StyleManager().DefaultStyles().Style(0));
    } else if (sheet.Count() > 0) {
      normal->Assign(sheet.Style(0));
    } else {
      normal->Name = normal->DisplayName = "Normal";
      normal->BuiltInId = 0;
    }
    fresh.Add(std::move(normal));
    sheet.Assign(fresh);
  }
  TStyle& normal = sheet.Style(0);
  normal.FileStyleNumber = 0;
  // The file's defaults stand in until a "Standard" or "Default" style is met, and remain when the
  // file has neither.
  normal.CharFormat = FDefaultChar;
  normal.ParFormat = FDefaultPar;
  normal.ParFormat[ParValue::Style] = 0;
  normal.ParFormat[ParValue::AutoList] = 0;
  bool normalTaken = false;
  for (int32_t i = 0; i < count; ++i) {
    TOdtStyle& style = FDocPar[size_t(i)];
    // The first of the two names to appear takes the place of "Normal". It is given the resolved
    // values, since "Normal" has no base to supply the rest.
    const bool isNormal = !normalTaken && (style.FileName == u"Standard" || style.FileName == u"Default");
    if (isNormal) {
      normal.CharFormat = style.Char;
      normal.ParFormat = style.Par;
      style.DocIndex = 0;
      normalTaken = true;
    } else if (sheet.IndexOfName(style.DisplayName) >= 0) {
      style.DocIndex = sheet.IndexOfName(style.DisplayName);
      continue;
    } else {
      // A new entry is given just the style's own values, and the rest comes through the BaseIndex
      // set in the next loop.
      std::unique_ptr<TStyle> added = sheet.NewStyle();
      added->Name = added->DisplayName = style.DisplayName;
      added->CharFormat = style.OwnChar;
      added->ParFormat = style.OwnPar;
      // The count before the addition is the index the new style will have.
      style.DocIndex = sheet.Count();
      added->FileStyleNumber = style.DocIndex;
      sheet.Add(std::move(added));
    }
    TStyle& target = sheet.Style(style.DocIndex);
    target.ParFormat[ParValue::Style] = style.DocIndex;
    if (!IsSet(target.ParFormat[ParValue::AutoList])) target.ParFormat[ParValue::AutoList] = 0;
  }
  // A second pass is needed because a base or a next style may stand later in the list, and its
  // DocIndex is known after the first pass.
  for (int32_t i = 0; i < count; ++i) {
    TOdtStyle& style = FDocPar[size_t(i)];
    style.Par[ParValue::Style] = style.DocIndex;
    // A style that landed on entry 0 merely through its display name must not change the links of
    // "Normal".
    if (style.DocIndex == 0 && FDocPar[size_t(i)].FileName != u"Standard" && FDocPar[size_t(i)].FileName != u"Default") continue;
    TStyle& target = sheet.Style(style.DocIndex);
    const int32_t base = bases[size_t(i)];
    // Two file styles can share one entry of the sheet, and a link between them would make that
    // entry its own base.
    target.BaseIndex = base >= 0 && FDocPar[size_t(base)].DocIndex != style.DocIndex ? FDocPar[size_t(base)].DocIndex : -1;
    if (style.DocIndex == 0) target.BaseIndex = -1;
    const int32_t next = FindStyle(FDocPar, false, style.NextName);
    // Without a known next style, "Normal" follows.
    target.NextIndex = next >= 0 ? FDocPar[size_t(next)].DocIndex : 0;
  }
  // Merging styles by display name can close a loop that the cut by file name above could not see.
  FixStyleBaseLoops(sheet, FDefaultChar);
  // Character styles of the document go to the load's list of them.
  TStyleList& charSheet = *FContext.TempStyles;
  for (const TOdtStyle& style : FDocChar) {
    std::unique_ptr<TStyle> added = charSheet.NewStyle();
    added->Name = added->DisplayName = style.DisplayName;
    added->CharFormat = style.OwnChar;
    added->ParFormat = UndefParFormat();
    // The count before the addition is the position in this list.
    added->FileCharStyleNumber = charSheet.Count();
    charSheet.Add(std::move(added));
  }
  if (StyleManagerExists()) StyleManager().IdentifyBuiltInStyles(sheet);

  // Automatic styles: those of the content first, then those of the styles file, marked.
  for (const auto& child : Content().FindChild("office:automatic-styles").Children)
    if (child->Name == "style:style") ReadStyle(*child, FAutoPar, FAutoChar, false);
  for (const auto& child : Styles().FindChild("office:automatic-styles").Children)
    if (child->Name == "style:style") ReadStyle(*child, FAutoPar, FAutoChar, true);
  // One step is enough here, as a named base already has its complete values in Char and Par. An
  // unknown or missing base leaves the document's defaults.
  for (size_t i = FAutoPar.size(); i > 0; --i) {
    TOdtStyle& style = FAutoPar[i - 1];
    const int32_t base = FindStyle(FDocPar, false, style.BaseName);
    const TCharFormat& baseChar = base >= 0 ? FDocPar[size_t(base)].Char : FDefaultChar;
    const TParFormat& basePar = base >= 0 ? FDocPar[size_t(base)].Par : FDefaultPar;
    int32_t& size = style.Char[CharValue::Size];
    if (IsSet(size) && size < 0) size = std::clamp(MulDiv(-size, baseChar[CharValue::Size], 100), 2, 3276);
    for (int32_t v = 0; v < CharValue::Count; ++v)
      if (!IsSet(style.Char[v])) style.Char[v] = baseChar[v];
    for (int32_t v = 0; v < ParValue::Count; ++v)
      if (!IsSet(style.Par[v])) style.Par[v] = basePar[v];
    style.Par[ParValue::Style] = base >= 0 ? FDocPar[size_t(base)].DocIndex : 0;
    // Inherited stops were moved when the base was resolved, so just the style's own table is
    // moved here.
    if (IsSet(style.OwnPar[ParValue::TabTable])) ApplyTabsRelativeToIndent(style.Par);
    if (style.MasterPage.empty() && base >= 0) style.MasterPage = u"";
  }
  // A size in percent of an automatic text style is taken against the default size.
  for (TOdtStyle& style : FAutoChar) {
    int32_t& size = style.OwnChar[CharValue::Size];
    if (IsSet(size) && size < 0) size = std::clamp(MulDiv(-size, FDefaultChar[CharValue::Size], 100), 2, 3276);
  }
  for (TOdtStyle& style : FDocChar) {
    int32_t& size = style.OwnChar[CharValue::Size];
    if (IsSet(size) && size < 0) size = std::clamp(MulDiv(-size, FDefaultChar[CharValue::Size], 100), 2, 3276);
  }

  // The outline style numbers the headings.
  const TXML& outline = officeStyles.FindChild("text:outline-style");
  // Comes last because FillList looks up the text styles of the levels among the automatic and the
  // named ones.
  if (!outline.IsEmpty()) {
    auto list = std::make_unique<TAutoList>();
    TAutoList& added = FDoc.AddList(std::move(list));
    FListInfo[&added].Name = outline.Attr("style:name");
    FillList(added, outline);
    FOutlineList = &added;
    for (TOdtStyle& style : FDocPar) {
      const int32_t level = style.OwnPar[ParValue::OutlineLevel];
      // The levels 0 to 8 are headings; 9, which ReadStyle gives for a level it cannot read, stays
      // out of the list.
      if (!IsSet(level) || level < 0 || level >= 9) continue;
      // A level that shows no number still gives its headings the list and its indents.
      const TListLevel& record = added.Levels[size_t(level)];
      style.OwnPar[ParValue::AutoList] = style.Par[ParValue::AutoList] = added.TagRef();
      style.OwnPar[ParValue::ListLevel] = style.Par[ParValue::ListLevel] = level;
      // The list's indents replace the resolved ones of the style, while the sheet's entry is
      // given the list and the level alone.
      if (IsSet(record.ParFormat[ParValue::LeftIndent])) style.Par[ParValue::LeftIndent] = record.ParFormat[ParValue::LeftIndent];
      if (IsSet(record.ParFormat[ParValue::FirstIndent])) style.Par[ParValue::FirstIndent] = record.ParFormat[ParValue::FirstIndent];
      if (style.DocIndex >= 0) {
        TStyle& target = sheet.Style(style.DocIndex);
        target.ParFormat[ParValue::AutoList] = added.TagRef();
        target.ParFormat[ParValue::ListLevel] = level;
      }
    }
  }
}

// Builds a picture from the parts of a date or time style in their order: a long day, the text
// ".", a long month, "." and a long year give "dd.MM.yyyy". An unknown name gives an empty
// picture.
std::u16string TOdtReader::DatePicture(std::u16string_view dataStyleName) const {
  if (dataStyleName.empty()) return {};
  const TXML* style = nullptr;
  for (const TXML* root : {&Content(), &Styles()}) {
    const TXML& automatic = root->FindChild("office:automatic-styles");
    for (const char* kind : {"number:date-style", "number:time-style"}) {
      const TXML& found = Named(automatic, kind, dataStyleName);
      if (!found.IsEmpty()) {
        style = &found;
        break;
      }
    }
    if (style) break;
  }
  if (!style) return {};
  // Looked up before the parts are walked, because the AM/PM mark usually follows the hours but
  // decides between "h" and "H".
  const bool amPm = !style->FindChild("number:am-pm").IsEmpty();
  std::u16string picture;
  for (const auto& child : style->Children) {
    // The length is tested between parts, so the picture can end somewhat above 256 characters.
    if (picture.size() > 256) break;
    // Parts without the attribute count as long.
    const bool isShort = child->AttrAscii("number:style") == "short";
    const std::string_view name = child->Name;
    if (name == "number:day") picture += isShort ? u"d" : u"dd";
    else if (name == "number:day-of-week") picture += isShort ? u"ddd" : u"dddd";
    else if (name == "number:month") {
      if (child->AttrAscii("number:textual") == "true") picture += isShort ? u"MMM" : u"MMMM";
      else picture += isShort ? u"M" : u"MM";
    } else if (name == "number:year") picture += isShort ? u"yy" : u"yyyy";
    else if (name == "number:hours") picture += amPm ? (isShort ? u"h" : u"hh") : (isShort ? u"H" : u"HH");
    else if (name == "number:minutes") picture += isShort ? u"m" : u"mm";
    else if (name == "number:seconds") picture += isShort ? u"s" : u"ss";
    else if (name == "number:am-pm") picture += u"tt";
    else if (name == "number:text") {
      // The text can be held in text nodes below the element or in the element itself, so both
      // places are read.
      for (const auto& run : child->Children)
        if (run->Name == TextNodeName) picture += run->Text.substr(0, 64);
      picture += child->Text.substr(0, 64);
    }
  }
  // The picture goes between double quotes.
  picture.erase(std::remove(picture.begin(), picture.end(), u'"'), picture.end());
  return picture;
}

// --- lists ---

const TXML& TOdtReader::ListStyleElement(std::u16string_view name) const {
  if (name.empty()) return TXML::Empty();
  // The content's automatic styles hide a named style of the same name. An outline style is
  // accepted as a list style too.
  const TXML& automatic = Content().FindChild("office:automatic-styles");
  const TXML& styles = Styles().FindChild("office:styles");
  for (const TXML* parent : {&automatic, &styles}) {
    const TXML& list = Named(*parent, "text:list-style", name);
    if (!list.IsEmpty()) return list;
    const TXML& outline = Named(*parent, "text:outline-style", name);
    if (!outline.IsEmpty()) return outline;
  }
  // Lists of headers and footers have their automatic styles in the styles file.
  return Named(Styles().FindChild("office:automatic-styles"), "text:list-style", name);
}

// Fills the levels that the list style describes and leaves the others as the new list has them.
// ReadList calls it for lists of the text, ReadStyles for the outline.
void TOdtReader::FillList(TAutoList& list, const TXML& listStyle) {
  for (const auto& child : listStyle.Children) {
    const std::string_view name = child->Name;
    const bool bullet = name == "text:list-level-style-bullet";
    const bool image = name == "text:list-level-style-image";
    const bool number = name == "text:list-level-style-number" || name == "text:outline-level-style";
    if (!bullet && !image && !number) continue;
    const int32_t n = NumberOr(*child, "text:level", 0);
    // The file counts levels from 1 to 9, the array from 0 to 8. Elements without a usable level
    // are passed over.
    if (n < 1 || n > 9) continue;
    Spend(1);
    TListLevel& level = list.Levels[size_t(n - 1)];
    level.LevelText.clear();
    const std::u16string textStyle = child->Attr("text:style-name");
    // An automatic text style comes before a named one. In FMode 3 the prefixed name is searched,
    // so lists in that mode find the automatic styles of the styles file.
    int32_t found = FindStyle(FAutoChar, true, textStyle);
    const TOdtStyle* style = found >= 0 ? &FAutoChar[size_t(found)] : nullptr;
    if (!style) {
      found = FindStyle(FDocChar, false, textStyle);
      style = found >= 0 ? &FDocChar[size_t(found)] : nullptr;
    }
    if (style) {
      level.ParFormat = style->OwnPar;
      level.NumberFormat = style->OwnChar;
      // When the style sets both a text colour and a highlight, the number drops the colour and
      // keeps the highlight.
      if (IsSet(level.NumberFormat[CharValue::FontColor]) && IsSet(level.NumberFormat[CharValue::Highlight]))
        level.NumberFormat[CharValue::FontColor] = UndefValue;
    }
    if (bullet) {
      const std::u16string text = child->Attr("text:bullet-char");
      if (child->HasAttr("text:bullet-char")) level.LevelText = text.substr(0, MaxLevelTextLength);
      level.NumberKind = 23;
    } else if (image) {
      // The bullet character stands in when the picture cannot be shown.
      const std::u16string href = child->Attr("xlink:href");
      if (!href.empty()) {
        level.LevelText = u"\uF0B7";
        if (TDocObject* picture = LoadPicture(href)) {
          level.PictureBullet = picture;
          // The bullet's size makes the line as high as the picture: 85 % of the font's size
          // at least the picture's height.
          const int64_t height = int64_t(picture->FormatParams().Height) * picture->FormatParams().VertScale / 100;
          // A half point is 10 twips, so the size must be at least height * 100 / 850, rounded up;
          // the next line makes it even, a whole point. A height of 240 gives 29 and then 30,
          // which is 15 points, and 85 % of that is 255 twips.
          int64_t size = (height * 100 + 85 * 10 - 1) / (85 * 10);
          size += size % 2;
          // A picture taller than the largest size allows keeps the paragraph's size.
          if (size <= 4000) level.NumberFormat[CharValue::Size] = int32_t(std::max<int64_t>(size, 4));
        }
      }
      level.NumberKind = 23;
    } else {
      const std::string format = child->AttrAscii("style:num-format");
      if (!format.empty()) {
        level.NumberKind = ListNumberKind(format);
        // The level's number is a placeholder in the text: a character whose code is the level
        // counted from 0.
        level.LevelText += char16_t(n - 1);
      } else {
        // Without a format no placeholder is added, but the prefix and suffix below still make up
        // a text.
        level.NumberKind = 255;
      }
      const int32_t display = NumberOr(*child, "text:display-levels", 1);
      // Puts the placeholders of the higher levels in front, joined by points. On level 3 with two
      // display levels the loop runs for j = 1 alone and shows numbers such as "2.3"; with three
      // it reaches j = 0 and shows "1.2.3".
      if (n > 1 && !format.empty())
        for (int32_t j = n - 2; j >= std::max(0, n - display); --j) level.LevelText = std::u16string(1, char16_t(j)) + u"." + level.LevelText;
      level.LevelText = child->Attr("style:num-prefix").substr(0, MaxLevelTextLength) + level.LevelText +
                        child->Attr("style:num-suffix").substr(0, MaxLevelTextLength);
      level.StartNumber = std::clamp(NumberOr(*child, "text:start-value", 1), 0, 32767);
    }
    // Read after the text style, so the level's own properties win over it.
    ReadProperties(child->FindChild("style:text-properties"), &level.ParFormat, &level.NumberFormat);
    // A level has no base to take a percentage of, so such a size is left unset.
    if (IsSet(level.NumberFormat[CharValue::Size]) && level.NumberFormat[CharValue::Size] < 0) level.NumberFormat[CharValue::Size] = UndefValue;
    ReadListLevelPosition(list, n - 1, child->FindChild("style:list-level-properties"));
  }
}

// Handles the two ways the format describes a level's position. With label alignment the indents
// are given directly and replace those of the paragraph; in the older way they are built from
// widths and are added to the paragraph's indent by ApplyListMembership.
void TOdtReader::ReadListLevelPosition(TAutoList& list, int32_t index, const TXML& properties) {
  TListLevel& level = list.Levels[size_t(index)];
  if (properties.AttrAscii("text:list-level-position-and-space-mode") == "label-alignment") {
    const TXML& alignment = properties.FindChild("style:list-level-label-alignment");
    const std::string follow = alignment.AttrAscii("text:label-followed-by");
    if (follow == "nothing") level.FollowChar = ListFollowChar::Nothing;
    else if (follow == "space") level.FollowChar = ListFollowChar::Space;
    const std::string align = alignment.AttrAscii("text:label-alignment");
    if (align == "center") level.NumberAlignment = 1;
    else if (align == "right") level.NumberAlignment = 2;
    // An attribute that is absent leaves the indent unset, which is different from an indent of 0.
    if (alignment.HasAttr("fo:margin-left"))
      level.ParFormat[ParValue::LeftIndent] = std::clamp(ParseOdtLength(alignment.AttrAscii("fo:margin-left")), -31680, 31680);
    if (alignment.HasAttr("fo:text-indent"))
      level.ParFormat[ParValue::FirstIndent] = std::clamp(ParseOdtLength(alignment.AttrAscii("fo:text-indent")), -31680, 31680);
    return;
  }
  // The label's width and distance count just for labels aligned to the end. With 0.5cm, 0.1cm and
  // a space of 1cm before, the indent is 283 + 57 + 567 = 907 twips.
  int32_t a = 0;
  if (properties.AttrAscii("fo:text-align") == "end")
    a = ParseOdtLength(properties.AttrAscii("text:min-label-width")) + ParseOdtLength(properties.AttrAscii("text:min-label-distance"));
  const int32_t c = ParseOdtLength(properties.AttrAscii("text:space-before"));
  if (a != 0 || c != 0) {
    level.ParFormat[ParValue::LeftIndent] = std::clamp(a + c, -31680, 31680);
    // Set just when there is something to add, so a level whose widths are 0 keeps the normal
    // treatment.
    FListInfo[&list].OlderPositions[size_t(index)] = true;
  }
  // A level text that already ends in a space, or an empty one, needs no further separator when
  // there is no indent.
  if (IsSet(level.ParFormat[ParValue::LeftIndent])) level.FollowChar = ListFollowChar::Space;
  else level.FollowChar = level.LevelText.empty() || level.LevelText.back() == u' ' ? ListFollowChar::Nothing : ListFollowChar::Space;
}

// Chooses the list for the outermost element; lists nested in it use the same TAutoList one level
// deeper. The items then reach it through FCurrentList and FListLevel.
void TOdtReader::ReadList(const TXML& element) {
  // A list met inside a paragraph waits in FDeferred. The pointer is kept, not a copy, so the
  // element must stay alive until the list is read.
  if (FInParagraph) {
    FDeferred.push_back(&element);
    return;
  }
  TAutoList* remembered = FCurrentList;
  ++FListLevel;
  // The destructor restores level and list on return and on an exception alike.
  struct TLeave {
    TOdtReader& R;
    TAutoList* List;
    ~TLeave() {
      --R.FListLevel;
      R.FCurrentList = List;
    }
  } leave{*this, remembered};
  if (FListLevel == 0) {
    const std::u16string styleName = element.Attr("text:style-name");
    const std::u16string continueList = element.Attr("text:continue-list");
    if (element.AttrAscii("text:continue-numbering") == "true" && FDoc.ListCount() > 0) {
      // The list added last is the fallback. The search goes back through the paragraphs for a
      // list with the same style name, or for the nearest list when no style is named. It starts
      // at count - 2, before the paragraph still being filled.
      FCurrentList = &FDoc.List(FDoc.ListCount() - 1);
      for (int32_t i = ParListCount() - 2; i >= 0; --i) {
        Spend(1);
        const TAutoList* list = FDoc.ListOfPar(ParListAt(i));
        if (!list) continue;
        const auto info = FListInfo.find(list);
        if (styleName.empty() || (info != FListInfo.end() && info->second.Name == styleName)) {
          FCurrentList = const_cast<TAutoList*>(list);
          break;
        }
      }
    } else if (!continueList.empty()) {
      // When no list has the wanted id, the pointer stays null and the paragraphs are read as
      // ordinary text without numbers.
      FCurrentList = nullptr;
      for (int32_t i = FDoc.ListCount() - 1; i >= 0; --i) {
        Spend(1);
        const auto info = FListInfo.find(&FDoc.List(i));
        if (info != FListInfo.end() && info->second.Id == continueList) {
          FCurrentList = &FDoc.List(i);
          break;
        }
      }
      // The continued list takes the id of this element, so that a later list can continue it in
      // turn. The former id is no longer found after that.
      if (FCurrentList && element.HasAttr("xml:id")) FListInfo[FCurrentList].Id = element.Attr("xml:id");
    } else {
      // Continued lists do not count towards the limit, as they add nothing to the document.
      if (FDoc.ListCount() >= 65536) throw TReaderError("The document holds more lists than can be read", 0);
      TAutoList& added = FDoc.AddList(std::make_unique<TAutoList>());
      TListInfo& info = FListInfo[&added];
      info.Id = element.Attr("xml:id");
      info.Name = styleName;
      // An unknown style name gives an empty element, and the list keeps the levels it was created
      // with.
      FillList(added, ListStyleElement(styleName));
      FCurrentList = &added;
    }
  }
  ReadElements(element);
}

// Sets FInListItem for the first paragraph of an item. ApplyListMembership clears it there, so
// further paragraphs of the item are indented but not numbered.
void TOdtReader::ReadListItem(const TXML& element) {
  if (element.Name == "text:list-header") {
    // The flag is saved because a header can stand in a list nested inside another header.
    const bool saved = FInListHeader;
    FInListHeader = true;
    FInListItem = FCurrentList && FListLevel >= 0 && FListLevel <= 8;
    ReadElements(element);
    FInListItem = false;
    FInListHeader = saved;
    return;
  }
  if (FCurrentList && FListLevel >= 0 && FListLevel <= 8) {
    FInListItem = true;
    ReadElements(element);
    // An item without a paragraph would otherwise pass its number on to the text after it.
    FInListItem = false;
  } else {
    ReadElements(element);
  }
}

// Gives a paragraph the list, the level and the indents for its place in the list. The format must
// already hold the resolved values of the paragraph's style, which may be null, because an older
// position adds to them.
void TOdtReader::ApplyListMembership(TParFormat& format, const TOdtStyle* style) {
  if (!FCurrentList || FListLevel < 0 || FListLevel > 8) return;
  const int32_t index = std::min(FListLevel, 8);
  const TListLevel& level = FCurrentList->Levels[size_t(index)];
  const bool older = FListInfo[FCurrentList].OlderPositions[size_t(index)];
  // Just an indent that the style sets itself counts here; one it inherited gives way to the
  // indent of the level.
  const bool styleIndents = style && IsSet(style->OwnPar[ParValue::LeftIndent]);
  const int32_t levelLeft = level.ParFormat[ParValue::LeftIndent];
  const int32_t levelFirst = level.ParFormat[ParValue::FirstIndent];
  const bool member = FInListItem && !FInListHeader;
  if (member) {
    format[ParValue::AutoList] = FCurrentList->TagRef();
    format[ParValue::ListLevel] = index;
  }
  if (older) {
    // A level of 567 twips on a paragraph indented by 283 gives 850.
    if (IsSet(levelLeft)) format[ParValue::LeftIndent] = std::clamp(format[ParValue::LeftIndent] + levelLeft, -31680, 31680);
  } else if (!styleIndents) {
    if (IsSet(levelLeft)) format[ParValue::LeftIndent] = levelLeft;
    // The first-line indent makes room for the number, so the later paragraphs of an item do not
    // get it.
    if ((FInListItem || FInListHeader) && IsSet(levelFirst)) format[ParValue::FirstIndent] = levelFirst;
  }
  FInListItem = false;
}

// --- page layout and sections ---

void TOdtReader::ReadColumns(const TXML& parent, TSection& section) {
  // Without a style:columns element the section keeps the columns it has.
  const TXML& columns = parent.FindChild("style:columns");
  if (columns.IsEmpty()) return;
  TColumnSettings& format = section.Format;
  const int32_t count = std::clamp(NumberOr(columns, "fo:column-count", 1), 1, MaxColumns);
  const int32_t gap = std::clamp(ParseOdtLength(columns.AttrAscii("fo:column-gap")), 0, 31680);
  format.ColumnCount = count;
  format.Spacing = gap;
  // Columns count as unequal until the test below finds no usable widths.
  format.EqualWidth = 0;
  std::vector<int64_t> relative;
  std::vector<int32_t> spaces;
  for (const auto& child : columns.Children) {
    if (child->Name == "style:column-sep") {
      format.LineBetween = !child->HasAttr("style:style") || child->AttrAscii("style:style") != "none" ? 1 : 0;
      continue;
    }
    if (child->Name != "style:column" || relative.size() >= size_t(MaxColumns)) continue;
    // A relative width ends in "*", as in "4819*", and the last character is removed before
    // parsing.
    std::string width = child->AttrAscii("style:rel-width");
    if (width.size() > 1) width.pop_back();
    double number = 0;
    ParseOdtNumber(width, number);
    relative.push_back(int64_t(std::clamp(number, 0.0, 1.0e6)));
    // The space after a column is its own end indent plus the start indent of the next one, which
    // is added when that next column is read. Without an end indent the general gap is the
    // starting value.
    spaces.push_back(child->HasAttr("fo:end-indent") ? std::clamp(ParseOdtLength(child->AttrAscii("fo:end-indent")), 0, 31680) : gap);
    if (spaces.size() > 1)
      spaces[spaces.size() - 2] =
          std::clamp(spaces[spaces.size() - 2] + ParseOdtLength(child->AttrAscii("fo:start-indent")), 0, 31680);
  }
  int64_t total = 0;
  for (const int64_t width : relative) total += width;
  if (relative.empty() || total <= 0) {
    // Without widths the columns are equal.
    format.EqualWidth = 1;
    return;
  }
  const TPageParams& page = section.PageParams;
  // Uses the page width and margins of the section, so these must be set before the columns are
  // read.
  const int64_t available = std::max<int64_t>(page.PageWidth - page.LeftMargin - page.RightMargin, 0);
  // The number of columns described replaces fo:column-count.
  format.ColumnCount = int32_t(relative.size());
  for (size_t i = 0; i < relative.size(); ++i) {
    // Each space is shared by its two neighbours, and the outer edges give up nothing. Two equal
    // shares of 9000 twips with a space of 600 are 4500 - 300 = 4200 each, and 4200 + 600 + 4200
    // is 9000 again.
    int64_t width = MulDiv(relative[i], available, total);
    if (i + 1 < relative.size()) width -= uint32_t(spaces[i]) / 2;
    if (i > 0) width -= uint32_t(spaces[i - 1]) / 2;
    TColumnBounds& bounds = format.Columns[i];
    bounds.Width = int32_t(std::clamp<int64_t>(width, 0, 31680));
    bounds.Spacing = spaces[i];
  }
}

// Applies a master page to a section: first the headers and footers, then the page layout it
// names. An unknown master page changes nothing, and an unknown layout leaves the page values as
// they were.
void TOdtReader::ReadMasterPage(std::u16string_view name, TSection& section) {
  const int32_t count = FDoc.SectionCount();
  const TSection* previous = nullptr;
  // The first section has no previous one, so null is passed on and the number format below is not
  // compared.
  if (&section != &FDoc.Section(0)) previous = &section == &FDoc.Section(count - 1) ? &FDoc.Section(count - 2) : &FDoc.Section(count - 1);
  const TXML& master = Named(Styles().FindChild("office:master-styles"), "style:master-page", name);
  if (master.IsEmpty()) return;
  if (!FDoc.HasState(205) && !FDoc.HasState(212)) {  // not content for a note or header story
    ReadHeaderFooter(master.FindChild("style:header"), HeaderFooterSlot::OddHeader, section, previous);
    ReadHeaderFooter(master.FindChild("style:header-left"), HeaderFooterSlot::EvenHeader, section, previous);
    ReadHeaderFooter(master.FindChild("style:footer"), HeaderFooterSlot::OddFooter, section, previous);
    ReadHeaderFooter(master.FindChild("style:footer-left"), HeaderFooterSlot::EvenFooter, section, previous);
    if (&section == &FDoc.Section(0))
      section.PageParams.DifferentOddEven =
          section.HeaderFooter[HeaderFooterSlot::EvenHeader] || section.HeaderFooter[HeaderFooterSlot::EvenFooter] ? 1 : 0;
  }
  const TXML& layout = Named(Styles().FindChild("office:automatic-styles"), "style:page-layout", master.Attr("style:page-layout-name"));
  if (layout.IsEmpty()) return;
  const TXML& properties = layout.FindChild("style:page-layout-properties");
  TPageParams& page = section.PageParams;
  // An attribute that is absent leaves its target alone, so a section copied from another keeps
  // those values.
  const auto length = [&](const char* attribute, int32_t& target) {
    if (properties.HasAttr(attribute)) target = std::clamp(ParseOdtLength(properties.AttrAscii(attribute)), 0, 31680);
  };
  length("fo:page-width", page.PageWidth);
  length("fo:page-height", page.PageHeight);
  length("fo:margin-left", page.LeftMargin);
  length("fo:margin-right", page.RightMargin);
  length("fo:margin-top", page.TopMargin);
  length("fo:margin-bottom", page.BottomMargin);
  if (properties.HasAttr("style:print-orientation")) page.Orientation = properties.AttrAscii("style:print-orientation") == "portrait" ? 0 : 1;
  if (properties.HasAttr("style:num-format")) {
    section.PageNumberFormat = uint8_t(OdtNumberKind(properties.AttrAscii("style:num-format")));
    if (previous && previous->PageNumberFormat != section.PageNumberFormat) section.PageNumberFormatChanges = 1;
  }
  // Must follow the page width and the side margins, from which ReadColumns works out the widths.
  ReadColumns(properties, section);
  const TXML& header = layout.FindChild("style:header-style").FindChild("style:header-footer-properties");
  if (header.HasAttr("fo:margin-bottom")) {
    // In the file the page margin ends where the header begins, so it becomes the header's
    // distance before the body's margin is enlarged. A margin of 1134 with a space of 283 and a
    // minimum height of 567 gives a distance of 1134 and a top margin of 1701.
    page.HeaderDistance = page.TopMargin;
    const int32_t extra = std::max(ParseOdtLength(header.AttrAscii("fo:margin-bottom")), ParseOdtLength(header.AttrAscii("fo:min-height")));
    page.TopMargin = std::clamp(page.TopMargin + std::max(extra, 0), 0, 31680);
  }
  const TXML& footer = layout.FindChild("style:footer-style").FindChild("style:header-footer-properties");
  if (footer.HasAttr("fo:margin-top")) {
    // The footer mirrors the header: the distance is saved first, then the bottom margin grows by
    // the larger of the two values.
    page.FooterDistance = page.BottomMargin;
    const int32_t extra = std::max(ParseOdtLength(footer.AttrAscii("fo:margin-top")), ParseOdtLength(footer.AttrAscii("fo:min-height")));
    page.BottomMargin = std::clamp(page.BottomMargin + std::max(extra, 0), 0, 31680);
  }
}

namespace {

// The paragraph's end becomes the break that ends the section.
void MakeSectionBreak(TPar& par, const TSection& section) {
  // The tag takes the section's reference, by which DropSectionsWithoutText later recognises the
  // section as ended. The paragraph must not be empty, as its last character is replaced; callers
  // test this with EndsWith.
  TMemory& content = par.Content();
  for (int32_t at = content.Count(); TagEndsAt(content.Data(), at); at -= TagSize) {
    uint8_t* tag = content.Data() + at - TagSize;
    if (TagKind(tag) == TagKinds::SpecialChar && TagValue(tag) == PlainCode::ParEnd) {
      WriteTag(tag, TagKinds::SectionBreak, section.TagRef());
      break;
    }
  }
  par.Plain().Data()[par.Length() - 1] = PlainCode::SectionBreak;
}

bool EndsWith(const TPar& par, uint8_t code) { return par.Length() > 0 && par.Plain().Data()[par.Length() - 1] == code; }

}  // namespace

// Starts a new section for a paragraph whose style names a master page. At the beginning of the
// text, where no finished paragraph stands before, the master page is applied to the section that
// already exists.
void TOdtReader::StartMasterPageSection(std::u16string_view name) {
  if (name.empty()) return;
  Spend(16);
  // The last paragraph in the list is the one being filled, so the finished one before it is at
  // count - 2.
  const int32_t count = ParListCount();
  TPar* before = count >= 2 ? &ParListAt(count - 2) : nullptr;
  // A paragraph that already ends in a section break needs no second one. At the section limit the
  // master page goes to the last section instead.
  const bool starts = before && EndsWith(*before, PlainCode::ParEnd) && FDoc.SectionCount() < MaxSections;
  // A section that has this master page already keeps its headers: reading them again would
  // leave the first ones behind in the header story.
  const auto known = FSectionMasters.find(&FDoc.Section(FDoc.SectionCount() - 1));
  if (!starts && known != FSectionMasters.end() && known->second == name) return;
  if (starts) {
    TSection& last = FDoc.Section(FDoc.SectionCount() - 1);
    // The break belongs to the section it ends, so it refers to the old last section and not to
    // the added one.
    MakeSectionBreak(*before, last);
    TSection& added = FDoc.InsertSection(FDoc.SectionCount());
    added.SetDefaults();
    // The copy supplies the page values that the new master page does not give.
    added.PageParams = last.PageParams;
    added.Footnotes = last.Footnotes;
    added.Endnotes = last.Endnotes;
    added.Format.SectionBreakKind = 1;
    last.Format.SectionBreakKind = 1;
  }
  // Headers and footers are read with the same reader, so the list is put aside to keep their
  // paragraphs out of it, and the character formats are saved so that the body goes on as it was.
  TAutoList* list = FCurrentList;
  FCurrentList = nullptr;
  const TCharFormat base = FBase, current = FCurrent, emitted = FEmitted;
  ReadMasterPage(name, FDoc.Section(FDoc.SectionCount() - 1));
  FBase = base;
  FCurrent = current;
  FEmitted = emitted;
  FCurrentList = list;
}

// Reads the content first and sets the breaks afterwards, when the paragraphs it added are known.
// Within another section, a note, a header or a separate paragraph list just the content is read.
void TOdtReader::ReadSection(const TXML& element) {
  if (FMode != 0 || FInSection || FParList || FDoc.HasState(205) || FDoc.HasState(212)) {
    ReadElements(element);
    return;
  }
  const int32_t before = ParListCount();
  FInSection = true;
  struct TLeave {
    bool& Flag;
    ~TLeave() { Flag = false; }
  } leave{FInSection};
  ReadElements(element);
  const int32_t after = ParListCount();
  // Up to two sections are added below, one before and one after, so room for both is required. A
  // section that added no paragraph leaves the document as it is.
  if (after <= before || FDoc.SectionCount() + 2 > MaxSections) return;
  // (a) the text before the section ends its own section.
  if (before >= 2) {
    // With counts of 4 before and 7 after, paragraphs 0 to 2 come before the section, 3 to 5
    // belong to it and 6 is still being filled. This is paragraph 2, and the section's last one
    // further down is 5.
    TPar& last = ParListAt(before - 2);
    if (EndsWith(last, PlainCode::ParEnd)) {
      TSection& current = FDoc.Section(FDoc.SectionCount() - 1);
      MakeSectionBreak(last, current);
      current.Format.SectionBreakKind = 0;
      // The copy carries on the page settings for the text of the section.
      TSection& copy = FDoc.InsertSection(FDoc.SectionCount());
      copy.Assign(current);
    }
  }
  // (b) the text after it goes on in a copy of the section; (c) the section's own columns;
  // (d) the section's last paragraph ends it.
  TSection& own = FDoc.Section(FDoc.SectionCount() - 1);
  own.Format.SectionBreakKind = 0;
  TPar& lastOfSection = ParListAt(std::max(after - 2, 0));
  const bool ends = after >= 2 && EndsWith(lastOfSection, PlainCode::ParEnd);
  if (ends) {
    TSection& next = FDoc.InsertSection(FDoc.SectionCount());
    // Copied before the columns are read into own, so the text after the section keeps the earlier
    // columns.
    next.Assign(own);
    MakeSectionBreak(lastOfSection, own);
  }
  const TXML& style = Named(Content().FindChild("office:automatic-styles"), "style:style", element.Attr("text:style-name"));
  ReadColumns(style.FindChild("style:section-properties"), own);
}

}  // namespace tessarin
