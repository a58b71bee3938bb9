/*
 * Writes the hyperlink-box text that describes how a document, header, footer, selection or caret
 * position is formatted. Build empties the old text and handles, then writes a prompt or result of
 * a running comparison, or collects ranges, has them analysed and lets Report append one category
 * after another. The analysis must come before Report, because the categories read the document's
 * Revealed tables and FAnalysis. Ranges shown in the text are stored in FHandles, and links carry
 * their numbers, so a link id and handle are good until the next Build. Which categories and lines
 * are unfolded comes from the per-document state, not from the text.
 */
#include "ui/controlboard/RevealReport.h"

#include <algorithm>
#include <map>

#include "controls/HyperBoxLayout.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableEditingSupport.h"
#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/FieldResults.h"
#include "document/model/TField.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "foundation/CodePages.h"
#include "foundation/FormatDescription.h"
#include "foundation/TFontManager.h"
#include "foundation/TLangManager.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "language/TSpellcheckManager.h"

namespace tessarin {

namespace {

constexpr int32_t WarningColor = 224;
// The report is built of single bytes, as the conversion of field names to code page 1252 shows,
// so a nonbreaking space is the one byte A0 and not a UTF-8 pair.
constexpr char NoBreakSpace = '\xA0';

// This array and the next three are indexed by FSubject, so their entries must keep the order of
// the RevealSubject values: document, header, footer, selection, caret.
const char* const SummaryTexts[] = {
    "\rThe document is formatted with ", "\rThe active header is formatted with ",
    "\rThe active footer is formatted with ", "\rThe selection is formatted with ",
    "\rThe text at current cursor position is formatted with "};
const char* const IncludesTexts[] = {"\rThe document includes:\r", "\rThe active header includes:\r",
                                     "\rThe active footer includes:\r", "\rThe selection includes:\r",
                                     "\rThe text at current cursor position includes:\r"};
const char* const SubjectNames[] = {"of the document", "of the active header", "of the active footer",
                                    "of the selection", "of the text at current cursor position"};
const char* const SubjectWords[] = {"The document", "The active header", "The active footer", "The selection",
                                    "The text at current cursor position"};
// Indexed by category number. Report writes 0 to 4 itself; 5 is nested in the objects category and
// 6 in the styles category, each with its own Heading call.
const char* const CategoryNames[] = {"Font formatting", "Paragraph formatting", "Styles", "Language",
                                     "Objects and special characters", "Fields", "Unused styles"};

// One kind of object. A Code of -1 marks a kind that is not looked up among the special characters
// but counted from the tables or fields of the analysis.
struct TSlot {
  const char* Caption;
  int32_t Code;
};
// The position in this table is also the offset of the link id from RevealLink::Objects: tables
// are 15, footnote references 16 and endnote references 17. Moving an entry changes what
// ObjectRanges returns for a link.
const TSlot Slots[RevealSlotCount] = {
    {"section breaks", PlainCode::SectionBreak}, {"column breaks", PlainCode::ColumnBreak},
    {"page breaks", PlainCode::PageBreak}, {"line breaks", PlainCode::LineBreak}, {"tab characters", PlainCode::Tab},
    {"nonbreaking spaces", PlainCode::NoBreakSpace}, {"nonbreaking hyphens", PlainCode::NonBreakingHyphen},
    {"long dashes", PlainCode::EmDash}, {"short dashes", PlainCode::EnDash}, {"Em spaces", PlainCode::EmSpace},
    {"En spaces", PlainCode::EnSpace}, {"thin spaces", PlainCode::QuarterEmSpace},
    {"optional hyphens", PlainCode::OptionalHyphen}, {"pictures", PlainCode::Picture},
    {"horizontal lines", HorizontalLineCode}, {"tables", -1}, {"footnote references", -1},
    {"endnote references", -1}, {"hyperlinks", -1}};

std::string Num(int32_t value) { return std::to_string(value); }

// "{1}{2}id:second{3}caption{1}", with the key between two {4} when there is one.
std::string Link2(int32_t id, int32_t second, const std::string& caption, const std::string& key = {}) {
  // The second number depends on the link: mostly a handle for Ranges(), but a style index for the
  // style links and a fragment number (1 or 2) for ComparisonApply.
  std::string s("\x01\x02");
  s += Num(id);
  s.push_back(':');
  s += Num(second);
  s.push_back('\x03');
  if (!key.empty()) {
    s.push_back('\x04');
    s += key;
    s.push_back('\x04');
  }
  s += caption;
  s.push_back('\x01');
  return s;
}

// Starts with a nonbreaking space so that the icon stays on the line of the text before it. Unlike
// Link2 it writes the \x04 pair even for an empty key. The caption is the glyph number between two
// \x12, so glyph 15 gives \x12, "15", \x12.
std::string Icon(int32_t id, int32_t second, int32_t glyph, const std::string& key = {}) {
  std::string s(1, NoBreakSpace);
  s += "\x01\x02" + Num(id) + ":" + Num(second) + "\x03\x04" + key + "\x04\x12" + Num(glyph) + "\x12\x01";
  return s;
}

// Writes the colour in decimal between two code bytes, so ('\x0E', 224) gives \x0E, "224", \x0E.
// Callers end the coloured stretch with the same code twice and no number between.
std::string Colour(char code, int32_t colour) {
  std::string s(1, code);
  s += Num(colour);
  s.push_back(code);
  return s;
}

std::string Fragments(const TCompoundFragment& ranges) { return ranges.Count() == 1 ? "fragment" : "fragments"; }

// A null pointer stands for a format with nothing set, so that just the other format contributes
// to the description.
std::string Describe(const TCharFormat* c, const TParFormat* p, int32_t flags) {
  return DescribeFormat(c ? *c : UndefCharFormat(), p ? *p : UndefParFormat(), ", ", flags);
}

std::string NoBreaks(std::string text) {
  std::replace(text.begin(), text.end(), ' ', NoBreakSpace);
  return text;
}

int32_t StripeColour(int32_t back, bool highContrast) {
  // A shade of a black or white background would hardly show, and the contrast themes want no
  // faint tones.
  if (highContrast) return 0x606060;
  // The shifts bind tighter than the masks, so each channel is isolated before scaling. The
  // division truncates: 255 * 97 / 100 is 247, which turns a white 0xFFFFFF into 0xF7F7F7.
  const int32_t r = (back >> 16 & 0xFF) * 97 / 100, g = (back >> 8 & 0xFF) * 97 / 100, b = (back & 0xFF) * 97 / 100;
  return r << 16 | g << 8 | b;
}

// Used as a sort key. The characters go through unsigned char because tolower is undefined for
// negative values, which bytes above 127 would be where char is signed.
std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
  return text;
}

// One row of a Revealed table. Ranges points into that table and is not owned, so an entry must
// not be kept beyond the next analysis.
struct TEntry {
  int32_t Index;
  int32_t Attribute;
  int32_t Value;
  TCompoundFragment* Ranges;
};

// Takes the rows of one set in table order, so callers can sort, filter and erase them without
// touching the table itself.
std::vector<TEntry> Entries(TDoc& doc, int32_t set) {
  std::vector<TEntry> entries;
  TRevealedFormatting& table = doc.Revealed(set);
  for (int32_t i = 0; i < table.Count(); ++i)
    entries.push_back({i, table.Attribute(i), table.Value(i), &table.Fragment(i)});
  return entries;
}

// A paragraph number outside the document gives style 0 instead of reading past the end.
int32_t StyleOfPar(const TDoc& doc, int32_t par) {
  if (par < 0 || par >= doc.ParCount()) return 0;
  return doc.Par(par).Format()[ParValue::Style];
}

// Empty when there is no font manager or the index is out of range; as a sort key this puts such
// entries first.
std::string FaceName(int32_t font) {
  if (!FontManagerExists() || font < 0 || font >= FontManager().FontCount()) return {};
  return FontManager().Font(font).GetFaceName(FontManager());
}

}  // namespace

