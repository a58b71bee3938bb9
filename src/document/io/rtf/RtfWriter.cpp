/*
 * Writes a document as RTF: header tables first, then the info group, the document words and the
 * body, in the order set by TRtfWriter::Write. MakeRtfWriteSettings turns a save context into
 * plain settings, and WriteRtf runs one writer with them and turns failure into a return code.
 * Output gathers in FBuffer and goes to the save routine in pieces. FNeedBlank, shared by the
 * primitives, records that a control word is still open, so text after one has to pass
 * SeparateText or bring its own delimiter.
 */
#include "document/io/rtf/RtfWriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "document/io/DocWriters.h"
#include "document/io/text/PlainTextWriter.h"
#include "document/io/rtf/RtfTokens.h"
#include "document/io/TDocLoader.h"
#include "document/model/FieldResults.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TTableRow.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"

namespace tessarin {

namespace {

// Pending output goes to the save routine in pieces of about this size.
constexpr size_t OutputPiece = 65536;

bool IsEastAsianCharset(int32_t charset) {
  return charset == CharsetShiftJis || charset == CharsetGb2312 || charset == CharsetBig5;
}

// Days since 30 December 1899, the time of day as fraction, rounded to the second.
struct TCivilTime {
  int32_t Year, Month, Day, Hour, Minute, Second;
};

// Rounds to whole seconds before splitting off the days, so a time just short of midnight carries
// into the next day instead of showing 60 seconds. 1.5 gives 129600 seconds, that is day 1 and
// 43200 left: 31 December 1899, 12:00:00.
TCivilTime CivilTimeOf(double date) {
  using namespace std::chrono;
  const int64_t seconds = std::llround(date * 86400.0);
  // Rounds towards minus infinity, where plain integer division would round towards zero: -1
  // second is day -1 with 86399 seconds left, 23:59:59 on 29 December.
  const int64_t wholeDays = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const int64_t rest = seconds - wholeDays * 86400;
  const year_month_day ymd(sys_days(1899y / December / 30) + days(wholeDays));
  return {int32_t(ymd.year()), int32_t(unsigned(ymd.month())), int32_t(unsigned(ymd.day())), int32_t(rest / 3600),
          int32_t(rest / 60 % 60), int32_t(rest % 60)};
}

// Footnotes and endnotes have different words for the same formats, so the caller passes its own
// set. A format not listed gets the Arabic word.
TRtfKeyword NoteFormatWord(int32_t format, TRtfKeyword arabic, TRtfKeyword upperRoman, TRtfKeyword lowerRoman,
                           TRtfKeyword upperLetters, TRtfKeyword lowerLetters, TRtfKeyword chicago) {
  switch (format) {
    case NoteNumberFormat::UpperRoman: return upperRoman;
    case NoteNumberFormat::LowerRoman: return lowerRoman;
    case NoteNumberFormat::UpperLetters: return upperLetters;
    case NoteNumberFormat::LowerLetters: return lowerLetters;
    case NoteNumberFormat::Symbols: return chicago;
    default: return arabic;
  }
}

constexpr const char* FormatNames[] = {"RTF", "DOC", "DOCX", "ODT", "COD", "WRI", "TXT"};

}  // namespace

// LoadSave flags: "Save s&upercompact RTF documents" and "Save cursor &position".
constexpr uint16_t SupercompactFlag = 0x0001;
constexpr uint16_t SaveCursorFlag = 0x0008;

TRtfWriteSettings MakeRtfWriteSettings(const TDocWriteContext& context) {
  TRtfWriteSettings settings;
  TDoc& doc = context.Doc;
  settings.Range = context.Options.Range;
  settings.Format = context.Options.Format;
  settings.ToMemory = context.ToMemory;
  settings.Flags = context.Options.Flags;
  settings.DisplayName = context.Options.DisplayName.string();
  settings.Colors = context.Colors;
  // Entry 0 has to exist: WriteColorTable writes it as an empty entry without looking at it, and
  // ColorIndex returns 0 for a colour it does not find.
  if (settings.Colors.empty()) settings.Colors.push_back(AutoColor);
  settings.UsedFonts = context.UsedFonts;
  settings.ListNumbers = context.ListNumbers;
  settings.HasFootnotes = context.HasFootnotes;
  settings.HasEndnotes = context.HasEndnotes;
  settings.SafeCopy = doc.HasState(SaveState::WritingSafeCopy);
  settings.VizariVeva = doc.HasState(LoadState::VizariVeva);
  settings.AutomaticSave = doc.HasState(SaveState::AutomaticSave);
  settings.SaveCommand = doc.HasState(SaveState::SaveCommand);
  settings.CompactMark = doc.HasState(SaveState::CompactMark);
  settings.CopyFlags = context.Options.CopyFlags;
  if (doc.HasState(SaveState::BuiltForSelectionSave)) settings.CopyFlags |= RtfCopyFlag::SelectionSave;
  settings.TableSelectionType = context.Options.TableSelectionType;
  settings.EditingObject = doc.EditedHeaderFooter() != nullptr;
  if (settings.EditingObject) settings.CaretBeforeObjectEdit = doc.CaretBeforeHeaderFooter();
  // Without program options the two switches keep the defaults of TRtfWriteSettings.
  if (OptionsExist()) {
    settings.SupercompactOption = (Options().LoadSave.Flags & SupercompactFlag) != 0;
    settings.SaveCursorOption = (Options().LoadSave.Flags & SaveCursorFlag) != 0;
  }
  return settings;
}

void RegisterRtfWriter() {
  SetDocWriter(TDocFormat::Rtf, [](TDocWriteContext& context) -> uint8_t {
    return WriteRtf(context.Doc, context.Output, MakeRtfWriteSettings(context));
  });
}

// Returns 0 on success and 2 after an exception of any type. Pieces flushed before the exception
// have already gone to the output, so after a 2 it may hold the beginning of a document.
uint8_t WriteRtf(TDoc& doc, IDocWriteOutput& output, const TRtfWriteSettings& settings) {
  try {
    TRtfWriter writer(doc, output, settings);
    writer.Write();
    return 0;
  } catch (...) {
    return 2;
  }
}

TRtfWriter::TRtfWriter(TDoc& doc, IDocWriteOutput& output, const TRtfWriteSettings& settings)
    : FDoc(doc), FOutput(output), FSettings(settings) {
  bool eastAsian = false;
  if (FontManagerExists()) {
    for (size_t i = 0; i < settings.UsedFonts.size(); ++i)
      if (settings.UsedFonts[i] && int32_t(i) < FontManager().FontCount() &&
          IsEastAsianCharset(FontManager().Font(int32_t(i)).Charset))
        eastAsian = true;
  }
  // FSupercompact permits raw bytes from 128 up and the short paragraph end. CompactMark forces
  // it; otherwise it needs a target other than memory, no used font of an East Asian charset, and
  // one of the reasons in special. FNativePictures follows the same reasons without the conditions
  // on memory and fonts.
  const bool special = settings.SupercompactOption || settings.Format == 4 || settings.SafeCopy;
  FSupercompact = settings.CompactMark || (!settings.ToMemory && !eastAsian && special);
  FNativePictures = special || settings.CompactMark;
  const TDocRange& range = settings.Range;
  const int32_t lastPar = std::min(range.Finish.Par, doc.ParCount() - 1);
  for (int32_t p = std::max(range.Start.Par, 0); p <= lastPar && !FHasTables; ++p)
    FHasTables = doc.Par(p).Format()[ParValue::Table] != 0;
  // Header, footer and note stories are written whole beside the range: their tables need row
  // definitions too, or their cells come back as plain paragraphs.
  for (int32_t p = 0; p < doc.ParCount() && !FHasTables; ++p)
    FHasTables = doc.StoryOfPar(p) != Story::Main && doc.Par(p).Format()[ParValue::Table] != 0;
  FCurChar = DefCharFormat();
  FCurPar = DefParFormat();
  // Put flushes once the size reaches OutputPiece, so the extra room spares a reallocation when a
  // piece overshoots a little.
  FBuffer.reserve(OutputPiece + 1024);
}

// --- Primitives ---

void TRtfWriter::Put(std::string_view bytes) {
  // Empty text must leave FNeedBlank alone: the control word before it is still open, and the next
  // text may need the blank.
  if (bytes.empty()) return;
  FBuffer.append(bytes);
  FNeedBlank = false;
  if (FBuffer.size() >= OutputPiece) FlushPending();
}

void TRtfWriter::FlushPending() {
  if (FBuffer.empty()) return;
  FOutput.WriteBytes(reinterpret_cast<const uint8_t*>(FBuffer.data()), int32_t(FBuffer.size()));
  FBuffer.clear();
}

// Appends past the flush check in Put, so the buffer may exceed OutputPiece until the next Put.
// Two keywords need no blank between them, because the second one's backslash ends the first.
void TRtfWriter::WriteRtfKeyword(TRtfKeyword word) {
  FBuffer += '\\';
  FBuffer += RtfKeywordText(word);
  FNeedBlank = true;
}

// Writes the switch form: \b for a value other than 0, \b0 for 0. RtfParamOrDefault reads the bare
// word as 1.
void TRtfWriter::WriteRtfKeywordOff(TRtfKeyword word, int32_t value) {
  WriteRtfKeyword(word);
  if (value == 0) FBuffer += '0';
}

void TRtfWriter::WriteRtfKeywordNum(TRtfKeyword word, int64_t value) {
  WriteRtfKeyword(word);
  FBuffer += std::to_string(value);
}

// A blank ends a control word and is then dropped by the reader; so text that a reader would
// take as more of the word, or as its parameter ("\tab-5"), or as that dropped blank, gets one.
void TRtfWriter::SeparateText(char first) {
  if (!FNeedBlank) return;
  const unsigned char c = static_cast<unsigned char>(first);
  // Setting bit 0x20 folds A to Z onto a to z, so one range covers both cases. After \tab the text
  // "x" gets a blank, since "\tabx" would read as another word, while "(" ends the word by itself.
  if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == ' ' || c == '-' || c >= 128)
    FBuffer += ' ';
  FNeedBlank = false;
}

