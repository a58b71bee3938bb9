// The RTF writer's formats, body, paragraphs, fields, notes, headers and footers.
#include <algorithm>

#include "document/io/DocWriters.h"
#include "document/io/text/PlainTextWriter.h"
#include "document/io/rtf/RtfWriter.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"
#include "foundation/TTabManager.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

// Turns a range of the document into RTF while keeping a model of the reader's state, so that
// mostly changes are written. WriteRtfBody emits the section setup and note separators, then runs
// WriteRtfParagraph over the range; that method walks the paragraph's mixed stream of text bytes
// and tags and hands fields, notes, pictures and breaks to the other writers. FCurChar and FCurPar
// mirror the formats the reader holds at this point of the output. A closing brace makes the
// reader fall back to earlier formats, so code that closes a group must restore these two or
// rewrite the differences. FOpenFields, FPendingNote and FInStory carry fields and notes across
// calls.
constexpr uint8_t CreateDateField = 21, SaveDateField = 22, PrintDateField = 23, DateField = 31, TimeField = 32;

// Only these types get an explicit language in their instruction; see WriteFieldStart.
bool IsDateField(const TField& field) {
  const uint8_t t = field.Type;
  return t == CreateDateField || t == SaveDateField || t == PrintDateField || t == DateField || t == TimeField;
}

// A kind without a case of its own falls to the default and is written as ulthldash, so a new kind
// needs its own line here.
TRtfKeyword UnderlineWord(int32_t kind) {
  switch (kind) {
    case 0: return TRtfKeyword::ulnone;
    case 1: return TRtfKeyword::ul;
    case 2: return TRtfKeyword::ulw;
    case 3: return TRtfKeyword::uldb;
    case 4: return TRtfKeyword::uld;
    case 6: return TRtfKeyword::ulth;
    case 7: return TRtfKeyword::uldash;
    case 9: return TRtfKeyword::uldashd;
    case 10: return TRtfKeyword::uldashdd;
    case 11: return TRtfKeyword::ulwave;
    case 20: return TRtfKeyword::ulthd;
    case 23: return TRtfKeyword::ulthdash;
    case 25: return TRtfKeyword::ulthdashd;
    case 26: return TRtfKeyword::ulthdashdd;
    case 27: return TRtfKeyword::ulhwave;
    case 39: return TRtfKeyword::ulldash;
    case 43: return TRtfKeyword::ululdbwave;
    default: return TRtfKeyword::ulthldash;
  }
}

// The paragraph values whose "off" state a reader only reaches through \pard.
constexpr int32_t SwitchedOffByPard[] = {ParValue::AutoList, ParValue::KeepWithNext, ParValue::KeepTogether,
                                         ParValue::PageBreakBefore, ParValue::NoSpaceSameStyle, ParValue::Table};

// Serves as a cheap estimate of output length: one differing value counts as one, whatever number
// of words it takes to write. Unset values are compared like any other number.
int32_t CountDifferences(const TParFormat& a, const TParFormat& b) {
  int32_t count = 0;
  for (int32_t i = 0; i < ParValue::Count; ++i)
    if (a[i] != b[i]) ++count;
  return count;
}

// The last paragraph of a story field's range: its end tag stands behind an ending character.
int32_t LastParOf(const TDocRange& range) {
  // A range from paragraph 4 to offset 0 of paragraph 7 ends with paragraph 6. If start and finish
  // are both in paragraph 4, the result stays 4 even at offset 0, so the last paragraph does not
  // fall before the first.
  return range.Finish.Offset == 0 && range.Finish.Par > range.Start.Par ? range.Finish.Par - 1 : range.Finish.Par;
}

}  // namespace

// --- Character and paragraph values ---

void TRtfWriter::WriteCharValue(int32_t index, int32_t v) {
  using K = TRtfKeyword;
  // Writes the words for one value and leaves FCurChar alone; the caller has to record the change.
  // Indices without a case write nothing.
  switch (index) {
    case CharValue::Font: WriteRtfKeywordNum(K::f, v); break;
    case CharValue::Size: WriteRtfKeywordNum(K::fs, v); break;
    case CharValue::Bold: WriteRtfKeywordOff(K::b, v); break;
    case CharValue::Italic: WriteRtfKeywordOff(K::i, v); break;
    case CharValue::Strike: WriteRtfKeywordOff(K::strike, v); break;
    case CharValue::DoubleStrike: WriteRtfKeywordNum(K::striked, v); break;
    case CharValue::Underline: WriteRtfKeyword(UnderlineWord(v)); break;
    case CharValue::UnderlineColor: WriteRtfKeywordNum(K::ulc, ColorIndex(v)); break;
    // Nothing is written for a character style here; the \cs words in this code come from note
    // references and note marks.
    case CharValue::CharStyle: break;
    case CharValue::SmallCaps: WriteRtfKeywordOff(K::scaps, v); break;
    case CharValue::AllCaps: WriteRtfKeywordOff(K::caps, v); break;
    case CharValue::Shadow: WriteRtfKeywordOff(K::shad, v); break;
    case CharValue::Outline: WriteRtfKeywordOff(K::outl, v); break;
    case CharValue::Emboss: WriteRtfKeywordOff(K::embo, v); break;
    case CharValue::Engrave: WriteRtfKeywordOff(K::impr, v); break;
    case CharValue::FontColor: WriteRtfKeywordNum(K::cf, ColorIndex(v)); break;
    // Shading and highlight are two separate mechanisms in RTF. The shading pattern and its
    // foreground are reset first, so that an earlier setting cannot mix with the new background.
    case CharValue::Highlight: {
      WriteRtfKeywordNum(K::chshdng, 0);
      WriteRtfKeywordNum(K::chcfpat, 0);
      const int32_t standard = NearestStdColorIndex(v);
      // Only an exact match with a palette colour may become \highlight; the nearest entry alone
      // would change the colour. Index 0 is left to the shading branch, which can carry any colour
      // through the colour table.
      if (standard > 0 && StdColor(standard) == v) {
        WriteRtfKeywordNum(K::chcbpat, 0);
        // Readers take \highlight's number as an index into the colour table, not the palette.
        WriteRtfKeywordNum(K::highlight, ColorIndex(v));
      } else {
        WriteRtfKeywordNum(K::chcbpat, ColorIndex(v));
      }
      break;
    }
    case CharValue::Script:
      WriteRtfKeyword(v == 1 ? K::super : v == 2 ? K::sub : K::nosupersub);
      break;
    case CharValue::Scale: WriteRtfKeywordNum(K::charscalex, v); break;
    case CharValue::Spacing:
      // \expnd counts quarter points and \expndtw twips, so 30 twips give \expnd6 and \expndtw30.
      // The division drops fractions: 3 twips give \expnd0, and only \expndtw keeps the exact
      // amount. The 64-bit product cannot overflow.
      WriteRtfKeywordNum(K::expnd, int64_t(v) * 4 / 20);
      WriteRtfKeywordNum(K::expndtw, v);
      break;
    case CharValue::VerticalOffset:
      if (v < 0) {
        WriteRtfKeywordNum(K::dn, -2 * int64_t(v));
      } else {
        WriteRtfKeywordNum(K::up, 2 * int64_t(v));
      }
      break;
    case CharValue::Kerning: WriteRtfKeywordNum(K::kerning, v); break;
    case CharValue::Language: WriteRtfKeywordNum(K::lang, v); break;
    default: break;
  }
}