// Marks each style found on a paragraph of the ranges, then lists those whose mark equals the
// flag. With styles 0, 1, 2 and paragraphs in 0 and 2, true lists 0 and 2 and false lists 1.
// Offsets inside the paragraphs play no part.
std::vector<std::pair<std::string, int32_t>> CollectStyleUsage(const TDoc& doc, const TCompoundFragment& ranges,
                                                               bool used) {
  std::vector<bool> marks(size_t(doc.Styles().Count()), false);
  for (int32_t i = ranges.Count() - 1; i >= 0; --i) {
    const TDocRange& r = ranges.GetRange(i);
    if (r.Finish.Par < r.Start.Par) continue;
    for (int32_t par = std::max(0, r.Start.Par); par <= std::min(r.Finish.Par, doc.ParCount() - 1); ++par) {
      // Row-end paragraphs don't count: a style set on nothing but such paragraphs is listed as
      // unused.
      if (IsRowEndPar(doc, par)) continue;
      const int32_t style = doc.Par(par).Format()[ParValue::Style];
      if (style >= 0 && style < int32_t(marks.size())) marks[size_t(style)] = true;
    }
  }
  std::vector<std::pair<std::string, int32_t>> list;
  for (int32_t s = doc.Styles().Count() - 1; s >= 0; --s)
    if (marks[size_t(s)] == used) list.emplace_back(doc.Styles().Style(s).Name, s);
  // The list was filled from the last style to the first and the sort is stable, so of two names
  // that differ just in case the higher index comes first.
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return LowerCase(a.first) < LowerCase(b.first); });
  return list;
}

// Lists the styles that no paragraph has and that no used style derives from. If a style "Base" is
// on no paragraph but its derived style "Child" is, "Base" is left out, since "Child" still builds
// on it.
std::vector<std::pair<std::string, int32_t>> CollectUnusedStyles(const TDoc& doc) {
  TFragmentPtr all = NewCompoundFragment();
  all->SetRange(0, 0, doc.ParCount() - 1, 0);
  auto unused = CollectStyleUsage(doc, *all, false);
  // Derived styles are looked up in this untouched copy, because the list itself shrinks in the
  // loop and an erased style would then pass for a used one.
  const auto allUnused = unused;
  // Goes backwards so that an erase doesn't shift the entries still to be visited.
  for (int32_t i = int32_t(unused.size()) - 1; i >= 0; --i) {
    std::vector<int32_t> derived;
    doc.Styles().GetDerivedStyles(unused[size_t(i)].second, derived, true);
    const bool anyUsed = std::any_of(derived.begin(), derived.end(), [&](int32_t d) {
      return !std::any_of(allUnused.begin(), allUnused.end(), [&](const auto& e) { return e.second == d; });
    });
    if (anyUsed) unused.erase(unused.begin() + i);
  }
  return unused;
}

// Expects a format gathered from ranges, where UndefValue means that the value differs within
// them. Character style and language are passed over, as in the comparison, which doesn't compare
// them.
bool HasMixedCharValue(const TCharFormat& format) {
  for (int32_t k = 0; k < CharValue::Count; ++k)
    if (k != CharValue::CharStyle && k != CharValue::Language && format[k] == UndefValue) return true;
  return false;
}

// Stops before AutoList: the values from there on are the ones Comparison blanks, so a difference
// in them doesn't count as mixed formatting.
bool HasMixedParValue(const TParFormat& format) {
  for (int32_t k = 0; k < ParValue::AutoList; ++k)
    if (format[k] == UndefValue) return true;
  return false;
}

// For the whole document the edited header or footer decides. It is found by comparing its pointer
// with each slot of each section, and the slot tells header from footer. Without the
// whole-document option it is the selection if there is one, otherwise the caret.
int32_t GetRevealSubject(const TDoc& doc, bool wholeDocument) {
  if (wholeDocument) {
    TField* area = doc.EditedHeaderFooter();
    if (!area) return RevealSubject::Document;
    for (int32_t s = 0; s < doc.SectionCount(); ++s)
      for (int32_t slot = 0; slot < HeaderFooterSlot::Count; ++slot)
        if (doc.Section(s).HeaderFooter[size_t(slot)] == area)
          return IsHeaderSlot(slot) ? RevealSubject::ActiveHeader : RevealSubject::ActiveFooter;
    // An edited area that no section slot holds is reported as a footer.
    return RevealSubject::ActiveFooter;
  }
  return HasSelection(doc) ? RevealSubject::Selection : RevealSubject::Caret;
}

