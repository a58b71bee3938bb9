/*
 * Marks index entries as fields without text, either at the selection or caret, or at the places
 * where given words occur. The word search reads each paragraph into a string, finds a whole-word
 * match, and skips places that already hold the same entry or lie in a generated list. Both ways
 * end in InsertEntryAt and then store the caret and selection in the current operation's post
 * actions. RegisterIndexEntryBodies ties both to their operation types.
 */
#include "document/editing/IndexEntries.h"

#include <algorithm>
#include <memory>

#include "document/editing/Fields.h"
#include "document/editing/TFieldIndex.h"
#include "document/layout/CharClasses.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"

namespace tessarin {

namespace {

// Start and end of the range are the same position, so the two field marks enclose nothing.
void InsertEntryAt(TDoc& doc, const std::u16string& code, const TDocPos& pos) {
  auto field = std::make_unique<TField>();
  field->Class = FieldClass::Field;
  field->Type = FieldTypeCode::IndexEntry;
  field->Instruction = code;
  InsertFieldMarks(doc, std::move(field), TDocRange{pos, pos}, 0, LastMarkRank);
}

void KeepCaretAndSelection(TDoc& doc) {
  TPostActions& actions = doc.CurrentPostActions();
  actions.Caret = doc.Caret();
  actions.Selection->Assign(doc.Selection());
}

// An entry is empty, so one that ends at the position stands there too.
bool HasEntryAt(TDoc& doc, const std::u16string& code, const TDocPos& pos) {
  // The list is fetched anew on each call, so entries inserted earlier in the same run are seen as
  // well.
  TFieldIndex& index = doc.FieldIndex();
  for (TField* entry : index.RefreshIndexEntryList(false, nullptr)) {
    TDocRange range;
    if (entry->Instruction == code && index.GetFieldRange(*entry, range) && PosInRangeIncl(pos, range)) return true;
  }
  return false;
}

bool InGeneratedList(TDoc& doc, const TDocPos& pos) {
  TFieldIndex& index = doc.FieldIndex();
  return index.FindFieldAt(pos, nullptr, TFieldTypeSet(), FieldTypeCode::Index, FieldClass::Field) ||
         index.FindFieldAt(pos, nullptr, TFieldTypeSet(), FieldTypeCode::Toc, FieldClass::Field);
}

// The offset of the first whole-word occurrence that ends before the paragraph's mark; -1.
int32_t FindWord(const std::u16string& text, const std::u16string& word, bool alnumFirst, bool alnumLast) {
  const IWideCharTypes& types = WideCharTypes();
  // Needs a text that is not empty, or the subtraction wraps around; the caller passes only texts
  // longer than the word. For "cat" plus its mark the limit is 3, and a match at 0 just fits.
  const size_t limit = text.size() - 1;  // the mark is never part of a match
  for (size_t at = text.find(word); at != std::u16string::npos && at + word.size() <= limit;
       at = text.find(word, at + 1)) {
    // A side is checked only where the word itself has a letter or digit there: "cat" is refused
    // in "cats", but "c++" is accepted in "c++11".
    if (alnumFirst && at > 0 && types.IsAlphaNumeric(text[at - 1])) continue;
    if (alnumLast && types.IsAlphaNumeric(text[at + word.size()])) continue;
    return int32_t(at);
  }
  return -1;
}

}  // namespace

void InsertIndexEntry(TDoc& doc, const std::u16string& code) {
  if (HasSelection(doc)) {
    std::vector<TDocPos> starts;
    for (int32_t r = 0; r < doc.Selection().Count(); ++r) starts.push_back(doc.Selection().GetRange(r).Start);
    // Goes from the last start to the first, so that marks inserted at a later place do not shift
    // the positions still to come.
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) InsertEntryAt(doc, code, *it);
  } else {
    InsertEntryAt(doc, code, doc.Caret());
  }
  KeepCaretAndSelection(doc);
}

void AddIndexEntriesForWords(TDoc& doc, const std::vector<std::u16string>& words,
                             const std::vector<std::u16string>& entries) {
  // Without an edited area, or when its range cannot be found, the search runs from the first
  // paragraph through the last endnote.
  int32_t first = 0;
  int32_t last = doc.StoryLastPar(Story::Endnotes);
  if (TField* area = doc.EditedHeaderFooter()) {
    TDocRange range;
    if (doc.FieldIndex().GetFieldRange(*area, range)) {
      first = range.Start.Par;
      last = range.Finish.Par;
    }
  }
  const IWideCharTypes& types = WideCharTypes();
  // Words and entries pair up by index; whatever the longer list has beyond the shorter one is
  // ignored.
  const size_t count = std::min(words.size(), entries.size());
  for (size_t i = 0; i < count; ++i) {
    const std::u16string& word = words[i];
    if (word.empty()) continue;
    const bool alnumFirst = types.IsAlphaNumeric(word.front());
    const bool alnumLast = types.IsAlphaNumeric(word.back());
    for (int32_t p = first; p <= last && p < doc.ParCount(); ++p) {
      const int32_t length = doc.Par(p).Length();
      // The length includes the paragraph's mark, so a three-letter word needs a length of at
      // least 4.
      if (length <= int32_t(word.size())) continue;
      std::u16string text;
      text.reserve(size_t(length));
      // Adds one character per offset, so an index found in the string is also the offset in the
      // paragraph.
      for (int32_t o = 0; o < length; ++o) text += GetWideCharAt(doc, p, o);
      const int32_t at = FindWord(text, word, alnumFirst, alnumLast);
      if (at < 0) continue;
      const TDocPos pos{p, at, 0, 0};
      // Only the first match counts: when it is refused here, later matches in the same paragraph
      // are not tried.
      if (HasEntryAt(doc, entries[i], pos) || InGeneratedList(doc, pos)) continue;
      InsertEntryAt(doc, entries[i], pos);
    }
  }
  KeepCaretAndSelection(doc);
}

void RegisterIndexEntryBodies() {
  RegisterOperationBody(otInsertIndexEntry, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    InsertIndexEntry(doc, params.Ref<std::u16string>(0));
  });
  RegisterOperationBody(otAddIndexEntriesForWords, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    AddIndexEntriesForWords(doc, params.Ref<std::vector<std::u16string>>(1),
                            params.Ref<std::vector<std::u16string>>(0));
  });
}

}  // namespace tessarin