// Values below first are skipped, which lets a caller handle the font itself. An unset value in
// format means "no statement" and is not written. FCurChar stays as it was, so use TakeCharFormat
// when the change has to last.
void TRtfWriter::WriteCharDifferences(const TCharFormat& format, const TCharFormat& reference, int32_t first) {
  for (int32_t i = first; i < CharValue::Count; ++i)
    if (format[i] != UndefValue && format[i] != reference[i]) WriteCharValue(i, format[i]);
}

void TRtfWriter::TakeCharFormat(const TCharFormat& format, int32_t first) {
  // The differences must be written before the loop below updates FCurChar, since FCurChar is what
  // they are measured against.
  WriteCharDifferences(format, FCurChar, first);
  for (int32_t i = first; i < CharValue::Count; ++i)
    if (format[i] != UndefValue) FCurChar[i] = format[i];
}

// Writes every value of format that is set and differs from reference.
void TRtfWriter::WriteParValues(const TParFormat& p, const TParFormat& r) {
  using K = TRtfKeyword;
  // An unset value is never written, even where the reference has one. This is what lets a partly
  // filled style leave the rest to its base.
  const auto differs = [&](int32_t i) { return p[i] != UndefValue && p[i] != r[i]; };
  if (differs(ParValue::FirstIndent)) WriteRtfKeywordNum(K::fi, p[ParValue::FirstIndent]);
  if (differs(ParValue::LeftIndent)) WriteRtfKeywordNum(K::li, p[ParValue::LeftIndent]);
  // The pair goes together, but a style may set only one of them: the other is left to what the
  // style is based on rather than written as a number.
  if (differs(ParValue::LineSpacing) || differs(ParValue::LineSpacingMultiple)) {
    if (p[ParValue::LineSpacing] != UndefValue) WriteRtfKeywordNum(K::sl, p[ParValue::LineSpacing]);
    if (p[ParValue::LineSpacingMultiple] != UndefValue)
      WriteRtfKeywordNum(K::slmult, p[ParValue::LineSpacingMultiple]);
  }
  if (differs(ParValue::RightIndent)) WriteRtfKeywordNum(K::ri, p[ParValue::RightIndent]);
  if (differs(ParValue::Alignment)) {
    const int32_t a = p[ParValue::Alignment];
    WriteRtfKeyword(a == 1 ? K::qc : a == 2 ? K::qr : a == 3 ? K::qj : K::ql);
  }
  if (differs(ParValue::KeepWithNext)) WriteRtfKeyword(p[ParValue::KeepWithNext] ? K::keepn : K::keepnoff);
  if (differs(ParValue::KeepTogether)) WriteRtfKeyword(p[ParValue::KeepTogether] ? K::keep : K::keepoff);
  if (differs(ParValue::PageBreakBefore)) WriteRtfKeyword(p[ParValue::PageBreakBefore] ? K::pagebb : K::pagebboff);
  if (differs(ParValue::WidowControl)) {
    const bool on = p[ParValue::WidowControl] == 1;
    // In the style sheet one word is enough. In body text \nowidctlpar goes first in both cases
    // and \widctlpar follows when control is on.
    if (FInStyleSheet) {
      WriteRtfKeyword(on ? K::widctlpar : K::nowidctlpar);
    } else {
      WriteRtfKeyword(K::nowidctlpar);
      if (on) WriteRtfKeyword(K::widctlpar);
    }
  }
  // The model stores the negative and RTF the positive, so the value is turned round:
  // NoHyphenation 1 is written as \hyphpar0.
  if (differs(ParValue::NoHyphenation)) WriteRtfKeywordOff(K::hyphpar, p[ParValue::NoHyphenation] ? 0 : 1);
  const struct {
    int32_t index;
    TRtfKeyword word, autoWord;
  } spaces[] = {{ParValue::SpaceBefore, K::sb, K::sbauto}, {ParValue::SpaceAfter, K::sa, K::saauto}};
  for (const auto& space : spaces) {
    if (!differs(space.index)) continue;
    // -20 marks automatic spacing. It is written as a plain distance of 280 twips plus the auto
    // word, so a reader that does not know the auto word still gets a usable gap.
    if (p[space.index] == -20) {
      WriteRtfKeywordNum(space.word, 280);
      WriteRtfKeywordNum(space.autoWord, 1);
    } else {
      WriteRtfKeywordNum(space.word, p[space.index]);
      // A reader that still has automatic spacing on would go on using it instead of the number
      // just written, so it is switched off explicitly when the reference had it.
      if (r[space.index] == -20) WriteRtfKeywordNum(space.autoWord, 0);
    }
  }
  if (differs(ParValue::NoSpaceSameStyle)) WriteRtfKeywordOff(K::contextualspace, p[ParValue::NoSpaceSameStyle]);
  if (differs(ParValue::Style)) WriteRtfKeywordNum(K::s, p[ParValue::Style]);
  if (differs(ParValue::OutlineLevel)) {
    const int32_t style = p[ParValue::Style];
    // The style number is checked against the style list before it is looked up, as it may be
    // unset or out of range. A heading style brings its own level, so \outlinelevel is left out
    // for it.
    const bool heading = style != UndefValue && style >= 0 && style < FDoc.Styles().Count() &&
                         FDoc.Styles().Style(style).IsHeading();
    if (!heading) WriteRtfKeywordNum(K::outlinelevel, p[ParValue::OutlineLevel]);
  }
  if (differs(ParValue::TabTable)) WriteTabStops(p[ParValue::TabTable]);
  if (differs(ParValue::AutoList)) {
    // A reference that leads to no list writes no \ls at all.
    if (const TAutoList* list = FDoc.ListOfRef(p[ParValue::AutoList])) WriteRtfKeywordNum(K::ls, ListNumberOf(*list));
  }
  if (differs(ParValue::ListLevel)) WriteRtfKeywordNum(K::ilvl, p[ParValue::ListLevel]);
  // Only entering a table has a word here. Leaving one is done by \pard, which is why Table is
  // among the values in SwitchedOffByPard.
  if (differs(ParValue::Table) && p[ParValue::Table] != 0 && FHasTables) WriteRtfKeyword(K::intbl);
}