// Needs at least one byte of text and returns how many it consumed, at least 1, so that the
// caller's loop moves on. A run of bytes from 128 up goes out whole; a control character goes
// alone, and is escaped in supercompact mode too.
size_t TRtfWriter::WriteRtfEscapedRun(const char* text, size_t length) {
  size_t n = CountRtfHexChars(text, length);
  if (n == 0) n = 1;
  if (FSupercompact && static_cast<unsigned char>(text[0]) >= 128) {
    SeparateText(text[0]);
    Put(std::string_view(text, n));
    return n;
  }
  // Escapes start with a backslash, which ends an open control word, so SeparateText is not needed
  // on this path.
  std::string escapes(4 * n, '\0');
  EncodeRtfHexEscapes(reinterpret_cast<const uint8_t*>(text), escapes.data(), n);
  Put(escapes);
  return n;
}

// A pass takes a plain run, one special byte with its backslash, or an escaped run. "a{b" comes
// out as "a\{b".
void TRtfWriter::WriteRtfText(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const char* at = text.data() + i;
    const size_t rest = text.size() - i;
    const size_t plain = CountRtfPlainChars(at, rest);
    if (plain > 0) {
      SeparateText(at[0]);
      Put(std::string_view(at, plain));
      i += plain;
      continue;
    }
    if (RtfCharClasses[static_cast<unsigned char>(at[0])] == RtfCharClass::Special) {
      const char escaped[2] = {'\\', at[0]};
      Put(std::string_view(escaped, 2));
      ++i;
      continue;
    }
    i += WriteRtfEscapedRun(at, rest);
  }
}

