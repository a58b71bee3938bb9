/*
 * Puts footnote and endnote texts into the order in which their references stand in the document.
 * For each story it sorts the references by place, then walks them with a cursor and moves each
 * text that lies further down up to it. The moves are recorded as sub-operations, so an operation
 * should be under way when there is something to sort.
 */
#include "document/model/NoteOrder.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TField.h"
#include "document/model/TSubOperation.h"

namespace tessarin {

namespace {

// The paragraphs a note text spans; its end mark may stand at the start of the paragraph behind.
int32_t NoteParCount(const TDocRange& range) {
  // A range from paragraph 10 to offset 0 of paragraph 12 spans 2 paragraphs; ending at offset 5
  // it spans 3. The lower limit of 1 covers a range that ends at offset 0 of its own first
  // paragraph.
  const int32_t count = range.Finish.Offset == 0 ? range.Finish.Par - range.Start.Par
                                                  : range.Finish.Par - range.Start.Par + 1;
  return std::max(count, 1);
}

void SortStory(TDoc& doc, int32_t story) {
  if (doc.StoryCount(story) == 0) return;
  std::vector<TField*> notes;
  ListStoryNotes(doc, notes, story);
  std::vector<TField*> references;
  for (TField* note : notes)
    if (note->NoteRef) references.push_back(note->NoteRef);
  TFieldIndex& index = doc.FieldIndex();
  std::vector<std::pair<TDocPos, TField*>> byPlace;
  for (TField* reference : references) {
    TDocRange range;
    if (index.GetFieldRange(*reference, range)) byPlace.emplace_back(range.Start, reference);
  }
  // Stable, so that two references at one place keep the order of their texts.
  std::stable_sort(byPlace.begin(), byPlace.end(),
                   [](const auto& a, const auto& b) { return CompareDocPos(a.first, b.first) < 0; });
  int32_t cursor = doc.StoryFirstPar(story);
  for (const auto& [place, reference] : byPlace) {
    TDocRange text;
    // The range is looked up afresh for each note, because earlier moves have shifted the
    // paragraphs.
    if (!reference->NoteText || !index.GetFieldRange(*reference->NoteText, text)) continue;
    const int32_t count = NoteParCount(text);
    // With text A at 20 to 21, B at 22, and B referenced first, B moves to 20 and the cursor to
    // 21, where A now already stands.
    if (text.Start.Par > cursor) {
      auto move = std::make_unique<TMoveParsOperation>(doc);
      move->First = text.Start.Par;
      move->Count = count;
      move->Dest = cursor;
      move->Execute();
      doc.AddSubOperation(std::move(move));
    }
    cursor += count;
  }
}

}  // namespace

void SortNotesByReference(TDoc& doc) {
  // Sorting relies on field ranges, so it waits while the index is under repair.
  if (doc.FieldIndex().RepairDepth() > 0 || doc.HasState(PrimitiveState::NoNoteSort)) return;
  SortStory(doc, Story::Footnotes);
  SortStory(doc, Story::Endnotes);
}

}  // namespace tessarin