void TRtfWriter::WriteTabStops(int32_t tabTable) {
  // A negative index means no tab table. The index is also checked against the manager's count, so
  // a stale one writes no stops instead of reading past the end.
  if (tabTable < 0 || !TabManagerExists() || tabTable >= TabManager().TableCount()) return;
  // The alignment and leader words apply to the next \tx, so for each stop they must come before
  // its position.
  for (const int32_t packed : TabManager().Table(tabTable).Tabs()) {
    const TTabStopInfo tab = UnpackTabStop(packed);
    if (FInListTable) WriteRtfKeyword(TRtfKeyword::jclisttab);
    switch (tab.Kind) {
      case 1: WriteRtfKeyword(TRtfKeyword::tqc); break;
      case 2: WriteRtfKeyword(TRtfKeyword::tqr); break;
      case 3: WriteRtfKeyword(TRtfKeyword::tqdec); break;
      case 6:
        // Inside the list table the word was already written ahead of the switch; writing it here
        // as well would double it.
        if (!FInListTable) WriteRtfKeyword(TRtfKeyword::jclisttab);
        break;
      // A bar tab carries its position in \tb itself, so it takes neither a leader nor a \tx and
      // goes straight to the next stop.
      case 4: WriteRtfKeywordNum(TRtfKeyword::tb, tab.Position); continue;
      default: break;
    }
    if (tab.Leader == 1) WriteRtfKeyword(TRtfKeyword::tldot);
    if (tab.Leader == 2) WriteRtfKeyword(TRtfKeyword::tlhyph);
    if (tab.Leader == 3) WriteRtfKeyword(TRtfKeyword::tlul);
    WriteRtfKeywordNum(TRtfKeyword::tx, tab.Position);
  }
}

// Writes the changes from the current format, or \pard and the changes from the default when
// that is shorter or when a value must be switched off that has no word of its own.
void TRtfWriter::WriteParFormat(const TParFormat& p) {
  // Consecutive paragraphs with equal formats cost nothing, because an RTF reader carries
  // paragraph properties over from one \par to the next.
  if (p == FCurPar) return;
  const TParFormat& cur = FCurPar;
  bool switchOff = false;
  for (const int32_t i : SwitchedOffByPard)
    if (p[i] != cur[i] && p[i] == 0) switchOff = true;
  // Level 9 is body text, the state without an outline level, and is reached through \pard as
  // well.
  if (p[ParValue::OutlineLevel] != cur[ParValue::OutlineLevel] && p[ParValue::OutlineLevel] == 9) switchOff = true;
  // Tab words only add stops to those already set, so replacing or dropping an existing table
  // needs \pard to clear it. Going from no table (-1) to one does not.
  if (p[ParValue::TabTable] != cur[ParValue::TabTable] && cur[ParValue::TabTable] != -1) switchOff = true;
  // On a tie the plain changes win, since they save the \pard. A format that differs from the
  // default in 2 values and from the current one in 3 goes through \pard; with 3 and 3 it is
  // written as changes.
  if (!switchOff && CountDifferences(p, DefParFormat()) >= CountDifferences(p, cur)) {
    WriteParValues(p, cur);
  } else {
    WriteRtfKeyword(TRtfKeyword::pard);
    WriteParValues(p, DefParFormat());
  }
  // This has to come last: cur is a reference to FCurPar, and the comparisons above would
  // otherwise see the new format.
  FCurPar = p;
}

// Call it just before writing the opening brace, so that the saved formats are those the reader
// saves too. Each call needs one PopWriterFormats after the matching closing brace.
void TRtfWriter::PushWriterFormats() {
  FCharStack.push_back(FCurChar);
  FParStack.push_back(FCurPar);
}