// The first test relies on document, header and footer being the lowest subject values; these
// three use the story being edited.
void GetRevealRanges(TDoc& doc, int32_t subject, TCompoundFragment& ranges) {
  if (subject <= RevealSubject::ActiveFooter) {
    GetStoryRanges(doc, ranges);
  } else if (subject == RevealSubject::Selection) {
    ranges.Assign(doc.Selection());
  } else {
    // The caret stands for the characters on both sides of it. In a paragraph of length 10, offset
    // 5 gives 4 to 6, offset 0 gives 0 to 1 and offset 10 gives 9 to 10. The clamp needs a
    // document with at least one paragraph.
    const TDocPos caret = doc.Caret();
    const int32_t par = std::clamp(caret.Par, 0, doc.ParCount() - 1);
    const int32_t start = std::max(0, caret.Offset - 1);
    const int32_t finish = std::min(caret.Offset + 1, std::max(doc.Par(par).Length(), 1));
    ranges.SetRange(par, start, par, std::max(finish, caret.Offset == 0 ? 1 : finish));
  }
}

// Handles count from 1, so 0 can stand for "no ranges". Zero and unknown numbers give null, which
// callers must check. The pointer belongs to the report and dies with the next Build.
const TCompoundFragment* TRevealReport::Ranges(int32_t handle) const {
  if (handle <= 0 || handle > int32_t(FHandles.size())) return nullptr;
  return FHandles[size_t(handle - 1)].get();
}

// Stores the ranges in a fragment of the report's own, so that links don't point into the Revealed
// tables. Every call makes a new handle, even for ranges that already have one.
int32_t TRevealReport::Handle(const TCompoundFragment& ranges) {
  TFragmentPtr copy = NewCompoundFragment();
  copy->Assign(ranges);
  FHandles.push_back(std::move(copy));
  return int32_t(FHandles.size());
}

// The form for a single range of a larger fragment, as ExpandIcon needs for its numbered lines.
int32_t TRevealReport::Handle(const TDocRange& range) {
  TFragmentPtr copy = NewCompoundFragment();
  copy->SetRange(range.Start.Par, range.Start.Offset, range.Finish.Par, range.Finish.Offset);
  FHandles.push_back(std::move(copy));
  return int32_t(FHandles.size());
}

// The keys live in the document's state and are compared as whole strings, so a line stays
// unfolded across Builds as long as its key is built the same way.
bool TRevealReport::Expanded(const std::string& key) const {
  return FState && std::find(FState->ExpandedKeys.begin(), FState->ExpandedKeys.end(), key) != FState->ExpandedKeys.end();
}

// Empty for an index outside the style list; Comparison leaves the style phrase out when it gets
// an empty name.
std::string TRevealReport::StyleName(TDoc& doc, int32_t style) const {
  if (style < 0 || style >= doc.Styles().Count()) return {};
  return doc.Styles().Style(style).Name;
}

// Returns a coloured remark, with a leading space, when the format names a registered font that is
// not available; otherwise an empty string that callers can append as it is.
std::string TRevealReport::FontNote(const TCharFormat& format) const {
  const int32_t font = format[CharValue::Font];
  if (font == UndefValue || !FontManagerExists() || font < 0 || font >= FontManager().FontCount()) return {};
  const TRegFont& entry = FontManager().Font(font);
  if (entry.Available) return {};
  // If the font is the one value set, the description just before the note already names it and
  // the short remark is enough. With other values beside it, the remark has to repeat the font's
  // name.
  TCharFormat rest = format;
  rest[CharValue::Font] = UndefValue;
  if (IsCharFormatUnset(rest)) return " " + Colour('\x0E', WarningColor) + "(unavailable on this system)\x0E\x0E";
  return " " + Colour('\x0E', WarningColor) + "(the \"" + entry.Name + "\" font is unavailable on this system)\x0E\x0E";
}

// The reverse of the link ids that ObjectsCategory writes. Objects + 0 to 15 are slots, Objects +
// 16 and 17 are note references of type 0 and 1, and any other id is taken as RevealLink::Fields
// plus a field type. If nothing matches, the output stays cleared.
void TRevealReport::ObjectRanges(TDoc& doc, int32_t linkId, TCompoundFragment& out) const {
  out.Clear();
  bool first = true;
  // The first match replaces the content of the cleared fragment and later ones go to the end,
  // which keeps the order of FAnalysis.Fields.
  const auto add = [&](const TDocRange& range) {
    if (first) out.SetRange(range.Start.Par, range.Start.Offset, range.Finish.Par, range.Finish.Offset);
    else out.Insert(out.Count(), range);
    first = false;
  };
  if (linkId >= RevealLink::Objects && linkId <= RevealLink::Objects + 15) {
    if (const auto& slot = FSlots[size_t(linkId - RevealLink::Objects)]) out.Assign(*slot);
    return;
  }
  for (TField* field : FAnalysis.Fields) {
    bool take = false;
    if (linkId == RevealLink::Objects + 16 || linkId == RevealLink::Objects + 17)
      take = field->Class == FieldClass::NoteReference && field->NoteType == linkId - RevealLink::Objects - 16;
    else
      take = field->Class == FieldClass::Field && field->Type == linkId - RevealLink::Fields;
    TDocRange range;
    if (take && doc.FieldIndex().GetFieldRange(*field, range)) add(range);
  }
}

