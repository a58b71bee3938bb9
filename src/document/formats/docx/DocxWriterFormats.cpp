// Run and paragraph properties, tab stops, the numbering part and the styles part of the DOCX
// writer. Only values that are set are written. Children follow the order of the
// WordprocessingML schema, which other programs check.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "document/formats/DocxNames.h"
#include "document/formats/docx/TDocxWriter.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "foundation/LangTags.h"
#include "foundation/StringUtils.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TTabManager.h"
#include "foundation/Units.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace {

bool IsSet(int32_t value) { return value != UndefValue; }

// Relies on the order of the CharValue constants: a value added inside either span counts as a
// toggle. ComputeStyleFormats brings these values to 0 or 1, and WriteStyles compares them with
// the base.
bool IsToggleValue(int32_t index) {
  return (index >= CharValue::Bold && index <= CharValue::DoubleStrike) ||
         (index >= CharValue::SmallCaps && index <= CharValue::Engrave);
}

// The low byte is red and the third byte blue, while the text has red first: 0xCC6633 becomes
// 3366CC. Six digits and the closing zero fit the buffer.
std::string ColorText(int32_t color) {
  if (color == AutoColor) return "auto";
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", unsigned(color & 0xFF), unsigned((color >> 8) & 0xFF),
                unsigned((color >> 16) & 0xFF));
  return text;
}

// Null for a code without a name; the numbering part then leaves out w:numFmt for that level.
const char* NumberKindName(int32_t kind) {
  switch (kind) {
    case 23: return "bullet";
    case 6: return "cardinalText";
    case 0: return "decimal";
    case 22: return "decimalZero";
    case 4: return "lowerLetter";
    case 2: return "lowerRoman";
    case 255: return "none";
    case 5: return "ordinal";
    case 7: return "ordinalText";
    case 3: return "upperLetter";
    case 1: return "upperRoman";
    default: return nullptr;
  }
}

// Built-in styles whose names other programs know in lower case.
bool HasLowerCaseName(int32_t builtIn) { return (builtIn >= 1 && builtIn <= 27) || (builtIn >= 29 && builtIn <= 46); }

// Changes ASCII letters only, so the bytes of other UTF-8 characters stay whole.
std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// Null stands for no tab stops, whether the index is unset, negative or beyond the manager's
// tables, so callers need a single check.
const TTabTable* TabTableOf(int32_t index) {
  if (!IsSet(index) || index < 0 || !TabManagerExists() || index >= TabManager().TableCount()) return nullptr;
  return &TabManager().Table(index);
}

// Own values over the base's, with tab tables joined by position as the reader joins them.
void MergeParOver(TParFormat& target, const TParFormat& source) {
  // Only values the target lacks are filled from the source, so merging from the nearest style
  // outwards lets the nearest one win.
  int32_t& tabs = target[ParValue::TabTable];
  const int32_t sourceTabs = source[ParValue::TabTable];
  if (!IsSet(tabs)) {
    tabs = sourceTabs;
  } else if (IsSet(sourceTabs) && sourceTabs >= 0 && tabs >= 0 && tabs != sourceTabs && TabManagerExists()) {
    const TTabTable* own = TabTableOf(tabs);
    const TTabTable* from = TabTableOf(sourceTabs);
    if (own && from) {
      TTabTable merged;
      merged.Assign(*own);
      // Stops are matched by position alone. Own stops at 720 and 1440 with base stops at 1440 and
      // 2880 give 720, 1440 and 2880, and the stop at 1440 keeps its own kind and leader.
      for (const int32_t stop : from->Tabs())
        if (!merged.HasTabAt(TabPosition(stop))) merged.AddTab(stop);
      merged.Sort();
      // The joined stops get a table of their own in the manager, so neither of the two shared
      // tables changes.
      tabs = TabManager().GetTableIndex(merged);
    }
  }
  for (int32_t i = 0; i < ParValue::Count; ++i)
    if (!IsSet(target[i])) target[i] = source[i];
}

}  // namespace

std::string DocxColorText(int32_t color) { return ColorText(color); }

TCharFormat TDocxWriter::NoteReferenceFormat(bool endnote) const {
  return endnote ? const_cast<TDoc&>(FDoc).EndnoteRefFormat() : const_cast<TDoc&>(FDoc).FootnoteRefFormat();
}

// --- run properties ---

void TDocxWriter::WriteRunProps(const TCharFormat& f, TXML& parent) {
  WriteRunPropsWithStyle(f, parent, {});
}

