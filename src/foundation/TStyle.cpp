/*
 * Works out what a style looks like from values that are mostly unset. A style holds its own
 * values, and GetEffectiveFormat lays them over those of its bases, starting from the document
 * defaults or from nothing. The two Apply functions do the merging, and GetDescription puts the
 * same own values into words. The name tables tie a style name to its built-in id and translate
 * French names into the stored ones. Bases are found by index in the owning sheet, so a style
 * without an owner stands alone. The hot-key texts are shared by all styles and must be installed
 * before a style with a hot key is described.
 */
#include "foundation/TStyle.h"

#include <array>
#include <vector>

#include "foundation/Errors.h"
#include "foundation/FormatDescription.h"
#include "foundation/TStyleList.h"

namespace tessarin {

namespace {

// The position of a name is its built-in id, so the order is fixed: headings must stay at 1 to 9,
// "Normal Indent" at 28 and "Macro Text" at 45, because IsHeading and IsStandardBuiltInStyle test
// those numbers. FrenchNames runs parallel to this table.
constexpr std::array<const char*, BuiltInStyleCount> StdNames = {
    "Normal", "Heading 1", "Heading 2", "Heading 3", "Heading 4", "Heading 5", "Heading 6", "Heading 7",
    "Heading 8", "Heading 9", "Index 1", "Index 2", "Index 3", "Index 4", "Index 5", "Index 6", "Index 7",
    "Index 8", "Index 9", "TOC 1", "TOC 2", "TOC 3", "TOC 4", "TOC 5", "TOC 6", "TOC 7", "TOC 8", "TOC 9",
    "Normal Indent", "Footnote Text", "Annotation Text", "Header", "Footer", "Index Heading", "Caption",
    "Table of Figures", "Envelope Address", "Envelope Return", "Footnote Reference", "Annotation Reference",
    "Line Number", "Page Number", "Endnote Reference", "Endnote Text", "Table of Authorities", "Macro Text",
    "TOA Heading", "List", "List 2", "List 3", "List 4", "List 5", "List Bullet", "List Bullet 2",
    "List Bullet 3", "List Bullet 4", "List Bullet 5", "List Number", "List Number 2", "List Number 3",
    "List Number 4", "List Number 5", "Title", "Closing", "Signature", "Default Paragraph Font", "Body Text",
    "Body Text Indent", "List Continue", "List Continue 2", "List Continue 3", "List Continue 4",
    "List Continue 5", "Message Header", "Subtitle", "Salutation", "Date", "Body Text First Indent",
    "Body Text First Indent 2", "Note Heading", "Body Text 2", "Body Text 3", "Body Text Indent 2",
    "Body Text Indent 3", "Block Text", "Hyperlink", "Followed Hyperlink", "Strong", "Emphasis",
    "Document Map", "Plain Text", "TOC Title",
};

// Only for recognising style names of French documents; 8-bit text in code page 1252.
constexpr std::array<const char*, BuiltInStyleCount> FrenchNames = {
    "Normal", "Titre 1", "Titre 2", "Titre 3", "Titre 4", "Titre 5", "Titre 6", "Titre 7", "Titre 8",
    "Titre 9", "Index 1", "Index 2", "Index 3", "Index 4", "Index 5", "Index 6", "Index 7", "Index 8",
    "Index 9", "TM 1", "TM 2", "TM 3", "TM 4", "TM 5", "TM 6", "TM 7", "TM 8", "TM 9", "Retrait normal",
    "Note de bas de page", "Annotation", "En-t\xEA" "te", "Pied de page", "Titre d'index", "L\xE9" "gende",
    "Table des illustrations", "Adresse destinataire", "Adresse exp\xE9" "diteur",
    "Appel de note de bas de page", "Appel d'annotation", "Num\xE9" "ro de ligne", "Num\xE9" "ro de page",
    "Appel de note de fin", "Note de fin", "Table de r\xE9" "f\xE9" "rences juridiques", "Texte de macro",
    "Titre de table de r\xE9" "f\xE9" "rences", "Liste", "Liste 2", "Liste 3", "Liste 4", "Liste 5",
    "Liste \xE0" " puces", "Liste \xE0" " puces 2", "Liste \xE0" " puces 3", "Liste \xE0" " puces 4",
    "Liste \xE0" " puces 5", "Liste \xE0" " num\xE9" "ros", "Liste \xE0" " num\xE9" "ros 2",
    "Liste \xE0" " num\xE9" "ros 3", "Liste \xE0" " num\xE9" "ros 4", "Liste \xE0" " num\xE9" "ros 5",
    "Titre", "Salutations", "Signature", "Police par d\xE9" "faut", "Corps de texte",
    "Retrait corps de texte", "Liste continue", "Liste continue 2", "Liste continue 3", "Liste continue 4",
    "Liste continue 5", "En-t\xEA" "te de message", "Sous-titre", "Salutation", "Date",
    "Retrait corps et 1re ligne", "Retrait corps et 1re ligne 2", "Titre de note", "Corps de texte 2",
    "Corps de texte 3", "Retrait corps de texte 2", "Retrait corps de texte 3", "Normal centr\xE9",
    "Lien hypertexte", "Lien hypertexte suivi", "Gras", "Italique", "Plan de document", "Texte brut",
    "Titre TM",
};

const IHotKeyTexts* InstalledHotKeyTexts = nullptr;

// Upper case of code page 1252, accented letters included.
unsigned char UpperCp1252(unsigned char ch) {
  // Lower-case letters lie 32 above their capitals, accented ones too: 0xE9 becomes 0xC9. 0xF7 is
  // the division sign; without the exception it would compare equal to the multiplication sign
  // 0xD7.
  if (ch >= 'a' && ch <= 'z') return static_cast<unsigned char>(ch - 32);
  if (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7) return static_cast<unsigned char>(ch - 32);
  // These four letters have capitals that are not 32 below them, so they are mapped one by one.
  switch (ch) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return ch;
  }
}

bool IsSet(int32_t value) { return value != UndefValue; }
bool IsHanging(int32_t firstIndent) { return IsSet(firstIndent) && firstIndent < 0; }

}  // namespace

