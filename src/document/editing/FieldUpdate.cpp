/*
 * Works out the text of fields such as page numbers, dates, document properties and references,
 * and writes it over their old results. Requests for a range, a fragment or a page being laid out
 * meet in UpdateTargets, which finds the fields, lets ComputeResult choose the text by field type
 * and passes changed ones to WriteUpdates. Ranges are read once, before the first write, so
 * writing runs from the last field to the first. Page-dependent results need a finished layout,
 * hence the pagination ahead of them. AutoUpdateFields stores the document's counts, which header
 * and footer results read, and paginates again.
 */
#include "document/editing/FieldUpdate.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <unordered_map>
#include <vector>

#include "document/editing/Bookmarks.h"
#include "document/editing/DocStatistics.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Fields.h"
#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/ContentTags.h"
#include "document/model/FieldInstructions.h"
#include "document/model/FieldResults.h"
#include "document/model/TDoc.h"
#include "document/model/TDocView.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TPar.h"
#include "document/model/TPostActions.h"
#include "document/model/TSection.h"
#include "document/model/TSubOperation.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/DateFormats.h"
#include "foundation/TOptions.h"

namespace tessarin {

const char16_t* const NoResultText = u"(None)";

namespace {

namespace UpdType {
// DefaultUpdateTypes, LayoutDependentTypes and StatisticsTypes repeat these values as plain
// numbers, so a new type has to be entered there as well as in ComputeResult.
enum : uint8_t {
  StyleRef = 10, Title = 15, Subject = 16, Author = 17, Keywords = 18, Comments = 19, LastSavedBy = 20,
  CreateDate = 21, SaveDate = 22, PrintDate = 23, NumPages = 26, NumWords = 27, NumChars = 28, FileName = 29,
  Date = 31, Time = 32, Page = 33, PageRef = 37, Section = 65, SectionPages = 66, FileSize = 69, NoteRef = 72,
};
}  // namespace UpdType

IUserActivity* GActivity = nullptr;

// A long pass over the whole document runs (a search, a conversion): no automatic update meanwhile.
constexpr uint8_t LongPassRunning = 118;

// Byte for byte, so the text is read as Latin-1. Without the step through unsigned char a byte
// such as 0xE9 could be sign-extended to 0xFFE9.
std::u16string FieldUpdateWiden(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (char c : text) wide += char16_t(static_cast<unsigned char>(c));
  return wide;
}

// Lossy above 255, where a character becomes '?'. WriteUpdates calls it just for results that
// passed PlainAsciiWord, and BookmarkNamed compares names in this form.
std::string FieldUpdateNarrow(std::u16string_view text) {
  std::string narrow;
  for (char16_t c : text) narrow += c <= 255 ? char(uint8_t(c)) : '?';
  return narrow;
}

std::unordered_map<int32_t, TStoredFieldCounts>& StoredCounts() {
  static std::unordered_map<int32_t, TStoredFieldCounts> counts;
  return counts;
}

// A document date-time (local days since 30 December 1899) as a moment; none for 0.
std::optional<std::chrono::sys_seconds> MomentOfDocDate(double value) {
  if (value == 0) return std::nullopt;
  // 25569 is the number of days from 30 December 1899 to 1 January 1970: 25570.5 gives 1.5 days,
  // or 129600 seconds.
  const double seconds = (value - 25569.0) * 86400.0;
  // Negated so that NaN fails as well; the bounds keep the conversion to time_t in range.
  if (!(seconds > -6.2e10 && seconds < 2.5e11)) return std::nullopt;
  // The cast cuts toward zero, so half a second is added away from zero to round: -1.6 becomes
  // -2.1 and then -2.
  const time_t asUtc = time_t(seconds + (seconds < 0 ? -0.5 : 0.5));
  std::tm broken{};
  // gmtime_r serves here to split the value into year, month, day and time; mktime then reads
  // those same figures as local time. The -1 lets it decide whether summer time applied on that
  // date.
  gmtime_r(&asUtc, &broken);
  broken.tm_isdst = -1;
  const time_t local = mktime(&broken);
  return std::chrono::sys_seconds(std::chrono::seconds(local));
}

// The page (index) of the line that holds the position; -1 when it is not placed.
int32_t PageIndexOfPos(TDoc& doc, const TDocPos& pos) {
  if (pos.Par < 0 || pos.Par >= doc.ParCount()) return -1;
  const TPar& par = doc.Par(pos.Par);
  const TLine* found = nullptr;
  // The last line that starts at or before the offset wins: with lines starting at 0, 40 and 80,
  // offset 55 is on the second. The first line is taken even when it starts behind the offset.
  for (const TLine* line : par.Lines()) {
    if (!found || line->PlainOffset <= pos.Offset) found = line;
    if (line->PlainOffset > pos.Offset) break;
  }
  if (!found || !found->Box || !found->Box->Page) return -1;
  return found->Box->Page->PageIndex;
}

// Same search as in PageIndexOfPos but without its paragraph check, so pos.Par must be valid. Null
// when the paragraph has no lines.
const TLine* LineOfPos(TDoc& doc, const TDocPos& pos) {
  const TPar& par = doc.Par(pos.Par);
  const TLine* found = nullptr;
  for (const TLine* line : par.Lines()) {
    if (!found || line->PlainOffset <= pos.Offset) found = line;
    if (line->PlainOffset > pos.Offset) break;
  }
  return found;
}

// The section whose numbering a page number in `section` counts in: the nearest one at or
// before it that restarts; nullptr when every one continues.
const TSection* RestartingSection(TDoc& doc, const TSection& section) {
  for (int32_t i = section.Index(); i >= 0; --i) {
    const TSection& s = doc.Section(i);
    if (s.PageNumberStart >= 0) return &s;
  }
  return nullptr;
}

// pageNumber counts physical pages from 1, firstPage from 0. If the section restarts at 1 on page
// index 4, physical page 6 becomes 6 + 1 - 4 - 1 = 2. Without a restart the physical number
// stands.
int32_t NumberedPage(TDoc& doc, int32_t pageNumber, const TSection& section) {
  const TSection* restart = RestartingSection(doc, section);
  if (!restart) return pageNumber;
  int32_t firstPage = PageOfParagraph(doc, restart->FirstPar());
  // While a page is laid out, a section whose text is not placed yet starts on that page.
  if (firstPage < 0)
    firstPage = doc.HasState(FieldUpdateState::LayoutContext) ? doc.FieldResultPage() - 1 : doc.PageCount();
  return pageNumber + restart->PageNumberStart - firstPage - 1;
}

struct TUpdateContext {
  bool HeaderFooter = false;
  bool LayoutContext = false;
  std::optional<TDocStatistics> Statistics;
};

// Header and footer text lies outside the main story, so its section cannot be taken from its
// paragraph. The section set for the result comes first, then the one of the page the field is
// placed on, and the first section as a last resort.
TSection& SectionOfField(TDoc& doc, const TDocRange& range, const TUpdateContext& context) {
  if (doc.FieldResultSection() && (context.LayoutContext || context.HeaderFooter)) return *doc.FieldResultSection();
  if (doc.StoryOfPar(range.Start.Par) == Story::Main) return doc.SectionOfPar(range.Start.Par);
  const int32_t page = PageIndexOfPos(doc, range.Start);
  if (page >= 0 && doc.Page(page).GetSection()) return *doc.Page(page).GetSection();
  return doc.Section(0);
}

std::u16string PageResult(TDoc& doc, TField& field, const TDocRange& range, const TUpdateContext& context) {
  int32_t number = 0;
  if (context.LayoutContext) {
    // During layout the field's own line may not be placed yet, so the page comes from the
    // document, already counted from 1. Otherwise a page index gets 1 added, and an unplaced field
    // takes the last page.
    number = doc.FieldResultPage();
  } else {
    const int32_t page = PageIndexOfPos(doc, range.Start);
    number = page >= 0 ? page + 1 : doc.PageCount();
  }
  const TSection& section = SectionOfField(doc, range, context);
  return FormatNumberField(field, NumberedPage(doc, number, section), section.PageNumberFormat);
}

const TField* BookmarkNamed(TDoc& doc, std::u16string_view name) {
  const std::string narrow = FieldUpdateNarrow(name);
  for (const TBookmarkName& entry : doc.FieldIndex().BookmarkNames())
    if (entry.Field && SameBookmarkName(entry.Name, narrow)) return entry.Field;
  return nullptr;
}

// A box's Top is relative to its parent, so the page position is the sum up the chain.
int32_t TopOnPage(const TBox& box) {
  int32_t top = 0;
  for (const TBox* b = &box; b; b = b->Parent) top += b->Top;
  return top;
}

std::u16string PageNumberTextOf(TDoc& doc, int32_t page) {
  if (page < 0 || page >= doc.PageCount()) return FieldUpdateWiden(std::to_string(page + 1));
  const TSection* pageSection = doc.Page(page).GetSection();
  const TSection& section = pageSection ? *pageSection : doc.Section(0);
  const TSection* restart = RestartingSection(doc, section);
  const int32_t format = (restart ? *restart : section).PageNumberFormat;
  TField plain;
  return FormatNumberField(plain, NumberedPage(doc, page + 1, section), format);
}

std::u16string PageRefResult(TDoc& doc, TField& field, const TDocRange& range, const TUpdateContext& context) {
  const TRefInstruction instruction = ParseRefInstruction(field.Instruction);
  const TField* bookmark = BookmarkNamed(doc, instruction.Bookmark);
  TDocRange target;
  // A bookmark that is missing or has no range shows as a question mark; one that is not laid out
  // yet does too, but also asks for another update through FieldUpdateDue.
  if (!bookmark || !doc.FieldIndex().GetFieldRange(*bookmark, target)) return u"?";
  const int32_t page = PageIndexOfPos(doc, target.Start);
  if (page < 0) {
    doc.State().Set(EditState::FieldUpdateDue, true);
    return u"?";
  }
  const TSection* pageSection = doc.Page(page).GetSection();
  const TSection& section = pageSection ? *pageSection : doc.SectionOfPar(target.Start.Par);
  const TSection* restart = RestartingSection(doc, section);
  const int32_t format = (restart ? *restart : section).PageNumberFormat;
  const std::u16string text = FormatNumberField(field, NumberedPage(doc, page + 1, section), format);
  if (!instruction.RelativePosition || context.HeaderFooter) return text;
  if (PageIndexOfPos(doc, range.Start) != page) return u"on page " + text;
  const TLine* mine = LineOfPos(doc, range.Start);
  const TLine* theirs = LineOfPos(doc, target.Start);
  bool above = false;
  if (mine == theirs) {
    above = CompareDocPos(target.Start, range.Start) < 0;
  } else if (mine && theirs && mine->Box && theirs->Box) {
    // Heights are compared before document order, since text in another column may come later yet
    // stand higher: a target at 100 + 30 is above a field at 90 + 60. On equal height document
    // order decides.
    const int32_t myTop = TopOnPage(*mine->Box) + mine->Y;
    const int32_t theirTop = TopOnPage(*theirs->Box) + theirs->Y;
    above = theirTop < myTop || (theirTop == myTop && CompareDocPos(target.Start, range.Start) < 0);
  } else {
    above = CompareDocPos(target.Start, range.Start) < 0;
  }
  return above ? u"above" : u"below";
}

bool StyleRefCandidate(TDoc& doc, int32_t p, int32_t style, bool numberOnly) {
  const TPar& par = doc.Par(p);
  if (par.Format()[ParValue::Style] != style) return false;
  // An empty paragraph has length 1, its paragraph end, and counts as a match just when the number
  // is wanted and it has a label.
  if (par.Length() > 1) return true;
  return numberOnly && !par.GetListLabelText().empty();
}

std::u16string StyleRefText(TDoc& doc, int32_t p, const TStyleRefInstruction& instruction) {
  const TPar& par = doc.Par(p);
  if (!instruction.NumberOnly) return GetParTextW(doc, p, 0, std::max(par.Length() - 1, 0), 0);
  // Trailing full stops and control characters are dropped, so "2.1." followed by a tab yields
  // "2.1".
  std::u16string label = par.GetListLabelText();
  while (!label.empty() && (label.back() == u'.' || label.back() < 32)) label.pop_back();
  if (label.empty())
    return u"The closest paragraph with style \"" + FieldUpdateWiden(instruction.StyleName) +
           u"\" does not include numbering!";
  return label;
}

std::u16string StyleRefResult(TDoc& doc, TField& field, const TDocRange& range, const TUpdateContext& context) {
  const TStyleRefInstruction instruction = ParseStyleRefInstruction(doc.Styles(), field.Instruction);
  if (instruction.StyleIndex < 0) return {};
  const int32_t first = doc.StoryFirstPar(Story::Main);
  const int32_t last = doc.StoryLastPar(Story::Main);
  const auto matches = [&](int32_t p) { return StyleRefCandidate(doc, p, instruction.StyleIndex, instruction.NumberOnly); };
  // Shared stop sign of the searches below: once it is set they do nothing, so the order of the
  // calls is the order of preference.
  int32_t found = -1;
  const auto searchBack = [&](int32_t from) {
    for (int32_t p = std::min(from, last); found < 0 && p >= first; --p)
      if (matches(p)) found = p;
  };
  const auto searchForward = [&](int32_t from) {
    for (int32_t p = std::max(from, first); found < 0 && p <= last; ++p)
      if (matches(p)) found = p;
  };
  if (context.LayoutContext) {
    int32_t pageFirst = -1;
    int32_t pageLast = -1;
    // Starts at the page being laid out, or the last existing one, and goes back to the nearest
    // page with main text, whose first and last paragraphs bound the search.
    for (int32_t page = std::min(doc.FieldResultPage() - 1, doc.PageCount() - 1); page >= 0 && pageFirst < 0; --page) {
      const auto lines = doc.Page(page).GetLines(StorySet::Main);
      if (lines.empty()) continue;
      pageFirst = lines.front()->Par->Index();
      pageLast = lines.back()->Par->Index();
    }
    if (pageFirst < 0) {
      searchForward(first);
    } else {
      // On the page itself the switch picks the last or the first match. Failing that, the text
      // before the page is searched backward and then the text behind it forward.
      if (instruction.FromBottom) {
        for (int32_t p = pageLast; found < 0 && p >= pageFirst; --p)
          if (matches(p)) found = p;
      } else {
        for (int32_t p = pageFirst; found < 0 && p <= pageLast; ++p)
          if (matches(p)) found = p;
      }
      searchBack(pageFirst - 1);
      searchForward(pageLast + 1);
    }
  } else {
    // A field outside the main story is treated as standing behind its last paragraph, so the
    // search starts from the end. The field's own paragraph is skipped: in paragraph 4 of 0 to 9
    // it tries 3 down to 0, then 5 up to 9.
    const int32_t at = doc.StoryOfPar(range.Start.Par) == Story::Main ? range.Start.Par : last + 1;
    searchBack(at - 1);
    searchForward(at + 1);
  }
  if (found < 0)
    return u"No paragraph with style \"" + FieldUpdateWiden(instruction.StyleName) + u"\" could be found!";
  return StyleRefText(doc, found, instruction);
}

// Gives FindReferencedNote access to the document's field index; holds just a reference, so it
// must not outlive the document.
class TUpdateNoteLookup final : public INoteReferenceLookup {
public:
  explicit TUpdateNoteLookup(TDoc& doc) : FDoc(doc) {}
  void UpdateFieldIndex() override { FDoc.FieldIndex().Refresh(); }
  const TField* FindBookmark(std::u16string_view name) override { return BookmarkNamed(FDoc, name); }
  TField* NoteReferenceAt(const TDocPos& pos) override {
    for (TField* field : FDoc.FieldIndex().FieldList()) {
      TDocRange range;
      if (field->Class == FieldClass::NoteReference && FDoc.FieldIndex().GetFieldRange(*field, range) &&
          SamePos(range.Start, pos))
        return field;
    }
    return nullptr;
  }

private:
  TDoc& FDoc;
};

// The result looks like the note's mark with \f, else like the text at the field's start.
std::u16string NoteRefResult(TDoc& doc, TField& field, const TDocRange& range, TCharFormat& change) {
  TUpdateNoteLookup lookup(doc);
  TField* note = FindReferencedNote(field, lookup);
  if (!note) return u"Note reference not found!";
  TDocPos look = range.Start;
  TDocRange mark;
  if (ParseNoteRefInstruction(field.Instruction).NoteMarkFormat && doc.FieldIndex().GetFieldRange(*note, mark))
    look = mark.Start;
  // The complete format goes out; KeepChangedValues later strikes what the old result has already.
  change = CharFormatAtOffset(doc.Par(look.Par), look.Offset);
  if (!note->MarkText.empty()) return FieldUpdateWiden(note->MarkText);
  return FieldUpdateWiden(std::to_string(note->Number));
}

std::u16string DateResult(TDoc& doc, TField& field, const TDocRange& range,
                          std::optional<std::chrono::sys_seconds> moment) {
  const TFieldUpdateEnvironment& environment = FieldUpdateEnvironment();
  // With no locale installed a date cannot be formatted, so the current text is handed back as the
  // result.
  if (!environment.Locale) return GetRangeTextW(doc, range, 0);
  const TCharFormat format = CharFormatAtOffset(doc.Par(range.Start.Par), range.Start.Offset);
  int32_t language = format[CharValue::Language];
  if (language <= 0) language = environment.Locale->UserDefaultLanguage();
  return FormatDateField(field, language, moment, Options().DateTimeFormats, *environment.Locale);
}

const TDocStatistics& StatisticsOf(TDoc& doc, TUpdateContext& context) {
  if (!context.Statistics) context.Statistics = GetStatistics(doc, nullptr);
  return *context.Statistics;
}

// `change` receives the character format the result is to take; it stays unset for results
// that keep the look of the text they replace.
std::u16string ComputeResult(TDoc& doc, TField& field, const TDocRange& range, TUpdateContext& context,
                             TCharFormat& change) {
  if (doc.HasState(EditState::UseSavedResults)) return field.SavedResult;
  const TDocProps& props = doc.Props();
  const bool userAsAuthor = doc.HasState(FieldUpdateState::UserAsAuthor);
  // Set for headers and footers and while AutoUpdateFields paginates: the page count then comes
  // from the last stored figures instead of the layout in progress.
  const bool stored = context.HeaderFooter || doc.HasState(FieldUpdateState::StoredCounts);
  const TStoredFieldCounts counts = StoredFieldCounts(doc);
  std::u16string result;
  switch (field.Type) {
    case UpdType::StyleRef: result = StyleRefResult(doc, field, range, context); break;
    case UpdType::Title: result = props.Title; break;
    case UpdType::Subject: result = props.Subject; break;
    case UpdType::Author: result = userAsAuthor ? FieldUpdateEnvironment().UserName : props.Author; break;
    case UpdType::Keywords: result = props.Keywords; break;
    case UpdType::Comments: result = props.Comments; break;
    case UpdType::LastSavedBy:
      if (userAsAuthor) {
        result = FieldUpdateEnvironment().UserName;
      } else {
        result = props.LastAuthor.empty() && doc.HasState(DocState::NewDocument) ? props.Author : props.LastAuthor;
      }
      break;
    case UpdType::CreateDate: result = DateResult(doc, field, range, MomentOfDocDate(props.Created)); break;
    case UpdType::SaveDate: result = DateResult(doc, field, range, MomentOfDocDate(props.Modified)); break;
    case UpdType::PrintDate: result = DateResult(doc, field, range, MomentOfDocDate(props.Printed)); break;
    case UpdType::Date:
    case UpdType::Time: {
      const auto now = FieldUpdateEnvironment().Now ? FieldUpdateEnvironment().Now() : std::chrono::system_clock::now();
      result = DateResult(doc, field, range, std::chrono::floor<std::chrono::seconds>(now));
      break;
    }
    case UpdType::NumPages:
      result = FormatNumberField(field, stored ? std::max(counts.Pages, 1) : std::max(doc.PageCount(), 1), 0);
      break;
    case UpdType::NumWords:
      // Headers and footers take the stored count, which is 0 until AutoUpdateFields has stored
      // one; elsewhere the document is counted now, once per pass.
      result = FormatNumberField(field, context.HeaderFooter ? counts.Words : StatisticsOf(doc, context).Words, 0);
      break;
    case UpdType::NumChars:
      result = FormatNumberField(field, context.HeaderFooter ? counts.Chars : StatisticsOf(doc, context).CharsNoSpaces, 0);
      break;
    case UpdType::FileName: {
      const std::u16string instruction = field.Instruction;
      const bool path = instruction.find(u"\\p") != std::u16string::npos;
      const std::filesystem::path& name = doc.FileName();
      result = (path ? name : name.filename()).u16string();
      break;
    }
    case UpdType::Page: result = PageResult(doc, field, range, context); break;
    case UpdType::PageRef: result = PageRefResult(doc, field, range, context); break;
    case UpdType::Section: result = FormatNumberField(field, SectionOfField(doc, range, context).Index() + 1, 0); break;
    case UpdType::SectionPages: {
      TSection& section = SectionOfField(doc, range, context);
      // Spans are brought up to date first, except where stored figures are in use. A section on
      // pages 3 to 7 yields 7 - 3 + 1 = 5.
      if (!stored) doc.UpdateSectionPageSpans(nullptr);
      result = FormatNumberField(field, std::max(section.LastPageNumber - section.FirstPageNumber + 1, 1), 0);
      break;
    }
    case UpdType::FileSize: {
      int64_t size = props.FileSize;
      if (field.Instruction.find(u"\\k") != std::u16string::npos) size /= 1024;
      if (field.Instruction.find(u"\\m") != std::u16string::npos) size /= 1048576;
      result = FormatNumberField(field, int32_t(size), 0);
      break;
    }
    case UpdType::NoteRef: result = NoteRefResult(doc, field, range, change); break;
    // Types without a rule keep their present text, and the case switch is not applied to it.
    default: return GetRangeTextW(doc, range, 0);
  }
  return ApplyCaseSwitch(field, result);
}

// Cuts at the first break, so a result stays within one paragraph; WriteUpdates and ShiftBehind
// count on that when they work out where the new text ends. The empty check comes last, so a
// result that starts with a break also turns into NoResultText.
std::u16string FinishResult(std::u16string result) {
  const size_t cut = result.find_first_of(u"\r\n\v\f");
  if (cut != std::u16string::npos) result.resize(cut);
  if (result.size() > MaxFieldResultLength) result.resize(MaxFieldResultLength);
  if (result.empty()) result = NoResultText;
  return result;
}

// Guards the in-place path, where one byte replaces one byte. "12" passes; "1,234" does not,
// because of the comma. Empty text passes too.
bool PlainAsciiWord(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  });
}