// Writes w:rPr, or nothing at all if no value is set, so no empty element is left. A character
// style in the format does not count, because it is written only through charStyleId.
void TDocxWriter::WriteRunPropsWithStyle(const TCharFormat& f, TXML& parent, std::string_view charStyleId) {
  bool any = !charStyleId.empty();
  for (int32_t v = 0; v < CharValue::Count && !any; ++v)
    any = IsSet(f[v]) && v != CharValue::CharStyle;
  if (!any) return;
  TXML& rPr = parent.AddWChild("rPr");
  const auto toggle = [&](int32_t value, std::string_view name) {
    if (IsSet(f[value])) AddDocxToggleVal(rPr.AddWChild(name), f[value]);
  };
  if (!charStyleId.empty()) rPr.AddWChild("rStyle").AddWAttr("val", charStyleId);
  // The index must name an existing font, since an unset or outdated one has no face name. Runs
  // that belong to a field's instruction name no font.
  if (IsSet(f[CharValue::Font]) && FontManagerExists() && f[CharValue::Font] >= 0 &&
      f[CharValue::Font] < FontManager().FontCount() && !FInInstruction) {
    const std::string face = FontManager().Font(f[CharValue::Font]).GetFaceName(FontManager());
    TXML& fonts = rPr.AddWChild("rFonts");
    fonts.AddWAttr("ascii", face);
    fonts.AddWAttr("hAnsi", face);
    fonts.AddWAttr("eastAsia", face);
  }
  toggle(CharValue::Bold, "b");
  toggle(CharValue::Italic, "i");
  toggle(CharValue::AllCaps, "caps");
  toggle(CharValue::SmallCaps, "smallCaps");
  toggle(CharValue::Strike, "strike");
  toggle(CharValue::DoubleStrike, "dstrike");
  toggle(CharValue::Outline, "outline");
  toggle(CharValue::Shadow, "shadow");
  toggle(CharValue::Emboss, "emboss");
  toggle(CharValue::Engrave, "imprint");
  const int32_t language = f[CharValue::Language];
  // "Not proofed" is stored as a language but written as w:noProof. The same value is kept out of
  // w:lang further down.
  if (language == NotProofedLanguage) rPr.AddWChild("noProof").AddWAttr("val", "1");
  if (IsSet(f[CharValue::FontColor])) rPr.AddWChild("color").AddWAttr("val", ColorText(f[CharValue::FontColor]));
  if (IsSet(f[CharValue::Spacing])) AddDocxVal(rPr.AddWChild("spacing"), f[CharValue::Spacing]);
  if (IsSet(f[CharValue::Scale])) AddDocxVal(rPr.AddWChild("w"), f[CharValue::Scale]);
  if (IsSet(f[CharValue::Kerning])) AddDocxVal(rPr.AddWChild("kern"), f[CharValue::Kerning]);
  // The element counts half points, so an offset of 3 is written as 6. The product is made in 64
  // bits so that a large value cannot overflow.
  if (IsSet(f[CharValue::VerticalOffset])) AddDocxVal(rPr.AddWChild("position"), int64_t(f[CharValue::VerticalOffset]) * 2);
  if (IsSet(f[CharValue::Size])) AddDocxVal(rPr.AddWChild("sz"), f[CharValue::Size]);
  const int32_t highlight = f[CharValue::Highlight];
  bool shading = false;
  if (IsSet(highlight)) {
    // w:highlight knows only named colors. A color that equals a standard color and has a name
    // goes there, and any other becomes shading with the same fill. The flag puts the shading off
    // until after the underline, where the schema wants it.
    const int32_t index = NearestStdColorIndex(highlight);
    const std::string_view name = index > 0 && StdColor(index) == highlight ? DocxCodeToName(TDOCX_HiliteColor, highlight)
                                                                          : std::string_view();
    if (!name.empty()) rPr.AddWChild("highlight").AddWAttr("val", name);
    else shading = true;
  }
  if (IsSet(f[CharValue::Underline]) || IsSet(f[CharValue::UnderlineColor])) {
    TXML& u = rPr.AddWChild("u");
    // An underline color may be set without a kind. The element then carries the color alone.
    if (IsSet(f[CharValue::Underline])) {
      const std::string_view name = DocxCodeToName(TDOCX_UnderlineType, f[CharValue::Underline]);
      if (!name.empty()) u.AddWAttr("val", name);
    }
    if (IsSet(f[CharValue::UnderlineColor])) u.AddWAttr("color", ColorText(f[CharValue::UnderlineColor]));
  }
  if (shading) {
    TXML& shd = rPr.AddWChild("shd");
    shd.AddWAttr("val", "clear");
    shd.AddWAttr("color", "auto");
    shd.AddWAttr("fill", ColorText(highlight));
  }
  if (IsSet(f[CharValue::Script])) {
    static constexpr const char* Scripts[] = {"baseline", "superscript", "subscript"};
    // The clamp keeps the index inside the three names whatever the document holds.
    rPr.AddWChild("vertAlign").AddWAttr("val", Scripts[std::clamp(f[CharValue::Script], 0, 2)]);
  }
  if (IsSet(language) && language != NotProofedLanguage) {
    const std::string tag = LangIdToTag(language);
    if (!tag.empty()) rPr.AddWChild("lang").AddWAttr("val", tag);
  }
}