// A comparison has precedence over the normal report: state 1 asks for the first fragment, 2 for
// the second and 3 shows the result. Fragment1 must be set in state 2 and both fragments in state
// 3, since they are dereferenced unchecked. The state must outlive the report's use of it, because
// just its address is kept.
std::string TRevealReport::Build(TDoc& doc, int32_t subject, const TRevealSettings& settings, TRevealDocState& state) {
  FText.clear();
  FHandles.clear();
  FSettings = settings;
  FState = &state;
  FSubject = subject;
  FSelection = HasSelection(doc);
  if (state.Comparison == 1 || state.Comparison == 2) {
    if (state.Comparison == 1) {
      // The literal is split after \x0C because a hex escape takes every hex digit that follows,
      // and the "f" of "first" is one. The same holds before "Cancel".
      FText += "\rPlease select the \x0C" "first fragment\x0C in the document whose formatting you would like to compare, then click the \x0COK\x0C button below.";
    } else {
      FText += "\rThe " + Link2(RevealLink::Select, Handle(*state.Fragment1), "first selection fragment") +
               " has been recorded.\r\rPlease select the \x0Csecond fragment\x0C in the document whose formatting you would "
               "like to compare to the previously selected fragment, then click the \x0COK\x0C button below.";
    }
    FText += "\r\rOr click the \x0C" "Cancel\x0C button below to cancel comparing formatting.\r\r\r\x16\r\x0C";
    // OK becomes a link when there is a selection with more than row ends in it. Otherwise the
    // same caption is written without a link, so the button keeps its place but can't be clicked.
    if (FSelection && !SelectionHasOnlyRowEnds(doc)) FText += MakeHyperBoxLink(RevealLink::ComparisonOk, "[    OK    ]");
    else FText += "\x0F[    OK    ]\x0F";
    FText += "       " + MakeHyperBoxLink(RevealLink::ComparisonEnd, "[  Cancel  ]") + "\x16\x0C\r\r";
    return FText;
  }
  if (state.Comparison == 3) {
    Comparison(doc, state);
    return FText;
  }
  // A selection of nothing but row ends ends here, before any analysis. With the whole-document
  // option the selection doesn't matter and the report goes on.
  if (!settings.WholeDocument && FSelection && SelectionHasOnlyRowEnds(doc)) {
    FText = "\x0FThe formatting information is unavailable because the selected fragment in the active document "
            "contains only \"end of row\" characters.";
    return FText;
  }
  GetRevealRanges(doc, subject, *FAnalysed);
  // The setting goes into the analysis as well as the text, so the Revealed tables differ between
  // the two modes and a change of the option needs a new Build.
  CollectSimilarFormatting(doc, *FAnalysed, settings.DirectOnly, FAnalysis);
  FText += "\r" + MakeHyperBoxLink(RevealLink::DirectOnlyOption, settings.DirectOnly ? "\x09" : "\x08") +
           "Report only direct formatting (i.e. the formatting that doesn't match the formatting of the "
           "corresponding paragraph styles)";
  Report(doc);
  return FText;
}

// Reads the common format of each fragment into FComparedChar and FComparedPar, blanks what isn't
// compared, and reports per fragment what the other doesn't share.
void TRevealReport::Comparison(TDoc& doc, TRevealDocState& state) {
  const TCompoundFragment* fragments[2] = {state.Fragment1.get(), state.Fragment2.get()};
  int32_t handles[2];
  for (size_t i = 0; i < 2; ++i) {
    TDocRange unused;
    FComparedChar[i] = GetCharFormatOfRange(doc, fragments[i], unused);
    FComparedPar[i] = GetParFormatOfRange(doc, fragments[i], unused);
    // Character style, language and the paragraph values from AutoList on are made undefined on
    // both sides, so they neither count as a difference nor appear in a description.
    FComparedChar[i][CharValue::CharStyle] = UndefValue;
    FComparedChar[i][CharValue::Language] = UndefValue;
    for (int32_t k = ParValue::AutoList; k < ParValue::Count; ++k) FComparedPar[i][k] = UndefValue;
    handles[i] = Handle(*fragments[i]);
  }
  if (SameCharFormat(FComparedChar[0], FComparedChar[1]) && SameParFormat(FComparedPar[0], FComparedPar[1])) {
    FText += "\rThe selected " + Link2(RevealLink::Select, handles[0], "fragment\xA0\x0C#1\x0C") + " and " +
             Link2(RevealLink::Select, handles[1], "fragment\xA0\x0C#2\x0C") + " are identically formatted.";
  } else {
    FText += "\r\x0C" "Formatting differences:\x0C";
    for (size_t i = 0; i < 2; ++i) {
      const size_t j = 1 - i;
      // Works on copies, so FComparedChar and FComparedPar keep the full formats. If fragment 1 is
      // bold in 12 point and fragment 2 is not bold in 12 point, the shared size drops out and
      // each side keeps just its bold value.
      TCharFormat c = FComparedChar[i];
      ClearSameCharValues(c, FComparedChar[j]);
      TParFormat p = FComparedPar[i];
      ClearSameParValues(p, FComparedPar[j]);
      const std::string t1 = Describe(&c, nullptr, 14);
      const std::string t2 = Describe(nullptr, &p, 14);
      // The style is a bare index in the paragraph format, so its name is looked up here and
      // written as a phrase of its own.
      const std::string t3 = p[ParValue::Style] == UndefValue ? std::string() : StyleName(doc, p[ParValue::Style]);
      // One side can be left with nothing to say, for example when the differing value is mixed
      // within this fragment and so undefined here.
      if (t1.empty() && t2.empty() && t3.empty()) continue;
      FText += "\r\rThe " + Link2(RevealLink::Select, handles[i], "fragment \x0C#" + Num(int32_t(i + 1)) + "\x0C") +
               " is formatted with ";
      if (!t1.empty()) FText += Link2(RevealLink::FontLine, handles[i], t1);
      if (!t2.empty()) FText += (t1.empty() ? "" : ", ") + Link2(RevealLink::ParLine, handles[i], t2);
      if (!t3.empty())
        FText += (t1.empty() && t2.empty() ? "" : ", ") + Link2(RevealLink::ChooseStyle, handles[i], "the \"" + t3 + "\" style");
      // The link carries the number of the fragment the formatting comes from, while the caption
      // names the target: below fragment #1 it carries 1 and reads "to the fragment #2".
      FText += ".\x15\r\r" +
               Link2(RevealLink::ComparisonApply, int32_t(i + 1),
                     "\x0C" "Apply the above formatting to the fragment #" + Num(int32_t(j + 1)) + ".\x0C") +
               "\x15";
    }
  }
  bool mixed[2];
  for (size_t i = 0; i < 2; ++i) {
    TDocRange unused;
    mixed[i] = HasMixedCharValue(GetCharFormatOfRange(doc, fragments[i], unused)) ||
               HasMixedParValue(GetParFormatOfRange(doc, fragments[i], unused));
  }
  if (mixed[0] && mixed[1]) {
    FText += "\r\rNote that both selected fragments include differently formatted subfragments.";
  } else if (mixed[0] || mixed[1]) {
    const size_t i = mixed[0] ? 0 : 1;
    FText += "\r\rNote that the selected " +
             Link2(RevealLink::Select, handles[i], "fragment\xA0\x0C#" + Num(int32_t(i + 1)) + "\x0C") +
             " includes differently formatted subfragments.";
  }
  FText += "\x16\r\r\r\r\x0C" + MakeHyperBoxLink(RevealLink::ComparisonEnd, "[  Close  ]") + "\x0C\x16\r\r";
}