// Called after the writer closed a group: the reader is back at the saved formats, so every
// value in which the writer's current formats differ is written again.
void TRtfWriter::PopWriterFormats() {
  const TCharFormat saved = FCharStack.back();
  const TParFormat savedPar = FParStack.back();
  FCharStack.pop_back();
  FParStack.pop_back();
  // FCurChar needs no update: once the differences are written, the reader is back at the very
  // values it holds. Example: bold was off before the group and is on now, so \b is written again
  // after the brace.
  for (int32_t i = CharValue::Count - 1; i >= 0; --i)
    if (saved[i] != FCurChar[i]) WriteCharValue(i, FCurChar[i]);
  const TParFormat current = FCurPar;
  // WriteParFormat measures against FCurPar, so this is first set to what the reader has after the
  // brace. The call then puts the current format back into it.
  FCurPar = savedPar;
  WriteParFormat(current);
}

void TRtfWriter::WriteStoryStart() {
  WriteRtfKeyword(TRtfKeyword::pard);
  WriteRtfKeyword(TRtfKeyword::plain);
  // \plain resets to the reader's own default font and size, which need not be this document's, so
  // both are stated. Only then does DefCharFormat describe the reader's state truthfully.
  WriteRtfKeywordNum(TRtfKeyword::f, DefCharFormat()[CharValue::Font]);
  WriteRtfKeywordNum(TRtfKeyword::fs, DefCharFormat()[CharValue::Size]);
  FCurPar = DefParFormat();
  FCurChar = DefCharFormat();
  // \plain gives a reader the document's default language, not the format's.
  FCurChar[CharValue::Language] = FDoc.DefaultLanguage();
}

// par must be a valid paragraph index; callers that look at the paragraph before check for 0
// first.
bool TRtfWriter::InTable(int32_t par) const { return FDoc.Par(par).Format()[ParValue::Table] != 0; }

// --- Body ---

void TRtfWriter::WriteRtfBody() {
  const TDocRange& range = FSettings.Range;
  // With an empty document this becomes -1, so the paragraph loop does not run, and the test
  // before the closing \par catches it too.
  const int32_t lastPar = std::min(LastParOf(range), FDoc.ParCount() - 1);
  // Section properties go along only when the range reaches the section's end. A part of a
  // section, or a saved selection, leaves them out.
  if (FFirstSection && !(FSettings.CopyFlags & RtfCopyFlag::SelectionSave) &&
      RangeReachesSectionEnd(*FFirstSection, range))
    WriteRtfSection(*FFirstSection);
  WriteRtfKeywordNum(TRtfKeyword::fet, FSettings.HasEndnotes ? 1 : 0);

  const uint8_t separators = FDoc.NoteSeparators();
  // The groups are also needed in a document without notes as soon as one separator is switched
  // off, since otherwise a reader would assume its default line.
  if (FSettings.HasFootnotes || FSettings.HasEndnotes || (separators & 3) != 3) {
    const struct {
      TRtfKeyword word, character;
      uint8_t flag;
    } groups[] = {{TRtfKeyword::ftnsep, TRtfKeyword::chftnsep, 1},
                  {TRtfKeyword::ftnsepc, TRtfKeyword::chftnsepc, 1},
                  {TRtfKeyword::aftnsep, TRtfKeyword::chftnsep, 2},
                  {TRtfKeyword::aftnsepc, TRtfKeyword::chftnsepc, 2}};
    for (const auto& group : groups) {
      Put("{\\*");
      WriteRtfKeyword(group.word);
      WriteRtfKeyword(TRtfKeyword::pard);
      WriteRtfKeyword(TRtfKeyword::plain);
      // Bit 1 stands for footnotes and bit 2 for endnotes. With separators equal to 1, the
      // footnote groups hold their character and the endnote groups only an empty paragraph, which
      // suppresses the line.
      if (separators & group.flag) WriteRtfKeyword(group.character);
      WriteParEnd();
      Put("}");
    }
  }
  WriteStoryStart();

  const int32_t firstPar = std::max(range.Start.Par, 0);
  for (int32_t p = firstPar; p <= lastPar; ++p) {
    const TPar& par = FDoc.Par(p);
    // Only the first and last paragraph of the range can be partial; those between run from 0 to
    // their full length.
    const int32_t from = p == range.Start.Par ? range.Start.Offset : 0;
    int32_t to = par.Length();
    if (p == range.Finish.Par) to = std::min(range.Finish.Offset, to);
    WriteRtfParagraph(p, from, to);
    FOutput.UpdateSaveProgress(p - firstPar);
  }
  // Fields that start inside the range but end behind it are still open here. Closing them from
  // the innermost outwards keeps the braces balanced.
  while (!FOpenFields.empty()) {
    const size_t open = FOpenFields.size();
    WriteFieldTag(lastPar, 0, TagKinds::FieldEnd, FOpenFields.back()->TagRef());
    // WriteFieldTag normally takes the field off the list itself. If it could not resolve the tag,
    // the entry is dropped here, or the loop would not end.
    if (FOpenFields.size() == open) FOpenFields.pop_back();
  }

  if (!FSettings.ToMemory && lastPar >= 0) {
    // A last paragraph cut short has not written its own ending character, so the file would stop
    // inside an open paragraph.
    const bool shortened = range.Finish.Par == lastPar && range.Finish.Offset < FDoc.Par(lastPar).Length();
    if (shortened || ((FSettings.CopyFlags & RtfCopyFlag::SelectionSave) && !InTable(lastPar)))
      WriteRtfKeyword(TRtfKeyword::par);
  }
}

// --- Paragraphs ---