// A result that spans paragraphs or holds marks, pictures or breaks before its last character
// is not rewritten for a page.
bool IsComplexResult(TDoc& doc, const TDocRange& range) {
  if (range.Start.Par != range.Finish.Par) return true;
  const TPar& par = doc.Par(range.Start.Par);
  const uint8_t* plain = par.Plain().Data();
  for (int32_t i = range.Start.Offset; i < range.Finish.Offset - 1 && i < par.Length(); ++i)
    if (plain[i] < 32) return true;
  return false;
}

struct TQueuedUpdate {
  TField* Field = nullptr;
  std::u16string Result;
  TDocRange Range;
  // Overwritten in place, with the field's marks left standing.
  bool Fast = false;
  TCharFormat Change = UndefCharFormat();  // only the values that differ from the old result's
  bool Restyled = false;                   // Change sets a value
};

// Drops the values the result's first character has already; true when any is left.
bool KeepChangedValues(TDoc& doc, const TDocPos& start, TCharFormat& change) {
  const TCharFormat current = CharFormatAtOffset(doc.Par(start.Par), start.Offset);
  bool any = false;
  for (int32_t v = 0; v < CharValue::Count; ++v) {
    if (change[v] == current[v]) change[v] = UndefValue;
    any = any || change[v] != UndefValue;
  }
  return any;
}