// Both the fold glyph and the name carry the category number, so a click on either reaches the
// same link. The colon is added when the category is unfolded and its content follows.
void TRevealReport::Heading(int32_t category) {
  FText += MakeHyperBoxLink(category, Unfolded(category) ? "\x06" : "\x07");
  FText += "\x0C\x05\x02" + Num(category) + "\x03" + CategoryNames[category] + (Unfolded(category) ? ":" : "") +
           "\x0C\x05";
}

// Prepares what the categories share, namely FAnalysedText, the throughout values and FUsedStyles,
// and then writes the categories in order.
void TRevealReport::Report(TDoc& doc) {
  // The analysis leaves the paragraph marks out of the character values: a value holds
  // throughout when it covers the text of the ranges up to their last mark.
  FAnalysedText->Assign(*FAnalysed);
  for (int32_t i = 0; i < FAnalysedText->Count(); ++i) {
    TDocRange& r = FAnalysedText->GetRange(i);
    if (r.Finish.Par < 0 || r.Finish.Par >= doc.ParCount()) continue;
    const TPar& last = doc.Par(r.Finish.Par);
    const int32_t length = last.Length();
    // In a paragraph of length 4 whose last character is the mark, a range 0 to 4 becomes 0 to 3.
    // The last condition leaves a range 3 to 4 alone: it holds nothing but the mark and would
    // become empty.
    if (length > 0 && r.Finish.Offset >= length - 1 && last.Plain().Data()[length - 1] == PlainCode::ParEnd &&
        (r.Finish.Par > r.Start.Par || r.Start.Offset < length - 1))
      r.Finish.Offset = length - 1;
  }
  FThroughoutChar = UndefCharFormat();
  FThroughoutPar = UndefParFormat();
  for (const TEntry& e : Entries(doc, RevealSet::Char))
    if (FragmentsEqual(doc, *e.Ranges, *FAnalysedText)) FThroughoutChar[e.Attribute] = e.Value;
  // When the left indent or the line spacing holds throughout, its companion value, the first
  // indent or the spacing multiple, is taken from the first paragraph of the entry, so that the
  // two are described together.
  for (const TEntry& e : Entries(doc, RevealSet::Par)) {
    if (!FragmentsEqual(doc, *e.Ranges, *FAnalysedText)) continue;
    FThroughoutPar[e.Attribute] = e.Value;
    const int32_t par = e.Ranges->GetRange(0).Start.Par;
    if (e.Attribute == ParValue::LeftIndent) FThroughoutPar[ParValue::FirstIndent] = doc.Par(par).Format()[0];
    if (e.Attribute == ParValue::LineSpacing) FThroughoutPar[ParValue::LineSpacingMultiple] = doc.Par(par).Format()[3];
  }
  FUsedStyles = CollectStyleUsage(doc, *FAnalysed, true);
  for (int32_t category = 0; category <= 4; ++category) {
    FText += "\r\r\x11\r";
    Heading(category);
    // A folded category writes its heading and nothing else, so its content isn't collected
    // either.
    if (!Unfolded(category)) continue;
    FText += "\r";
    if (category <= 1) FormatCategory(doc, category);
    else if (category == 2) StylesCategory(doc);
    else if (category == 3) LanguageCategory(doc);
    else ObjectsCategory(doc);
  }
  FText += "\r\r";
}

// Appends the fold icon of a line and, if its key is expanded, one numbered line per range. A
// single range gets nothing, since the line's own link already selects it. Three ranges give #1 to
// #3, each with a handle of its own. An icon id of 0 means that this icon is left out.
void TRevealReport::ExpandIcon(const TCompoundFragment& ranges, const std::string& key, int32_t rangeIcon,
                               int32_t rangeGlyph, int32_t removeIcon) {
  if (ranges.Count() <= 1) return;
  const bool expanded = Expanded(key);
  FText += expanded ? Icon(RevealLink::Collapse, 0, 20, key) : Icon(RevealLink::Expand, 0, 19, key);
  if (!expanded) return;
  FText += ":\r";
  for (int32_t j = 0; j < ranges.Count(); ++j) {
    const int32_t handle = Handle(ranges.GetRange(j));
    FText += "\r      " + Link2(RevealLink::SelectRange, handle, "#\x0C" + Num(j + 1) + "\x0C");
    if (rangeIcon) FText += Icon(rangeIcon, handle, rangeGlyph);
    if (removeIcon) FText += Icon(removeIcon, handle, 15);
  }
}