// Control characters other than the tab go as "\'hh" escapes: a reader drops raw line breaks.
void TRtfWriter::WriteRtfText(std::u16string_view text) {
  // Plain and backslash-escaped characters gather here and go out together. The other branches
  // flush first, or the text would change its order. For a run that starts with an escaped
  // character SeparateText sees the backslash and adds no blank.
  std::string run;
  const auto flushRun = [&] {
    if (run.empty()) return;
    SeparateText(run[0]);
    Put(run);
    run.clear();
  };
  for (const char16_t ch : text) {
    if (ch > 127) {
      flushRun();
      WriteRtfKeywordNum(TRtfKeyword::u, int64_t(uint16_t(ch)));
      Put("?");
    } else if (ch == u'\t') {
      flushRun();
      WriteRtfKeyword(TRtfKeyword::tab);
      // This blank is the delimiter of \tab and is dropped on reading; text after it needs no
      // further one.
      Put(" ");
    } else if (ch < 32) {
      flushRun();
      const uint8_t byte = uint8_t(ch);
      char escape[4];
      EncodeRtfHexEscapes(&byte, escape, 1);
      Put(std::string_view(escape, 4));
    } else if (ch == u'\\' || ch == u'{' || ch == u'}') {
      run += '\\';
      run += char(ch);
    } else {
      run += char(ch);
    }
  }
  flushRun();
}

void TRtfWriter::WriteRtfTextGroup(TRtfKeyword word, std::u16string_view text) {
  if (text.empty()) return;
  const bool wide = std::any_of(text.begin(), text.end(), [](char16_t ch) { return ch > 127; });
  if (!wide) {
    Put("{");
    WriteRtfKeyword(word);
    WriteRtfText(text);
    Put("}");
    return;
  }
  Put("{");
  WriteRtfKeyword(TRtfKeyword::upr);
  Put("{");
  WriteRtfKeyword(word);
  WriteRtfText(std::string_view(WideToAnsi(text, CodePageDefault)));
  Put("}{\\*");
  WriteRtfKeyword(TRtfKeyword::ud);
  Put("{");
  WriteRtfKeyword(word);
  WriteRtfText(text);
  Put("}}}");
}

void TRtfWriter::WriteRtfIgnorableGroup(TRtfKeyword word, std::u16string_view text) {
  if (text.empty()) return;
  Put("{\\*");
  WriteRtfKeyword(word);
  WriteRtfText(text);
  Put("}");
}

void TRtfWriter::WriteRtfIgnorableGroup(TRtfKeyword word, std::string_view text) {
  if (text.empty()) return;
  Put("{\\*");
  WriteRtfKeyword(word);
  WriteRtfText(text);
  Put("}");
}

void TRtfWriter::WriteHexBytes(const uint8_t* data, size_t count) {
  // Half an output piece, because a byte becomes two digits: 32768 bytes fill 65536 characters.
  constexpr size_t Piece = OutputPiece / 2;
  while (count > 0) {
    const size_t n = std::min(count, Piece);
    const size_t at = FBuffer.size();
    FBuffer.resize(at + 2 * n);
    EncodeHexText(data, FBuffer.data() + at, n);
    // The digits bypass Put, so the flag is cleared and the buffer flushed here. A control word
    // before the data must already have its delimiter, or leading digits would read as its
    // parameter.
    FNeedBlank = false;
    FlushPending();
    data += n;
    count -= n;
  }
}

