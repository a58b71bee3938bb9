/*
 * Keeps a table with one writer function per format, plus a separate slot for HTML, and gathers
 * what the rich-text writers must know before they write. Registration fills the table, and a
 * lookup returns the stored function, which is empty where none was set. The pre-pass walks the
 * document's styles, table rows, paragraphs and used lists, and leaves font marks, list numbers
 * and the colour table in the write context. The remaining functions work out details of single
 * paragraphs and fonts for the writers.
 */
#include "document/io/DocWriters.h"

#include <algorithm>
#include <array>

#include "document/formats/doc/DocWriter.h"
#include "document/formats/docx/DocxWriter.h"
#include "document/io/text/PlainTextWriter.h"
#include "document/io/rtf/RtfWriter.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "document/model/TTableRow.h"
#include "foundation/UndefValue.h"
#include "foundation/CodePages.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyle.h"
#include "foundation/TTabManager.h"

namespace tessarin {

namespace {

constexpr int32_t WriterSlots = int32_t(TDocFormat::Text) + 1;

// The table is built on the first call, so a registration that runs during static initialisation
// still finds it ready.
std::array<TDocWriter, WriterSlots>& Writers() {
  static std::array<TDocWriter, WriterSlots> writers;
  return writers;
}

// Clamps only at the top: with Text as 6, a format of 9 lands in slot 6.
size_t Slot(TDocFormat format) { return size_t(std::min<int32_t>(int32_t(format), WriterSlots - 1)); }

constexpr int32_t ColorValues[] = {CharValue::UnderlineColor, CharValue::FontColor, CharValue::Highlight};

bool IsColorValue(int32_t value) { return std::find(std::begin(ColorValues), std::end(ColorValues), value) != std::end(ColorValues); }

// Character sets whose text needs the East Asian handling of the rich-text writers.
bool IsEastAsianCharset(int32_t charset) { return charset == 128 || charset == 134 || charset == 136; }

// Works in two stages: the walk over the document marks fonts and lists as used, then the marks
// are turned into numbers and the colours into their final order.
class TPrePass {
public:
  explicit TPrePass(TDocWriteContext& context) : FContext(context), FDoc(context.Doc) {}

  void Run(int32_t format) {
    FContext.Colors.clear();
    // Without a font manager the table is empty, so MarkFont ignores each index and the character
    // set loop below never asks for a font.
    FContext.UsedFonts.assign(size_t(FontManagerExists() ? FontManager().FontCount() : 0), 0);
    FContext.ListNumbers.assign(size_t(FDoc.ListCount()), 0);
    MarkFont(DefCharFormat()[CharValue::Font]);

    for (int32_t i = 0; i < FDoc.Styles().Count(); ++i) {
      const TStyle& style = FDoc.Styles().Style(i);
      MarkFont(style.CharFormat[CharValue::Font]);
      AddColors(style.CharFormat);
      MarkList(style.ParFormat[ParValue::AutoList]);
    }
    for (int32_t i = 0; i < FDoc.TableRowCount(); ++i) {
      const TRowFormat& row = FDoc.TableRow(i).Format;
      for (int32_t c = 0; c < row.ValidCellCount(); ++c) {
        const TCellRecord& cell = row.Cells[size_t(c)];
        for (const TBorderRecord& border : cell.Borders) AddColor(border.Color);
        AddColor(cell.Shading);
      }
    }
    for (int32_t p = 0; p < FDoc.ParCount(); ++p) {
      const TPar& par = FDoc.Par(p);
      MarkList(par.Format()[ParValue::AutoList]);
      ScanTags(par.Content());
    }
    // Must come before the numbering, which skips lists that are still 0.
    if (FDoc.HasState(SaveState::KeepsAllLists)) std::fill(FContext.ListNumbers.begin(), FContext.ListNumbers.end(), 1);

    // Turns marks into consecutive numbers in document order: marks 0, 1, 0, 1 become 0, 1, 0, 2.
    // Level fonts and colours are collected here because only now is it settled which lists are
    // used.
    int32_t number = 0;
    for (int32_t i = 0; i < FDoc.ListCount(); ++i) {
      if (FContext.ListNumbers[size_t(i)] == 0) continue;
      FContext.ListNumbers[size_t(i)] = ++number;
      const TAutoList& list = FDoc.List(i);
      for (const TListLevel& level : list.Levels) {
        MarkFont(level.NumberFormat[CharValue::Font]);
        AddColors(level.NumberFormat);
      }
    }
    if (format == int32_t(TDocFormat::Doc) && FontManagerExists()) {
      MarkFont(FontManager().TimesIndex());
      MarkFont(FontManager().ArialIndex());
    }
    // Reads the finished marks, so each MarkFont call has to come before it.
    FContext.EastAsianCharset = false;
    for (size_t i = 0; i < FContext.UsedFonts.size(); ++i)
      if (FContext.UsedFonts[i] && IsEastAsianCharset(FontManager().Font(int32_t(i)).Charset))
        FContext.EastAsianCharset = true;

    // The automatic colour is taken out wherever it was met and put back at the front, which keeps
    // it at index 0 without a duplicate. Red, automatic, undefined, blue becomes automatic, red,
    // blue.
    std::vector<int32_t>& colors = FContext.Colors;
    std::erase_if(colors, [](int32_t c) { return c == UndefValue || c == AutoColor; });
    colors.insert(colors.begin(), AutoColor);
  }

private:
  // The range check also drops a font value that is unset or outside the font table.
  void MarkFont(int32_t index) {
    if (index >= 0 && size_t(index) < FContext.UsedFonts.size()) FContext.UsedFonts[size_t(index)] = 1;
  }
  void AddColor(int32_t color) {
    if (std::find(FContext.Colors.begin(), FContext.Colors.end(), color) == FContext.Colors.end())
      FContext.Colors.push_back(color);
  }
  void AddColors(const TCharFormat& format) {
    for (int32_t value : ColorValues) AddColor(format[value]);
  }
  // The list is found again by its address, since ListNumbers goes by position in the document and
  // not by reference.
  void MarkList(int32_t listRef) {
    const TAutoList* list = FDoc.ListOfRef(listRef);
    if (!list) return;
    for (int32_t i = 0; i < FDoc.ListCount(); ++i)
      if (&FDoc.List(i) == list) FContext.ListNumbers[size_t(i)] = 1;
  }
  void ScanTags(const TMemory& content) {
    const uint8_t* data = content.Data();
    const int32_t count = content.Count();
    // An empty stream has no block at all, and the run search must not be given its null.
    if (count < TagSize) return;
    // Jumps from one tag to the next across the text between them. The bound is tested before a
    // tag is read, so a tag cut off at the end is left alone.
    for (int32_t i = TextRunEnd(data, 0, count); i + TagSize <= count; i = TextRunEnd(data, i, count)) {
      const uint8_t kind = TagKind(data + i);
      const int32_t value = TagValue(data + i);
      if (kind == CharValue::Font) MarkFont(value);
      else if (IsColorValue(kind)) AddColor(value);
      i += TagSize;
    }
  }