// Categories 0 and 1 share their shape: groups per paragraph style (direct formatting only) or
// one group, lines of entries with the same ranges, and the throughout summary above them.
void TRevealReport::FormatCategory(TDoc& doc, int32_t set) {
  // The parameter is both the category number from Report and the index of the Revealed set, so
  // categories 0 and 1 must keep matching RevealSet::Char and RevealSet::Par.
  const bool font = set == RevealSet::Char;
  const bool directOnly = FSettings.DirectOnly;
  // False just at the caret, where there are no fragments worth counting or selecting and the
  // wording is shorter.
  const bool wide = FSettings.WholeDocument || FSelection;
  bool summary = false;
  if (!directOnly) {
    if (font) {
      // Values equal to the default are dropped to keep the summary short, but the loop starts at
      // 2, so values 0 and 1 are named even when they are defaults. The language has its own
      // category.
      TCharFormat s = FThroughoutChar;
      for (int32_t k = 2; k < CharValue::Count; ++k)
        if (s[k] == DefCharFormat()[k]) s[k] = UndefValue;
      s[CharValue::Language] = UndefValue;
      if (!IsCharFormatUnset(s)) {
        FText += SummaryTexts[FSubject] + MakeHyperBoxLink(RevealLink::FontSummary, Describe(&s, nullptr, 12)) +
                 FontNote(s) + ".";
        summary = true;
      }
    } else {
      // Alignment and both line spacing values are put back after the defaults were cleared, so
      // they are named even when they are defaults. The style has its own category.
      TParFormat s = FThroughoutPar;
      ClearSameParValues(s, DefParFormat());
      s[ParValue::Alignment] = FThroughoutPar[ParValue::Alignment];
      s[ParValue::LineSpacing] = FThroughoutPar[ParValue::LineSpacing];
      s[ParValue::LineSpacingMultiple] = FThroughoutPar[ParValue::LineSpacingMultiple];
      s[ParValue::Style] = UndefValue;
      const std::string d = Describe(nullptr, &s, 12);
      if (!d.empty()) {
        FText += SummaryTexts[FSubject] + MakeHyperBoxLink(RevealLink::ParSummary, d) + ".";
        summary = true;
      }
    }
  }
  const int32_t skipped = font ? int32_t(CharValue::Language) : int32_t(ParValue::Style);
  // The full report uses one nameless group with style -1, an index that fails the range check
  // below, so no style format is loaded for it.
  std::vector<std::pair<std::string, int32_t>> groups =
      directOnly ? FUsedStyles : std::vector<std::pair<std::string, int32_t>>{{std::string(), -1}};
  const std::vector<TEntry> all = Entries(doc, set);
  const std::vector<TEntry> styleEntries = Entries(doc, RevealSet::Par);
  bool anyShown = false;
  bool earlier = false;
  const int32_t stripe = StripeColour(FSettings.BackColor, FSettings.HighContrast);
  for (const auto& [styleName, style] : groups) {
    std::vector<TEntry> entries;
    for (const TEntry& e : all) {
      if (e.Attribute == skipped) continue;
      if (directOnly) {
        // An entry belongs to the style of the paragraph where its first range ends. If that is a
        // row-end paragraph, the one before it is asked instead.
        int32_t par = e.Ranges->GetRange(0).Finish.Par;
        if (IsRowEndPar(doc, par) && par > 0) --par;
        if (StyleOfPar(doc, par) != style) continue;
      } else if (FragmentsEqual(doc, *e.Ranges, *FAnalysedText)) {
        continue;
      }
      entries.push_back(e);
    }
    // Puts the values of one attribute next to each other, which the bands below depend on. Fonts
    // go by face name regardless of case, because their index says nothing to a reader.
    std::stable_sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
      if (a.Attribute != b.Attribute) return a.Attribute < b.Attribute;
      if (font && a.Attribute == CharValue::Font) return LowerCase(FaceName(a.Value)) < LowerCase(FaceName(b.Value));
      return a.Value < b.Value;
    });
    if (entries.empty()) continue;
    if (summary) FText += "\r";
    TCharFormat styleChar = UndefCharFormat();
    TParFormat stylePar = UndefParFormat();
    if (style >= 0 && style < doc.Styles().Count()) doc.Styles().Style(style).GetEffectiveFormat(&styleChar, &stylePar, 4);
    if (directOnly && wide) {
      if (earlier) FText += "\r";
      // Becomes the ranges of all analysed paragraphs with this style, or stays null if the table
      // has no entry for it; the handle below is then 0, for which Ranges() returns null.
      const TCompoundFragment* w = nullptr;
      for (const TEntry& e : styleEntries)
        if (e.Attribute == ParValue::Style && e.Value == style) w = e.Ranges;
      TCharFormat ec = UndefCharFormat();
      TParFormat ep = UndefParFormat();
      bool entire = false;
      if (w) {
        // Moves the entries that cover exactly the style's paragraphs into ec or ep. If three
        // paragraphs have the style, all are bold and one is partly italic, bold goes to the
        // "entirely formatted" text and italic stays in the list.
        for (auto it = entries.begin(); it != entries.end();) {
          if (it->Ranges->SameRanges(*w)) {
            if (font) ec[it->Attribute] = it->Value;
            else ep[it->Attribute] = it->Value;
            entire = true;
            it = entries.erase(it);
          } else {
            ++it;
          }
        }
      }
      const int32_t wHandle = w ? Handle(*w) : 0;
      const int32_t headingLink = font ? RevealLink::FontGroupStyle : RevealLink::ParGroupStyle;
      FText += "\r" + Colour('\x10', stripe) + "\rThe \x0C" + Link2(headingLink, style, styleName) + "\x0C " +
               Link2(RevealLink::SelectGroup, wHandle, "paragraphs");
      if (!entire) {
        FText += " include fragments with direct formatting:\r\r" + Colour('\x10', FSettings.BackColor) + "\x14";
      } else {
        std::string d;
        if (font) {
          d = Describe(&ec, nullptr, 14);
        } else {
          // The companion values 0 and 3 are filled in from the first paragraph when 1 and 2 are
          // set. This must come before the comparison with the style, which then drops those that
          // equal the style's own.
          const int32_t first = w->GetRange(0).Start.Par;
          if (ep[1] != UndefValue) ep[0] = doc.Par(first).Format()[0];
          if (ep[2] != UndefValue) ep[3] = doc.Par(first).Format()[3];
          ClearSameParValues(ep, stylePar);
          d = Describe(nullptr, &ep, 14);
        }
        FText += " are " + Colour('\x0E', WarningColor) + "entirely formatted\x0E\x0E with the following direct formatting:\r\r" +
                 Colour('\x10', FSettings.BackColor) + "\x14\r" +
                 Link2(font ? RevealLink::FontGroup : RevealLink::ParGroup, wHandle, d) + (font ? FontNote(ec) : "") +
                 Icon(font ? RevealLink::RemoveFont : RevealLink::RemovePar, wHandle, 15) +
                 Icon(font ? RevealLink::IncludeFont : RevealLink::IncludePar, wHandle, 18) + "\x14";
        if (!entries.empty())
          FText += "\r\rThe \x0C" + styleName + "\x0C paragraphs are also partially formatted with the following direct formatting:\r\x14";
        else
          FText += "\x14";  // the closing indent below pairs with this opening one
      }
    } else if (directOnly) {
      FText += "\rThere is the following direct formatting at current cursor position:\r\r";
    } else {
      FText += IncludesTexts[FSubject];
    }
    earlier = true;
    int32_t lines = 0;
    int32_t previousAttribute = -1;
    // Counts changes of attribute in the full report. The first attribute keeps the page colour,
    // the second gets the stripe, the third the page colour again, and so on.
    int32_t bands = 0;
    std::vector<bool> used(entries.size(), false);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (used[i]) continue;
      used[i] = true;
      std::vector<const TEntry*> line{&entries[i]};
      const TCompoundFragment& f = *entries[i].Ranges;
      // In the direct-only report, values with the same ranges share one line: bold and italic on
      // the same two fragments read as one description. The full report keeps one line per value,
      // because its bands follow the attributes.
      if (directOnly)
        for (size_t k = i + 1; k < entries.size(); ++k)
          if (!used[k] && entries[k].Ranges->SameRanges(f)) {
            used[k] = true;
            line.push_back(&entries[k]);
          }
      if (lines > 0) {
        if (directOnly || entries[i].Attribute == previousAttribute) {
          FText += "\r";
        } else {
          ++bands;
          FText += "\r\r" + Colour('\x10', bands % 2 == 1 ? stripe : FSettings.BackColor);
        }
      }
      previousAttribute = entries[i].Attribute;
      std::string d;
      std::string note;
      if (font) {
        TCharFormat v = UndefCharFormat();
        // Each entry of the line sets its attribute in an otherwise undefined format, so Describe
        // names just these values.
        for (const TEntry* e : line) v[e->Attribute] = e->Value;
        d = Describe(&v, nullptr, 14);
        note = FontNote(v);
      } else {
        TParFormat v = UndefParFormat();
        for (const TEntry* e : line) v[e->Attribute] = e->Value;
        const int32_t first = f.GetRange(0).Start.Par;
        if (v[1] != UndefValue) v[0] = doc.Par(first).Format()[0];
        if (v[2] != UndefValue) v[3] = doc.Par(first).Format()[3];
        if (directOnly) ClearSameParValues(v, stylePar);
        d = Describe(nullptr, &v, 14);
      }
      // The key is made of the description and the style name and not of the handle, because
      // handles are numbered anew by each Build and an unfolded line would otherwise lose its
      // state on a refresh.
      const std::string key = std::string(font ? "font/" : "par/") + d + "/" + styleName;
      const int32_t handle = Handle(f);
      if (!directOnly || wide) {
        FText += "\r" + Link2(RevealLink::Select, handle, "\x0C" + Num(f.Count()) + "\x0C " + Fragments(f), key) +
                 " formatted with " + Link2(font ? RevealLink::FontLine : RevealLink::ParLine, handle, d) + note;
      } else {
        FText += d + note + ".";
      }
      // At the caret, direct font formatting gets no remove or include icons, but paragraph
      // formatting does, as it belongs to the whole paragraph.
      if (directOnly && (wide || !font)) {
        FText += Icon(font ? RevealLink::RemoveFont : RevealLink::RemovePar, handle, 15) +
                 Icon(font ? RevealLink::IncludeFont : RevealLink::IncludePar, handle, 18);
      }
      const bool removeOnRanges = font ? directOnly && wide : directOnly;
      ExpandIcon(f, key, font ? RevealLink::FontOfRange : RevealLink::ParOfRange, 16,
                 removeOnRanges ? (font ? RevealLink::RemoveFontOfRange : RevealLink::RemoveParOfRange) : 0);
      ++lines;
    }
    if (directOnly && wide && lines > 0) FText += "\x14";
    anyShown = true;
  }
  if (directOnly && !anyShown) {
    FText += font ? "\x0F\rNo direct font formatting. The font formatting " : "\x0F\rNo direct paragraph formatting. The paragraph formatting ";
    FText += std::string(SubjectNames[FSubject]) + " completely corresponds to the " + (font ? "font" : "paragraph") +
             " formatting of the associated paragraph style(s).\x0F";
  }
  // Ends the background colour set for the groups and bands, so it doesn't run on into the next
  // category.
  FText += "\x10\x10";
}

