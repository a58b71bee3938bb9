/*
 * Turns a document into lines of text and finds the first line in which two documents differ.
 * References in tags are handles that differ between two live documents, so TObjectNumbers is
 * built first and gives the referenced objects numbers by place. The describing functions then
 * append to one shared list of lines, using those numbers wherever an object is named. Rows,
 * fields and objects are listed in the order of their numbers, not of their storage. Describing is
 * not free of effects: paragraph contents are normalized in the document itself.
 */
#include "support/ModelCompare.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>
#include <utility>

#include "document/model/ContentTags.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocObjectImage.h"
#include "document/model/TField.h"
#include "document/model/TSection.h"
#include "document/model/TTableRow.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TTabManager.h"
#include "foundation/Utf8.h"
#include "support/ParBuilder.h"

namespace tessarin::test {
namespace {

// Names are picked by value index, so their order must follow the CharValue constants. A list that
// is too short still compiles and leaves null pointers at its end, which CharFormatText would then
// add to a string; a new value therefore needs its name here at the same index. The same holds for
// ParValueNames.
constexpr const char* CharValueNames[CharValue::Count] = {
    "f",     "sz",      "b",      "i",     "s",      "ds",   "ul",     "ulcol",  "cstyle", "scaps", "caps", "shadow",
    "outline", "emboss", "engrave", "col", "hl",     "script", "scale", "spacing", "up",    "kern",  "lang"};
constexpr const char* ParValueNames[ParValue::Count] = {
    "fi", "li",    "sl",   "slmult", "ri",     "align", "keepn", "keep", "pagebb", "widctl",
    "nohyph", "sb", "sa", "contextual", "style", "outline", "tabs", "list", "level", "intbl"};

std::string Number(int32_t value) { return value == UndefValue ? "-" : std::to_string(value); }

// The two special values are tested before the mask, which would otherwise turn them into ordinary
// colours. Only the low 24 bits are shown: 255 reads "0x0000FF", and colours that differ only in
// the top byte read the same.
std::string Colour(int32_t value) {
  if (value == UndefValue) return "-";
  if (value == AutoColor) return "auto";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%06X", unsigned(value) & 0xFFFFFFu);
  return buffer;
}

std::string Text(const std::u16string& text) { return "\"" + WideToUtf8(text) + "\""; }

// This is the 32-bit FNV-1a hash: the byte is mixed in before the multiplication, and the unsigned
// product wraps on purpose. Empty data returns the start value.
uint32_t Checksum(const uint8_t* data, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

// Size and hash stand for the data so that a failure message stays short. The longest text is 20
// digits, 8 characters of wording and 8 hexadecimal digits, which fits the buffer with its end
// mark.
std::string DataSummary(const std::vector<uint8_t>& data) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%zu bytes #%08X", data.size(), unsigned(Checksum(data.data(), data.size())));
  return buffer;
}

// Names of the objects that tags carry, by their place in the document.
class TObjectNumbers {
public:
  // Sections and lists take their index as number. Fields, rows and objects are numbered as they
  // are first met, starting at 0, so two documents of the same structure get the same numbers
  // whatever their references are. The passes must keep their order, because the first mention
  // fixes a field's number.
  explicit TObjectNumbers(TDoc& doc) {
    for (int32_t i = 0; i < doc.SectionCount(); ++i) FSections[doc.Section(i).TagRef()] = i;
    // Header and footer areas by section and slot, so that the order of their paragraphs in
    // the story does not count.
    for (int32_t i = 0; i < doc.SectionCount(); ++i)
      for (const TField* area : doc.Section(i).HeaderFooter)
        if (area) Note(FFields, FFieldOrder, area->TagRef());
    for (int32_t i = 0; i < doc.ListCount(); ++i) FLists[doc.List(i).TagRef()] = i;
    for (int32_t p = 0; p < doc.ParCount(); ++p) {
      const TMemory& content = doc.Par(p).Content();
      const uint8_t* d = content.Data();
      // A zero byte opens a tag of TagSize bytes, and other bytes are text. The scan has to step
      // over a whole tag at once, since the value inside may contain zero bytes that would look
      // like further tags. The bound stops it before a tag that would reach past the end, and
      // empty content is never read.
      for (int32_t i = 0; i + TagSize <= content.Count();) {
        if (d[i] != 0) {
          ++i;
          continue;
        }
        const uint8_t kind = TagKind(d + i);
        const int32_t value = TagValue(d + i);
        if (IsFieldKind(kind)) Note(FFields, FFieldOrder, value);
        if (kind == TagKinds::RowEnd) Note(FRows, FRowOrder, value);
        if (kind == TagKinds::Picture || kind == TagKinds::Object) Note(FObjects, FObjectOrder, value);
        i += TagSize;
      }
    }
    // Fields no tag names (header/footer areas of sections are tagged, but a damaged model
    // might not be) still get a number, after the tagged ones.
    for (int32_t i = 0; i < doc.FieldCount(); ++i) Note(FFields, FFieldOrder, doc.Field(i).TagRef());
  }