// Updates are written from the last field to the first, so the ranges found before stand: no
// refresh of the field index between them.
struct TRestoredMarks {
  TField* Field = nullptr;
  // Kept correct for the text as written so far: ShiftBehind moves these as results further
  // forward change length.
  TDocPos Start;
  TDocPos End;
};

void ReplaceResult(TDoc& doc, const TQueuedUpdate& update) {
  const TDocRange& range = update.Range;
  TPushedState noLanguage(doc.State(), InputLanguageState::NoInputLanguage);
  // Deleting first keeps the replacement from treating the emptied result as a whole-story
  // deletion in header and footer areas.
  if (!IsEmptyRange(range)) DeleteRange(doc, range.Start, range.Finish, 0, nullptr);
  ReplaceRange(doc, range.Start, range.Start, 0, update.Result);
}

// Where a position behind an old result stands once the result from start to oldEnd is
// replaced by text that ends at newEnd (results are never more than one paragraph).
void ShiftBehind(TDocPos& pos, const TDocPos& start, int32_t oldEndPar, int32_t oldEnd, const TDocPos& newEnd) {
  // In the paragraph where the old result ended, the distance to its end is kept: old end 14, new
  // end 17, so offset 20 becomes 23. If the result spanned paragraphs, the rest of that paragraph
  // joins the starting one.
  if (pos.Par == oldEndPar) {
    pos.Par = start.Par;
    pos.Offset = newEnd.Offset + (pos.Offset - oldEnd);
  } else if (pos.Par > oldEndPar) {
    // Later paragraphs move up by the number that the result lost: one from 4 to 6 shrinks to a
    // single paragraph, so paragraph 9 becomes 7.
    pos.Par -= oldEndPar - start.Par;
  }
}