// --- paragraph properties ---

TXML* TDocxWriter::WriteParProps(const TParFormat& f, TXML& parent, int32_t tabReference, int32_t styleIndex) {
  // Returns null and adds nothing if no value would be written. The table value never counts, and
  // neither does style 0, the default style that needs no naming, or any style while styles or
  // list levels are written.
  bool any = false;
  for (int32_t v = 0; v < ParValue::Count && !any; ++v)
    any = IsSet(f[v]) && v != ParValue::Table && !(v == ParValue::Style && (f[v] == 0 || FWritingStyles));
  if (!any) return nullptr;
  TXML& pPr = parent.AddWChild("pPr");
  const auto toggle = [&](int32_t value, std::string_view name) {
    if (IsSet(f[value])) AddDocxToggleVal(pPr.AddWChild(name), f[value]);
  };
  // The identifiers come from PrepareStyles. An index without one is left out, and the paragraph
  // then has the default style.
  if (IsSet(f[ParValue::Style]) && f[ParValue::Style] != 0 && !FWritingStyles && f[ParValue::Style] > 0 &&
      size_t(f[ParValue::Style]) < FStyleIds.size())
    pPr.AddWChild("pStyle").AddWAttr("val", FStyleIds[size_t(f[ParValue::Style])]);
  toggle(ParValue::KeepWithNext, "keepNext");
  toggle(ParValue::KeepTogether, "keepLines");
  toggle(ParValue::PageBreakBefore, "pageBreakBefore");
  toggle(ParValue::WidowControl, "widowControl");
  if (IsSet(f[ParValue::AutoList]) || IsSet(f[ParValue::ListLevel])) {
    TXML& numPr = pPr.AddWChild("numPr");
    if (IsSet(f[ParValue::ListLevel])) AddDocxVal(numPr.AddWChild("ilvl"), f[ParValue::ListLevel]);
    // A list reference that cannot be resolved gives number 0, which in WordprocessingML means no
    // numbering. This is how a paragraph or style cancels an inherited list.
    if (IsSet(f[ParValue::AutoList])) AddDocxVal(numPr.AddWChild("numId"), ListNumberOfRef(f[ParValue::AutoList]));
  }
  if (IsSet(f[ParValue::TabTable])) {
    TXML& tabs = pPr.AddWChild("tabs");
    // The element has to exist before it is known whether any stop differs. It is still the last
    // child when it turns out empty, so removing the last child removes just this one.
    WriteTabs(tabs, f[ParValue::TabTable], tabReference, styleIndex);
    // An empty element says nothing; a reader would take it for no change.
    if (tabs.Children.empty()) pPr.Children.pop_back();
  }
  toggle(ParValue::NoHyphenation, "suppressAutoHyphens");
  const int32_t before = f[ParValue::SpaceBefore];
  const int32_t after = f[ParValue::SpaceAfter];
  const int32_t line = f[ParValue::LineSpacing];
  if (IsSet(before) || IsSet(after) || IsSet(line)) {
    TXML& spacing = pPr.AddWChild("spacing");
    if (IsSet(before)) {
      // The value -20 stands for automatic spacing and is never written as a distance. Any other
      // value turns the automatic mode off explicitly, so an inherited one does not stay in force.
      spacing.AddWAttr("before", before == -20 ? "280" : std::to_string(before));
      spacing.AddWAttr("beforeAutospacing", before == -20 ? "1" : "0");
    }
    if (IsSet(after)) {
      spacing.AddWAttr("after", after == -20 ? "280" : std::to_string(after));
      spacing.AddWAttr("afterAutospacing", after == -20 ? "1" : "0");
    }
    if (IsSet(line)) {
      // The sign tells exact from minimum spacing: -240 is written as 240 with the rule exact, and
      // 240 as 240 with atLeast. A multiple is written with the rule auto.
      if (f[ParValue::LineSpacingMultiple] != 0) {
        spacing.AddWAttr("line", std::to_string(line));
        spacing.AddWAttr("lineRule", "auto");
      } else if (line < 0) {
        spacing.AddWAttr("line", std::to_string(-int64_t(line)));
        spacing.AddWAttr("lineRule", "exact");
      } else {
        spacing.AddWAttr("line", std::to_string(line));
        spacing.AddWAttr("lineRule", "atLeast");
      }
    }
  }
  if (IsSet(f[ParValue::FirstIndent]) || IsSet(f[ParValue::LeftIndent]) || IsSet(f[ParValue::RightIndent])) {
    TXML& ind = pPr.AddWChild("ind");
    if (IsSet(f[ParValue::LeftIndent])) ind.AddWAttr("left", std::to_string(f[ParValue::LeftIndent]));
    if (IsSet(f[ParValue::RightIndent])) ind.AddWAttr("right", std::to_string(f[ParValue::RightIndent]));
    const int32_t first = f[ParValue::FirstIndent];
    // A negative first indent is a hanging one: -360 becomes hanging 360. The 64-bit negation
    // holds for the smallest 32-bit value too.
    if (IsSet(first) && first < 0) ind.AddWAttr("hanging", std::to_string(-int64_t(first)));
    else if (IsSet(first)) ind.AddWAttr("firstLine", std::to_string(first));
  }
  toggle(ParValue::NoSpaceSameStyle, "contextualSpacing");
  if (IsSet(f[ParValue::Alignment])) {
    static constexpr const char* Alignments[] = {"left", "center", "right", "both"};
    pPr.AddWChild("jc").AddWAttr("val", Alignments[std::clamp(f[ParValue::Alignment], 0, 3)]);
  }
  if (IsSet(f[ParValue::OutlineLevel])) AddDocxVal(pPr.AddWChild("outlineLvl"), f[ParValue::OutlineLevel]);
  return &pPr;
}