  const std::vector<int32_t>& Fields() const { return FFieldOrder; }
  // Returns -1 for a reference that was not numbered.
  int32_t FieldNumber(int32_t ref) const {
    const auto found = FFields.find(ref);
    return found == FFields.end() ? -1 : found->second;
  }
  const std::vector<int32_t>& Rows() const { return FRowOrder; }
  const std::vector<int32_t>& Objects() const { return FObjectOrder; }

  std::string Field(const TField* field) const { return field ? Of(FFields, field->TagRef(), "field") : "none"; }
  // A reference of 0 is written as it is and not looked up, so it stays apart from "list 0", the
  // first list of the document.
  std::string List(int32_t ref) const { return ref == 0 ? "0" : Of(FLists, ref, "list"); }

  // The stream with every object reference replaced by its number.
  TMemory Renumbered(const TMemory& content) const {
    // Works on a copy, because the document must keep its real references.
    TMemory copy;
    copy.AppendBuffer(content.Data(), content.Count());
    uint8_t* d = copy.Data();
    for (int32_t i = 0; i + TagSize <= copy.Count();) {
      if (d[i] != 0) {
        ++i;
        continue;
      }
      const uint8_t kind = TagKind(d + i);
      const int32_t value = TagValue(d + i);
      const std::map<int32_t, int32_t>* numbers = nullptr;
      if (IsFieldKind(kind)) numbers = &FFields;
      if (kind == TagKinds::RowEnd) numbers = &FRows;
      if (kind == TagKinds::Picture || kind == TagKinds::Object) numbers = &FObjects;
      if (kind == TagKinds::SectionBreak) numbers = &FSections;
      if (numbers) {
        const auto found = numbers->find(value);
        // The tag is overwritten in place with its kind kept, so later positions stay valid. If a
        // field's reference is the third one noted, its tag now carries 2; an unknown reference
        // becomes -1. Tags of kinds without a number table keep their value.
        WriteTag(d + i, kind, found == numbers->end() ? -1 : found->second);
      }
      i += TagSize;
    }
    // Format tags hold no numbered references, so their runs can be put in order once the
    // renumbering is done.
    SortFormatRuns(copy);
    return copy;
  }

private:
  // Format tags standing together take effect together; their order carries no meaning.
  static void SortFormatRuns(TMemory& content) {
    uint8_t* d = content.Data();
    const int32_t n = content.Count();
    for (int32_t i = 0; i + TagSize <= n;) {
      // Text advances by one byte and other tags by a whole tag; either one ends a run, so format
      // tags are never moved across text.
      if (d[i] != 0 || !IsFormatKind(TagKind(d + i))) {
        i += d[i] != 0 ? 1 : TagSize;
        continue;
      }
      int32_t end = i;
      while (end + TagSize <= n && d[end] == 0 && IsFormatKind(TagKind(d + end))) end += TagSize;
      std::vector<std::array<uint8_t, TagSize>> tags(size_t((end - i) / TagSize));
      for (size_t t = 0; t < tags.size(); ++t) std::copy_n(d + i + int32_t(t) * TagSize, TagSize, tags[t].begin());
      // Tags are compared by their second byte only. The sort is stable so that two tags alike in
      // that byte keep their order: second bytes 7, 3, 7 become 3, 7, 7 with the two sevens as
      // they stood, and a difference in which comes last still shows.
      std::stable_sort(tags.begin(), tags.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
      for (size_t t = 0; t < tags.size(); ++t) std::copy_n(tags[t].begin(), TagSize, d + i + int32_t(t) * TagSize);
      i = end;
    }
  }
  static void Note(std::map<int32_t, int32_t>& numbers, std::vector<int32_t>& order, int32_t ref) {
    // The size before the push is the new number, and emplace leaves a known reference alone. Thus
    // order[number] is the reference with that number, which the describing functions rely on when
    // they walk the order lists.
    if (numbers.emplace(ref, int32_t(order.size())).second) order.push_back(ref);
  }
  // A reference that is not in the table reads "foreign field" or "foreign list", so a link out of
  // the document shows up as text instead of failing.
  static std::string Of(const std::map<int32_t, int32_t>& numbers, int32_t ref, const char* what) {
    const auto found = numbers.find(ref);
    return found == numbers.end() ? std::string("foreign ") + what : std::string(what) + " " + std::to_string(found->second);
  }

  std::map<int32_t, int32_t> FSections, FLists, FFields, FRows, FObjects;
  std::vector<int32_t> FFieldOrder, FRowOrder, FObjectOrder;
};

// A table index says only where the shared tab manager stores the stops, so the stops themselves
// are written, for example "[720k0l0 1440k1l0]". Negative and unset indexes are printed as values,
// and an index past the last table as "bad", before any table is read.
std::string TabsText(int32_t table) {
  if (table < 0 || table == UndefValue) return Number(table);
  if (table >= TabManager().TableCount()) return "bad " + std::to_string(table);
  std::string text = "[";
  for (const int32_t packed : TabManager().Table(table).Tabs()) {
    const TTabStopInfo tab = UnpackTabStop(packed);
    // The text already holds the opening bracket, so a length above 1 means that a stop came
    // before.
    if (text.size() > 1) text += ' ';
    text += std::to_string(tab.Position) + "k" + std::to_string(tab.Kind) + "l" + std::to_string(tab.Leader);
  }
  return text + "]";
}

// Unset values are left out, which keeps a line down to what the format really sets. The result
// starts with a space because callers append it directly behind a colon.
std::string CharFormatText(const TCharFormat& format) {
  std::string text;
  for (int32_t v = 0; v < CharValue::Count; ++v) {
    if (format[v] == UndefValue) continue;
    const bool colour = v == CharValue::UnderlineColor || v == CharValue::FontColor || v == CharValue::Highlight;
    text += std::string(" ") + CharValueNames[v] + "=" + (colour ? Colour(format[v]) : Number(format[v]));
  }
  return text.empty() ? " (none)" : text;
}

// Tab table and list values refer to things outside the format, so they are written by content and
// by number; comparing them raw could report a difference between equal paragraphs.
std::string ParFormatText(const TParFormat& format, const TObjectNumbers& numbers) {
  std::string text;
  for (int32_t v = 0; v < ParValue::Count; ++v) {
    if (format[v] == UndefValue) continue;
    std::string value = Number(format[v]);
    if (v == ParValue::TabTable) value = TabsText(format[v]);
    if (v == ParValue::AutoList) value = numbers.List(format[v]);
    text += std::string(" ") + ParValueNames[v] + "=" + value;
  }
  return text.empty() ? " (none)" : text;
}

std::string BorderText(const TBorderRecord& border) {
  return Number(border.Kind) + "/" + Number(border.Width) + "/" + Colour(border.Color);
}

void DescribeDocument(TDoc& doc, std::vector<std::string>& lines) {
  const TDocProps& props = doc.Props();
  lines.push_back("properties: title " + Text(props.Title) + " subject " + Text(props.Subject) + " author " +
                  Text(props.Author) + " last author " + Text(props.LastAuthor) + " keywords " +
                  Text(props.Keywords) + " comments " + Text(props.Comments));
  // Files keep dates to the second.
  const auto seconds = [](double date) { return std::to_string(std::llround(date * 86400)); };
  // The dates count days, so a factor of 86400 gives seconds: 1.5 becomes 129600.
  lines.push_back("dates: created " + seconds(props.Created) + " modified " + seconds(props.Modified) + " printed " +
                  seconds(props.Printed));
  const THyphenationSettings& hyphenation = doc.Hyphenation();
  lines.push_back("document: language " + std::to_string(doc.DefaultLanguage()) + " default tab " +
                  std::to_string(doc.DefaultTabWidth()) + " hyphenation " + std::to_string(hyphenation.Automatic) +
                  "/" + std::to_string(hyphenation.Capitals) + "/" + std::to_string(hyphenation.Zone) + "/" +
                  std::to_string(hyphenation.ConsecutiveLimit) + " input language " +
                  std::to_string(doc.FileSettings().DefaultInputLanguage));
  lines.push_back("footnote reference format:" + CharFormatText(doc.FootnoteRefFormat()));
  lines.push_back("endnote reference format:" + CharFormatText(doc.EndnoteRefFormat()));
}

void DescribeStyles(TDoc& doc, const TObjectNumbers& numbers, std::vector<std::string>& lines) {
  const TStyleList& styles = doc.Styles();
  // The count comes before the details, so a missing or extra style is reported as such and not as
  // a mismatch in some later line. Base and next styles are written as indexes, which makes the
  // order of the list part of the comparison.
  lines.push_back("styles: " + std::to_string(styles.Count()));
  for (int32_t i = 0; i < styles.Count(); ++i) {
    const TStyle& style = styles.Style(i);
    const std::string head = "style " + std::to_string(i) + " ";
    lines.push_back(head + "\"" + style.Name + "\" built-in " + std::to_string(style.BuiltInId) + " base " +
                    std::to_string(style.BaseIndex) + " next " + std::to_string(style.NextIndex) + " hot key " +
                    std::to_string(style.HotKey));
    lines.push_back(head + "character:" + CharFormatText(style.CharFormat));
    lines.push_back(head + "paragraph:" + ParFormatText(style.ParFormat, numbers));
  }
}

void DescribeLists(TDoc& doc, const TObjectNumbers& numbers, std::vector<std::string>& lines) {
  lines.push_back("lists: " + std::to_string(doc.ListCount()));
  for (int32_t i = 0; i < doc.ListCount(); ++i) {
    const TAutoList& list = doc.List(i);
    lines.push_back("list " + std::to_string(i) + " kind " + std::to_string(list.Kind));
    // Levels beyond those in use are not described, so differences in them do not count.
    for (int32_t l = 0; l < list.LevelsInUse(); ++l) {
      const TListLevel& level = list.Levels.at(size_t(l));
      const std::string head = "list " + std::to_string(i) + " level " + std::to_string(l) + " ";
      std::string text;
      for (const char16_t unit : level.LevelText) {
        // Units below 9 are control characters that would be invisible in a message, so they are
        // written as numbers: unit 0, a full stop and unit 1 read "<0>.<1>".
        if (unit < 9) text += "<" + std::to_string(int(unit)) + ">";
        else text += WideToUtf8(std::u16string(1, unit));
      }
      lines.push_back(head + "start " + std::to_string(level.StartNumber) + " kind " +
                      std::to_string(level.NumberKind) + " text \"" + text + "\" align " +
                      std::to_string(level.NumberAlignment) + " follow " + std::to_string(level.FollowChar) +
                      " no restart " + std::to_string(level.NoRestart) + " legal " +
                      std::to_string(level.LegalNumbering) + (level.PictureBullet ? " picture bullet" : ""));
      lines.push_back(head + "number format:" + CharFormatText(level.NumberFormat));
      lines.push_back(head + "paragraph:" + ParFormatText(level.ParFormat, numbers));
    }
  }
}

void DescribeSections(TDoc& doc, const TObjectNumbers& numbers, std::vector<std::string>& lines) {
  lines.push_back("sections: " + std::to_string(doc.SectionCount()));
  for (int32_t i = 0; i < doc.SectionCount(); ++i) {
    const TSection& section = doc.Section(i);
    const TPageParams& page = section.PageParams;
    const std::string head = "section " + std::to_string(i) + " ";
    lines.push_back(head + "page " + std::to_string(page.PageWidth) + "x" + std::to_string(page.PageHeight) +
                    " orientation " + std::to_string(page.Orientation) + " margins " +
                    std::to_string(page.LeftMargin) + " " + std::to_string(page.RightMargin) + " " +
                    std::to_string(page.TopMargin) + " " + std::to_string(page.BottomMargin) + " header " +
                    std::to_string(page.HeaderDistance) + " footer " + std::to_string(page.FooterDistance) +
                    " mirror " + std::to_string(page.MirrorMargins) + " odd/even " +
                    std::to_string(page.DifferentOddEven) + " first page " +
                    std::to_string(page.DifferentFirstPage) + " no endnotes " +
                    std::to_string(page.SuppressEndnotes));
    const TColumnSettings& columns = section.Format;
    std::string widths;
    // Single widths are listed only for several columns of unequal width; in other cases stored
    // widths are ignored. The limit of MaxColumns bounds the access when the count is larger,
    // while the line below still shows the count as stored.
    if (columns.ColumnCount > 1 && !columns.EqualWidth) {
      for (int32_t c = 0; c < std::min(columns.ColumnCount, MaxColumns); ++c)
        widths += " " + std::to_string(columns.Columns.at(size_t(c)).Width) + "+" +
                  std::to_string(columns.Columns.at(size_t(c)).Spacing);
    }
    lines.push_back(head + "break " + std::to_string(columns.SectionBreakKind) + " columns " +
                    std::to_string(columns.ColumnCount) + " equal " + std::to_string(columns.EqualWidth) +
                    " spacing " + std::to_string(columns.Spacing) + " line between " +
                    std::to_string(columns.LineBetween) + widths);
    const auto notes = [](const TNoteOptions& o) {
      return std::to_string(o.Position) + "/" + std::to_string(o.NumberFormat) + "/" + std::to_string(o.StartNumber) +
             "/" + std::to_string(o.Restart);
    };
    lines.push_back(head + "page numbers " + std::to_string(section.PageNumberFormat) + " from " +
                    std::to_string(section.PageNumberStart) + " footnotes " + notes(section.Footnotes) +
                    " endnotes " + notes(section.Endnotes));
    std::string areas;
    // Empty slots are written as "none", so the position in the line tells the slot.
    for (int32_t slot = 0; slot < HeaderFooterSlot::Count; ++slot)
      areas += " " + numbers.Field(section.HeaderFooter.at(size_t(slot)));
    lines.push_back(head + "areas" + areas);
  }
}

void DescribeParagraphs(TDoc& doc, const TObjectNumbers& numbers, std::vector<std::string>& lines) {
  static const char* const storyNames[Story::Count] = {"main", "footnotes", "endnotes", "headers"};
  TParBuilder builder;
  for (int32_t story = 0; story < Story::Count; ++story) {
    lines.push_back(std::string(storyNames[story]) + ": " + std::to_string(doc.StoryCount(story)) + " paragraphs");
    // Header and footer paragraphs in the order of their areas (see TObjectNumbers).
    std::vector<std::pair<int32_t, int32_t>> order;
    // The area is carried from one paragraph to the next, because only the paragraph where an area
    // starts holds its start tag. Paragraphs before the first area keep -1. In the other stories
    // the inner loop never runs, so everything stays at -1.
    int32_t area = -1;
    for (int32_t i = 0; i < doc.StoryCount(story); ++i) {
      const TMemory& content = doc.Par(doc.StoryFirstPar(story) + i).Content();
      const uint8_t* d = content.Data();
      for (int32_t at = 0; story == Story::HeadersFooters && at + TagSize <= content.Count(); ++at) {
        if (d[at] != 0 || TagKind(d + at) != TagKinds::FieldStart) continue;
        const TField* field = TagObject<TField>(TagValue(d + at));
        if (field && field->Class == FieldClass::HeaderFooter) area = numbers.FieldNumber(field->TagRef());
        at += TagSize - 1;
      }
      order.emplace_back(area, i);
    }
    // Stability keeps the paragraphs of one area in sequence. If paragraphs 0 and 1 belong to area
    // 1 and paragraph 2 to area 0, the order becomes 2, 0, 1. With equal areas throughout, as in
    // the main story, nothing moves.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int32_t i = 0; i < doc.StoryCount(story); ++i) {
      TPar& par = doc.Par(doc.StoryFirstPar(story) + order[size_t(i)].second);
      // This changes the document's own paragraph and must come before its content is copied by
      // Renumbered, so that both documents are described from normalized content.
      NormalizeParContent(par);
      const std::string head = std::string(storyNames[story]) + " " + std::to_string(i) + " ";
      lines.push_back(head + "text: " + builder.Describe(numbers.Renumbered(par.Content())));
      lines.push_back(head + "format:" + ParFormatText(par.Format(), numbers));
    }
  }
}

void DescribeRows(const TObjectNumbers& numbers, std::vector<std::string>& lines) {
  lines.push_back("rows: " + std::to_string(numbers.Rows().size()));
  for (size_t r = 0; r < numbers.Rows().size(); ++r) {
    const TTableRow* row = TagObject<TTableRow>(numbers.Rows()[r]);
    const std::string head = "row " + std::to_string(r) + " ";
    // A reference without an object still gets its line, which keeps the numbers of the following
    // rows in step with the other document.
    if (!row) {
      lines.push_back(head + "missing");
      continue;
    }
    const TRowFormat& f = row->Format;
    lines.push_back(head + "keep " + std::to_string(f.KeepTogether) + " header " + std::to_string(f.HeaderRow) +
                    " align " + std::to_string(f.Alignment) + " left " + std::to_string(f.LeftEdge) + " height " +
                    std::to_string(f.Height) + " width " + std::to_string(f.PreferredWidth) + " margins " +
                    std::to_string(f.MarginLeft) + " " + std::to_string(f.MarginTop) + " " +
                    std::to_string(f.MarginRight) + " " + std::to_string(f.MarginBottom) + " shading " +
                    Colour(f.Shading) + " cells " + std::to_string(f.CellCount));
    // The row line shows CellCount as stored, while only the valid count decides how many cells
    // are read.
    for (int32_t c = 0; c < f.ValidCellCount(); ++c) {
      const TCellRecord& cell = f.Cells.at(size_t(c));
      std::string borders;
      for (const TBorderRecord& border : cell.Borders) borders += " " + BorderText(border);
      lines.push_back(head + "cell " + std::to_string(c) + " edge " + Number(cell.RightEdge) + " relative " +
                      std::to_string(cell.RelativeWidth) + " margins " + Number(cell.MarginLeft) + " " +
                      Number(cell.MarginTop) + " " + Number(cell.MarginRight) + " " + Number(cell.MarginBottom) +
                      " valign " + std::to_string(cell.VAlign) + " merge " + std::to_string(cell.VMergeFirst) +
                      std::to_string(cell.VMerged) + " shading " + Colour(cell.Shading) + " borders" + borders);
    }
  }
}

void DescribeFields(const TObjectNumbers& numbers, std::vector<std::string>& lines) {
  lines.push_back("fields: " + std::to_string(numbers.Fields().size()));
  for (size_t i = 0; i < numbers.Fields().size(); ++i) {
    // The order list holds references, and TagObject turns them back into objects; a null result
    // is reported as missing.
    const TField* field = TagObject<TField>(numbers.Fields()[i]);
    const std::string head = "field " + std::to_string(i) + " ";
    if (!field) {
      lines.push_back(head + "missing");
      continue;
    }
    // The links between a note reference and its text are written as field numbers, "none" for a
    // null link, so wrongly joined notes show even when the text is equal.
    lines.push_back(head + "class " + std::to_string(field->Class) + " type " + std::to_string(field->Type) +
                    " flags " + std::to_string(field->Flags) + " instruction " + Text(field->Instruction) +
                    " note type " + std::to_string(field->NoteType) + " mark \"" + field->MarkText + "\" note " +
                    numbers.Field(field->NoteText) + " reference " + numbers.Field(field->NoteRef));
  }
}

void DescribeObjects(const TObjectNumbers& numbers, std::vector<std::string>& lines) {
  lines.push_back("objects: " + std::to_string(numbers.Objects().size()));
  for (size_t i = 0; i < numbers.Objects().size(); ++i) {
    const TDocObject* object = TagObject<TDocObject>(numbers.Objects()[i]);
    const std::string head = "object " + std::to_string(i) + " ";
    if (!object) {
      lines.push_back(head + "missing");
      continue;
    }
    const TDocObjFormatParams& params = object->FormatParams();
    // Properties are written in stored order, so a different order counts as a difference.
    std::string props;
    for (const TShapeProperty& prop : params.Props())
      props += " " + std::to_string(prop.Number) + "=" + std::to_string(prop.Value);
    lines.push_back(head + "size " + std::to_string(params.Width) + "x" + std::to_string(params.Height) + " scale " +
                    std::to_string(params.HorzScale) + "/" + std::to_string(params.VertScale) + " fit " +
                    std::to_string(params.ZoomToFitPage) + "/" + std::to_string(params.FitScale) + " properties" +
                    props);
    const TDocObjectImage& image = object->Image();
    std::string data = "no file";
    if (image.HasFile()) {
      // A picture that cannot be read becomes part of the description, so the remaining lines are
      // still produced and two documents failing with the same message compare as equal.
      try {
        data = DataSummary(image.ReadFileData());
      } catch (const std::exception& e) {
        data = std::string("unreadable: ") + e.what();
      }
    }
    lines.push_back(head + "picture kind " + std::to_string(image.Kind()) + " metafile " +
                    std::to_string(image.IsWindowsMetafile()) + " data " + data);
    // Only OLE objects get this extra line, so an object that is a plain picture in the other
    // document shows up as a difference here.
    if (const auto* ole = dynamic_cast<const TDocOLEObject*>(object))
      lines.push_back(head + "object kind " + std::to_string(ole->ObjectKind()) + " class \"" + ole->ClassName() +
                      "\" name \"" + ole->ObjectName() + "\" data " + DataSummary(ole->Data()));
  }
}

}  // namespace

// The numbers are taken once, before anything is described, and shared by the functions below. The
// order of the calls decides which difference is met first: one in a style is reported ahead of
// one in the text that uses it.
std::vector<std::string> DescribeModel(TDoc& doc) {
  std::vector<std::string> lines;
  const TObjectNumbers numbers(doc);
  DescribeDocument(doc, lines);
  DescribeStyles(doc, numbers, lines);
  DescribeLists(doc, numbers, lines);
  DescribeSections(doc, numbers, lines);
  DescribeParagraphs(doc, numbers, lines);
  DescribeRows(numbers, lines);
  DescribeFields(numbers, lines);
  DescribeObjects(numbers, lines);
  return lines;
}

// Returns an empty string when both descriptions are equal. Both documents are fully described
// first, including the normalizing of their paragraphs.
std::string FirstModelDifference(TDoc& expected, TDoc& actual) {
  const std::vector<std::string> a = DescribeModel(expected);
  const std::vector<std::string> b = DescribeModel(actual);
  const size_t common = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < common && a[i] == b[i]) ++i;
  if (i == common && a.size() == b.size()) return {};
  std::string text;
  // The last equal line shows where in the document the difference lies; there is none when the
  // very first lines differ.
  if (i > 0) text += "  after:    " + a[i - 1] + "\n";
  text += "  expected: " + (i < a.size() ? a[i] : std::string("(end)")) + "\n";
  text += "  actual:   " + (i < b.size() ? b[i] : std::string("(end)")) + "\n";
  return text;
}

}  // namespace tessarin::test
