/*
 * Turns a document into one HTML page, sent piece by piece to the output object, with picture and
 * glyph files placed beside the page. A first pass finds the most used paragraph and character
 * formats and numbers the notes; those formats become the style rule in the head, and the body
 * states differences from them. In the body, tags of the content stream change a running character
 * state while text gathers in FPending. The gathered text has to be flushed with that state's
 * markup before the state changes or a link, anchor or image is written directly.
 */
#include "export/html/HtmlPageWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "document/editing/Bookmarks.h"
#include "document/editing/ListNumbering.h"
#include "document/editing/TableQueries.h"
#include "document/io/IDocWriteOutput.h"
#include "document/io/PictureExport.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/TLine.h"
#include "document/model/FieldInstructions.h"
#include "document/model/FieldResults.h"
#include "document/model/PictureBudget.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TField.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "document/model/TTableRow.h"
#include "export/html/ContentWalk.h"
#include "export/html/HtmlText.h"
#include "export/html/SymbolGlyphs.h"
#include "export/html/WebPageExport.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/GuiMetrics.h"
#include "foundation/InternetAddresses.h"
#include "foundation/TFontManager.h"
#include "foundation/TFrequencyMemList.h"
#include "foundation/TOptions.h"
#include "foundation/Units.h"
#include "foundation/Urls.h"
#include "foundation/Utf8.h"
#include "foundation/Version.h"
#include "platform/ICanvas.h"
#include "platform/IFontSystem.h"
#include "platform/IPictureDecoder.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

// A space before or after with this value asks for automatic spacing. It is a marker and not a
// length, so it has to be resolved before formats are counted or turned into CSS.
constexpr int32_t AutoSpace = -20;

bool IsSet(int32_t value) { return value != UndefValue; }

// Units up to 255 keep their value as one byte and higher ones become "?": U+00E9 gives the byte
// E9, U+0416 gives "?". Different names with such characters can therefore become equal.
std::string Narrow8(std::u16string_view text) {
  std::string narrow;
  for (const char16_t c : text) narrow += c <= 255 ? char(uint8_t(c)) : '?';
  return narrow;
}

// 8-bit document text (instructions, bookmark names) as UTF-8.
std::string AnsiToUtf8(std::string_view text) { return HtmlUtf8(AnsiToWide(text, CodePageDefault)); }


// Without a font manager, or with an index outside its list, the answer is the ANSI character set,
// so an unknown font is never taken for a symbol font.
int32_t FontCharset(int32_t font) {
  if (!FontManagerExists() || font < 0 || font >= FontManager().FontCount()) return CharsetAnsi;
  return FontManager().Font(font).Charset;
}

// A font without a family gets a negative number of its own, font 0 giving -2 and font 3 giving
// -5. It can match neither a real family index nor another font.
int32_t FontFamilyOf(int32_t font) {
  if (!FontManagerExists() || font < 0 || font >= FontManager().FontCount()) return font;
  const TRegFont& entry = FontManager().Font(font);
  return entry.FamilyIndex >= 0 ? entry.FamilyIndex : -2 - font;
}


// A stream reports trouble by its state and not by throwing. The one test at the end covers a file
// that did not open as well as a write that failed.
void WriteFileBytes(const fs::path& file, const std::vector<uint8_t>& data) {
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  if (stream) stream.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  if (!stream) throw TFileError(TFileError::Kind::Write, file);
}

}  // namespace

THtmlPageWriter::THtmlPageWriter(TDoc& doc, IDocWriteOutput& output, const fs::path& pageFile,
                                 const THtmlPageSettings& settings)
    : FDoc(doc), FOutput(output), FPageFile(pageFile), FPageFolder(pageFile.parent_path()), FSettings(settings) {
  // FColors goes along with each call of HtmlAutoColour, so the page's background has to be in it
  // before the first format is counted.
  FColors.BackgroundColor = settings.BackgroundColor;
}

void THtmlPageWriter::Write(std::string_view text) {
  if (!text.empty()) FOutput.WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
}

// ComputeDefaults has to run first: the head writes the style it builds, and the body leaves out
// what equals its defaults and reads its note numbers. In clipboard mode the two markers enclose
// the whole body content, since a program that pastes HTML takes what stands between them.
void THtmlPageWriter::WritePage() {
  ComputeDefaults();
  Write("<html>\r\n");
  WriteHead();
  WriteBodyStart();
  if (FSettings.ClipboardMode) Write("<!--StartFragment-->\r\n\r\n");
  WriteBody();
  if (FSettings.ClipboardMode) Write("\r\n<!--EndFragment-->\r\n");
  Write("</body>\r\n</html>");
}