void TRtfWriter::WriteListText(int32_t parIndex) {
  TPar& par = FDoc.Par(parIndex);
  TPar* label = par.Label();
  if (!label) return;
  // The group's closing brace returns the reader to these formats, so the members are put back to
  // them at the end instead of writing anything.
  const TCharFormat savedChar = FCurChar;
  const TParFormat savedPar = FCurPar;
  FInListText = true;
  Put("{");
  WriteRtfKeyword(TRtfKeyword::listtext);
  WriteStoryStart();
  FCurPar = par.Format();
  // The label paragraph is not in the document's list: its content is written in place.
  NormalizeParContent(*label);
  const uint8_t* data = label->Content().Data();
  const int32_t count = label->Content().Count();
  TCharFormat format = DefCharFormat();
  const TAutoList* list = FDoc.ListOfPar(par);
  TDocObject* bullet = nullptr;
  if (list) {
    const int32_t level = std::clamp(par.Format()[ParValue::ListLevel], 0, ListLevelCount - 1);
    bullet = list->Level(level).PictureBullet;
  }
  for (int32_t i = 0; i < count;) {
    // Non-zero bytes are text and a zero byte opens a tag of TagSize bytes. The loop in
    // WriteRtfParagraph reads its stream the same way.
    if (data[i] != 0) {
      const int32_t end = TextRunEnd(data, i, count);
      TakeCharFormat(format);
      WriteRtfText(std::string_view(reinterpret_cast<const char*>(data + i), size_t(end - i)));
      i = end;
      continue;
    }
    // A tag that does not fit into the remaining bytes ends the loop before its kind or value is
    // read.
    if (i + TagSize > count) break;
    const uint8_t kind = TagKind(data + i);
    const int32_t value = TagValue(data + i);
    i += TagSize;
    if (IsFormatKind(kind)) {
      // Format tags are only collected here; TakeCharFormat writes them just before the next piece
      // of content, so values overridden in between leave no trace.
      format[kind] = value;
      continue;
    }
    TakeCharFormat(format);
    if (kind == TagKinds::SpecialChar) {
      WriteSpecialChar(value);
    } else if (kind == TagKinds::UnicodeChar) {
      WriteRtfKeywordNum(TRtfKeyword::u, int16_t(uint16_t(value)));
      Put("?");
    } else if (kind == TagKinds::Picture || kind == TagKinds::Object) {
      // The list level's picture bullet takes precedence over the object the label's tag points
      // to.
      TDocObject* picture = bullet ? bullet : TagObject<TDocObject>(value);
      if (picture) WriteRtfPicture(*picture);
    }
  }
  Put("}");
  FInListText = false;
  FCurChar = savedChar;
  FCurPar = savedPar;
}

void TRtfWriter::WriteSpecialChar(int32_t code) {
  using K = TRtfKeyword;
  switch (code) {
    case PlainCode::ParEnd: WriteParEnd(); break;
    case PlainCode::ColumnBreak: WriteRtfKeyword(K::column); break;
    case PlainCode::LineBreak: WriteRtfKeyword(K::line); break;
    case PlainCode::PageBreak: WriteRtfKeyword(K::page); break;
    case PlainCode::Tab: WriteRtfKeyword(K::tab); break;
    case PlainCode::NoBreakSpace: Put("\\~"); break;
    case PlainCode::NonBreakingHyphen: Put("\\_"); break;
    case PlainCode::EmDash: WriteRtfKeyword(K::emdash); break;
    case PlainCode::EnDash: WriteRtfKeyword(K::endash); break;
    case PlainCode::OptionalHyphen: Put("\\-"); break;
    case PlainCode::NoteMark: WriteRtfKeyword(K::chftn); break;
    // The number is the Unicode code of the space. A space right after a control word is taken as
    // its delimiter, so the second one serves as the fallback character.
    case PlainCode::EnSpace: WriteRtfKeywordNum(K::u, 8194); Put("  "); break;
    case PlainCode::EmSpace: WriteRtfKeywordNum(K::u, 8195); Put("  "); break;
    case PlainCode::QuarterEmSpace: WriteRtfKeywordNum(K::u, 8197); Put("  "); break;
    default: break;
  }
}