void ShiftCaret(TDocPos& caret, const TDocRange& range, const TDocPos& end) {
  const int32_t oldEnd = range.Finish.Offset;
  const int32_t oldEndPar = range.Finish.Par;
  // A caret up to the start stays. Behind the old result it moves with the text, inside it is held
  // at the new end: when 10 to 14 shrinks to 10 to 12, caret 20 goes to 18 and 13 to 12.
  if (caret.Par == range.Start.Par && caret.Offset > range.Start.Offset) {
    if (oldEndPar == range.Start.Par && caret.Offset >= oldEnd) {
      caret.Offset += end.Offset - oldEnd;
    } else {
      caret.Offset = std::min(caret.Offset, end.Offset);
    }
  } else if (caret.Par > range.Start.Par && caret.Par <= oldEndPar) {
    caret = end;
  } else if (caret.Par > oldEndPar) {
    caret.Par -= oldEndPar - range.Start.Par;
  }
}

// The marks of every rewritten result are lifted before the first text changes and put back
// after the last: a lifted or restored mark makes the whole field index stale, and the next
// edit's field queries rebuilt it, once per field, which made updating a long document
// quadratic. Text edits alone only correct one paragraph of the index. Marks go back in
// document order, so that a result ending where the next one starts closes before it opens.
void WriteUpdates(TDoc& doc, const std::vector<TQueuedUpdate>& updates, TDocPos& caret) {
  // Expects the updates sorted from the last to the first with nested ones removed, as
  // UpdateTargets prepares them.
  TFieldIndex& index = doc.FieldIndex();
  for (const TQueuedUpdate& update : updates) {
    if (update.Fast) continue;
    // The end mark goes before the start mark, again from back to front. Marks take no position of
    // their own, so the ranges stay right.
    index.AddFieldMarkStep(*update.Field, update.Range.Finish.Par, 0, true, true, update.Range.Finish.Offset);
    index.AddFieldMarkStep(*update.Field, update.Range.Start.Par, 0, true, false, update.Range.Start.Offset);
  }
  // Behind the one being written, nearest last.
  std::vector<TRestoredMarks> restored;
  for (const TQueuedUpdate& update : updates) {
    const TDocRange& range = update.Range;
    if (update.Fast) {
      // Same length and no marks lifted, so neither the caret nor the restored positions need a
      // shift.
      auto op = std::make_unique<TFastReplaceTextOperation>(doc, range.Start.Par, range.Start.Offset,
                                                            FieldUpdateNarrow(update.Result));
      op->Execute();
      doc.AddSubOperation(std::move(op));
      continue;
    }
    ReplaceResult(doc, update);
    TDocPos end = range.Start;
    end.Offset += int32_t(update.Result.size());
    if (update.Restyled) FormatRangeFont(doc, TDocRange{range.Start, end}, update.Change);
    ShiftCaret(caret, range, end);
    const int32_t oldEndPar = range.Finish.Par;
    const int32_t oldEnd = range.Finish.Offset;
    if (oldEndPar == range.Start.Par) {
      // The nearest fields were added last, so the walk can stop at the first one in another
      // paragraph: a change within one paragraph moves nothing beyond it.
      for (auto it = restored.rbegin(); it != restored.rend() && it->Start.Par == oldEndPar; ++it) {
        ShiftBehind(it->Start, range.Start, oldEndPar, oldEnd, end);
        ShiftBehind(it->End, range.Start, oldEndPar, oldEnd, end);
      }
    } else {
      // Here paragraphs disappeared, so positions in later paragraphs move too and the whole list
      // is gone through.
      for (TRestoredMarks& marks : restored) {
        ShiftBehind(marks.Start, range.Start, oldEndPar, oldEnd, end);
        ShiftBehind(marks.End, range.Start, oldEndPar, oldEnd, end);
      }
    }
    restored.push_back({update.Field, range.Start, end});
  }
  for (auto it = restored.rbegin(); it != restored.rend(); ++it) {
    index.AddFieldMarkStep(*it->Field, it->Start.Par, LastMarkRank, false, false, it->Start.Offset);
    index.AddFieldMarkStep(*it->Field, it->End.Par, LastMarkRank, false, true, it->End.Offset);
  }
}