void TRtfWriter::WriteParEnd() {
  // A backslash before a raw carriage return reads as \par and takes two bytes instead of four. It
  // also leaves no control word open, while \par does.
  if (FSupercompact) {
    Put("\\\r");
  } else {
    WriteRtfKeyword(TRtfKeyword::par);
  }
}

// ListNumbers runs parallel to the document's lists, so the list is found by its address and its
// position gives the number. 0 comes back for a list that is not found, and WriteListTable leaves
// out lists numbered 0.
int32_t TRtfWriter::ListNumberOf(const TAutoList& list) const {
  for (int32_t i = 0; i < FDoc.ListCount() && size_t(i) < FSettings.ListNumbers.size(); ++i)
    if (&FDoc.List(i) == &list) return FSettings.ListNumbers[size_t(i)];
  return 0;
}

int32_t TRtfWriter::ColorIndex(int32_t color) const {
  const auto it = std::find(FSettings.Colors.begin(), FSettings.Colors.end(), color);
  return it == FSettings.Colors.end() ? 0 : int32_t(it - FSettings.Colors.begin());
}

// --- The frame ---

void TRtfWriter::Write() {
  // Sections have to be up to date before they are counted and looked up below.
  FDoc.UpdateSections();
  // Notes, headers, footers and fields are found through their ranges.
  FDoc.FieldIndex().Refresh();
  if (FDoc.SectionCount() > 0) {
    // The clamp covers a range that starts outside the document. When the start lies in a header,
    // footer or note story, no first section is set.
    const int32_t startPar = std::clamp(FSettings.Range.Start.Par, 0, std::max(FDoc.ParCount() - 1, 0));
    if (FDoc.StoryOfPar(startPar) == Story::Main) FFirstSection = &FDoc.SectionOfPar(startPar);
  }
  Put("{\\rtf1\\ansi");
  WriteRtfKeywordNum(TRtfKeyword::deflang, FDoc.DefaultLanguage());
  if (FDoc.FileSettings().DefaultInputLanguage != 0)
    WriteRtfKeywordNum(TRtfKeyword::deflangcoding, FDoc.FileSettings().DefaultInputLanguage);
  // The tables precede the body because text refers to fonts, colours, styles and lists by the
  // numbers given here.
  WriteFontTable();
  WriteColorTable();
  WriteStyleSheet();
  WriteListTable();
  WriteInfoGroup();
  WriteDocumentWords();
  WriteRtfBody();
  Put("}");
  FlushPending();
  // Comes after FlushPending, so that the last partial piece is in the output before its own
  // buffer is flushed.
  if (!FSettings.ToMemory) FOutput.FlushWriteBuffer();
}

// --- Header tables ---

void TRtfWriter::WriteFontTable() {
  const bool supercompact = FSupercompact;
  // Off for the whole table, so that face names beyond ASCII go as "\'hh" escapes instead of raw
  // bytes; the former state returns at the end.
  FSupercompact = false;
  Put("{");
  WriteRtfKeyword(TRtfKeyword::fonttbl);
  if (FontManagerExists()) {
    const TFontManager& fonts = FontManager();
    for (int32_t i = 0; i < fonts.FontCount(); ++i) {
      // Unused fonts are left out without renumbering the others: \f carries the font manager's
      // index, so the numbers may have gaps.
      if (size_t(i) >= FSettings.UsedFonts.size() || !FSettings.UsedFonts[size_t(i)]) continue;
      const TRegFont& font = fonts.Font(i);
      int32_t charset = font.Charset;
      if (charset == CharsetDefault && font.FamilyIndex >= 0 && font.FamilyIndex < fonts.FamilyCount())
        charset = fonts.Family(font.FamilyIndex).Charset;
      Put("{");
      WriteRtfKeywordNum(TRtfKeyword::f, i);
      WriteRtfKeywordNum(TRtfKeyword::fcharset, charset);
      Put(" ");
      WriteRtfText(std::string_view(font.GetFaceName(fonts)));
      Put(";}");
    }
  }
  Put("}");
  FSupercompact = supercompact;
}

void TRtfWriter::WriteColorTable() {
  Put("{");
  WriteRtfKeyword(TRtfKeyword::colortbl);
  // The empty entry 0 reads back as AutoColor, which is why the loop starts at 1. Colour 0x0080FF
  // gives \red255\green128\blue0.
  Put(";");
  for (size_t i = 1; i < FSettings.Colors.size(); ++i) {
    const uint32_t color = uint32_t(FSettings.Colors[i]);
    WriteRtfKeywordNum(TRtfKeyword::red, color & 0xFF);
    WriteRtfKeywordNum(TRtfKeyword::green, (color >> 8) & 0xFF);
    WriteRtfKeywordNum(TRtfKeyword::blue, (color >> 16) & 0xFF);
    Put(";");
  }
  Put("}");
}