// Writes tab stops as changes to what the reader inherits: clears first, then own stops. A style
// index of 0 or more compares with the bases of that style; otherwise the reference table counts,
// and -1 there means nothing is inherited.
void TDocxWriter::WriteTabs(TXML& tabs, int32_t table, int32_t reference, int32_t styleIndex) {
  static constexpr const char* Kinds[] = {"left", "center", "right", "decimal", "bar"};
  static constexpr const char* Leaders[] = {"none", "dot", "hyphen", "underscore"};
  const TTabTable* own = TabTableOf(table);
  // A set, so that a position set by several bases is cleared once, in ascending order.
  std::set<int32_t> clears;
  std::vector<int32_t> referenceStops;
  if (styleIndex >= 0) {
    // A style's own stops: every stop its bases set is cleared first.
    const TStyleList& styles = FDoc.Styles();
    // Bounds the walk, so that a damaged document whose styles are based on each other in a circle
    // cannot keep it going forever.
    int32_t steps = 0;
    for (int32_t at = styles.Style(styleIndex).BaseIndex; at >= 0 && at < styles.Count() && steps <= styles.Count();
         at = styles.Style(at).BaseIndex, ++steps)
      if (const TTabTable* base = TabTableOf(styles.Style(at).ParFormat[ParValue::TabTable]))
        for (const int32_t stop : base->Tabs()) clears.insert(TabPosition(stop));
  } else if (const TTabTable* inherited = TabTableOf(reference)) {
    // With inherited stops at 720 and 1440 and own stops at 720 and 2160, this clears 1440, skips
    // the unchanged 720 below and writes 2160.
    referenceStops = inherited->Tabs();
    for (const int32_t stop : referenceStops)
      if (!own || !own->HasTabAt(TabPosition(stop))) clears.insert(TabPosition(stop));
  }
  for (const int32_t position : clears) {
    TXML& tab = tabs.AddWChild("tab");
    tab.AddWAttr("val", "clear");
    tab.AddWAttr("pos", std::to_string(position));
  }
  if (!own) return;
  for (const int32_t stop : own->Tabs()) {
    // Compares the whole stop and not just its position: a stop with a new kind or leader at an
    // inherited position is written and replaces the inherited one without a clear.
    if (std::find(referenceStops.begin(), referenceStops.end(), stop) != referenceStops.end()) continue;
    const TTabStopInfo info = UnpackTabStop(stop);
    TXML& tab = tabs.AddWChild("tab");
    tab.AddWAttr("val", Kinds[std::clamp(info.Kind, 0, 4)]);
    tab.AddWAttr("leader", Leaders[std::clamp(info.Leader, 0, 3)]);
    tab.AddWAttr("pos", std::to_string(info.Position));
  }
}