std::string_view StdStyleName(int32_t id) {
  // An id of -1, which user styles carry, gives an empty view instead of reading outside the
  // table.
  return id >= 0 && id < BuiltInStyleCount ? StdNames[size_t(id)] : std::string_view();
}

bool SameStyleName(std::string_view a, std::string_view b) {
  // Every character is one byte and changing case keeps the length, so names of different length
  // cannot match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperCp1252(static_cast<unsigned char>(a[i])) != UpperCp1252(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string GetStdStyleNameFromFrench(std::string_view name) {
  // The id found in the French table picks the name in the standard one: "TITRE 2" matches entry 2
  // and gives "Heading 2".
  for (int32_t id = 0; id < BuiltInStyleCount; ++id)
    if (SameStyleName(FrenchNames[size_t(id)], name)) return StdNames[size_t(id)];
  return {};
}

void SetHotKeyTexts(const IHotKeyTexts* texts) { InstalledHotKeyTexts = texts; }
const IHotKeyTexts* InstalledStyleHotKeyTexts() { return InstalledHotKeyTexts; }

TStyle::TStyle(TStyleList* owner) : CharFormat(UndefCharFormat()), ParFormat(UndefParFormat()), FOwner(owner) {
  ParFormat[ParValue::AutoList] = 0;
}

TStyle::TStyle(TStyleList* owner, const TStyle& source) : TStyle(owner) { Assign(source); }

// BaseIndex, NextIndex and the style's own number in ParFormat are copied as they stand and still
// count in the source's sheet. That is right only if both sheets number their styles alike;
// otherwise the caller must renumber them, as TStyleImport does.
void TStyle::Assign(const TStyle& source) {
  BuiltInId = source.BuiltInId;
  BaseIndex = source.BaseIndex;
  NextIndex = source.NextIndex;
  Name = source.Name;
  DisplayName = source.DisplayName;
  HotKey = source.HotKey;
  CharFormat = source.CharFormat;
  ParFormat = source.ParFormat;
}

bool TStyle::HasList() const {
  const int32_t list = ParFormat[ParValue::AutoList];
  return list != 0 && list != UndefValue;
}