void TRtfWriter::WriteStyleSheet() {
  FInStyleSheet = true;
  Put("{");
  WriteRtfKeyword(TRtfKeyword::stylesheet);
  const TStyleList& styles = FDoc.Styles();
  for (int32_t i = 0; i < styles.Count(); ++i) WriteStyle(styles.Style(i), i);
  const int32_t count = styles.Count();
  // The character styles added here are numbered on from the document's styles: with 10 of those,
  // the default font style is \cs10 and the reference styles are \cs11 and \cs12, both based on
  // \cs10.
  FDefaultParFontStyle = count;
  Put("{\\*\\cs" + std::to_string(count) + "\\additive Default Paragraph Font;}");
  const struct {
    const TCharFormat& format;
    const char* name;
  } references[] = {{FDoc.FootnoteRefFormat(), " Footnote Reference;}"},
                    {FDoc.EndnoteRefFormat(), " Endnote Reference;}"}};
  int32_t number = count;
  for (const auto& reference : references) {
    ++number;
    Put("{\\*\\cs" + std::to_string(number) + "\\additive\\sbasedon" + std::to_string(count));
    // Put has cleared the flag although its text ended in an open control word, so it is set again
    // by hand. The names bring their own leading blank.
    FNeedBlank = true;
    for (int32_t v = 0; v < CharValue::Count; ++v)
      if (reference.format[v] != UndefValue) WriteCharValue(v, reference.format[v]);
    Put(reference.name);
  }
  Put("}");
  FInStyleSheet = false;
}

void TRtfWriter::WriteStyle(const TStyle& style, int32_t index) {
  Put("{");
  // RTF takes a style without a number as style 0.
  if (index != 0) WriteRtfKeywordNum(TRtfKeyword::s, index);
  if (style.HotKey != 0) WriteHotKey(style.HotKey);
  if (style.BaseIndex >= 0) WriteRtfKeywordNum(TRtfKeyword::sbasedon, style.BaseIndex);
  WriteRtfKeywordNum(TRtfKeyword::snext, style.NextIndex >= 0 ? style.NextIndex : index);

  TCharFormat charFormat;
  TParFormat parFormat;
  style.GetEffectiveFormat(&charFormat, &parFormat, 0);
  // Values equal to the reference are left out. Font and size, like the indents and the alignment
  // below, are UndefValue in it, so they are written even at common values: a left indent of 0
  // still goes out.
  TCharFormat charReference{};
  charReference[CharValue::Font] = UndefValue;
  charReference[CharValue::Size] = UndefValue;
  charReference[CharValue::UnderlineColor] = AutoColor;
  charReference[CharValue::FontColor] = AutoColor;
  charReference[CharValue::Highlight] = AutoColor;
  charReference[CharValue::CharStyle] = -1;
  charReference[CharValue::Scale] = 100;
  TParFormat parReference{};
  parReference[ParValue::FirstIndent] = UndefValue;
  parReference[ParValue::LeftIndent] = UndefValue;
  parReference[ParValue::RightIndent] = UndefValue;
  parReference[ParValue::Alignment] = UndefValue;
  parReference[ParValue::LineSpacing] = 240;
  parReference[ParValue::LineSpacingMultiple] = 1;
  parReference[ParValue::OutlineLevel] = 9;
  parReference[ParValue::TabTable] = -1;
  ClearSameCharValues(charFormat, charReference);
  ClearSameParValues(parFormat, parReference);
  if (style.IsHeading()) parFormat[ParValue::OutlineLevel] = UndefValue;
  parFormat[ParValue::Style] = UndefValue;
  for (int32_t v = 0; v < CharValue::Count; ++v)
    if (charFormat[v] != UndefValue) WriteCharValue(v, charFormat[v]);
  WriteParValues(parFormat, UndefParFormat());

  // The words above mix inherited values with the style's own. This group repeats the own ones
  // alone, so a reader that knows it can tell them apart; others skip it because of the "\*".
  Put("{\\*");
  WriteRtfKeyword(TRtfKeyword::stloverrides);
  for (int32_t v = 0; v < CharValue::Count; ++v)
    if (style.CharFormat[v] != UndefValue) WriteCharValue(v, style.CharFormat[v]);
  TParFormat own = style.ParFormat;
  own[ParValue::Style] = UndefValue;
  WriteParValues(own, UndefParFormat());
  Put("} ");

  std::string name = style.Name;
  // Folds ASCII letters alone: "Heading 1" becomes "heading 1". Other styles, and those with a
  // BuiltInId of 0, keep their names as they are.
  if (IsStandardBuiltInStyle(style) && style.BuiltInId != 0)
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
  WriteRtfText(std::string_view(name));
  Put(";}");
}