void UpdateTargets(TDoc& doc, std::vector<TDocRange> targets, const TFieldTypeSet& types, TUpdateContext& context) {
  if (targets.empty()) return;
  // Decided once from the first target, so targets of different stories should not be mixed in a
  // call.
  context.HeaderFooter = doc.StoryOfPar(targets.front().Start.Par) == Story::HeadersFooters;
  TFieldIndex& index = doc.FieldIndex();
  std::vector<TQueuedUpdate> queue;
  std::vector<TField*> taken;
  for (auto target = targets.rbegin(); target != targets.rend(); ++target) {
    std::vector<TField*> fields;
    index.GetFieldsInRange(*target, fields);
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
      TField& field = **it;
      if (field.Class != FieldClass::Field || !FieldTypeIn(types, field.Type)) continue;
      if (std::find(taken.begin(), taken.end(), &field) != taken.end()) continue;
      TDocRange range;
      if (!index.GetFieldRange(field, range)) continue;
      // Touching counts as well as overlapping, so an empty result, or an empty target at a
      // field's edge, is not missed.
      if (!IntersectRanges(range, *target) && !PosInRangeIncl(range.Start, *target) &&
          !PosInRangeIncl(target->Start, range))
        continue;
      if (context.HeaderFooter && IsComplexResult(doc, range)) continue;
      taken.push_back(&field);
      TQueuedUpdate update{&field, {}, range, false};
      // Results are computed before the first write, so they are based on the same state of the
      // text.
      update.Result = FinishResult(ComputeResult(doc, field, range, context, update.Change));
      update.Restyled = KeepChangedValues(doc, range.Start, update.Change);
      const bool restyled = update.Restyled;
      // A new result is one paragraph, so the comparison needs just the old one's first paragraph,
      // without its paragraph end. An old result over several paragraphs is rewritten in either
      // case.
      TDocRange firstPar = range;
      if (firstPar.Finish.Par != firstPar.Start.Par) {
        firstPar.Finish.Par = firstPar.Start.Par;
        firstPar.Finish.Offset = std::max(doc.Par(firstPar.Start.Par).Length() - 1, firstPar.Start.Offset);
      }
      const std::u16string current = GetRangeTextW(doc, firstPar, 0);
      if (current == update.Result && range.Finish.Par == range.Start.Par && !restyled) continue;
      // Overwriting in place keeps the old look, so a result that changes it is replaced.
      update.Fast = !restyled && range.Start.Par == range.Finish.Par && current.size() == update.Result.size() &&
                    PlainAsciiWord(current) && PlainAsciiWord(update.Result) &&
                    range.Finish.Offset - range.Start.Offset == int32_t(current.size());
      queue.push_back(std::move(update));
    }
  }
  // An outer result replaces what lies inside it.
  std::vector<TQueuedUpdate> kept;
  for (const TQueuedUpdate& update : queue) {
    // Equal ranges do not count as nested; otherwise two such fields would drop each other and
    // neither would be written.
    const bool inner = std::any_of(queue.begin(), queue.end(), [&](const TQueuedUpdate& other) {
      if (other.Field == update.Field) return false;
      return CompareDocPos(other.Range.Start, update.Range.Start) <= 0 &&
             CompareDocPos(update.Range.Start, other.Range.Finish) < 0 &&
             CompareDocPos(update.Range.Finish, other.Range.Finish) <= 0 &&
             !SameRange(other.Range, update.Range);
    });
    if (!inner) kept.push_back(update);
  }
  if (kept.empty()) return;
  // WriteUpdates depends on this order: a write shifts just what lies behind it, which has been
  // written already.
  std::stable_sort(kept.begin(), kept.end(), [](const TQueuedUpdate& a, const TQueuedUpdate& b) {
    return CompareDocPos(a.Range.Start, b.Range.Start) > 0;
  });
  TDocPos caret = doc.Caret();
  WriteUpdates(doc, kept, caret);
  if (caret.Par >= doc.ParCount()) caret.Par = doc.ParCount() - 1;
  caret.Offset = std::clamp(caret.Offset, 0, std::max(doc.Par(caret.Par).Length() - 1, 0));
  // Within an operation the caret is handed over with the post actions; during layout, or with no
  // operation running, it is set at once.
  if (!context.LayoutContext && doc.CurrentOperation()) {
    doc.CurrentPostActions().Caret = caret;
  } else {
    doc.Caret() = caret;
  }
}