// Turns a list reference into the number used in the numbering part. With list numbers 1, 0, 2 the
// third list gives 2. An unused list and an unresolved reference both give 0.
int32_t TDocxWriter::ListNumberOfRef(int32_t listRef) const {
  const TAutoList* list = FDoc.ListOfRef(listRef);
  if (!list) return 0;
  for (int32_t i = 0; i < FDoc.ListCount() && size_t(i) < FSettings.ListNumbers.size(); ++i)
    if (&FDoc.List(i) == list) return FSettings.ListNumbers[size_t(i)];
  return 0;
}

// --- styles ---

void TDocxWriter::PrepareStyles() {
  TStyleList& styles = FDoc.Styles();
  const int32_t count = styles.Count();
  // Identifiers go from the last style to the first, so that a later style keeps its plain
  // name when an earlier one would make the same.
  const int32_t total = count + (FSettings.HasFootnotes ? 1 : 0) + (FSettings.HasEndnotes ? 1 : 0);
  std::vector<std::string> names;
  for (int32_t i = 0; i < count; ++i) names.push_back(styles.Style(i).Name);
  if (FSettings.HasFootnotes) {
    // The note reference styles are numbered behind the document's own. They have identifiers but
    // no entry among the resolved formats, which cover the document's styles only.
    FFootnoteRefStyle = int32_t(names.size());
    names.push_back("Footnote Reference");
  }
  if (FSettings.HasEndnotes) {
    FEndnoteRefStyle = int32_t(names.size());
    names.push_back("Endnote Reference");
  }
  FFirstCharStyle = count;
  FStyleIds.assign(size_t(total), std::string());
  std::set<std::string> taken;
  int32_t counter = 0;
  // An identifier keeps the ASCII letters and digits of the name: "Heading 1" becomes Heading1.
  // Comparison ignores case, so an earlier "HEADING-1" would clash and get a Style name with a
  // number. A name without any such character gets one too.
  for (int32_t i = total - 1; i >= 0; --i) {
    std::string id;
    for (const char c : names[size_t(i)])
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) id += c;
    if (id.empty() || taken.count(LowerCase(id))) {
      // The counter goes on across styles, and numbers already taken by a real name are passed
      // over.
      do id = "Style" + std::to_string(counter++);
      while (taken.count(LowerCase(id)));
    }
    taken.insert(LowerCase(id));
    FStyleIds[size_t(i)] = id;
  }
  ComputeStyleFormats();
}

// Resolves each style to a complete format, which WriteParagraph and CurrentRun subtract from the
// text's own. The defaults used here must agree with those WriteStyles puts into the document
// defaults, or values left out as equal would read back differently.
void TDocxWriter::ComputeStyleFormats() {
  const TStyleList& styles = FDoc.Styles();
  // The writer's defaults: what the document defaults of the styles part say.
  FDefaultChar = DefCharFormat();
  if (FontManagerExists()) FDefaultChar[CharValue::Font] = DefCharFormat()[CharValue::Font];
  FDefaultChar[CharValue::Size] = 20;
  // The language a run has outside any paragraph: the format default.
  FDefaultChar[CharValue::Language] = DefCharFormat()[CharValue::Language];
  FDefaultPar = DefParFormat();
  FStyleChars.assign(size_t(styles.Count()), UndefCharFormat());
  FStylePars.assign(size_t(styles.Count()), UndefParFormat());
  for (int32_t i = 0; i < styles.Count(); ++i) {
    TCharFormat& chars = FStyleChars[size_t(i)];
    TParFormat& pars = FStylePars[size_t(i)];
    int32_t steps = 0;
    // Goes from the style up through its bases, and the first value found stays. If a style sets
    // bold and its base sets size 24, the result has both. The step count ends a circle of bases.
    for (int32_t at = i; at >= 0 && at < styles.Count() && steps <= styles.Count(); at = styles.Style(at).BaseIndex, ++steps) {
      const TStyle& style = styles.Style(at);
      for (int32_t v = 0; v < CharValue::Count; ++v)
        if (!IsSet(chars[v])) chars[v] = style.CharFormat[v];
      MergeParOver(pars, style.ParFormat);
    }
    // The list level fills what the style chain leaves open, before the defaults do.
    // WriteParagraph compares against the result.
    if (IsSet(pars[ParValue::AutoList]))
      if (const TAutoList* list = FDoc.ListOfRef(pars[ParValue::AutoList])) {
        const int32_t level = IsSet(pars[ParValue::ListLevel]) ? std::clamp(pars[ParValue::ListLevel], 0, 8) : 0;
        MergeParOver(pars, list->Level(level).ParFormat);
      }
    for (int32_t v = 0; v < CharValue::Count; ++v) {
      // Toggles may be stored as any nonzero value. Bringing them to 1 lets later comparisons test
      // for equality.
      if (!IsSet(chars[v])) chars[v] = FDefaultChar[v];
      else if (IsToggleValue(v)) chars[v] = chars[v] != 0 ? 1 : 0;
    }
    MergeParOver(pars, FDefaultPar);
  }
}

