/*
 * Applies the control words that set character and paragraph formatting, add special characters or
 * change document settings. Each word is offered to one handler after another until one claims it
 * by returning true. A character change updates the running format and also puts a tag into the
 * current paragraph's content, while a paragraph change only alters the format record. Several
 * words merely leave state for later ones: tab kinds and leaders wait for the tab stop, tab stops
 * for their registration as a table, and shading for the background colour, so the order of words
 * in the file matters.
 */
#include <algorithm>

#include "document/io/ReaderServices.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/TLoadContext.h"
#include "document/model/ContentTags.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocView.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TTabManager.h"

namespace tessarin {

namespace {

using K = TRtfKeyword;

// Takes products computed in 64 bits: \expnd1000000000 gives 5000000000 and is cut to 2147483647.
int32_t ClampToInt32(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The underline kinds of the words that name one.
int32_t UnderlineKind(K word) {
  switch (word) {
    case K::ulnone: return 0;
    case K::ulw: return 2;
    case K::uldb: return 3;
    case K::uld: return 4;
    case K::ulth: return 6;
    case K::uldash: return 7;
    case K::uldashd: return 9;
    case K::uldashdd: return 10;
    case K::ulwave: return 11;
    case K::ulthd: return 20;
    case K::ulthdash: return 23;
    case K::ulthdashd: return 25;
    case K::ulthdashdd: return 26;
    case K::ulhwave: return 27;
    case K::ulldash: return 39;
    case K::ululdbwave: return 43;
    case K::ulthldash: return 55;
    default: return -1;
  }
}

constexpr int32_t AutoSpace = -20;  // automatic space before or after a paragraph
constexpr int32_t ListTabKind = 6;

}  // namespace

void TRtfReader::ApplyControlWord(const TRtfToken& token, int32_t index, TCharFormat& charFormat,
                                  TParFormat& parFormat) {
  const K word = K(index);
  // Within a list override \ls numbers the override itself. ApplyParagraphWord would claim it as
  // the paragraph's list, so it has to be caught first.
  if (word == K::ls && HasFlag(RtfReaderFlag::InListOverride)) {
    ApplyListWord(token, index, parFormat);
    return;
  }
  // The || stops at the first handler that claims the word, so no later one sees it; what none of
  // them claims ends in ApplyObjectWord.
  if (ApplyCharacterWord(token, word, charFormat) || ApplyParagraphWord(token, word, parFormat) ||
      ApplyTextOrDocumentWord(token, word, charFormat))
    return;
  if (ApplyStructureWord(token, index, parFormat) || ApplyListWord(token, index, parFormat)) return;
  ApplyObjectWord(token, index);
}

// Format and tag change together or, when the hyperlink rule holds, not at all. The index has to
// fit in the tag's one byte.
void TRtfReader::SetCharValue(TCharFormat& format, int32_t index, int32_t value, bool hyperlinkRule) {
  if (hyperlinkRule && HyperlinkStyleHolds(index, value, format)) return;
  format[index] = value;
  AppendTag(Par().Content(), uint8_t(index), value);
}

void TRtfReader::SetToggle(TCharFormat& format, int32_t index, int32_t toggle) {
  const int32_t value = toggle != 0 ? 1 : 0;
  if (format[index] == value) return;
  SetCharValue(format, index, value);
}

// True when, while InTocResult is set, the value is just what the text's "Hyperlink" style already
// sets; SetCharValue then drops it.
bool TRtfReader::HyperlinkStyleHolds(int32_t index, int32_t value, const TCharFormat& format) const {
  if (!HasFlag(RtfReaderFlag::InTocResult) || format[CharValue::CharStyle] == -1 || !FContext.TempStyles) return false;
  const TStyleList& styles = *FContext.TempStyles;
  // Searches from the end, and the first style with the number decides: of two styles sharing it,
  // the later one counts.
  for (int32_t i = styles.Count() - 1; i >= 0; --i) {
    const TStyle& style = styles.Style(i);
    if (style.FileCharStyleNumber != format[CharValue::CharStyle]) continue;
    return SameTextIgnoringCase(style.Name, "Hyperlink") && style.CharFormat[index] == value;
  }
  return false;
}

// A number outside the colour table, or an empty table, gives the automatic colour.
int32_t TRtfReader::ColorOfIndex(int32_t index) const {
  return index >= 0 && index < int32_t(FColors.size()) ? FColors[size_t(index)] : AutoColor;
}

// Needs FFonts sorted by file number for the binary search. An unknown number falls back to the
// entry kept under INT32_MAX, if there is one, and then to the program's default font.
int32_t TRtfReader::FontOfFileNumber(int32_t fileNumber) const {
  const auto find = [this](int32_t number) {
    const auto it = std::lower_bound(FFonts.begin(), FFonts.end(), number,
                                     [](const TRtfFontEntry& e, int32_t n) { return e.FileNumber < n; });
    return it != FFonts.end() && it->FileNumber == number ? &*it : nullptr;
  };
  if (const TRtfFontEntry* entry = find(fileNumber)) return entry->FontIndex;
  if (const TRtfFontEntry* entry = find(INT32_MAX)) return entry->FontIndex;
  return DefCharFormat()[CharValue::Font];
}

void TRtfReader::RegisterTempTabs(TParFormat& parFormat) {
  TTabTable& tabs = FContext.TempTabs;
  if (tabs.Count() == 0) return;
  // Sorting first makes the same stops, given in another order, find the same table.
  tabs.Sort();
  const auto found = FTabTables.find(tabs.Tabs());
  // Once MaxTabTables sets are known, a new set is dropped and the paragraph keeps the table it
  // had; known sets are still found.
  if (found != FTabTables.end()) {
    parFormat[ParValue::TabTable] = found->second;
  } else if (FTabTables.size() < MaxTabTables) {
    const int32_t index = TabManager().GetTableIndex(tabs);
    FTabTables.emplace(tabs.Tabs(), index);
    parFormat[ParValue::TabTable] = index;
  }
  tabs.Clear();
}

bool TRtfReader::ApplyCharacterWord(const TRtfToken& token, K word, TCharFormat& format) {
  const int32_t n = RtfParamValue(token);
  const int32_t toggle = RtfParamOrDefault(token);
  switch (word) {
    case K::f: SetCharValue(format, CharValue::Font, FontOfFileNumber(n)); return true;
    case K::fs:
      // Sizes are half points, so this admits 1 to 1000 points. An out-of-range size is ignored
      // but still claimed, which keeps it from the other handlers.
      if (n >= 2 && n <= 2000) SetCharValue(format, CharValue::Size, n);
      return true;
    case K::b: SetToggle(format, CharValue::Bold, toggle); return true;
    case K::i: SetToggle(format, CharValue::Italic, toggle); return true;
    case K::strike: SetToggle(format, CharValue::Strike, toggle); return true;
    case K::striked: SetCharValue(format, CharValue::DoubleStrike, n != 0 ? 1 : 0); return true;
    case K::ul: SetCharValue(format, CharValue::Underline, toggle != 0 ? 1 : 0); return true;
    case K::ulc: SetCharValue(format, CharValue::UnderlineColor, ColorOfIndex(n)); return true;
    case K::cs: SetCharValue(format, CharValue::CharStyle, n, false); return true;
    case K::scaps: SetToggle(format, CharValue::SmallCaps, toggle); return true;
    case K::caps: SetToggle(format, CharValue::AllCaps, toggle); return true;
    case K::shad: SetToggle(format, CharValue::Shadow, toggle); return true;
    case K::outl: SetToggle(format, CharValue::Outline, toggle); return true;
    case K::embo: SetToggle(format, CharValue::Emboss, toggle); return true;
    case K::impr: SetToggle(format, CharValue::Engrave, toggle); return true;
    case K::cf: SetCharValue(format, CharValue::FontColor, ColorOfIndex(n)); return true;
    case K::highlight: SetCharValue(format, CharValue::Highlight, ColorOfIndex(n), false); return true;
    // A background becomes a highlight only while no shading and no pattern colour is in force;
    // \chshdng and \chcfpat merely store their values, so they count only if they come first.
    case K::chcbpat:
      if (FCharShading == 0 && FCharPatternColor == AutoColor)
        SetCharValue(format, CharValue::Highlight, ColorOfIndex(n), false);
      return true;
    case K::chcfpat: FCharPatternColor = ColorOfIndex(n); return true;
    case K::chshdng: FCharShading = n; return true;
    case K::super: SetCharValue(format, CharValue::Script, 1); return true;
    case K::sub: SetCharValue(format, CharValue::Script, 2); return true;
    case K::nosupersub: SetCharValue(format, CharValue::Script, 0); return true;
    case K::charscalex:
      if (n >= 1 && n <= 600) SetCharValue(format, CharValue::Scale, n);
      return true;
    // \expnd counts quarter points and the format twentieths: \expnd4 becomes 20, one point.
    case K::expnd: SetCharValue(format, CharValue::Spacing, ClampToInt32(int64_t(n) * 5)); return true;
    case K::expndtw: SetCharValue(format, CharValue::Spacing, n); return true;
    case K::up: SetCharValue(format, CharValue::VerticalOffset, n / 2); return true;
    case K::dn: SetCharValue(format, CharValue::VerticalOffset, ClampToInt32(int64_t(n) / -2)); return true;
    case K::kerning: SetCharValue(format, CharValue::Kerning, n); return true;
    case K::lang: SetCharValue(format, CharValue::Language, NormalizeLanguageId(n), false); return true;
    case K::plain: {
      // The file's default font, not the program's: its character set says what the bytes of
      // the text after \plain mean.
      TCharFormat defaults = DefCharFormat();
      defaults[CharValue::Font] = DefaultTextFont();
      // Only values that differ get a tag, and the hyperlink rule is off so that it cannot hold
      // back part of the reset. The loop covers the indexes below Language, which follows
      // separately from the document's default.
      for (int32_t value = 0; value < CharValue::Language; ++value)
        if (format[value] != defaults[value]) SetCharValue(format, value, defaults[value], false);
      SetCharValue(format, CharValue::Language, FContext.Doc.DefaultLanguage(), false);
      return true;
    }
    default: {
      const int32_t kind = UnderlineKind(word);
      if (kind < 0) return false;
      SetCharValue(format, CharValue::Underline, kind);
      return true;
    }
  }
}

bool TRtfReader::ApplyParagraphWord(const TRtfToken& token, K word, TParFormat& format) {
  const int32_t n = RtfParamValue(token);
  const int32_t toggle = RtfParamOrDefault(token);
  const bool inStyleSheet = HasFlag(RtfReaderFlag::InStyleSheet);
  switch (word) {
    case K::pard:
      // Tab stops collected so far belong to the settings being reset. Widow control comes from
      // the document-wide setting, so \widowctrl has to be read earlier to have effect here.
      FContext.TempTabs.Clear();
      format = FContext.DefaultParFormat;
      format[ParValue::WidowControl] = FContext.Doc.FileSettings().WidowControl ? 1 : 0;
      return true;
    case K::fi: format[ParValue::FirstIndent] = n; return true;
    case K::li: format[ParValue::LeftIndent] = n; return true;
    case K::sl:
      // Automatic spacing, written as 0 or 1000, becomes 240 twentieths of a point, a single line.
      // The multiple is cleared too, so \slmult works only after \sl: \sl360\slmult1 ends as 360
      // with multiple 1, the reverse order with 0.
      format[ParValue::LineSpacing] = n == 0 || n == 1000 ? 240 : n;
      format[ParValue::LineSpacingMultiple] = 0;
      return true;
    case K::slmult: {
      // \sl-240\slmult1 therefore stores 0. UndefValue is tested first so that an unset spacing is
      // not judged by its sign.
      const int32_t spacing = format[ParValue::LineSpacing];
      // Exact spacing is never a multiple of the line.
      format[ParValue::LineSpacingMultiple] = spacing != UndefValue && spacing < 0 ? 0 : n;
      return true;
    }
    case K::ri: format[ParValue::RightIndent] = n; return true;
    case K::ql: format[ParValue::Alignment] = 0; return true;
    case K::qc: format[ParValue::Alignment] = 1; return true;
    case K::qr: format[ParValue::Alignment] = 2; return true;
    case K::qj: format[ParValue::Alignment] = 3; return true;
    case K::keepn: format[ParValue::KeepWithNext] = 1; return true;
    case K::keepnoff: format[ParValue::KeepWithNext] = 0; return true;
    case K::keep: format[ParValue::KeepTogether] = 1; return true;
    case K::keepoff: format[ParValue::KeepTogether] = 0; return true;
    case K::pagebb: format[ParValue::PageBreakBefore] = 1; return true;
    case K::pagebboff: format[ParValue::PageBreakBefore] = 0; return true;
    case K::widctlpar: format[ParValue::WidowControl] = 1; return true;
    case K::nowidctlpar: format[ParValue::WidowControl] = 0; return true;
    // The format stores the opposite sense: \hyphpar1 gives 1 ^ 1 = 0, \hyphpar0 gives 1.
    case K::hyphpar: format[ParValue::NoHyphenation] = (toggle & 0x7F) ^ 1; return true;
    case K::sb: format[ParValue::SpaceBefore] = n; return true;
    case K::sa: format[ParValue::SpaceAfter] = n; return true;
    case K::sbauto:
    case K::saauto: {
      int32_t& space = format[word == K::sbauto ? ParValue::SpaceBefore : ParValue::SpaceAfter];
      // \sbauto0 removes only the automatic marker: after \sb120 the 120 stays, after \sbauto1 the
      // space becomes 0.
      if (n == 1) space = AutoSpace;
      else if (space == AutoSpace) space = 0;
      return true;
    }
    case K::contextualspace: format[ParValue::NoSpaceSameStyle] = toggle != 0 ? 1 : 0; return true;
    case K::s:
      // Inside the style sheet the file's own number is kept; in text it is translated to an index
      // in the document's styles, which must have been read by then.
      format[ParValue::Style] = inStyleSheet ? n : IndexOfFileStyleNumber(FContext.Doc.Styles(), n);
      return true;
    case K::outlinelevel: format[ParValue::OutlineLevel] = n < 0 || n > 9 ? 9 : n; return true;
    // Kind and leader precede their stop: \tqr\tldot\tx9000 adds a stop at 9000 with kind 2 and
    // leader 1.
    case K::tqc: FPendingTabKind = 1; return true;
    case K::tqr: FPendingTabKind = 2; return true;
    case K::tqdec: FPendingTabKind = 3; return true;
    case K::jclisttab: FPendingTabKind = ListTabKind; return true;
    case K::tldot: FPendingTabLeader = 1; return true;
    case K::tlhyph: FPendingTabLeader = 2; return true;
    case K::tlul: FPendingTabLeader = 3; return true;
    case K::tx:
      // List tabs are written for other readers; this program places list labels itself.
      if (FPendingTabKind != ListTabKind) FContext.TempTabs.AddTab(PackTabStop(n, FPendingTabKind, FPendingTabLeader));
      // Reset even when the list tab was dropped, or the next \tx would inherit its kind.
      FPendingTabKind = 0;
      FPendingTabLeader = 0;
      return true;
    case K::tb:
      FContext.TempTabs.AddTab(PackTabStop(n, int32_t(TTabKind::Bar), 0));
      FPendingTabKind = 0;
      FPendingTabLeader = 0;
      return true;
    case K::ls:
      // A style keeps the file's number; a paragraph gets a reference to the list found. An
      // override that is not found leaves the list unchanged.
      if (inStyleSheet) {
        format[ParValue::AutoList] = n;
      } else if (TAutoList* list = ListOfOverride(FContext, n)) {
        format[ParValue::AutoList] = list->TagRef();
      }
      return true;
    case K::ilvl: format[ParValue::ListLevel] = std::clamp(n, 0, 8); return true;
    case K::intbl:
      if (!inStyleSheet) {
        format[ParValue::Table] = 1;
        FContext.SetTablesRead();
      }
      return true;
    default: return false;
  }
}

bool TRtfReader::ApplyTextOrDocumentWord(const TRtfToken& token, K word, TCharFormat& charFormat) {
  const int32_t n = RtfParamValue(token);
  const int32_t toggle = RtfParamOrDefault(token);
  TDoc& doc = FContext.Doc;
  const bool skipping = SkippingText();
  const auto special = [&](uint8_t code) {
    if (!skipping) AppendSpecial(code);
  };
  // The quotation marks and the bullet are Windows-1252 bytes; under a double-byte font such a
  // byte would be read as the lead byte of another character, so they go in as characters.
  const auto text = [&](uint8_t byte, char16_t character) {
    if (skipping) return;
    const int32_t codePage = CurrentCodePage();
    // These are the Japanese, simplified Chinese, Korean and traditional Chinese code pages. In
    // 932, for example, byte 147 starts a two-byte character.
    if (codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950) {
      StoreUnicodeChar(character);
    } else {
      AppendRawText(&byte, 1);
    }
  };
  // A page or column break cannot stand in a table, nor in a field instruction.
  const auto layoutBreak = [&](uint8_t code) {
    if (skipping || HasFlag(RtfReaderFlag::InFieldInstruction)) return;
    AppendSpecial(Par().Format()[ParValue::Table] != 0 ? uint8_t(PlainCode::LineBreak) : code);
  };
  switch (word) {
    case K::tab: special(PlainCode::Tab); return true;
    case K::line: special(PlainCode::LineBreak); return true;
    case K::emdash: special(PlainCode::EmDash); return true;
    case K::endash: special(PlainCode::EnDash); return true;
    case K::chftn: AppendSpecial(PlainCode::NoteMark); return true;
    case K::bullet: text(149, u'\u2022'); return true;
    case K::lquote: text(145, u'\u2018'); return true;
    case K::rquote: text(146, u'\u2019'); return true;
    case K::ldblquote: text(147, u'\u201C'); return true;
    case K::rdblquote: text(148, u'\u201D'); return true;
    case K::page: layoutBreak(PlainCode::PageBreak); return true;
    case K::column: layoutBreak(PlainCode::ColumnBreak); return true;
    case K::u: ReadUnicodeWord(n); return true;
    case K::uc: FUnicodeSkip = std::max(n, 0); return true;
    case K::deleted: SetFlag(RtfReaderFlag::SkipText, toggle != 0); return true;
    case K::deflang:
      doc.SetDefaultLanguage(NormalizeLanguageId(n));
      // Read back from the document, so the running format gets the same language that \plain
      // later sets.
      SetCharValue(charFormat, CharValue::Language, doc.DefaultLanguage(), false);
      return true;
    case K::deflangcoding: doc.FileSettings().DefaultInputLanguage = n; return true;
    // Zero or a negative width falls back to 720 twips, half an inch.
    case K::deftab: doc.SetDefaultTabWidth(n < 1 ? 720 : n); return true;
    case K::widowctrl:
      doc.FileSettings().WidowControl = true;
      // The first paragraph is set directly; others get the value when \pard reads the setting.
      doc.Par(0).Format()[ParValue::WidowControl] = 1;
      return true;
    case K::hyphauto: doc.Hyphenation().Automatic = uint8_t(toggle != 0); return true;
    case K::hyphcaps: doc.Hyphenation().Capitals = uint8_t(toggle != 0); return true;
    case K::hyphhotz: doc.Hyphenation().Zone = n; return true;
    case K::hyphconsec: doc.Hyphenation().ConsecutiveLimit = n; return true;
    case K::viewscale:
      // The zoom divides layout measures: a file must not bring it outside the program's range.
      doc.View().SetZoomState({std::clamp(n, MinZoom, MaxZoom), doc.View().ZoomMode()});
      return true;
    case K::viewzk: {
      static constexpr uint8_t Modes[] = {ZoomModes::Percent, ZoomModes::WholePage, ZoomModes::PageWidth,
                                          ZoomModes::TextWidth};
      if (n >= 0 && n <= 3) doc.View().SetZoomState({doc.View().Zoom(), Modes[n]});
      return true;
    }
    case K::mac: SetFlag(RtfReaderFlag::MacText, true); return true;
    case K::vizariveva: doc.SetState(LoadState::VizariVeva, true); return true;
    case K::tblseltype: doc.FileSettings().TableSelectionType = n; return true;
    case K::wrttarg: doc.FileSettings().WritingTarget = n; return true;
    case K::wrttargrelto: doc.FileSettings().WritingTargetRelativeTo = n; return true;
    case K::wrttargtype: doc.FileSettings().WritingTargetKind = n; return true;
    case K::dskparnr: FContext.Caret.Par = n; return true;
    case K::dskcharnr: FContext.Caret.Offset = n; return true;
    // These fill one date, year to second, in slots 0 to 5; a part the file leaves out is not
    // touched here.
    case K::yr: FDateParts[0] = n; return true;
    case K::mo: FDateParts[1] = n; return true;
    case K::dy: FDateParts[2] = n; return true;
    case K::hr: FDateParts[3] = n; return true;
    case K::min: FDateParts[4] = n; return true;
    case K::sec: FDateParts[5] = n; return true;
    default: return false;
  }
}

}  // namespace tessarin