// A hot key holds the virtual key in its low byte and the modifiers (1 Shift, 2 Alt, 4 Ctrl)
// in the byte above.
void TRtfWriter::WriteHotKey(int32_t hotKey) {
  const int32_t key = hotKey & 0xFF;
  const int32_t modifiers = (hotKey >> 8) & 0xFF;
  Put("{\\*");
  WriteRtfKeyword(TRtfKeyword::keycode);
  Put(" ");
  if (modifiers & 1) WriteRtfKeyword(TRtfKeyword::shift);
  if (modifiers & 4) WriteRtfKeyword(TRtfKeyword::ctrl);
  if (modifiers & 2) WriteRtfKeyword(TRtfKeyword::alt);
  Put(" ");
  // 0x70 to 0x87 are the virtual keys F1 to F24, and 111 is one less than 0x70. The hot key 0x0470
  // has modifier 4 and key 0x70, so it gives \ctrl and \fn1.
  if (key >= 0x70 && key <= 0x87) {
    WriteRtfKeywordNum(TRtfKeyword::fn, key - 111);
  } else {
    WriteRtfText(std::string_view(std::string(1, char(key))));
  }
  Put("}");
}

void TRtfWriter::WriteListTable() {
  FInListTable = true;
  std::vector<TAutoList*> lists;
  for (int32_t i = 0; i < FDoc.ListCount(); ++i)
    if (size_t(i) < FSettings.ListNumbers.size() && FSettings.ListNumbers[size_t(i)] > 0) lists.push_back(&FDoc.List(i));
  // Gathered before the levels are written, because \levelpicture is a position in this list. A
  // picture shared by two levels is in it twice, and WriteListLevel refers to the first position.
  FListPictures.clear();
  for (const TAutoList* list : lists)
    for (int32_t l = 0; l < list->LevelsInUse(); ++l)
      if (TDocObject* picture = list->Levels[size_t(l)].PictureBullet) FListPictures.push_back(picture);

  Put("{\\*");
  WriteRtfKeyword(TRtfKeyword::listtable);
  if (!FListPictures.empty()) {
    // Bullet pictures are written with FNativePictures on, whatever the document uses; its setting
    // returns afterwards.
    const bool native = FNativePictures;
    FNativePictures = true;
    Put("{\\*");
    WriteRtfKeyword(TRtfKeyword::listpicture);
    for (TDocObject* picture : FListPictures) {
      Put("{\\*");
      WriteRtfKeyword(TRtfKeyword::shppict);
      WriteRtfPicture(*picture);
      Put("}");
    }
    Put("}");
    FNativePictures = native;
  }
  for (const TAutoList* list : lists) {
    Put("{");
    WriteRtfKeyword(TRtfKeyword::list);
    if (list->LevelsInUse() == 1) WriteRtfKeyword(TRtfKeyword::listsimple);
    for (int32_t l = 0; l < list->LevelsInUse(); ++l) WriteListLevel(list->Levels[size_t(l)], FListPictures);
    // The override table repeats this sum, which ties \ls to its list: list 1 has \listid65536 in
    // both tables and \ls1 in the override.
    WriteRtfKeywordNum(TRtfKeyword::listid, int64_t(ListNumberOf(*list)) + 65535);
    Put("}");
  }
  Put("}{\\*");
  WriteRtfKeyword(TRtfKeyword::listoverridetable);
  for (const TAutoList* list : lists) {
    Put("{");
    WriteRtfKeyword(TRtfKeyword::listoverride);
    WriteRtfKeywordNum(TRtfKeyword::listid, int64_t(ListNumberOf(*list)) + 65535);
    WriteRtfKeywordNum(TRtfKeyword::listoverridecount, 0);
    WriteRtfKeywordNum(TRtfKeyword::ls, ListNumberOf(*list));
    Put("}");
  }
  Put("}");
  FInListTable = false;
}

void TRtfWriter::WriteListLevel(const TListLevel& level, const std::vector<TDocObject*>& pictures) {
  Put("{");
  WriteRtfKeyword(TRtfKeyword::listlevel);
  WriteRtfKeywordNum(TRtfKeyword::levelstartat, level.StartNumber);
  WriteRtfKeywordNum(TRtfKeyword::levelnfc, level.NumberKind);
  if (level.PictureBullet) {
    const auto it = std::find(pictures.begin(), pictures.end(), level.PictureBullet);
    // Relies on the list gathered by WriteListTable, which holds the bullets of the levels it
    // writes; a picture missing from it would give the list's size as its position.
    WriteRtfKeywordNum(TRtfKeyword::levelpicture, int64_t(it - pictures.begin()));
  }
  WriteRtfKeywordNum(TRtfKeyword::leveljc, level.NumberAlignment);

  const bool supercompact = FSupercompact;
  // Off so that a byte from 128 up in the level numbers is escaped too; the level text is escaped
  // by hand below.
  FSupercompact = false;
  Put("{");
  WriteRtfKeyword(TRtfKeyword::leveltext);
  Put(" ");
  const uint8_t length = uint8_t(std::min<size_t>(level.LevelText.size(), 255));
  // The text starts with its length as one escaped byte, so character 0 followed by a full stop
  // gives "\'02\'00.". Values below 32 go as escapes, the tab's included, where WriteRtfText would
  // write \tab.
  std::string text(4, '\0');
  EncodeRtfHexEscapes(&length, text.data(), 1);
  for (const char16_t ch : level.LevelText) {
    if (ch < 32) {
      const uint8_t byte = uint8_t(ch);
      char escape[4];
      EncodeRtfHexEscapes(&byte, escape, 1);
      text.append(escape, 4);
    } else if (ch == u'\\' || ch == u'{' || ch == u'}') {
      text += '\\';
      text += char(ch);
    } else if (ch <= 127) {
      text += char(ch);
    } else {
      text += "\\u" + std::to_string(uint16_t(ch)) + " ?";
    }
  }
  Put(text);
  Put(";}{");
  WriteRtfKeyword(TRtfKeyword::levelnumbers);
  WriteRtfText(std::string_view(BuildLevelNumbers(level.LevelText) + ";"));
  Put("}");
  FSupercompact = supercompact;

  WriteRtfKeywordNum(TRtfKeyword::levelfollow, level.FollowChar);
  if (level.NoRestart) WriteRtfKeyword(TRtfKeyword::levelnorestart);
  if (level.LegalNumbering) WriteRtfKeyword(TRtfKeyword::levellegal);
  for (int32_t v = 0; v < CharValue::Count; ++v)
    if (level.NumberFormat[v] != UndefValue) WriteCharValue(v, level.NumberFormat[v]);
  TParFormat parFormat = level.ParFormat;
  // Undefined values take the defaults that WriteParValues gets as its reference, so they count as
  // unchanged.
  FillUndefParFormat(parFormat, DefParFormat());
  WriteParValues(parFormat, DefParFormat());
  Put("}");
}