void TRtfWriter::WriteRtfParagraph(int32_t parIndex, int32_t from, int32_t to) {
  TPar& par = FDoc.Par(parIndex);
  // This may rebuild the content, so it must run before the data pointer and count are taken
  // below.
  NormalizeParContent(par);
  const TDocRange& range = FSettings.Range;

  if (FHasTables && !FInListText && InTable(parIndex)) {
    // A row definition is due at the first paragraph of a row. The tests run from left to right,
    // so parIndex - 1 is only looked at when it exists.
    bool startsRow = parIndex == range.Start.Par || parIndex == 0 || !InTable(parIndex - 1);
    if (!startsRow) {
      const TPar& before = FDoc.Par(parIndex - 1);
      // Within a table a new row begins right behind a paragraph that ends with the row end
      // character. An empty paragraph has no last character to test.
      startsRow = before.Length() > 0 && before.Plain().Data()[before.Length() - 1] == PlainCode::RowEnd;
    }
    if (startsRow) WriteRowDefinition(parIndex);
  }
  // The label belongs to the paragraph's beginning, so a range that starts in the middle does not
  // repeat it. It comes before the paragraph format because its group leaves the reader's formats
  // unchanged.
  if (from == 0 && !FInListText && par.Label()) WriteListText(parIndex);

  WriteParFormat(WrittenParFormat(FDoc, par));

  const uint8_t* data = par.Content().Data();
  const int32_t count = par.Content().Count();
  const bool noFields = (FSettings.Flags & SaveFlag::NoFieldsOrBookmarks) != 0;
  // With NoFieldsOrBookmarks set only the wrappers of fields and bookmarks vanish and their result
  // text remains. Note references and note marks still pass.
  const auto isFieldShown = [&](int32_t value) {
    const TField* field = TagObject<TField>(value);
    return field && !(noFields && (field->Class == FieldClass::Field || field->Class == FieldClass::Bookmark));
  };

  // The character format at the first character written; at the paragraph's start the
  // fields that open in front of it are opened first, and those that end there (an empty
  // bookmark) are closed there too rather than at the end of the text.
  const int32_t startPos = CharStreamPos(par.Content(), from);
  TCharFormat charFormat = DefCharFormat();
  // Formats and fields are read in stream order, while text is skipped. For from above 0 the field
  // tags are passed over, so a field opened earlier in the paragraph is not opened here; its end
  // tag is later ignored by WriteFieldTag.
  for (int32_t j = 0; j < startPos;) {
    if (data[j] != 0) {
      j = TextRunEnd(data, j, count);
      continue;
    }
    const uint8_t kind = TagKind(data + j);
    if (IsFormatKind(kind)) charFormat[kind] = TagValue(data + j);
    if (from == 0 && (kind == TagKinds::FieldStart || kind == TagKinds::FieldEnd) && isFieldShown(TagValue(data + j)))
      WriteFieldTag(parIndex, 0, kind, TagValue(data + j));
    j += TagSize;
  }
  TakeCharFormat(charFormat);
  int32_t i = startPos;

  // Counts characters, not bytes: each text byte and each content tag is one, while format and
  // field tags count as none.
  int32_t offset = from;
  bool groupOpen = false;
  TCharFormat groupSaved;
  const auto afterPiece = [&] {
    if (FPendingNote) {
      FPendingNotePar = parIndex;
      FPendingNoteOffset = offset;
      WriteRtfNote();
    }
  };
  while (i < count) {
    if (data[i] != 0) {
      if (offset >= to) break;
      int32_t end = std::min(TextRunEnd(data, i, count), i + (to - offset));
      // The first character after a note reference starts is its mark. Only that one is written,
      // so that the note group lands directly behind it and not behind the whole run.
      if (FPendingNote) end = i + 1;
      // A symbol field carries its character in the instruction, so its result text is dropped.
      // The offset still advances to stay in step with the document.
      if (!FInSymbolResult) WriteRtfText(std::string_view(reinterpret_cast<const char*>(data + i), size_t(end - i)));
      offset += end - i;
      i = end;
      afterPiece();
      continue;
    }
    if (i + TagSize > count) break;
    const uint8_t kind = TagKind(data + i);
    const int32_t value = TagValue(data + i);
    // A field that ends exactly at the end of the range must still close its groups, so end tags
    // are let through where other tags stop the loop.
    if (offset >= to && kind != TagKinds::FieldEnd) break;
    if (IsFormatKind(kind)) {
      int32_t runEnd = i;
      while (runEnd + TagSize <= count && data[runEnd] == 0 && IsFormatKind(TagKind(data + runEnd))) runEnd += TagSize;
      // The lookahead has already established that this run restores the old values, so the brace
      // replaces all its words. With bold off, Bold=1, text, Bold=0 becomes a group holding \b and
      // the text, with no \b0.
      if (groupOpen) {
        Put("}");
        FCurChar = groupSaved;
        groupOpen = false;
        i = runEnd;
        continue;
      }
      // A temporary change: the next run of format tags brings back exactly these values.
      uint32_t kinds = 0;
      // Collects the kinds in this run as bits. FCurChar is still the format before the run, which
      // is what the lookahead compares with.
      for (int32_t t = i; t < runEnd; t += TagSize) kinds |= 1u << TagKind(data + t);
      bool temporary = false;
      for (int32_t t = runEnd; t < count;) {
        if (data[t] != 0) {
          t = TextRunEnd(data, t, count);
          continue;
        }
        const uint8_t k = TagKind(data + t);
        // Characters stored as tags may stand inside the group. Any other tag that is not a
        // format, such as a field's start, ends the search without a result, since its own braces
        // could cross the temporary ones.
        if (IsCharKind(k)) {
          t += TagSize;
          continue;
        }
        if (IsFormatKind(k)) {
          uint32_t restored = 0;
          bool ok = true;
          for (; t + TagSize <= count && data[t] == 0 && IsFormatKind(TagKind(data + t)); t += TagSize) {
            const uint8_t rk = TagKind(data + t);
            if (!(kinds & (1u << rk)) || TagValue(data + t) != FCurChar[rk]) ok = false;
            restored |= 1u << rk;
          }
          // Both conditions are needed: each tag must bring back an old value of a changed kind,
          // and no changed kind may be left out. If Bold and Size change but only Bold returns, no
          // group is used.
          temporary = ok && restored == kinds;
        }
        break;
      }
      if (temporary) {
        groupSaved = FCurChar;
        groupOpen = true;
        Put("{");
        for (int32_t t = i; t < runEnd; t += TagSize) {
          WriteCharValue(TagKind(data + t), TagValue(data + t));
          FCurChar[TagKind(data + t)] = TagValue(data + t);
        }
      } else {
        for (int32_t t = i; t < runEnd; t += TagSize) {
          const uint8_t k = TagKind(data + t);
          if (FCurChar[k] != TagValue(data + t)) WriteCharValue(k, TagValue(data + t));
          FCurChar[k] = TagValue(data + t);
        }
      }
      i = runEnd;
      continue;
    }
    i += TagSize;
    switch (kind) {
      case TagKinds::FieldStart:
      case TagKinds::FieldEnd:
        if (isFieldShown(value)) WriteFieldTag(parIndex, offset, kind, value);
        // Field tags take up no character, so they skip the offset count and the note check at the
        // end of the loop.
        continue;
      case TagKinds::SpecialChar:
        if (!FInSymbolResult) WriteSpecialChar(value);
        break;
      case TagKinds::UnicodeChar:
        if (!FInSymbolResult) {
          WriteRtfKeywordNum(TRtfKeyword::u, int16_t(uint16_t(value)));
          Put("?");
        }
        break;
      case TagKinds::SectionBreak: {
        WriteRtfKeyword(TRtfKeyword::sect);
        WriteRtfKeyword(TRtfKeyword::sectd);
        TSection* ending = TagObject<TSection>(value);
        if (ending) {
          // In RTF a section's properties stand at its beginning, so after \sect the next section
          // is described, while the kind of break is taken from the section that just ended.
          const int32_t next = ending->Index() + 1;
          if (next < FDoc.SectionCount()) WriteRtfSection(FDoc.Section(next));
          WriteRtfBreakKind(*ending);
        }
        break;
      }
      case TagKinds::CellEnd:
        WriteRtfKeyword(TRtfKeyword::cell);
        // A range that ends with a cell may stop in the middle of a row. The row is closed here so
        // that the table is complete, and \pard takes the reader out of it, which FCurPar has to
        // follow.
        if (parIndex == LastParOf(range) && !(FSettings.Flags & SaveFlag::NoClosingRow)) {
          WriteRtfKeyword(TRtfKeyword::row);
          WriteRtfKeyword(TRtfKeyword::pard);
          FCurPar = DefParFormat();
          if (!(FSettings.Flags & SaveFlag::NoParEndAfterRow) && !(FSettings.CopyFlags & RtfCopyFlag::SelectionCopy))
            WriteParEnd();
        }
        break;
      case TagKinds::RowEnd: WriteRtfKeyword(TRtfKeyword::row); break;
      case TagKinds::Picture:
      case TagKinds::Object:
        if (TDocObject* object = TagObject<TDocObject>(value)) {
          // An Object tag whose object is not an OLE object is written as a picture, just like a
          // Picture tag.
          if (kind == TagKinds::Object && dynamic_cast<TDocOLEObject*>(object)) {
            WriteRtfObject(*object);
          } else {
            WriteRtfPicture(*object);
          }
        }
        break;
      default: break;
    }
    ++offset;
    afterPiece();
  }
  // A temporary group does not reach past its paragraph. Normally the restoring run closes it, but
  // the range can end before that run.
  if (groupOpen) {
    Put("}");
    FCurChar = groupSaved;
  }
  // Readers ignore raw line breaks in RTF, so this only makes the file easier to read.
  if (!FSupercompact) Put("\r\n");
}