std::vector<TDocRange> TargetsOf(const TCompoundFragment* fragment, const TDocRange* range) {
  std::vector<TDocRange> targets;
  // A range takes precedence over the fragment. With neither, the list is empty and UpdateTargets
  // does nothing.
  if (range) {
    targets.push_back(*range);
  } else if (fragment) {
    for (int32_t i = 0; i < fragment->Count(); ++i) targets.push_back(fragment->GetRange(i));
  }
  return targets;
}

bool HeaderFootersHoldFields(TDoc& doc, const TFieldTypeSet& types) {
  const int32_t first = doc.StoryFirstPar(Story::HeadersFooters);
  const int32_t last = doc.StoryLastPar(Story::HeadersFooters);
  if (last < first) return false;
  for (TField* field : doc.FieldIndex().FieldList()) {
    if (field->Class != FieldClass::Field || !FieldTypeIn(types, field->Type)) continue;
    TDocRange range;
    if (doc.FieldIndex().GetFieldRange(*field, range) && range.Start.Par >= first && range.Start.Par <= last)
      return true;
  }
  return false;
}

}  // namespace

TFieldTypeSet DefaultUpdateTypes() {
  TFieldTypeSet set;
  for (uint8_t type : {10, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29, 31, 32, 33, 37, 65, 66, 69, 72})
    set.set(type);
  return set;
}

