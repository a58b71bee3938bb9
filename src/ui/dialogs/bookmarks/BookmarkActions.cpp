/*
 * Edits a document's bookmarks by handing operations to the document and reading names and fields
 * back from its field index. A rename works out the new name, changes the bookmark's field, then
 * may rewrite the hyperlinks that still carry the old name. Edits made of several operations go
 * through one grouping helper, so they undo together. The name checks are separate calls that
 * renaming does not make itself, so a caller has to run them first.
 */
#include "ui/dialogs/bookmarks/BookmarkActions.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "controls/UiServices.h"
#include "document/editing/Bookmarks.h"
#include "document/editing/Fields.h"
#include "document/editing/TFieldIndex.h"
#include "document/io/IMessageBoxes.h"
#include "document/layout/CharClasses.h"
#include "document/layout/TLine.h"
#include "document/model/FieldInstructions.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TPar.h"
#include "foundation/CodePages.h"
#include "foundation/TOptions.h"

namespace tessarin {

namespace {

bool IsQuotationMark(uint8_t c) {
  constexpr std::array<uint8_t, 10> quotes = {34, 39, 96, 132, 145, 146, 147, 148, 171, 187};
  return std::ranges::find(quotes, c) != quotes.end();
}

std::string Formatted(std::string_view pattern, std::string_view value) {
  std::string text(pattern);
  // Only the first placeholder is filled, and the inserted value is not searched again, so a name
  // containing "%s" is shown as typed.
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  return SameBookmarkName(text.substr(0, prefix.size()), prefix);
}

// Runs one operation; every one after the first that recorded something is undone with the
// previous.
class TGroupedSteps {
public:
  explicit TGroupedSteps(TDoc& doc) : FDoc(doc) {}
  void Perform(uint8_t type, const TOperationParams& params) {
    // An operation that recorded nothing leaves the serial as it was. Flagging then would tie an
    // older, unrelated undo entry to this group.
    const int32_t before = FDoc.GetLastOperationSerial();
    FDoc.PerformOperation(type, params);
    if (FDoc.GetLastOperationSerial() == before || FDoc.UndoIndex() < 0) return;
    // The first recorded step stays unflagged and so marks where the undo ends: of three recorded
    // steps, the second and third carry the flag.
    if (FRecorded) FDoc.UndoList().Operation(FDoc.UndoIndex()).GroupedWithPrevious = true;
    FRecorded = true;
  }

private:
  TDoc& FDoc;
  bool FRecorded = false;
};

}  // namespace

bool BookmarksSortedByName() { return OptionsExist() && (Options().Internal.Flags & BookmarksByNameFlag) != 0; }

void SetBookmarksSortedByName(bool byName) {
  if (!OptionsExist()) return;
  uint32_t& flags = Options().Internal.Flags;
  flags = byName ? (flags | BookmarksByNameFlag) : (flags & ~BookmarksByNameFlag);
}

std::vector<TListedBookmark> ListBookmarks(TDoc& doc) {
  const std::vector<TBookmarkName>& names =
      BookmarksSortedByName() ? doc.FieldIndex().SortedBookmarkNames() : doc.FieldIndex().BookmarkNames();
  std::vector<TListedBookmark> list;
  list.reserve(names.size());
  // The names are copies but the field pointers lead into the document, so the list should be used
  // before its fields change.
  for (const TBookmarkName& entry : names) list.push_back({entry.Name, entry.Field});
  return list;
}

bool IsReservedBookmarkName(const std::string& name) {
  if (!SameBookmarkName(name, ReservedBookmarkName)) return false;
  RequireMessageBoxes().ShowMessageBox(
      MessageTextToWide(Formatted("\"%s\" is a reserved bookmark name. Please choose another name.", name)),
      MessageKind::Information, MessageButtons::Ok);
  return true;
}

std::string ReplaceBookmarkNameChars(std::string name) {
  for (char& ch : name) {
    // Through a signed char, codes above 127 would turn negative and miss both tests.
    const auto c = static_cast<uint8_t>(ch);
    if (InClass(WordSeparators(), c) || IsQuotationMark(c)) ch = '_';
  }
  return name;
}

std::string RenameRefusal(const std::string& typed, const std::vector<std::string>& others) {
  if (typed.empty()) return "Please specify a name for the bookmark.";
  if (std::isdigit(static_cast<unsigned char>(typed.front())))
    return "Sorry but bookmark names must begin with a letter.";
  // The comparison uses the name as it would be stored. With "a_b" taken, typing a"b is refused
  // too, because the quote becomes "_".
  const std::string name = ReplaceBookmarkNameChars(typed);
  if (std::ranges::any_of(others, [&name](const std::string& other) { return SameBookmarkName(other, name); }))
    return Formatted("Bookmark \"%s\" already exists. Please choose another name.", name);
  return {};
}

std::vector<TField*> LinksToBookmark(TDoc& doc, std::string_view name) {
  std::vector<TField*> links;
  for (TField* field : doc.FieldIndex().FieldList()) {
    if (field->Class != FieldClass::Field || field->Type != FieldTypeCode::Hyperlink) continue;
    const THyperlinkInstruction link = ParseHyperlinkInstruction(field->Instruction);
    // A link with a URL part leads elsewhere even when its bookmark part has the same name, so it
    // is left out.
    if (link.URL.empty() && !link.Bookmark.empty() && SameBookmarkName(link.Bookmark, name)) links.push_back(field);
  }
  return links;
}

std::string RenameBookmark(TDoc& doc, TField& bookmark, const std::string& typed,
                           const std::function<bool()>& updateLinks) {
  // Read before the operation below replaces the instruction, as the links can be found only by
  // the old name.
  const std::string oldName = WideToAnsi(bookmark.Instruction, DefaultCodePage());
  const std::string name = ReplaceBookmarkNameChars(typed);
  // The comparison is exact, so changing "note" to "Note" still counts as a rename.
  if (name == oldName) return name;
  std::u16string code = AnsiToWide(name, DefaultCodePage());
  doc.PerformOperation(otSetFieldCode, {&bookmark, &code});
  const std::vector<TField*> links = LinksToBookmark(doc, oldName);
  // The question comes only when links exist and after the bookmark has changed, so declining
  // keeps the rename. An empty function counts as declining.
  if (!links.empty() && updateLinks && updateLinks()) {
    // The instructions are worked out first: rebuilding one changes nothing of the others.
    std::vector<std::u16string> codes;
    for (TField* link : links)
      codes.push_back(BuildHyperlinkInstruction("", name, ParseHyperlinkInstruction(link->Instruction).Tooltip));
    // The bookmark's own change is outside this group: the first undo restores the links, the next
    // one the name.
    TGroupedSteps steps(doc);
    for (size_t i = 0; i < links.size(); ++i) steps.Perform(otSetFieldCode, {links[i], &codes[i]});
  }
  CheckBrokenBookmarkLinks(doc);
  return name;
}

void DeleteBookmarks(TDoc& doc, const std::vector<std::string>& names) {
  TGroupedSteps steps(doc);
  for (const std::string& name : names) {
    std::string kept = name;
    steps.Perform(otRemoveBookmark, {&kept});
  }
  // Runs once, after the last removal, so it sees the final set of bookmarks.
  CheckBrokenBookmarkLinks(doc);
}

// With items 1 and 2 of four selected and 1 focused, the answer is 3. With items 1 and 2 of three
// selected and 2 focused, nothing follows, so the search goes back to 0.
int32_t ItemAfterDeletion(const std::vector<bool>& selected, int32_t focused) {
  const auto count = int32_t(selected.size());
  if (count == 0) return -1;
  focused = std::clamp(focused, 0, count - 1);
  for (int32_t i = focused + 1; i < count; ++i)
    if (!selected[size_t(i)]) return i;
  for (int32_t i = focused; i >= 0; --i)
    if (!selected[size_t(i)]) return i;
  return -1;
}

bool TBookmarkTypeAhead::Matches(std::string_view name) const {
  // An empty prefix begins every name, so without this test everything would match after Clear.
  return !FPrefix.empty() && StartsWithIgnoringCase(name, FPrefix);
}

int32_t TBookmarkTypeAhead::Find(const std::vector<std::string>& names) const {
  for (size_t i = 0; i < names.size(); ++i)
    if (Matches(names[i])) return int32_t(i);
  return -1;
}

// With alpha, beta and best listed, "b" finds beta and "bes" finds best. A following "a" makes
// "besta", which fails, so the prefix becomes "a" and alpha is found.
int32_t TBookmarkTypeAhead::Type(char c, const std::vector<std::string>& names, int32_t selected) {
  FPrefix.push_back(c);
  int32_t found = Find(names);
  if (found < 0) {
    FPrefix.assign(1, c);
    found = Find(names);
  }
  if (found < 0) return -1;
  const bool selectionMatches = selected >= 0 && selected < int32_t(names.size()) && Matches(names[size_t(selected)]);
  return selectionMatches ? -1 : found;
}

TDocRange VisibleBookmarkRange(TDoc& doc, const TDocRange& range) {
  if (range.Start.Par != range.Finish.Par || range.Start.Offset != range.Finish.Offset) return range;
  if (range.Start.Par < 0 || range.Start.Par >= doc.ParCount()) return range;
  const TPar& par = doc.Par(range.Start.Par);
  int32_t lineStart = 0;
  if (par.LineCount() > 0) {
    const int32_t line = par.FindLine(range.Start.Offset, 0, false);
    if (line >= 0 && line < par.LineCount()) lineStart = par.Lines()[size_t(line)]->PlainOffset;
  }
  // With a line starting at 10 in a paragraph of length 21, an empty range at 15 becomes 14 to 16.
  // At 10 it becomes 10 to 11, and at 20 it becomes 19 to 20.
  TDocRange wide = range;
  // The paragraph's last position holds its end mark, which a highlight does not cover.
  const int32_t lastOffset = std::max(0, par.Length() - 1);
  if (wide.Start.Offset > lineStart) --wide.Start.Offset;
  if (wide.Finish.Offset < lastOffset) ++wide.Finish.Offset;
  return wide;
}

void LinkSelectionToBookmark(TDoc& doc, const std::string& name) {
  TGroupedSteps steps(doc);
  doc.SetKindOverride(okFormatHyperlinks);
  try {
    steps.Perform(otDeactivateHyperlinks, {});
  } catch (...) {
    // The override is held by the document, so it must be cleared on a failure as well, or it
    // would outlast this step.
    doc.SetKindOverride(NoKindOverride);
    throw;
  }
  doc.SetKindOverride(NoKindOverride);
  // The empty URL gives the form of link that LinksToBookmark looks for.
  std::u16string code = BuildHyperlinkInstruction("", name, u"");
  steps.Perform(otInsertHyperlink, {&code, nullptr});
}

}  // namespace tessarin