// --- Info group and document words ---

void TRtfWriter::WriteDateGroup(TRtfKeyword word, double date) {
  // 0 stands for no date, and then the whole group is left out.
  if (date == 0) return;
  const TCivilTime time = CivilTimeOf(date);
  Put("{");
  WriteRtfKeyword(word);
  WriteRtfKeywordNum(TRtfKeyword::yr, time.Year);
  WriteRtfKeywordNum(TRtfKeyword::mo, time.Month);
  WriteRtfKeywordNum(TRtfKeyword::dy, time.Day);
  WriteRtfKeywordNum(TRtfKeyword::hr, time.Hour);
  WriteRtfKeywordNum(TRtfKeyword::min, time.Minute);
  WriteRtfKeywordNum(TRtfKeyword::sec, time.Second);
  Put("}");
}

void TRtfWriter::WriteInfoGroup() {
  Put("{\\*");
  WriteRtfKeyword(TRtfKeyword::generator);
  Put(" Tessarin Word Processor " + FSettings.Version + ";}");

  Put("{");
  WriteRtfKeyword(TRtfKeyword::info);
  if (FSettings.SafeCopy) {
    WriteRtfIgnorableGroup(TRtfKeyword::autosavedorigname, std::string_view(FSettings.DisplayName));
    // FormatNames is indexed by the document's format number, so its order has to follow that
    // numbering. A number beyond the table falls back to "RTF".
    const size_t format = size_t(FDoc.Format());
    WriteRtfIgnorableGroup(TRtfKeyword::autosavedorigfmt,
                           std::string_view(format < std::size(FormatNames) ? FormatNames[format] : "RTF"));
  }
  const TDocProps& props = FDoc.Props();
  // An operator equal to the author, or a revision time equal to the creation time, would add
  // nothing and is left out.
  if (props.LastAuthor != props.Author) WriteRtfTextGroup(TRtfKeyword::operator_, props.LastAuthor);
  WriteDateGroup(TRtfKeyword::creatim, props.Created);
  if (props.Modified != props.Created) WriteDateGroup(TRtfKeyword::revtim, props.Modified);
  WriteDateGroup(TRtfKeyword::printim, props.Printed);
  WriteRtfTextGroup(TRtfKeyword::title, props.Title);
  WriteRtfTextGroup(TRtfKeyword::subject, props.Subject);
  WriteRtfTextGroup(TRtfKeyword::author, props.Author);
  WriteRtfTextGroup(TRtfKeyword::keywords, props.Keywords);
  WriteRtfTextGroup(TRtfKeyword::doccomm, props.Comments);
  if (FSettings.SafeCopy && FSettings.VizariVeva) WriteRtfKeyword(TRtfKeyword::vizariveva);

  const bool copy = (FSettings.Flags & SaveFlag::Copy) != 0;
  // SafeCopy and SaveCommand store the caret whatever the option says; otherwise the option must
  // be on and the save must not be a copy. While a header or footer is being edited, the caret
  // from before that is stored.
  if (FSettings.SafeCopy || FSettings.SaveCommand || (FSettings.SaveCursorOption && !copy)) {
    const TDocPos caret = FSettings.EditingObject ? FSettings.CaretBeforeObjectEdit : FDoc.Caret();
    if (caret.Par > 0) WriteRtfKeywordNum(TRtfKeyword::dskparnr, caret.Par);
    if (caret.Offset > 0) WriteRtfKeywordNum(TRtfKeyword::dskcharnr, caret.Offset);
  }
  const TDocFileSettings& file = FDoc.FileSettings();
  // A reached target is over: the document is saved without it.
  if (file.WritingTarget != 0 && file.WritingTargetProgress != INT32_MAX &&
      (!copy || FSettings.SafeCopy || FSettings.AutomaticSave || FSettings.VizariVeva)) {
    WriteRtfKeywordNum(TRtfKeyword::wrttargtype, file.WritingTargetKind);
    WriteRtfKeywordNum(TRtfKeyword::wrttarg, file.WritingTarget);
    WriteRtfKeywordNum(TRtfKeyword::wrttargrelto, file.WritingTargetRelativeTo);
  }
  if (FSettings.CopyFlags & (RtfCopyFlag::SelectionCopy | RtfCopyFlag::SelectionSave))
    WriteRtfKeywordNum(TRtfKeyword::tblseltype, FSettings.TableSelectionType);
  Put("}");
}