  TDocWriteContext& FContext;
  TDoc& FDoc;
};

}  // namespace

int32_t TDocWriteContext::ColorIndex(int32_t color) const {
  const auto found = std::find(Colors.begin(), Colors.end(), color);
  return found == Colors.end() ? -1 : int32_t(found - Colors.begin());
}

void SetDocWriter(TDocFormat format, TDocWriter writer) { Writers()[Slot(format)] = std::move(writer); }

TDocWriter& HtmlWriterSlot() {
  static TDocWriter writer;
  return writer;
}

void SetHtmlWriter(TDocWriter writer) { HtmlWriterSlot() = std::move(writer); }

const TDocWriter& HtmlWriter() { return HtmlWriterSlot(); }

bool HasDocWriter(TDocFormat format) { return bool(Writers()[Slot(format)]); }

const TDocWriter& DocWriter(TDocFormat format) { return Writers()[Slot(format)]; }

void RegisterPlainTextWriter() {
  SetDocWriter(TDocFormat::Text, [](TDocWriteContext& context) -> uint8_t {
    const uint8_t flags = context.Options.Flags;
    TPlainTextWriter writer(context.Doc, context.Output, context.Options.Range, flags, context.ToMemory);
    return writer.WritePlainText((flags & SaveFlag::Utf16) != 0);
  });
}

void RegisterDocWriters() {
  RegisterPlainTextWriter();
  RegisterRtfWriter();
  RegisterDocxWriter();
  RegisterDocWriter();
}

void RunWritePrePass(TDocWriteContext& context, int32_t format) { TPrePass(context).Run(format); }

// The tab kind of a list's stop, which files keep apart from the user's stops.
constexpr int32_t ListTabKind = 6;

// Works on a copy, so the paragraph itself keeps its tabs. With a left indent of 720 and a
// first-line indent of -360, the copy gets a stop at 720.
TParFormat WrittenParFormat(const TDoc& doc, const TPar& par) {
  TParFormat format = par.Format();
  if (!doc.ListOfPar(par) || format[ParValue::FirstIndent] >= 0 || format[ParValue::LeftIndent] <= 0 || !TabManagerExists())
    return format;
  // Stays empty when the paragraph has no valid tab table; the list stop is then the only one.
  TTabTable tabs;
  if (format[ParValue::TabTable] >= 0 && format[ParValue::TabTable] < TabManager().TableCount())
    tabs.Assign(TabManager().Table(format[ParValue::TabTable]));
  if (tabs.HasTabAt(format[ParValue::LeftIndent])) return format;
  tabs.AddTab(PackTabStop(format[ParValue::LeftIndent], ListTabKind, 0));
  tabs.Sort();
  format[ParValue::TabTable] = TabManager().GetTableIndex(tabs);
  return format;
}

bool IsSingleEmptyParagraph(const TDoc& doc, const TDocRange& range) {
  const int32_t par = range.Start.Par;
  if (par < 0 || par >= doc.ParCount()) return false;
  // A range may also end at the very start of the next paragraph: from paragraph 4, offset 0 to
  // paragraph 5, offset 0 covers just paragraph 4.
  const bool onePar = range.Finish.Par == par || (range.Finish.Par == par + 1 && range.Finish.Offset == 0);
  if (!onePar || range.Start.Offset != 0) return false;
  const TPar& p = doc.Par(par);
  // The length is tested first, so the first character is read only when there is one.
  return p.Length() == 1 && p.Plain().Data()[0] == PlainCode::ParEnd;
}

int32_t GetFontCodePage(int32_t fontIndex) {
  const int32_t charset = FontManager().Font(fontIndex).Charset;
  return charset == CharsetSymbol ? 1252 : CharsetToCodePage(charset);
}

}  // namespace tessarin