void THtmlPageWriter::WriteHead() {
  Write("<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
  const std::string generator = FSettings.Generator.empty()
                                    ? "Tessarin Word Processor " + std::string(ProgramVersion) +
                                          ", https://www.tessarin.example/"
                                    : FSettings.Generator;
  Write("<meta name=Generator content=\"" + EscapeHtmlAttribute8(generator) + "\">\r\n");
  // The page describes itself as the document's last web page did, unless this export says otherwise.
  const TSaveAsWebInfo& info = WebPageInfoOf(FDoc);
  // The fallback is decided value by value: an empty setting does not clear the stored title,
  // author or keywords, it lets them through.
  const std::u16string& title = FSettings.Title.empty() ? info.Title : FSettings.Title;
  const std::u16string& author = FSettings.Author.empty() ? info.Author : FSettings.Author;
  const std::u16string& keywords = FSettings.Keywords.empty() ? info.Keywords : FSettings.Keywords;
  if (!title.empty()) Write("<title>" + EscapeHtmlText(title) + "</title>\r\n");
  if (!author.empty()) Write("<meta name=\"Author\" content=\"" + EscapeHtmlAttribute(author) + "\">\r\n");
  if (!keywords.empty())
    Write("<meta name=\"keywords\" content=\"" + EscapeHtmlAttribute(keywords) + "\">\r\n");
  if (!FDefStyle.empty()) Write("<style>p{" + FDefStyle + "}</style>\r\n");
  Write("</head>\r\n");
}

void THtmlPageWriter::WriteBodyStart() {
  std::string body = "<body";
  // INT32_MIN stands for "no background colour"; the attribute is then left out and the browser's
  // own background shows.
  if (FSettings.BackgroundColor != INT32_MIN) body += " bgcolor=" + HTMLColorText(FSettings.BackgroundColor);
  std::error_code error;
  if (!FSettings.BackgroundPicture.empty() && !FSettings.Pictures.Names.empty() &&
      fs::is_regular_file(FSettings.BackgroundPicture, error)) {
    // The background picture uses the first name of the picture list, so that entry has to be the
    // one set aside for it.
    const std::string& name = FSettings.Pictures.Names.front();
    fs::create_directories((FPageFolder / name).parent_path(), error);
    // A picture that cannot be copied is not reported: the page refers to it all the same.
    fs::copy_file(FSettings.BackgroundPicture, FPageFolder / name, fs::copy_options::overwrite_existing, error);
    body += " background=\"" + PictureUrl(name) + "\"";
  }
  Write(body + ">\r\n");
}

// Works on a copy, so the document keeps its automatic spacing. The first paragraph of a story
// gets 0 before it; elsewhere the paragraph's computed space is used, never below 0.
TParFormat THtmlPageWriter::ResolvedParFormat(int32_t parIndex) const {
  const TPar& par = FDoc.Par(parIndex);
  TParFormat format = par.Format();
  if (format[ParValue::SpaceBefore] == AutoSpace) {
    const bool first = parIndex == FDoc.StoryFirstPar(FDoc.StoryOfPar(parIndex));
    format[ParValue::SpaceBefore] = first ? 0 : std::max(0, par.SpaceBefore());
  }
  if (format[ParValue::SpaceAfter] == AutoSpace) format[ParValue::SpaceAfter] = std::max(0, par.SpaceAfter());
  return format;
}

// Weighs each character format of a paragraph by the characters written in it. With 10 letters, a
// size tag, then 4 letters and one character tag, the starting format gets 10 and the format with
// the new size gets 5. The state starts from the defaults for each paragraph, as it does when the
// text is written.
void THtmlPageWriter::CountCharFormats(const TPar& par, int32_t parIndex, TFrequencyMemList& list) {
  TCharFormat state = DefCharFormat();
  state[CharValue::FontColor] = HtmlAutoColour(FDoc, state[CharValue::FontColor], parIndex, FColors);
  int32_t weight = 0;
  WalkParContent(
      par,
      [&weight](std::string_view run) {
        weight += int32_t(run.size());
        return true;
      },
      [&](uint8_t kind, int32_t value) {
        if (IsFormatKind(kind)) {
          // Several format tags in a row have no text between them; the test keeps the
          // half-changed states among them out of the count.
          if (weight > 0) list.AddUse(&state, weight);
          weight = 0;
          if (kind == CharValue::Font) {
            // A change to another font of the same family leaves the state alone, so text that
            // moves between members of one family counts as one format and does not split its
            // weight.
            if (FontFamilyOf(value) != FontFamilyOf(state[CharValue::Font])) state[CharValue::Font] = value;
          } else if (kind == CharValue::FontColor) {
            state[kind] = HtmlAutoColour(FDoc, value, parIndex, FColors);
          } else {
            state[kind] = value;
          }
        } else if (IsCharKind(kind)) {
          ++weight;
        } else if (kind == TagKinds::FieldStart) {
          const TField* field = TagObject<TField>(value);
          if (field && field->Class == FieldClass::NoteReference && (field->Flags & FieldFlags::AutoNumbered)) {
            // Index 0 counts footnotes and index 1 endnotes, each in document order: a footnote,
            // an endnote and a second footnote get 1, 1 and 2. Numbering here, ahead of the
            // writing, lets a cross-reference show the number of a note that comes later.
            const uint8_t noteKind = field->NoteText && field->NoteText->NoteType == 1 ? 1 : 0;
            FNoteNumbers[field] = ++FNoteCounters[noteKind];
          }
        }
        return true;
      });
  list.AddUse(&state, weight);
}

void THtmlPageWriter::ComputeDefaults() {
  FFieldIndex.clear();
  const std::vector<TField*>& fields = FDoc.FieldIndex().FieldList();
  // A field's place in this list is the number in its page anchor, so the list must not change
  // between this pass and the end of the body.
  for (size_t i = 0; i < fields.size(); ++i) FFieldIndex[fields[i]] = int32_t(i);
  FNoteNumbers.clear();
  FNoteCounters = {0, 0};

  TFrequencyMemList parFormats(int32_t(sizeof(TParFormat)));
  TFrequencyMemList charFormats(int32_t(sizeof(TCharFormat)));
  // Paragraphs behind the endnotes are not counted, because WriteBody stops after that story.
  const int32_t last = std::min(FDoc.ParCount() - 1, FDoc.StoryLastPar(Story::Endnotes));
  for (int32_t p = 0; p <= last; ++p) {
    const TParFormat format = ResolvedParFormat(p);
    parFormats.AddUse(&format, 1);
    CountCharFormats(FDoc.Par(p), p, charFormats);
  }

  FDefPar = DefParFormat();
  // With nothing counted there is no most used format, and the built-in default set above stays in
  // force.
  if (parFormats.HighestIndex() >= 0)
    std::memcpy(&FDefPar, parFormats.Item(parFormats.HighestIndex()).data(), sizeof(TParFormat));
  // Counted formats were resolved already; this covers the built-in default, which may still hold
  // the automatic marker.
  for (const int32_t space : {int32_t(ParValue::SpaceBefore), int32_t(ParValue::SpaceAfter)})
    if (FDefPar[space] == AutoSpace) FDefPar[space] = 0;
  TParFormat parCopy = FDefPar;
  ClearSameParValues(parCopy, DefParFormat());
  // Browsers give paragraphs margins of their own. Both spaces are therefore put back even when
  // they equal the built-in default and were just cleared.
  for (const int32_t space : {int32_t(ParValue::SpaceBefore), int32_t(ParValue::SpaceAfter)})
    if (!IsSet(parCopy[space])) parCopy[space] = FDefPar[space];
  const std::string parCss = ParFormatToHtmlCss(parCopy);

  FDefChar = DefCharFormat();
  if (charFormats.HighestIndex() >= 0)
    std::memcpy(&FDefChar, charFormats.Item(charFormats.HighestIndex()).data(), sizeof(TCharFormat));
  // A text decoration set on a paragraph is drawn through all its text, and a span inside cannot
  // take it away. Decorations and highlight thus stay out of the defaults, and the runs that have
  // them state them.
  FDefChar[CharValue::Underline] = 0;
  FDefChar[CharValue::Strike] = 0;
  FDefChar[CharValue::DoubleStrike] = 0;
  FDefChar[CharValue::Highlight] = AutoColor;
  TCharFormat charCopy = FDefChar;
  ClearSameCharValues(charCopy, DefCharFormat());
  // Font and size are stated even when they equal the built-in defaults, since the browser would
  // otherwise use its own.
  if (!IsSet(charCopy[CharValue::Font])) charCopy[CharValue::Font] = FDefChar[CharValue::Font];
  if (!IsSet(charCopy[CharValue::Size])) charCopy[CharValue::Size] = FDefChar[CharValue::Size];
  // The text colour is stated when the page sets its background too, so that the two are fixed
  // together.
  if (!IsSet(charCopy[CharValue::FontColor]) && FSettings.SmartColors && FSettings.BackgroundColor != INT32_MIN)
    charCopy[CharValue::FontColor] = FDefChar[CharValue::FontColor];
  const std::string charCss = CharFormatToCss(charCopy, true);
  FDefStyle = parCss + (parCss.empty() ? "" : ";") + charCss;
}

// The main story counts as empty when it has no paragraphs at all. A note story is also empty when
// its single paragraph has a length of at most 1, which spares the page a separator line with
// nothing under it.
bool THtmlPageWriter::StoryIsEmpty(int32_t story) const {
  if (FDoc.StoryCount(story) <= 0) return true;
  if (story == Story::Main) return false;
  const int32_t first = FDoc.StoryFirstPar(story);
  return FDoc.StoryCount(story) == 1 && FDoc.Par(first).Length() <= 1;
}

void THtmlPageWriter::WriteBody() {
  for (FStory = Story::Main; FStory <= Story::Endnotes; ++FStory) {
    if (StoryIsEmpty(FStory)) continue;
    if (FStory != Story::Main) Write("<p>&nbsp;</p>\r\n<hr align=\"left\" size=\"1\" width=\"33%\">\r\n");
    const int32_t last = FDoc.StoryLastPar(FStory);
    FCurPar = FDoc.StoryFirstPar(FStory);
    while (FCurPar <= last) {
      FOutput.UpdateSaveProgress(FCurPar);
      if (FDoc.Par(FCurPar).Format()[ParValue::Table] != 0) {
        // WriteTable has to move FCurPar past the table's paragraphs itself; this loop advances it
        // for plain paragraphs alone and would otherwise not end.
        WriteTable();
      } else {
        WriteParagraph();
        ++FCurPar;
      }
    }
  }
}

// The automatic colour depends on the paragraph, so FCurPar has to be right before this is called.
void THtmlPageWriter::ResetCharState() {
  FState = DefCharFormat();
  FState[CharValue::FontColor] = HtmlAutoColour(FDoc, FState[CharValue::FontColor], FCurPar, FColors);
  FCodePage = CodePageDefault;
}

// Changes one value of the running state. Text gathered so far must be flushed first, or WriteRun
// would give it the new format. A new font also switches the code page by which the following
// 8-bit text is read.
void THtmlPageWriter::SetFormatValue(int32_t index, int32_t value, bool autoColour) {
  if (index == CharValue::FontColor && autoColour) value = HtmlAutoColour(FDoc, value, FCurPar, FColors);
  FState[index] = value;
  // A symbol font keeps the code page of the text before it: its bytes are glyph numbers.
  if (index == CharValue::Font && FontCharset(value) != CharsetSymbol)
    FCodePage = CharsetToCodePage(FontCharset(value));
}

// Reads ahead past neighbouring field tags to the format tags behind them, because WriteField
// needs the colour and underline of the text inside a link when it opens it. The walk meets the
// same tags again afterwards and sets the same values, which changes nothing.
void THtmlPageWriter::ApplyAttributesAfter(const uint8_t* data, int32_t count, int32_t pos) {
  while (pos + TagSize <= count && data[pos] == 0 && IsFieldKind(TagKind(data + pos))) pos += TagSize;
  while (pos + TagSize <= count && data[pos] == 0 && IsFormatKind(TagKind(data + pos))) {
    SetFormatValue(TagKind(data + pos), TagValue(data + pos), true);
    pos += TagSize;
  }
}

void THtmlPageWriter::WriteParagraph() {
  TPar& par = FDoc.Par(FCurPar);
  // Done before the content is read, since the walk keeps pointers into the paragraph's data that
  // a later change could leave dangling.
  NormalizeParContent(par);
  FToc = false;
  TParFormat format = ResolvedParFormat(FCurPar);
  ClearSameParValues(format, FDefPar);
  const std::string css = ParFormatToHtmlCss(format);
  Write(css.empty() ? std::string("<p>") : "<p style=\"" + EscapeHtmlAttribute8(css) + "\">");
  // Field state does not carry over from one paragraph to the next: a link left open is closed
  // before the paragraph's end tag, as the two elements may not overlap.
  FPending.clear();
  FOpenLink = nullptr;
  FSymbolField = nullptr;
  FHadLabel = false;
  TPar* label = par.Label();
  // The label is a paragraph of its own, with its own content and formats. It is written
  // completely, with any link closed, before the text begins, so that neither its format nor its
  // link runs on into the text.
  if (label) {
    NormalizeParContent(*label);
    ResetCharState();
    WalkContent(*label, true);
    WriteRun();
    if (FOpenLink) Write("</a>");
    FOpenLink = nullptr;
    FSymbolField = nullptr;
    FHadLabel = true;
  }
  // The paragraph's own text starts again from the format in force at its start.
  ResetCharState();
  WalkContent(par, false);
  WriteRun();
  if (FOpenLink) Write("</a>");
  FOpenLink = nullptr;
  if (par.Length() <= 1 && !label) {
    // An empty line keeps its height.
    TCharFormat format = FState;
    ClearSameCharValues(format, FDefChar);
    // An underlined space would show as a short stroke on a line that is empty in the document.
    format[CharValue::Underline] = UndefValue;
    const THtmlMarkup markup = CharFormatToMarkup(format, FDefChar[CharValue::Size]);
    Write(markup.Open + "&nbsp;" + markup.Close);
  }
  Write("</p>\r\n");
}

// Two positions move together here: i counts bytes of the content stream, plainPos characters of
// the plain text, where a character tag takes one place. For "ab", a tab and "c" the plain
// positions are 0, 1, 2 and 3. If a case forgot to advance plainPos, break tests and tab widths
// would be looked up at the wrong character.
void THtmlPageWriter::WalkContent(const TPar& par, bool isLabel) {
  const uint8_t* data = par.Content().Data();
  const int32_t count = par.Content().Count();
  const uint8_t* plain = par.Plain().Data();
  const int32_t plainCount = par.Plain().Count();
  const auto plainAt = [&](int32_t pos) -> uint8_t { return pos >= 0 && pos < plainCount ? plain[pos] : 0; };
  int32_t plainPos = 0;
  for (int32_t i = 0; i < count;) {
    if (data[i] != 0) {
      const int32_t end = TextRunEnd(data, i, count);
      std::string_view run(reinterpret_cast<const char*>(data + i), size_t(end - i));
      // Browsers drop blanks at the start of a line, so those become non-breaking spaces: two
      // blanks and "x" give two of them and then "x". Position 0 of a text that follows a label is
      // not a line start, for the label stands before it on the same line.
      const bool lineStart = plainPos == 0 ? (isLabel || !FHadLabel) : IsBreakCode(plainAt(plainPos - 1));
      plainPos += int32_t(run.size());
      i = end;
      if (lineStart) {
        while (!run.empty() && run.front() == ' ') {
          FPending += "&nbsp;";
          run.remove_prefix(1);
        }
      }
      if (run.empty()) continue;
      const std::u16string text = AnsiToWide(run, FCodePage);
      if (FontCharset(FState[CharValue::Font]) == CharsetSymbol) {
        for (const char16_t unit : text) WriteSymbolGlyph(char16_t(0xF000 | (unit & 0xFF)));
        continue;
      }
      std::string font;
      if (FSymbolField) font = ParseSymbolInstruction(FSymbolField->Instruction).Font;
      if (!font.empty()) {
        // The font goes into a style: face names are text of the document, not markup.
        FPending += "<span style=\"font-family:" + EscapeHtmlAttribute8(CssFontName(AnsiToUtf8(font))) + "\">" +
                    EscapeHtmlText(text) + "</span>";
      } else {
        FPending += EscapeHtmlText(text);
      }
      continue;
    }
    if (i + TagSize > count) break;
    const uint8_t kind = TagKind(data + i);
    const int32_t value = TagValue(data + i);
    if (IsFormatKind(kind)) {
      WriteRun();
      SetFormatValue(kind, value, true);
      i += TagSize;
      continue;
    }
    if (IsFieldKind(kind)) {
      WriteRun();
      // The state has to be brought up to date before WriteField, which compares it with the look
      // of a link.
      ApplyAttributesAfter(data, count, i + TagSize);
      if (TField* field = TagObject<TField>(value)) WriteField(*field, kind == TagKinds::FieldStart);
      i += TagSize;
      continue;
    }
    switch (kind) {
      case TagKinds::SpecialChar:
        switch (value) {
          case PlainCode::ColumnBreak:
          case PlainCode::LineBreak:
          case PlainCode::PageBreak:
            FPending += "<br>";
            // plainPos still stands on the break itself, so plus 1 is the character after it. When
            // that is a break as well, the line between the two gets a space as content.
            if (IsBreakCode(plainAt(plainPos + 1))) FPending += "&nbsp;";
            break;
          case PlainCode::Tab: WriteTab(par, plainPos, isLabel, data[i + 2]); break;
          case PlainCode::NoBreakSpace: FPending += "&nbsp;"; break;
          case PlainCode::NonBreakingHyphen: FPending += "&#8209;"; break;
          case PlainCode::EmDash: FPending += "&#8212;"; break;
          case PlainCode::EnDash: FPending += "&#8211;"; break;
          case PlainCode::OptionalHyphen: FPending += "&shy;"; break;
          case PlainCode::EnSpace: FPending += "&#8194;"; break;
          case PlainCode::EmSpace: FPending += "&#8195;"; break;
          case PlainCode::QuarterEmSpace: FPending += "&#8197;"; break;
          case PlainCode::NoteMark: WriteBareNoteMark(); break;
          default: break;
        }
        ++plainPos;
        break;
      case TagKinds::UnicodeChar: {
        // A character outside the first plane stands as two tags, its surrogate halves: they are
        // gathered so the pair becomes one character.
        std::u16string units(1, char16_t(value & 0xFFFF));
        ++plainPos;
        // Takes in all Unicode tags that follow directly. The halves D83D and DE00 become the one
        // character U+1F600 but count as two plain positions. i is left on the last tag taken, and
        // the common step at the end of the loop moves past it.
        while (i + 2 * TagSize <= count && data[i + TagSize] == 0 &&
               TagKind(data + i + TagSize) == TagKinds::UnicodeChar) {
          i += TagSize;
          units += char16_t(TagValue(data + i) & 0xFFFF);
          ++plainPos;
        }
        if (FontCharset(FState[CharValue::Font]) == CharsetSymbol) {
          for (const char16_t unit : units) WriteSymbolGlyph(unit);
        } else {
          FPending += EscapeHtmlText(units);
        }
        break;
      }
      case TagKinds::Picture:
      case TagKinds::Object:
        if (auto* object = TagObject<TDocObject>(value)) {
          if (object->IsHorizontalLine()) WriteHorizontalLine(*object);
          else WritePicture(*object, isLabel ? &par : nullptr);
        }
        // The place in the plain text is counted even when nothing was written for the object, so
        // the characters behind it keep their positions.
        ++plainPos;
        break;
      default:
        if (IsCharKind(kind)) ++plainPos;
        break;
    }
    i += TagSize;
  }
}

// Does nothing without gathered text, so callers may flush whenever they are about to write markup
// or change the state. Otherwise the markup is built from the state as it is now, less what the
// page's defaults already say.
void THtmlPageWriter::WriteRun() {
  if (FPending.empty()) return;
  TCharFormat format = FState;
  ClearSameCharValues(format, FDefChar);
  // Inside a link the link element supplies colour and underline, so values equal to the hyperlink
  // look are not repeated on the text.
  if (FOpenLink) {
    if (FState[CharValue::FontColor] == FSettings.HyperlinkColor) format[CharValue::FontColor] = UndefValue;
    if (FState[CharValue::Underline] == FSettings.HyperlinkUnderline) format[CharValue::Underline] = UndefValue;
  }
  const THtmlMarkup markup = CharFormatToMarkup(format, FDefChar[CharValue::Size]);
  Write(markup.Open);
  Write(FPending);
  Write(markup.Close);
  FPending.clear();
}

// HTML text has no tab stops, so the tab's width is measured in pixels and filled with repeated
// characters: 60 pixels with a 4 pixel blank give 15 of them. Without a measurer or a usable
// character width the tab writes nothing.
void THtmlPageWriter::WriteTab(const TPar& par, int32_t plainPos, bool isLabel, uint8_t extra) {
  ITextMeasurer* measurer = LineBreakingServices().Measurer;
  if (!measurer) return;
  const int32_t size = IsSet(FState[CharValue::Size]) ? FState[CharValue::Size] : 24;
  const TFontRequest font = HtmlFontRequest(FState, FDoc.View().HalfPointsToFontHeight(size));
  const int32_t blank = measurer->TextExtent(font, u" ");
  if (blank <= 0) return;
  // The layout keeps the stop's leader in the high half of the tag's extra byte; a leader
  // (table-of-contents dots above all) is text the reader must see. Leaders the screen does
  // not draw stay blank here too.
  static constexpr const char* Leaders[] = {"&nbsp;", ".", "-", "_"};
  // An extra byte of 0x10 gives index 1, the dots, and 0x30 gives index 3, the underscores. An
  // index past the table falls back to blanks.
  const size_t leader = size_t(extra >> 4);
  const std::string fill = leader < std::size(Leaders) ? Leaders[leader] : Leaders[0];
  const int32_t fillWidth = fill == Leaders[0] ? blank : measurer->TextExtent(font, AnsiToWide(fill, FCodePage));
  if (fillWidth <= 0) return;
  int32_t width = 0;
  if (isLabel) {
    // A label stands in the hanging part of its paragraph: its tab reaches the text's indent,
    // and never joins the label to the text.
    const int32_t hanging = -FDoc.Par(FCurPar).Format()[ParValue::FirstIndent];
    std::string before(reinterpret_cast<const char*>(par.Plain().Data()), size_t(std::max(0, plainPos)));
    std::erase_if(before, [](char c) { return uint8_t(c) < 32; });
    // The room goes from twips to pixels and loses the width of the text before the tab. An indent
    // of 360 twips is 24 pixels; a label 10 pixels wide leaves 14, which is 3 blanks of 4 pixels.
    // A label wider than its room still gets one blank's width.
    width = std::max(blank, MulDiv(std::max(0, hanging), 96, 1440) - measurer->TextExtent(font, AnsiToWide(before, FCodePage)));
  } else {
    // In running text the width comes from the existing line layout. A paragraph without valid
    // lines has no measure for its tabs, and they are left out.
    if (!par.HasFlag(ParFlag::LinesValid) || par.Lines().empty()) return;
    const int32_t lineIndex = par.FindLine(plainPos, 0, false);
    if (lineIndex < 0 || lineIndex >= par.LineCount()) return;
    TLine& line = *par.Lines()[size_t(lineIndex)];
    // The line counts characters from its own start; the tab's width is the distance between its
    // left edge and that of the next character.
    const int32_t k = plainPos - line.PlainOffset;
    width = line.CharIndexToX(k + 1) - line.CharIndexToX(k);
  }
  for (int32_t n = width / fillWidth; n > 0; --n) FPending += fill;
}

// The number names the anchors of notes and their references, so both ends of a link have to ask
// for it here. It is -1 for a field that was not in the list when ComputeDefaults ran.
int32_t THtmlPageWriter::FieldIndexOf(const TField* field) const {
  const auto found = FFieldIndex.find(field);
  return found == FFieldIndex.end() ? -1 : found->second;
}

std::string THtmlPageWriter::NoteNumberText(const TField& reference) const {
  const auto found = FNoteNumbers.find(&reference);
  // The number from the first pass goes before the one stored in the field; the stored one serves
  // references that the pass did not number.
  const int32_t number = found == FNoteNumbers.end() ? reference.Number : found->second;
  const bool endnote = reference.NoteText && reference.NoteText->NoteType == 1;
  int32_t format = endnote ? 2 : 0;
  if (FDoc.SectionCount() > 0) {
    // The section of the first paragraph decides the number format for the whole page, even when
    // later sections set another. The values above hold for a document without sections.
    const TSection& section = FDoc.SectionOfPar(0);
    format = endnote ? section.Endnotes.NumberFormat : section.Footnotes.NumberFormat;
  }
  // The symbols (dagger, section sign) are 8-bit text of the Western code page.
  return EscapeHtmlText(AnsiToWide(NumberToTextByFormat(number, format), 1252));
}

// Sorts an address by tests whose order matters: a place in this page, an address with a scheme,
// one that starts with "www", a bare internet name, and last a file path. Each result goes through
// SafeLinkTarget, and an empty answer tells the caller to write no link.
std::string THtmlPageWriter::ResolveLinkTarget(const std::string& address) const {
  // Browsers ignore blanks and control characters around an address before they read its
  // scheme, so the scheme is judged on the address without them.
  const size_t first = address.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  std::string target = address.substr(first, address.find_last_not_of(" \t\r\n") - first + 1);
  if (target.front() == '#') return SafeLinkTarget(target);
  if (!LinkScheme(target).empty()) return SafeLinkTarget(target);
  if (StartsWithNoCase(target, "www")) return SafeLinkTarget(AddHttpPrefix(target));
  // A name with a slash or backslash is left to the file branch, even when it looks like an
  // internet address.
  if (OptionsExist() && IsInternetAddressText(target, Options().TopLevelDomains) &&
      target.find_first_of("\\/") == std::string::npos)
    return SafeLinkTarget(AddHttpPrefix(target));
  // A file: taken from the folder of the document and given relative to the page.
  std::string slashed = target;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  fs::path file(slashed);
  // With the document at /docs/a.doc and the page in /web, "img\x.doc" becomes /docs/img/x.doc and
  // then ../docs/img/x.doc. The steps work on the text of the paths alone, so the file need not
  // exist.
  if (file.is_relative() && !FSettings.PreviousFileName.empty()) file = FSettings.PreviousFileName.parent_path() / file;
  fs::path relative = file.lexically_normal();
  if (relative.is_absolute() && !FPageFolder.empty()) {
    const fs::path fromPage = relative.lexically_relative(FPageFolder.lexically_normal());
    // An empty result means there is no relative way from the page's folder, for example between
    // two drives; the absolute path is then kept.
    if (!fromPage.empty()) relative = fromPage;
  }
  return SafeLinkTarget(HtmlUrlPath(relative.generic_string()));
}

std::string THtmlPageWriter::LinkTargetOf(TField& field, std::u16string& tooltip) {
  tooltip.clear();
  if (field.Type == FieldTypeCode::Hyperlink) {
    const THyperlinkInstruction link = ParseHyperlinkInstruction(field.Instruction);
    tooltip = link.Tooltip;
    std::string url = WideToUtf8(link.URLW);
    if (StartsWithNoCase(url, "www.")) url = "http://" + url;
    std::string target = url.empty() ? std::string() : ResolveLinkTarget(url);
    // An address that was refused ends here. Going on would add the bookmark to an empty target
    // and turn the link into one to a place in this page.
    if (!url.empty() && target.empty()) return {};
    if (!link.Bookmark.empty()) target += "#" + HtmlId(link.Bookmark);
    return target;
  }
  if (field.Type == FieldTypeCode::PageRef) {
    const std::u16string bookmark = ParseRefInstruction(field.Instruction).Bookmark;
    return bookmark.empty() ? std::string() : "#" + HtmlId(Narrow8(bookmark));
  }
  // A note cross-reference leads to the text of the note and not to its reference: if the note
  // text is field 7, the target is "#_7".
  if (const TField* reference = FindNoteReference(field))
    if (reference->NoteText) return "#_" + std::to_string(FieldIndexOf(reference->NoteText));
  return {};
}

// The instruction names a bookmark, not a note. The bookmark's range is looked up, and the note
// reference that starts at the same position is the one meant. The first bookmark with a matching
// name decides; if no reference starts there, the answer is null.
const TField* THtmlPageWriter::FindNoteReference(const TField& noteRef) {
  const std::string name = Narrow8(ParseNoteRefInstruction(noteRef.Instruction).Bookmark);
  if (name.empty()) return nullptr;
  TFieldIndex& index = FDoc.FieldIndex();
  for (const TBookmarkName& entry : index.BookmarkNames()) {
    if (!entry.Field || !SameBookmarkName(entry.Name, name)) continue;
    TDocRange bookmark;
    if (!index.GetFieldRange(*entry.Field, bookmark)) return nullptr;
    for (TField* field : index.FieldList()) {
      TDocRange range;
      if (field->Class == FieldClass::NoteReference && index.GetFieldRange(*field, range) &&
          SamePos(range.Start, bookmark.Start))
        return field;
    }
    return nullptr;
  }
  return nullptr;
}

// A hyperlink field is always a link, while page and note cross-references become one when their
// instruction has the hyperlink switch.
bool THtmlPageWriter::IsLinkField(const TField& field) const {
  if (field.Class != FieldClass::Field) return false;
  if (field.Type == FieldTypeCode::Hyperlink) return true;
  return (field.Type == FieldTypeCode::PageRef || field.Type == FieldTypeCode::NoteRef) && HasHyperlinkSwitch(field);
}

// Called for both the start and the end tag of a field, with the text before it already flushed.
// FOpenLink holds the field whose link is open; it decides which end tag closes the link and keeps
// a second one from being opened inside it.
void THtmlPageWriter::WriteField(TField& field, bool isStart) {
  const auto anchor = [this](const std::string& id) {
    // Link elements may not be nested, so within an open link the anchor is a span.
    Write(FOpenLink ? "<span id=\"" + id + "\"></span>" : "<a id=\"" + id + "\"></a>");
  };
  const auto closeOwnLink = [this, &field]() {
    // The end of a field inside another field's link must not close that link.
    if (FOpenLink != &field) return;
    WriteRun();
    Write("</a>");
    FOpenLink = nullptr;
  };
  switch (field.Class) {
    case FieldClass::Field:
      if (IsLinkField(field)) {
        if (!isStart) {
          closeOwnLink();
          return;
        }
        // A link field inside an open link adds no link of its own; its text becomes part of the
        // outer one, and its end tag is ignored by closeOwnLink.
        if (FOpenLink) return;
        std::u16string tooltip;
        const std::string target = LinkTargetOf(field, tooltip);
        // Without a target allowed on a page the field's text is written as plain text.
        if (target.empty()) return;
        const TCharFormat saved = FState;
        // Entries of a table of contents take the look of a link while the opening tag is built,
        // so no differing style is written for them. The state is restored afterwards, because the
        // format tags behind the field still count from it.
        if (FToc) {
          FState[CharValue::FontColor] = FSettings.HyperlinkColor;
          FState[CharValue::Underline] = FSettings.HyperlinkUnderline;
        }
        std::string open = "<a href=\"" + EscapeHtmlAttribute8(target) + "\"";
        if (!tooltip.empty()) open += " title=\"" + EscapeHtmlAttribute(tooltip) + "\"";
        // Browsers draw a link in a colour and with an underline of their own. The style names
        // what differs from that, including "none" for a link without underline; strike-through
        // shares the property with the underline and so has to be stated together with it.
        const bool colourDiffers = FState[CharValue::FontColor] != FSettings.HyperlinkColor;
        const bool underlineDiffers = FState[CharValue::Underline] != FSettings.HyperlinkUnderline;
        const bool struck = FState[CharValue::Strike] == 1 || FState[CharValue::DoubleStrike] == 1;
        if (colourDiffers || underlineDiffers || struck) {
          open += " style=\"";
          if (colourDiffers)
            open += "color:" + HTMLColorText(HtmlAutoColour(FDoc, FState[CharValue::FontColor], FCurPar, FColors)) + ";";
          if (underlineDiffers || struck) {
            const bool underline = IsSet(FState[CharValue::Underline]) && FState[CharValue::Underline] != 0;
            open += "text-decoration:";
            open += underline && struck ? "underline line-through" : underline ? "underline" : struck ? "line-through" : "none";
          }
          open += "\"";
        }
        Write(open + ">");
        FOpenLink = &field;
        if (field.Type == FieldTypeCode::NoteRef) {
          const TField* reference = FindNoteReference(field);
          if (reference && (reference->Flags & FieldFlags::AutoNumbered)) {
            // The number is taken from the first pass and flushed while the link is open and
            // before the state is restored, so it gets the link's look.
            FPending += NoteNumberText(*reference);
            WriteRun();
          }
        }
        FState = saved;
        return;
      }
      if (field.Type == FieldTypeCode::Toc && isStart) FToc = true;
      if (field.Type == FieldType::Symbol) {
        WriteRun();
        // While the field is open its instruction names the font for the text runs inside it; the
        // end tag clears this again.
        FSymbolField = isStart ? &field : nullptr;
      }
      return;
    case FieldClass::Bookmark:
      // Internal bookmarks get no anchor. The name goes through HtmlId just as the targets in
      // LinkTargetOf do, which is what makes the two match.
      if (isStart && !(field.Flags & FieldFlags::Internal)) anchor(HtmlId(Narrow8(field.Instruction)));
      return;
    case FieldClass::NoteText:
      if (isStart) anchor("_" + std::to_string(FieldIndexOf(&field)));
      // Remembered for the length of the note's text, so that WriteBareNoteMark can find the
      // reference a mark belongs to.
      FNoteText = isStart ? &field : nullptr;
      return;
    case FieldClass::NoteReference: {
      if (!isStart) {
        closeOwnLink();
        return;
      }
      // A reference is the target of the note's way back and the link to the note at once. With
      // the reference at index 4 and its text at 9, it writes the anchor "_4" and a link to "#_9".
      const std::string own = "_" + std::to_string(FieldIndexOf(&field));
      const bool linkOpen = FOpenLink != nullptr;
      if (!linkOpen)
        Write("<a id=\"" + own + "\"></a><a href=\"#_" + std::to_string(FieldIndexOf(field.NoteText)) + "\">");
      else
        Write("<span id=\"" + own + "\"></span>");
      if (field.Flags & FieldFlags::AutoNumbered) {
        FPending += NoteNumberText(field);
        WriteRun();
        if (!linkOpen) Write("</a>");
      } else if (!linkOpen) {
        // A mark typed by the user follows as text of the field, so the link stays open until the
        // field's end tag. An automatic number is written at once and its link closed above.
        FOpenLink = &field;
      }
      return;
    }
    case FieldClass::NoteMark: {
      if (!isStart) {
        FInNoteMark = false;
        closeOwnLink();
        return;
      }
      // The way back makes sense in the note stories only, and it needs a reference to lead to.
      if (FStory == Story::Main || !field.NoteRef) return;
      // The field may hold the mark character itself; the flag stops WriteBareNoteMark from
      // writing the number a second time.
      FInNoteMark = true;
      const TField& reference = *field.NoteRef;
      const bool linkOpen = FOpenLink != nullptr;
      if (!linkOpen) Write("<a href=\"#_" + std::to_string(FieldIndexOf(&reference)) + "\">");
      if (reference.Flags & FieldFlags::AutoNumbered) {
        FPending += NoteNumberText(reference);
        WriteRun();
        if (!linkOpen) Write("</a>");
      } else if (!linkOpen) {
        FOpenLink = &field;
      }
      return;
    }
    default:
      return;
  }
}

void THtmlPageWriter::WriteBareNoteMark() {
  // Notes read from files often carry their automatic mark without a mark field around it: the
  // mark still leads back to its reference.
  if (FStory == Story::Main || FInNoteMark || FOpenLink || !FNoteText || !FNoteText->NoteRef) return;
  const TField& reference = *FNoteText->NoteRef;
  if (!(reference.Flags & FieldFlags::AutoNumbered)) return;
  WriteRun();
  Write("<a href=\"#_" + std::to_string(FieldIndexOf(&reference)) + "\">");
  // The number passes through FPending, so it takes the markup of the surrounding text. It is
  // flushed before the closing tag to stay inside the link.
  FPending += NoteNumberText(reference);
  WriteRun();
  Write("</a>");
}

// Pasted HTML has no folder against which a relative name could be resolved, so clipboard mode
// gives the full file address. The attribute escaping comes last, on the finished address.
std::string THtmlPageWriter::PictureUrl(const std::string& name) const {
  std::string url = FSettings.ClipboardMode ? "file://" + (FPageFolder / name).generic_string() : name;
  return EscapeHtmlAttribute8(PercentEncodeUrl(HtmlUrlPath(url)));
}

void THtmlPageWriter::WritePicture(TDocObject& object, const TPar* label) {
  const auto found = FSettings.Pictures.IndexOf.find(&object);
  // A picture without a valid entry in the name table is left out of the page without a message.
  if (found == FSettings.Pictures.IndexOf.end() || found->second < 0 ||
      found->second >= int32_t(FSettings.Pictures.Names.size()))
    return;
  const std::string& name = FSettings.Pictures.Names[size_t(found->second)];
  const fs::path file = FPageFolder / name;
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  // Files of an earlier export of the same page are used again.
  if (!fs::exists(file, error)) {
    const uint8_t kind = object.Image().Kind();
    // Browsers read PNG and JPEG, so these are written with their own bytes; other kinds are
    // rendered to PNG first. A failure to write a rendered picture is passed on to the caller,
    // unlike one in the branch above.
    if (kind == ImageKind::Png || kind == ImageKind::Jpeg) {
      // A data file that cannot be copied is not reported; the page refers to it all the same.
      try {
        WriteFileBytes(file, object.Image().ReadFileData());
      } catch (const std::exception&) {
      }
    } else {
      WriteFileBytes(file, PictureFileData(object, PictureFileKind::Png));
    }
    // Rendering it may have decoded it: a long page of pictures must not hold them all at once.
    if (PictureBudget().OverLimit()) object.Image().SetUnloaded(true);
  }
  const TDocObjFormatParams& params = object.FormatParams();
  WriteRun();
  // A picture that fits itself to the room it has fills its cell, whatever size the cell gets
  // in the browser.
  if (params.ZoomToFitPage != 0 && FCurPar >= 0 && FCurPar < FDoc.ParCount() && IsTablePar(FDoc, FCurPar)) {
    Write("<img border=\"0\" src=\"" + PictureUrl(name) + "\" style=\"width:100%;max-height:100%\">");
    return;
  }
  // A picture bullet takes the scale its label gives it, which fits it to the text's size.
  const TLabelValues bullet = label ? GetLabelValues(*label) : TLabelValues{};
  // The size is scaled first and then turned into pixels: a width of 1440 twips at 50 percent is
  // 720 twips, or 48 pixels.
  const int32_t width = TwipsToPixels96(PercentOf(params.Width, label ? bullet.HorzScale : params.HorzScale));
  const int32_t height = TwipsToPixels96(PercentOf(params.Height, label ? bullet.VertScale : params.VertScale));
  Write("<img border=\"0\" src=\"" + PictureUrl(name) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
        std::to_string(height) + "\">");
}

// The line is drawn as a filled box of the given height. The border is set to 0 because browsers
// would otherwise add their own edge to it.
void THtmlPageWriter::WriteHorizontalLine(TDocObject& object) {
  const TDocObjFormatParams& params = object.FormatParams();
  const THorizontalLineCss css = HorizontalLineCss(params);
  // Written straight after the run before it: a line inside the run's markup would split it.
  WriteRun();
  Write("<hr style=\"width:" + css.Width + ";height:" + css.Height +
        ";background:" + HTMLColorText(params.GetProp(ShapeProp::FillColor)) + ";border:0" + css.Align + "\">");
}

// Text in a symbol font is written as small images, one file for each pair of glyph and format,
// which later uses share. The search runs from the newest entry back.
void THtmlPageWriter::WriteSymbolGlyph(char16_t code) {
  const TCharFormat key = SymbolGlyphKey(FState);
  const TSymbolGlyph* glyph = nullptr;
  for (auto it = FGlyphs.rbegin(); it != FGlyphs.rend(); ++it)
    if (it->Code == code && it->Key == key) {
      glyph = &*it;
      break;
    }
  if (!glyph) {
    ++FGlyphCounter;
    const uint32_t tick = FSettings.TickCount ? FSettings.TickCount()
                                              : uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                             std::chrono::steady_clock::now().time_since_epoch())
                                                             .count() & 0x7FFFFFFF);
    // The counter keeps glyphs made within one tick apart: at tick 1000 the first two get 1001 and
    // 1002.
    TSymbolGlyph made{key, code, FSettings.Pictures.Prefix + "symbol" + std::to_string(tick + FGlyphCounter) + ".png"};
    const std::vector<uint8_t> png = SymbolGlyphPng(key, code);
    std::error_code error;
    fs::create_directories((FPageFolder / made.FileName).parent_path(), error);
    WriteFileBytes(FPageFolder / made.FileName, png);
    // Listed after the file was written: a failed write throws before this, so the list does not
    // name a glyph without its file.
    FGlyphs.push_back(std::move(made));
    // Points into the list, so it holds until the next glyph is added; it is used at once and not
    // kept.
    glyph = &FGlyphs.back();
  }
  WriteRun();
  Write("<img border=\"0\" src=\"" + PictureUrl(glyph->FileName) + "\">");
}

}  // namespace tessarin