// --- Fields, bookmarks and notes ---

void TRtfWriter::WriteFieldTag(int32_t par, int32_t offset, uint8_t kind, int32_t value) {
  TField* field = TagObject<TField>(value);
  if (!field) return;
  // The list is searched rather than popped because bookmarks may overlap other fields, so the one
  // that ends need not be the last one opened.
  const auto open = std::find(FOpenFields.begin(), FOpenFields.end(), field);
  const bool start = kind == TagKinds::FieldStart;
  // An end whose start was not written, as when the range begins inside the field, must not write
  // closing braces or a bookmark end.
  if (!start && open == FOpenFields.end()) return;
  if (!start) FOpenFields.erase(open);
  const int32_t defaultFont = FDefaultParFontStyle;
  switch (field->Class) {
    case FieldClass::Field:
      if (start) {
        FOpenFields.push_back(field);
        WriteFieldStart(*field, par, offset);
      } else {
        WriteFieldEnd(*field, par);
      }
      break;
    case FieldClass::Bookmark:
      // Internal bookmarks are not entered in FOpenFields either, so their end tags already stop
      // at the check above.
      if (field->Flags & FieldFlags::Internal) break;
      if (start) FOpenFields.push_back(field);
      WriteRtfIgnorableGroup(start ? TRtfKeyword::bkmkstart : TRtfKeyword::bkmkend,
                             std::u16string_view(field->Instruction));
      break;
    case FieldClass::NoteReference:
      if (start) {
        FOpenFields.push_back(field);
        // The note cannot be written yet: its group must follow the mark character.
        // WriteRtfParagraph writes it after the next piece.
        FPendingNote = field;
        const bool endnote = field->NoteText && field->NoteText->NoteType == 1;
        WriteRtfKeywordNum(TRtfKeyword::cs, defaultFont + (endnote ? 2 : 1));
      } else {
        // Still pending means that no character came between start and end, so the note is written
        // now or it would be lost.
        if (FPendingNote == field) {
          FPendingNotePar = par;
          FPendingNoteOffset = offset;
          WriteRtfNote();
        }
        WriteRtfKeywordNum(TRtfKeyword::cs, defaultFont);
      }
      break;
    case FieldClass::NoteMark:
      if (start) {
        FOpenFields.push_back(field);
        WriteRtfKeywordNum(TRtfKeyword::cs, defaultFont + (FDoc.StoryOfPar(par) == Story::Endnotes ? 2 : 1));
      } else {
        WriteRtfKeywordNum(TRtfKeyword::cs, defaultFont);
      }
      break;
    default: break;
  }
}