// An index without a resolved format falls back to style 0, and to the defaults if the document
// has no styles, so callers need not check the index.
const TCharFormat& TDocxWriter::StyleChar(int32_t style) const {
  if (style < 0 || size_t(style) >= FStyleChars.size()) style = 0;
  return FStyleChars.empty() ? FDefaultChar : FStyleChars[size_t(style)];
}

const TParFormat& TDocxWriter::StylePar(int32_t style) const {
  if (style < 0 || size_t(style) >= FStylePars.size()) style = 0;
  return FStylePars.empty() ? FDefaultPar : FStylePars[size_t(style)];
}

// The scaled size in points: a width of 240 twips at 150 percent gives 18pt. The image is
// registered with the numbering part, where the bullet stands.
void TDocxWriter::WriteVmlPictureBullet(TDocObject& picture, TXML& numPicBullet, TDocxOutPart& part) {
  const TDocObjFormatParams& params = picture.FormatParams();
  const std::string style = "width:" + FormatPlainGeneral(double(params.Width) * params.HorzScale / 100.0 / 20.0) +
                            "pt;height:" + FormatPlainGeneral(double(params.Height) * params.VertScale / 100.0 / 20.0) + "pt";
  TXML& shape = numPicBullet.AddWChild("pict").AddChild("v:shape");
  shape.AddAttr("style", style);
  TXML& image = shape.AddChild("v:imagedata");
  image.AddAttr("r:id", WriteMedia(picture, part));
  image.AddAttr("o:title", "");
  if (params.GetProp(ShapeProp::LockAspectRatio)) {
    TXML& lock = shape.AddChild("o:lock");
    lock.AddAttr("v:ext", "edit");
    lock.AddAttr("aspectratio", "t");
  }
}