void TRtfWriter::WriteDocumentWords() {
  const TDocView& view = FDoc.View();
  // Values that RTF assumes anyway are left out in this method: a zoom of 100, tabs of 720 twips,
  // a hyphenation zone of 360, note numbers starting at 1.
  if (view.Zoom() != 100) WriteRtfKeywordNum(TRtfKeyword::viewscale, view.Zoom());
  switch (view.ZoomMode()) {
    case ZoomModes::PageWidth: WriteRtfKeywordNum(TRtfKeyword::viewzk, 2); break;
    case ZoomModes::TextWidth: WriteRtfKeywordNum(TRtfKeyword::viewzk, 3); break;
    // Both modes are written as 1, so the file does not tell two pages from one.
    case ZoomModes::WholePage:
    case ZoomModes::TwoPages: WriteRtfKeywordNum(TRtfKeyword::viewzk, 1); break;
    default: break;
  }
  if (FDoc.DefaultTabWidth() != 720) WriteRtfKeywordNum(TRtfKeyword::deftab, FDoc.DefaultTabWidth());
  WriteRtfKeyword(TRtfKeyword::htmautsp);
  WriteRtfKeyword(TRtfKeyword::useltbaln);
  WriteRtfKeyword(TRtfKeyword::alntblind);
  if (FDoc.SectionCount() > 0) {
    // Note words at this place hold for the whole document, and they are taken from the first
    // section.
    const TNoteOptions& notes = FDoc.Section(0).Footnotes;
    if (notes.Position == NotePosition::BottomOfPage) WriteRtfKeyword(TRtfKeyword::ftnbj);
    if (notes.Position == NotePosition::BeneathText) WriteRtfKeyword(TRtfKeyword::ftntj);
    WriteRtfKeyword(NoteFormatWord(notes.NumberFormat, TRtfKeyword::ftnnar, TRtfKeyword::ftnnruc, TRtfKeyword::ftnnrlc,
                                   TRtfKeyword::ftnnauc, TRtfKeyword::ftnnalc, TRtfKeyword::ftnnchi));
    if (notes.StartNumber != 1) WriteRtfKeywordNum(TRtfKeyword::ftnstart, notes.StartNumber);
    if (notes.Restart == NoteRestart::EachSection) WriteRtfKeyword(TRtfKeyword::ftnrestart);
    if (notes.Restart == NoteRestart::EachPage) WriteRtfKeyword(TRtfKeyword::ftnrstpg);
  }
  const THyphenationSettings& hyphenation = FDoc.Hyphenation();
  if (hyphenation.Automatic) WriteRtfKeywordNum(TRtfKeyword::hyphauto, 1);
  // RTF hyphenates words in capitals unless told otherwise, so here it is the off state that needs
  // a word, while automatic hyphenation needs one when it is on.
  if (!hyphenation.Capitals) WriteRtfKeywordNum(TRtfKeyword::hyphcaps, 0);
  if (hyphenation.Zone != 360) WriteRtfKeywordNum(TRtfKeyword::hyphhotz, hyphenation.Zone);
  if (hyphenation.ConsecutiveLimit != 0) WriteRtfKeywordNum(TRtfKeyword::hyphconsec, hyphenation.ConsecutiveLimit);
  if (FDoc.SectionCount() > 0) {
    const TNoteOptions& notes = FDoc.Section(0).Endnotes;
    if (notes.Position == NotePosition::EndOfSection) WriteRtfKeyword(TRtfKeyword::aendnotes);
    if (notes.Position == NotePosition::EndOfDocument) WriteRtfKeyword(TRtfKeyword::aenddoc);
    WriteRtfKeyword(NoteFormatWord(notes.NumberFormat, TRtfKeyword::aftnnar, TRtfKeyword::aftnnruc,
                                   TRtfKeyword::aftnnrlc, TRtfKeyword::aftnnauc, TRtfKeyword::aftnnalc,
                                   TRtfKeyword::aftnnchi));
    if (notes.StartNumber != 1) WriteRtfKeywordNum(TRtfKeyword::aftnstart, notes.StartNumber);
    // RTF has no word for endnotes that restart on each page, so that setting writes nothing here,
    // unlike for footnotes.
    if (notes.Restart == NoteRestart::EachSection) WriteRtfKeyword(TRtfKeyword::aftnrestart);
  }
}

}  // namespace tessarin