void TRevealReport::StylesCategory(TDoc& doc) {
  if (FSettings.WholeDocument || FSelection) {
    FText += IncludesTexts[FSubject];
    const std::vector<TEntry> entries = Entries(doc, RevealSet::Par);
    bool first = true;
    // Goes through FUsedStyles and not the table, so the lines come in order of name. A style for
    // which the table has no ranges is passed over.
    for (const auto& [name, style] : FUsedStyles) {
      const TCompoundFragment* f = nullptr;
      for (const TEntry& e : entries)
        if (e.Attribute == ParValue::Style && e.Value == style) f = e.Ranges;
      if (!f) continue;
      if (!first) FText += "\r";
      first = false;
      // Uses the index and not the name, so the line stays unfolded when the style is renamed.
      const std::string key = "style/" + Num(style);
      const int32_t handle = Handle(*f);
      FText += "\r" + Link2(RevealLink::Select, handle, "\x0C" + Num(f->Count()) + "\x0C " + Fragments(*f), key) +
               " formatted with the " + Link2(RevealLink::ChooseStyle, handle, "\x0C" + name + "\x0C") + " style";
      ExpandIcon(*f, key, RevealLink::ChooseStyleOfRange, 16, 0);
    }
  } else {
    // At the caret the link carries the style index itself, not a handle.
    const int32_t style = doc.CurParFormat()[ParValue::Style];
    FText += "\rThe text at the current cursor position is formatted with the \x0C" +
             Link2(RevealLink::CaretStyle, style, StyleName(doc, style)) + "\x0C style.";
  }
  // Collected from the whole of the current story even when the report is about a selection, and
  // kept in a member beside the text that lists it.
  FUnusedStyles = CollectUnusedStyles(doc);
  if (FUnusedStyles.empty()) return;
  FText += "\r\r   ";
  Heading(6);
  if (!Unfolded(6)) return;
  FText += "\r\x15";
  for (const auto& [name, style] : FUnusedStyles) {
    FText += "\r\x0C" + Link2(RevealLink::UnusedStyle, style, name) + "\x0C";
    // Style 0 is the default style and can't be deleted, so it gets no icon.
    if (style > 0) FText += Icon(RevealLink::DeleteStyle, style, 17);
  }
  // If style 0 is the one unused style, there is nothing to delete and the link for deleting them
  // all is left out.
  if (FUnusedStyles.size() == 1 && FUnusedStyles[0].second == 0) {
    FText += "\x15";
    return;
  }
  FText += "\r\r" + MakeHyperBoxLink(RevealLink::DeleteUnusedStyles, "Delete all unused styles") + "\x15";
}