// Writes pictures, then list definitions, then the numbers that point to the definitions, in three
// passes, because the schema wants these groups in that order.
void TDocxWriter::WriteNumbering() {
  std::vector<int32_t> used;
  for (int32_t i = 0; i < FDoc.ListCount() && size_t(i) < FSettings.ListNumbers.size(); ++i)
    if (FSettings.ListNumbers[size_t(i)] > 0) used.push_back(i);
  // Without used lists there is no part, relationship or content type either.
  if (used.empty()) return;
  AddContentTypeOverride("/word/numbering.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml");
  AddRelationship(*FDocumentPart, std::string(DocxRel::Office) + "numbering", "numbering.xml", false);
  TDocxOutPart& part = NewPart("word/numbering.xml", "w:numbering", false);
  TXML& root = *part.Root;
  AddWordNamespaces(root);

  // Paragraph styles linked to a level: the style that names the list and the level.
  std::map<std::pair<const TAutoList*, int32_t>, int32_t> linked;
  const TStyleList& styles = FDoc.Styles();
  // Only styles that set both the list and the level themselves are linked. One that inherits
  // either is not.
  for (int32_t s = 0; s < styles.Count(); ++s) {
    const TParFormat& own = styles.Style(s).ParFormat;
    if (!IsSet(own[ParValue::AutoList]) || !IsSet(own[ParValue::ListLevel])) continue;
    if (const TAutoList* list = FDoc.ListOfRef(own[ParValue::AutoList]))
      linked[{list, std::clamp(own[ParValue::ListLevel], 0, 8)}] = s;  // the last naming the level keeps it
  }

  std::map<const TDocObject*, int32_t> bullets;
  for (const int32_t i : used) {
    const TAutoList& list = FDoc.List(i);
    for (int32_t l = 0; l < list.LevelsInUse(); ++l) {
      TDocObject* picture = list.Levels[size_t(l)].PictureBullet;
      // A picture shared by several levels is written once. Numbers go from 0 in the order the
      // pictures are first met, and the levels look them up below.
      if (!picture || bullets.count(picture)) continue;
      const int32_t number = int32_t(bullets.size());
      TXML& bullet = root.AddWChild("numPicBullet");
      AddDocxValNamed(bullet, "numPicBulletId", number);
      WriteVmlPictureBullet(*picture, bullet, part);
      bullets.emplace(picture, number);
    }
  }
  for (const int32_t i : used) {
    const TAutoList& list = FDoc.List(i);
    // Definition and number share one value, as each used list has exactly one of each. Paragraphs
    // refer to the same value through ListNumberOfRef.
    const int32_t number = FSettings.ListNumbers[size_t(i)];
    TXML& abstract = root.AddWChild("abstractNum");
    AddDocxValNamed(abstract, "abstractNumId", number);
    // The highest bit of the kind's low byte is masked off before the comparison, so it has no
    // influence on the choice.
    const bool simple = (list.Kind & 0x7F) != ListKind::Outline;
    abstract.AddWChild("multiLevelType").AddWAttr("val", simple ? "singleLevel" : "multilevel");
    for (int32_t l = 0; l < list.LevelsInUse(); ++l) {
      const TListLevel& level = list.Levels[size_t(l)];
      TXML& lvl = abstract.AddWChild("lvl");
      AddDocxValNamed(lvl, "ilvl", l);
      AddDocxVal(lvl.AddWChild("start"), level.StartNumber);
      if (const char* kind = NumberKindName(level.NumberKind)) lvl.AddWChild("numFmt").AddWAttr("val", kind);
      if (level.NoRestart) lvl.AddWChild("lvlRestart").AddWAttr("val", "0");
      const auto link = linked.find({&list, l});
      if (link != linked.end()) lvl.AddWChild("pStyle").AddWAttr("val", FStyleIds[size_t(link->second)]);
      if (level.LegalNumbering) lvl.AddWChild("isLgl");
      static constexpr const char* Follows[] = {"tab", "space", "nothing"};
      lvl.AddWChild("suff").AddWAttr("val", Follows[std::min<int32_t>(level.FollowChar, 2)]);
      std::u16string text;
      for (const char16_t c : level.LevelText) {
        // Characters 0 to 8 stand for the number of that level, which the format writes as a
        // percent sign and a digit from 1. Character 0, a dot and character 1 become %1.%2.
        if (c <= 8) {
          text += u'%';
          text += char16_t(u'1' + c);
        } else {
          text += c;
        }
      }
      lvl.AddWChild("lvlText").AddAttrW("w:val", text);
      if (level.PictureBullet) AddDocxVal(lvl.AddWChild("lvlPicBulletId"), bullets[level.PictureBullet]);
      static constexpr const char* Alignments[] = {"left", "center", "right"};
      lvl.AddWChild("lvlJc").AddWAttr("val", Alignments[std::clamp(level.NumberAlignment, 0, 2)]);
      // Keeps w:pStyle out of the level's paragraph properties, since the linked style was already
      // written above. The old value is restored for the caller.
      const bool saved = FWritingStyles;
      FWritingStyles = true;
      WriteParProps(level.ParFormat, lvl, -1, -1);
      WriteRunProps(level.NumberFormat, lvl);
      FWritingStyles = saved;
    }
  }
  for (const int32_t i : used) {
    const int32_t number = FSettings.ListNumbers[size_t(i)];
    TXML& num = root.AddWChild("num");
    AddDocxValNamed(num, "numId", number);
    AddDocxVal(num.AddWChild("abstractNumId"), number);
  }
}