void TRtfWriter::WriteFieldStart(TField& field, int32_t par, int32_t offset) {
  const TCharFormat atStart = GetCharFormatInPar(FDoc, par, offset);
  TakeCharFormat(atStart);
  // The language the instruction is read in: the result's, when it is not the one around the field.
  const int32_t languageAround = FCurChar[CharValue::Language];
  // Saved before the outer brace and restored by WriteFieldEnd. The pair must stay matched even
  // when fields are nested.
  PushWriterFormats();
  Put("{");
  TCharFormat result;
  {
    TPushedState state(FDoc.State(), SelectionState::NoFieldEdgeCorrection);
    // Looks one character further on to get the result's format instead of the one in front of the
    // field. The minimum keeps the position within a paragraph that ends here.
    result = GetCharFormatInPar(FDoc, par, std::min(offset + 1, FDoc.Par(par).Length()));
  }
  // Starts at Size because the font differs between instruction and result; each part states its
  // own \f below.
  TakeCharFormat(result, CharValue::Size);
  Put("{");
  WriteRtfKeyword(TRtfKeyword::field);
  Put("{\\*");
  WriteRtfKeyword(TRtfKeyword::fldinst);
  Put("{");
  WriteRtfKeywordNum(TRtfKeyword::f, atStart[CharValue::Font]);
  const int32_t language = result[CharValue::Language];
  if (IsDateField(field) && language != UndefValue && language != languageAround)
    WriteRtfKeywordNum(TRtfKeyword::lang, language);
  FCurChar[CharValue::Font] = atStart[CharValue::Font];
  Put("  ");
  WriteRtfText(std::u16string_view(field.Instruction));
  // Closes the instruction's two groups and opens the result. With the inner brace written below,
  // four groups stay open: the outer one, the field, the result and its inner group. WriteFieldEnd
  // closes exactly these four.
  Put(" }}{");
  WriteRtfKeyword(TRtfKeyword::fldrslt);
  Put("{");
  WriteRtfKeywordNum(TRtfKeyword::f, result[CharValue::Font]);
  FCurChar[CharValue::Font] = result[CharValue::Font];
  if (field.Type == FieldType::Symbol) FInSymbolResult = true;
}

void TRtfWriter::WriteFieldEnd(TField& field, int32_t par) {
  FInSymbolResult = false;
  Put("}}}}");
  PopWriterFormats();
  // Only the main text has section breaks to restore; in a note or header the work is done after
  // the formats.
  if (FDoc.StoryOfPar(par) != Story::Main || FDoc.SectionCount() == 0) return;
  int32_t endPar = par;
  // When the field ends at the very end of its paragraph, what follows it belongs to the next
  // paragraph, whose section may be a different one.
  if (SamePos(field.Range.Finish, TDocPos{par, FDoc.Par(par).Length()}) && par < FDoc.StoryLastPar(Story::Main))
    ++endPar;
  const int32_t startPar = std::clamp(field.Range.Start.Par, 0, FDoc.ParCount() - 1);
  if (FDoc.StoryOfPar(startPar) != Story::Main) return;
  TSection& first = FDoc.SectionOfPar(startPar);
  TSection& later = FDoc.SectionOfPar(endPar);
  // Section properties written inside the field were lost with its closing braces. If it began in
  // section 0 and ended in section 2, section 2 is described again here.
  if (first.Index() >= later.Index()) return;
  WriteRtfKeyword(TRtfKeyword::sectd);
  WriteRtfSection(later);
  WriteRtfBreakKind(first);
}

void TRtfWriter::WriteRtfNote() {
  TField* reference = FPendingNote;
  // Cleared first, because the paragraphs written below check it after each piece and would
  // otherwise start this note again.
  FPendingNote = nullptr;
  const TField* text = reference ? reference->NoteText : nullptr;
  // Notes do not nest: a reference met inside a note, header or footer is dropped here after its
  // mark has been written.
  if (!text || FInStory) return;
  FInStory = true;
  const TCharFormat savedChar = FCurChar;
  const TParFormat savedPar = FCurPar;
  // Copied because a reference inside the note's text would overwrite both members.
  const int32_t markPar = FPendingNotePar;
  const int32_t markOffset = FPendingNoteOffset;
  Put("{");
  WriteRtfKeyword(TRtfKeyword::footnote);
  if (text->NoteType == 1) WriteRtfKeyword(TRtfKeyword::ftnalt);
  WriteStoryStart();
  const int32_t first = std::max(text->Range.Start.Par, 0);
  const int32_t last = std::min(LastParOf(text->Range), FDoc.ParCount() - 1);
  for (int32_t p = first; p <= last; ++p) {
    const int32_t length = FDoc.Par(p).Length();
    // The last paragraph goes without its final character, so the note does not end with an extra
    // empty paragraph. The maximum covers an empty one.
    WriteRtfParagraph(p, 0, p == last ? std::max(length - 1, 0) : length);
  }
  TDocPos after;
  MakeDocPos(markPar, markOffset, after);
  // Leaves the group in the format that follows the mark. FCurChar is not updated, as the closing
  // brace undoes this for the reader and the saved formats are put back.
  WriteCharDifferences(GetCharFormatAt(FDoc, after), FCurChar);
  Put("}");
  FCurChar = savedChar;
  FCurPar = savedPar;
  FInStory = false;
}

// Headers and footers: the caller has checked that the range reaches the section's end. A
// selection saved while a header or footer is edited is that text alone: the document's other
// headers and footers do not go with it. A whole save keeps them all.
void TRtfWriter::WriteRtfStory(const TField* story, TRtfKeyword word, bool firstSection) {
  const bool editedSelection = FSettings.EditingObject && (FSettings.CopyFlags & RtfCopyFlag::SelectionSave);
  if (!story || editedSelection || FInStory) return;
  const int32_t first = std::max(story->Range.Start.Par, 0);
  const int32_t last = std::min(LastParOf(story->Range), FDoc.ParCount() - 1);
  if (first > last) return;
  // An empty header or footer in the first section is the same as having none. In later sections
  // it is written, since leaving it out would let the previous section's text carry on.
  if (firstSection && IsSingleEmptyParagraph(FDoc, story->Range)) return;
  const TCharFormat savedChar = FCurChar;
  const TParFormat savedPar = FCurPar;
  // While this is set, note references in the header or footer write no note, and no second story
  // can start inside this one.
  FInStory = true;
  Put("{");
  WriteRtfKeyword(word);
  WriteStoryStart();
  // Each paragraph is written in full, including the last one's ending character, unlike in a
  // note.
  for (int32_t p = first; p <= last; ++p) WriteRtfParagraph(p, 0, FDoc.Par(p).Length());
  Put("}");
  FCurChar = savedChar;
  FCurPar = savedPar;
  FInStory = false;
}

}  // namespace tessarin