TFieldTypeSet LayoutDependentTypes() {
  TFieldTypeSet set;
  // These results depend on where text falls on pages, so UpdateFields paginates before it
  // computes them.
  for (uint8_t type : {10, 26, 33, 37, 66, 72}) set.set(type);
  return set;
}

TFieldTypeSet StatisticsTypes() {
  TFieldTypeSet set;
  set.set(27);
  set.set(28);
  return set;
}

TFieldUpdateEnvironment& FieldUpdateEnvironment() {
  static TFieldUpdateEnvironment environment;
  return environment;
}

TStoredFieldCounts StoredFieldCounts(const TDoc& doc) {
  const auto it = StoredCounts().find(doc.SerialNumber());
  if (it != StoredCounts().end()) return it->second;
  return {doc.FinalPageCount(), 0, 0};
}

std::u16string ComputeFieldResult(TDoc& doc, TField& field, bool headerFooter) {
  TDocRange range;
  if (!doc.FieldIndex().GetFieldRange(field, range)) return {};
  TUpdateContext context;
  context.HeaderFooter = headerFooter;
  context.LayoutContext = doc.HasState(FieldUpdateState::LayoutContext);
  TCharFormat change = UndefCharFormat();
  return FinishResult(ComputeResult(doc, field, range, context, change));
}

void UpdateFields(TDoc& doc, const TCompoundFragment* fragment, const TDocRange* range, const TFieldTypeSet& types) {
  TUpdateContext context;
  context.LayoutContext = doc.HasState(FieldUpdateState::LayoutContext);
  // Pagination is left out during layout, which it would re-enter, and with saved results, which
  // need no pages.
  if ((types & LayoutDependentTypes()).any() && !context.LayoutContext && !doc.HasState(EditState::UseSavedResults))
    PaginateAll(doc);
  UpdateTargets(doc, TargetsOf(fragment, range), types, context);
}

void UpdateAllFields(TDoc& doc, const TCompoundFragment* fragment, const TDocRange* range) {
  if (doc.FieldIndex().FieldList().empty()) return;
  // Before, so that results read current pages; again afterwards, because new texts of another
  // length can move lines and page breaks.
  PaginateAll(doc);
  TFieldTypeSet types = DefaultUpdateTypes();
  // The order fragment, range, types is the one RegisterFieldUpdateBody reads back by index. The
  // pointers lead to caller and local data, so they are good only until this returns.
  doc.PerformOperation(otUpdateFields, {const_cast<TCompoundFragment*>(fragment), const_cast<TDocRange*>(range), &types});
  PaginateAll(doc);
}