void TStyle::GetEffectiveFormat(TCharFormat* charOut, TParFormat* parOut, int32_t flags) const {
  const bool differencesOnly = (flags & EffectiveFlag::DifferencesOnly) != 0;
  // The chain runs from this style up to its furthest base. It is applied backwards below, so that
  // nearer styles overwrite further ones and this style has the last word.
  std::vector<const TStyle*> chain = {this};
  if (FOwner) {
    // A damaged sheet may hold a cycle of bases; no chain is longer than the sheet.
    for (int32_t base = BaseIndex; base >= 0 && base < FOwner->Count() && int32_t(chain.size()) <= FOwner->Count();
         base = FOwner->Style(base).BaseIndex)
      chain.push_back(&FOwner->Style(base));
  }
  TCharFormat chars = differencesOnly ? UndefCharFormat() : DefCharFormat();
  TParFormat pars = differencesOnly ? UndefParFormat() : DefParFormat();
  if (!differencesOnly) {
    pars[ParValue::WidowControl] = 0;
    pars[ParValue::Table] = UndefValue;
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    ApplyCharFormatValues(chars, (*it)->CharFormat);
    ApplyParFormatValues(pars, (*it)->ParFormat);
  }
  // Outline level and list are not inherited. A style based on "Heading 1" that sets no outline
  // level of its own ends with 9, or with UndefValue when only differences are asked for, not with
  // the heading's 0.
  pars[ParValue::OutlineLevel] = ParFormat[ParValue::OutlineLevel];
  pars[ParValue::AutoList] = ParFormat[ParValue::AutoList];
  if ((flags & EffectiveFlag::KeepLanguage) == 0) chars[CharValue::Language] = UndefValue;
  if ((flags & EffectiveFlag::ListIndents) != 0 && HasList()) {
    // The list must be the style's own, but its level may come from a base; an unset level counts
    // as 0.
    const int32_t level = IsSet(pars[ParValue::ListLevel]) ? pars[ParValue::ListLevel] : 0;
    AutoListInfo().LevelIndents(ParFormat[ParValue::AutoList], level, pars[ParValue::FirstIndent],
                                pars[ParValue::LeftIndent]);
  }
  if (!differencesOnly && !IsSet(pars[ParValue::OutlineLevel])) pars[ParValue::OutlineLevel] = 9;
  // A level means nothing without a list. A style that sets level 2 but has no list therefore
  // reports level 0.
  if (!HasList()) pars[ParValue::ListLevel] = differencesOnly ? UndefValue : 0;
  if (charOut) *charOut = chars;
  if (parOut) *parOut = pars;
}

std::string TStyle::GetDescription(bool withBase) const {
  const TStyle* base = FOwner && BaseIndex >= 0 && BaseIndex < FOwner->Count() ? &FOwner->Style(BaseIndex) : nullptr;
  int32_t flags = DescribeFlag::NonBreaking;
  // Without a base name in front there is nothing to tell the reader the font and size, so the
  // defaults are asked for as well.
  if (withBase && !base) flags |= DescribeFlag::DefaultFontAndSize;
  std::string text = DescribeFormat(CharFormat, ParFormat, "; ", flags);
  // With the base "Normal" and own text T this gives "Normal + T"; a style that differs in nothing
  // gives just "Normal".
  if (withBase && base) text = text.empty() ? base->DisplayName : base->DisplayName + " + " + text;
  if (HotKey != 0) {
    if (!InstalledHotKeyTexts) throw TNotAvailable("Hot-key texts");
    const std::string key = InstalledHotKeyTexts->HotKeyText(HotKey);
    if (!key.empty()) text += (text.empty() ? "" : "\r\n") + std::string("Hot key: ") + key;
  }
  return text;
}

bool IsStandardBuiltInStyle(const TStyle& style) {
  return style.BuiltInId >= 1 && style.BuiltInId <= 46 && style.BuiltInId != 28 && style.BuiltInId != 45;
}

void ApplyCharFormatValues(TCharFormat& dest, const TCharFormat& src) {
  for (int32_t i = 0; i < CharValue::Count; ++i)
    if (IsSet(src[i])) dest[i] = src[i];
}

void ApplyParFormatValues(TParFormat& dest, const TParFormat& src) {
  using namespace ParValue;
  // Read before anything is written, since the cases below change dest's indents while they still
  // need the old first indent.
  const int32_t srcFirst = src[FirstIndent];
  const int32_t srcLeft = src[LeftIndent];
  const int32_t oldFirst = dest[FirstIndent];
  // With both indents given, or none in dest to respect, the pair is taken over unchanged, unset
  // values included.
  if ((IsSet(srcFirst) && IsSet(srcLeft)) || (!IsSet(oldFirst) && !IsSet(dest[LeftIndent]))) {
    dest[FirstIndent] = srcFirst;
    dest[LeftIndent] = srcLeft;
  } else if (IsSet(srcLeft)) {
    // The text edge of a hanging first line stays where src puts the left indent.
    dest[LeftIndent] = IsHanging(oldFirst) ? srcLeft - oldFirst : srcLeft;
  } else if (IsSet(srcFirst)) {
    // Take the old hang out of the left indent, then put the new one in, so the first line starts
    // where it did. Left 480 with first -240 starts at 240; a new first indent of -360 makes left
    // 240 + 360 = 600, and 600 - 360 is 240 again.
    if (IsSet(dest[LeftIndent]) && IsHanging(oldFirst)) dest[LeftIndent] += oldFirst;
    dest[FirstIndent] = srcFirst;
    if (IsSet(dest[LeftIndent]) && srcFirst < 0) dest[LeftIndent] -= srcFirst;
  }
  // The two indents must be numbered below LineSpacing; if the loop reached them, src's raw left
  // indent would overwrite the adjusted one.
  for (int32_t i = LineSpacing; i < Count; ++i)
    if (IsSet(src[i])) dest[i] = src[i];
}

}  // namespace tessarin