// Needs the identifiers and formats of PrepareStyles. The flag is on throughout, so that paragraph
// properties inside a style do not name a style themselves.
void TDocxWriter::WriteStyles() {
  FWritingStyles = true;
  AddContentTypeOverride("/word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
  AddRelationship(*FDocumentPart, std::string(DocxRel::Office) + "styles", "styles.xml", false);
  TXML& root = *NewPart("word/styles.xml", "w:styles", false).Root;
  root.AddAttr("xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
  root.AddAttr("xmlns:w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main");

  TXML& defaults = root.AddWChild("docDefaults");
  {
    // Just the font, size, language and line spacing are stated. They are taken from the same
    // defaults that ComputeStyleFormats builds on.
    TCharFormat chars = UndefCharFormat();
    chars[CharValue::Font] = FDefaultChar[CharValue::Font];
    chars[CharValue::Size] = FDefaultChar[CharValue::Size];
    chars[CharValue::Language] = FDefaultChar[CharValue::Language];
    WriteRunProps(chars, defaults.AddWChild("rPrDefault"));
    TParFormat pars = UndefParFormat();
    pars[ParValue::LineSpacing] = DefParFormat()[ParValue::LineSpacing];
    pars[ParValue::LineSpacingMultiple] = DefParFormat()[ParValue::LineSpacingMultiple];
    WriteParProps(pars, defaults.AddWChild("pPrDefault"), -1, -1);
    if (FDoc.FileSettings().DefaultInputLanguage != 0) {
      TXML& language = defaults.AddChild("tsn:defLang");
      language.Comment = true;
      language.Text = Utf8ToWide(std::to_string(FDoc.FileSettings().DefaultInputLanguage));
    }
  }

  const TStyleList& styles = FDoc.Styles();
  for (int32_t i = 0; i < styles.Count(); ++i) {
    const TStyle& style = styles.Style(i);
    TXML& element = root.AddWChild("style");
    element.AddWAttr("type", "paragraph");
    // Style 0 is the default, which is why WriteParProps may leave it unnamed in paragraphs.
    if (i == 0) element.AddWAttr("default", "1");
    element.AddWAttr("styleId", FStyleIds[size_t(i)]);
    element.AddWChild("name").AddWAttr("val", HasLowerCaseName(style.BuiltInId) ? LowerCase(style.Name) : style.Name);
    // A base outside the list, or the style itself, counts as none. The style then stands on the
    // document defaults alone.
    const bool hasBase = style.BaseIndex >= 0 && style.BaseIndex < styles.Count() && style.BaseIndex != i;
    if (hasBase) element.AddWChild("basedOn").AddWAttr("val", FStyleIds[size_t(style.BaseIndex)]);
    if (style.NextIndex >= 0 && style.NextIndex < styles.Count() && style.NextIndex != i)
      element.AddWChild("next").AddWAttr("val", FStyleIds[size_t(style.NextIndex)]);
    const TCharFormat& baseChar = hasBase ? StyleChar(style.BaseIndex) : UndefCharFormat();
    const TParFormat& basePar = hasBase ? StylePar(style.BaseIndex) : UndefParFormat();
    // The style's own values are written, not the resolved ones, because a reader adds the base's
    // through w:basedOn.
    TParFormat pars = style.ParFormat;
    pars[ParValue::Style] = UndefValue;
    pars[ParValue::Table] = UndefValue;
    // "No list" is said only where it cancels the base's list.
    if (IsSet(pars[ParValue::AutoList]) && !FDoc.ListOfRef(pars[ParValue::AutoList]) &&
        !(hasBase && FDoc.ListOfRef(basePar[ParValue::AutoList])))
      pars[ParValue::AutoList] = UndefValue;
    // Passing the index makes WriteTabs clear the stops of the bases before it sets the style's
    // own.
    WriteParProps(pars, element, -1, i);
    TCharFormat chars = style.CharFormat;
    chars[CharValue::CharStyle] = UndefValue;
    // A toggle that is on in the base as well is left to inheritance. An own 0 is still written,
    // since it turns the base's 1 off.
    for (int32_t v = 0; v < CharValue::Count; ++v)
      if (IsToggleValue(v) && chars[v] == 1 && hasBase && baseChar[v] == 1) chars[v] = UndefValue;
    WriteRunProps(chars, element);
    if (style.HotKey != 0) {
      TXML& hotKey = element.AddChild("tsn:hotKey");
      hotKey.Comment = true;
      hotKey.Text = Utf8ToWide(std::to_string(style.HotKey));
    }
  }
  const struct {
    int32_t Index;
    const char* Name;
    bool Endnote;
  } references[] = {{FFootnoteRefStyle, "footnote reference", false}, {FEndnoteRefStyle, "endnote reference", true}};
  for (const auto& reference : references) {
    // A negative index means the document has no notes of that kind, so no run refers to the
    // style.
    if (reference.Index < 0) continue;
    TXML& element = root.AddWChild("style");
    element.AddWAttr("type", "character");
    element.AddWAttr("styleId", FStyleIds[size_t(reference.Index)]);
    element.AddWChild("name").AddWAttr("val", reference.Name);
    WriteRunProps(NoteReferenceFormat(reference.Endnote), element);
  }
  // Text written with the flag still on would lose the names of its paragraph styles.
  FWritingStyles = false;
}

}  // namespace tessarin