// Puts glyph 14 and a nonbreaking space before a language that the spellchecker supports. The test
// for a positive number comes first, because a negative one would turn into a huge value in the
// unsigned conversion. The literal is split so that the digits 14 don't become part of the hex
// escape.
std::string SpellcheckerGlyph(int32_t language) {
  const bool served = language > 0 && SpellcheckManagerExists() &&
                      GetSpellcheckManager().IsLanguageSupported(uint32_t(language));
  return served ? "\x12" "14\x12\xA0" : "";
}

void TRevealReport::LanguageCategory(TDoc& doc) {
  // Without a language manager the number stands in for the name. Nonbreaking spaces keep a name
  // of several words on one line.
  const auto languageName = [](int32_t language) {
    return NoBreaks(LangManagerExists() ? GetLangManager().GetLanguageName(language) : Num(language));
  };
  const int32_t whole = FThroughoutChar[CharValue::Language];
  // One language throughout needs just a sentence, and its link carries no handle because it
  // concerns everything that was analysed.
  if (whole != UndefValue) {
    FText += "\r" + std::string(SubjectWords[FSubject]) + " is marked as belonging to the " +
             MakeHyperBoxLink(RevealLink::LanguageSummary, SpellcheckerGlyph(whole) + languageName(whole)) +
             " language.";
    return;
  }
  struct TLine {
    std::string Name;
    TCompoundFragment* Ranges;
    int32_t Language;
  };
  std::vector<TLine> lines;
  for (const TEntry& e : Entries(doc, RevealSet::Char))
    if (e.Attribute == CharValue::Language) lines.push_back({languageName(e.Value), e.Ranges, e.Value});
  // Sorted by plain byte order of the name; entries of equal name keep their table order.
  std::stable_sort(lines.begin(), lines.end(), [](const TLine& a, const TLine& b) { return a.Name < b.Name; });
  FText += IncludesTexts[FSubject];
  bool first = true;
  for (const TLine& line : lines) {
    if (!first) FText += "\r";
    first = false;
    TCompoundFragment* f = line.Ranges;
    const std::string key = "lang/" + line.Name;
    const int32_t handle = Handle(*f);
    FText += "\r" + Link2(RevealLink::Select, handle, "\x0C" + Num(f->Count()) + "\x0C " + Fragments(*f), key) +
             " associated with the " +
             Link2(RevealLink::LanguageLine, handle, SpellcheckerGlyph(line.Language) + line.Name) + " language";
    ExpandIcon(*f, key, RevealLink::LanguageOfRange, 16, 0);
  }
}

void TRevealReport::ObjectsCategory(TDoc& doc) {
  // Slots of an earlier report are emptied first; otherwise a kind that is no longer present would
  // still be listed and selected.
  for (auto& slot : FSlots) slot.reset();
  TRevealedFormatting& specials = doc.Revealed(RevealSet::Special);
  for (int32_t k = 0; k < RevealSlotCount; ++k) {
    if (Slots[k].Code < 0) continue;
    for (int32_t i = 0; i < specials.Count(); ++i) {
      if (specials.Attribute(i) != Slots[k].Code) continue;
      FSlots[size_t(k)] = NewCompoundFragment();
      FSlots[size_t(k)]->Assign(specials.Fragment(i));
    }
  }
  // The table ranges are a fragment even when there is no table, so the slot is filled just when
  // they hold more than the single empty range.
  if (!FAnalysis.Tables->IsSingleEmpty()) {
    FSlots[15] = NewCompoundFragment();
    FSlots[15]->Assign(*FAnalysis.Tables);
  }
  bool written = false;
  for (int32_t k = 0; k < 16; ++k) {
    if (!FSlots[size_t(k)]) continue;
    FText += "\r   " + MakeHyperBoxLink(RevealLink::Objects + k, std::string(Slots[k].Caption) + ": \x0C" +
                                                                   Num(FSlots[size_t(k)]->Count()) + "\x0C");
    written = true;
  }
  int32_t notes[2] = {0, 0};
  int32_t hyperlinks = 0;
  // The key is the name, a tab and the type, which sorts the lines by name and keeps two types of
  // the same name apart. Two fields "Page" of type 7 share the key "Page", tab, "7" and show as
  // "Page: 2", since the part from the tab on is cut off.
  std::map<std::string, std::pair<int32_t, int32_t>> fields;  // name and type, count
  for (TField* field : FAnalysis.Fields) {
    // The check of the note type also keeps the index within the two counters; references of a
    // higher type are not counted.
    if (field->Class == FieldClass::NoteReference && field->NoteType <= 1) ++notes[field->NoteType];
    else if (field->Class == FieldClass::Field && field->Type == FieldTypeCode::Hyperlink) ++hyperlinks;
    else if (field->Class == FieldClass::Field) {
      auto& entry = fields[WideToAnsi(GetFieldTypeName(*field), 1252) + "\t" + Num(field->Type)];
      entry.first = field->Type;
      ++entry.second;
    }
  }
  for (int32_t kind = 0; kind < 2; ++kind) {
    if (notes[kind] == 0) continue;
    FText += "\r   " + MakeHyperBoxLink(RevealLink::Objects + 16 + kind,
                                        std::string(Slots[16 + kind].Caption) + ": \x0C" + Num(notes[kind]) + "\x0C");
    written = true;
  }
  if (hyperlinks > 0) {
    // Hyperlinks are fields, so their line uses the Fields id, with which ObjectRanges finds them
    // by type. They are counted apart to stand among the objects instead of under the fields
    // heading.
    FText += "\r   " + MakeHyperBoxLink(RevealLink::Fields + int32_t(FieldTypeCode::Hyperlink),
                                        "hyperlinks: \x0C" + Num(hyperlinks) + "\x0C");
    written = true;
  }
  if (!fields.empty()) {
    if (written) FText += "\r";
    FText += "\r   ";
    Heading(5);
    if (Unfolded(5)) {
      FText += "\r\x15";
      for (const auto& [key, entry] : fields)
        FText += "\r" + MakeHyperBoxLink(RevealLink::Fields + entry.first,
                                         key.substr(0, key.find('\t')) + ": \x0C" + Num(entry.second) + "\x0C");
      FText += "\x15";
    }
    // Set even when the fields are folded, because their heading alone already shows that the
    // subject isn't empty.
    written = true;
  }
  if (!written) FText += "\x0F\r" + std::string(SubjectWords[FSubject]) + " contains no objects or special characters.\x0F";
}

}  // namespace tessarin