// Every document that opens comes through here: a long one is laid out in full only when a field
// of its main story shows pages, as laying it out costs more than reading it did.
void UpdateMainStoryFields(TDoc& doc) {
  TDocRange range;
  const int32_t last = doc.StoryLastPar(Story::Main);
  MakeDocRange(doc.StoryFirstPar(Story::Main), 0, last, std::max(doc.Par(last).Length() - 1, 0), range);
  TFieldTypeSet types = DefaultUpdateTypes();
  std::vector<TField*> fields;
  doc.FieldIndex().GetFieldsInRange(range, fields);
  bool any = false;
  bool pages = false;
  for (const TField* field : fields) {
    if (field->Class != FieldClass::Field || !FieldTypeIn(types, field->Type)) continue;
    any = true;
    pages = pages || FieldTypeIn(LayoutDependentTypes(), field->Type);
  }
  if (!any) return;
  if (pages) {
    UpdateAllFields(doc, nullptr, &range);
    return;
  }
  // No page-dependent field was found, and without these types UpdateFields skips its pagination.
  types &= ~LayoutDependentTypes();
  doc.PerformOperation(otUpdateFields, {nullptr, &range, &types});
}

std::u16string PageNumberText(TDoc& doc, int32_t pageIndex) { return PageNumberTextOf(doc, pageIndex); }
int32_t PageIndexOfPosition(TDoc& doc, const TDocPos& pos) { return PageIndexOfPos(doc, pos); }

// Ownership stays with the caller, who has to pass null before the object goes away. With null
// installed, AutoUpdateFields treats the user as busy and lets long documents wait.
void SetUserActivity(IUserActivity* activity) { GActivity = activity; }
IUserActivity* InstalledUserActivity() { return GActivity; }

bool AutoUpdateFields(TDoc& doc) {
  // A pending request stays set when one of the other conditions fails, so a later call can serve
  // it.
  if (!IsPaginationDone(doc) || !doc.HasState(EditState::FieldUpdateDue) || doc.HasState(LongPassRunning) ||
      doc.View().ViewMode() != ViewModes::PrintLayout)
    return false;
  const bool forced = doc.HasState(EditState::HeaderFooterChanged);
  TFieldTypeSet wanted = DefaultUpdateTypes();
  // Page and Section use none of the counts stored below, so they alone are no reason to paginate
  // again.
  wanted.reset(UpdType::Page);
  wanted.reset(UpdType::Section);
  if (!forced && !HeaderFootersHoldFields(doc, wanted)) {
    doc.State().Set(EditState::FieldUpdateDue, false);
    return false;
  }
  // Long documents wait: keep the request for a later idle moment.
  if (doc.PageCount() >= LongDocumentPages && (!GActivity || !GActivity->IdleFor(LongDocumentIdleMs)))
    return false;
  TStoredFieldCounts counts;
  counts.Pages = doc.PageCount();
  if (HeaderFootersHoldFields(doc, StatisticsTypes())) {
    const TDocStatistics statistics = GetStatistics(doc, nullptr);
    counts.Words = statistics.Words;
    counts.Chars = statistics.CharsNoSpaces;
  }
  // Stored ahead of Paginate, as results computed during it read these figures.
  StoredCounts()[doc.SerialNumber()] = counts;
  doc.SetFinalPageCount(counts.Pages);
  doc.UpdateSectionPageSpans(nullptr);
  {
    TPushedState stored(doc.State(), FieldUpdateState::StoredCounts);
    TPushedState keepMeasures(doc.State(), EditState::KeepWindowMeasures);
    const TDocPos caret = doc.Caret();
    Paginate(doc, 0, INT32_MAX);
    doc.Caret() = caret;
  }
  // Cleared after Paginate: PageRefResult may set FieldUpdateDue again while pages are laid out,
  // and clearing earlier would start this over at the next call.
  doc.State().Set(EditState::HeaderFooterChanged, false);
  doc.State().Set(EditState::FieldUpdateDue, false);
  return true;
}

void TFieldUpdateService::UpdateFields(TDoc& doc, const TDocRange& range, const TFieldTypeSet& types) {
  tessarin::UpdateFields(doc, nullptr, &range, types);
}

// The field argument is not used: whatever updatable fields lie in the range are brought up to
// date. LayoutContext makes their results take page and section from the layout in progress.
void TFieldUpdateService::UpdateFieldsForPage(TDoc& doc, TField&, TDocRange& range) {
  TPushedState layout(doc.State(), FieldUpdateState::LayoutContext);
  TPushedState noSpell(doc.State(), DocState::NoSpellRestart);
  const TDocPos caret = doc.Caret();
  doc.BeginOperation(nullptr);
  try {
    TUpdateContext context;
    context.LayoutContext = true;
    UpdateTargets(doc, {range}, DefaultUpdateTypes(), context);
  } catch (...) {
    // The operation has to be closed on failure too, and the caret put back.
    doc.EndOperation();
    doc.Caret() = caret;
    throw;
  }
  // The result may have a new length, so the caller's range is set to end just before the
  // paragraph end.
  range.Finish.Offset = std::max(doc.Par(range.Finish.Par).Length() - 1, 0);
  doc.EndOperation();
  doc.Caret() = caret;
}

void RegisterFieldUpdateBody() {
  // UpdateFields is thus also the body of the operation that UpdateAllFields and
  // UpdateMainStoryFields perform.
  RegisterOperationBody(otUpdateFields, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    UpdateFields(doc, params.Get<TCompoundFragment>(0), params.Get<TDocRange>(1), params.Ref<TFieldTypeSet>(2));
  });
}

}  // namespace tessarin
