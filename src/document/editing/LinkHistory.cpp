/*
 * Records the link fields a user follows and retraces them with Back and Forward. The two
 * existence walks turn the history's index into the nearest entry whose field is still in the
 * document, and both the availability tests and the jumps go through them. Forward follows its
 * link through FollowLinkField, the same path a click takes, with the walking flag up so that the
 * jump leaves the entries alone. Back and Forward move the index only once the jump is done.
 */
#include "document/editing/LinkHistory.h"

#include <algorithm>

#include "document/editing/Bookmarks.h"
#include "document/editing/Fields.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/DocServices.h"
#include "document/model/FieldInstructions.h"
#include "document/model/FieldResults.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"

namespace tessarin {

namespace {

// An entry counts only while its field stands in the document; the pointer of a gone field is
// compared, never followed.
bool Exists(TDoc& doc, const TField* field) {
  const std::vector<TField*>& fields = doc.FieldIndex().FieldList();
  return std::find(fields.begin(), fields.end(), field) != fields.end();
}

// The search begins at the index, lowered to the last entry when it points past the end, and
// yields -1 when nothing stands. With three entries, index 2 and entry 2 gone, the answer is 1.
int32_t ExistingBack(TDoc& doc) {
  const TLinkHistory& history = doc.LinkHistory();
  int32_t i = std::min(history.Index(), int32_t(history.Entries().size()) - 1);
  while (i >= 0 && !Exists(doc, history.Entries()[size_t(i)])) --i;
  return i;
}

// Back leaves the index one below the entry it visited, so this starts at the very link Back
// returned to: after Back from index 2 the index is 1 and Forward finds entry 2.
int32_t ExistingForward(TDoc& doc) {
  const TLinkHistory& history = doc.LinkHistory();
  int32_t i = history.Index() + 1;
  while (i < int32_t(history.Entries().size()) && !Exists(doc, history.Entries()[size_t(i)])) ++i;
  return i < int32_t(history.Entries().size()) ? i : -1;
}

void RequestRefresh() {
  if (IDocManagement* management = DocServices().Management) management->RequestRefresh();
}

// A unit above 255 has no 8-bit form here and becomes a question mark.
std::string Narrow(std::u16string_view text) {
  std::string narrow;
  for (char16_t c : text) narrow += c <= 255 ? char(uint8_t(c)) : '?';
  return narrow;
}

class TNoteLookup final : public INoteReferenceLookup {
public:
  explicit TNoteLookup(TDoc& doc) : FDoc(doc) {}
  void UpdateFieldIndex() override { FDoc.FieldIndex().Refresh(); }
  const TField* FindBookmark(std::u16string_view name) override {
    for (const TBookmarkName& entry : FDoc.FieldIndex().BookmarkNames()) {
      if (entry.Field && SameBookmarkName(entry.Name, Narrow(name))) return entry.Field;
    }
    return nullptr;
  }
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

}  // namespace

void TLinkHistory::Add(TField& field) {
  if (FWalking) return;
  if (FIndex >= 0 && FIndex < int32_t(FEntries.size()) && FEntries[size_t(FIndex)] == &field) return;
  // Everything behind the current entry goes before the new one is appended, and the minimum keeps
  // resize from growing the list with null pointers. With four entries and index 1, two entries
  // stay, the field becomes entry 2 and the index 2.
  ++FIndex;
  FEntries.resize(size_t(std::min<int32_t>(FIndex, int32_t(FEntries.size()))));
  FIndex = int32_t(FEntries.size());
  FEntries.push_back(&field);
}

bool TLinkHistory::RefersTo(const TField& field) const {
  return std::find(FEntries.begin(), FEntries.end(), &field) != FEntries.end();
}

void TLinkHistory::Clear() {
  FEntries.clear();
  FIndex = -1;
  FWalking = false;
}

void AddToLinkHistory(TDoc& doc, TField& field) { doc.LinkHistory().Add(field); }

TField* FindNoteOfReference(TDoc& doc, const TField& noteRefField) {
  TNoteLookup lookup(doc);
  return FindReferencedNote(noteRefField, lookup);
}

void FollowLinkField(TDoc& doc, TField& field) {
  // A reference field's instruction names a bookmark, never an address.
  if (field.Class == FieldClass::Field && HasHyperlinkSwitch(field)) {
    if (field.Type == FieldTypeCode::PageRef) {
      GoToBookmark(doc, Narrow(ParseRefInstruction(field.Instruction).Bookmark), false, &field);
      return;
    }
    if (field.Type == FieldTypeCode::NoteRef) {
      TField* note = FindNoteOfReference(doc, field);
      TField* partner = note ? note->NoteText : nullptr;
      TDocRange range;
      if (partner && doc.FieldIndex().GetFieldRange(*partner, range)) {
        // Only a note that was found enters the history; a reference without a target changes
        // neither history nor caret.
        AddToLinkHistory(doc, field);
        if (ILayoutUpdate* layout = LayoutUpdate()) {
          layout->SetCaretAt(doc, range.Start);
          layout->ScrollToCaret(doc, 1);
        } else {
          doc.Caret().Par = range.Start.Par;
          doc.Caret().Offset = range.Start.Offset;
        }
      }
      return;
    }
  }
  FollowHyperlink(doc, field);
}

bool CanGoBackInLinkHistory(TDoc& doc) { return ExistingBack(doc) >= 0; }
bool CanGoForwardInLinkHistory(TDoc& doc) { return ExistingForward(doc) >= 0; }

void GoBackInLinkHistory(TDoc& doc) {
  const int32_t entry = ExistingBack(doc);
  if (entry < 0) return;
  if (doc.EditedHeaderFooter()) doc.ToggleHeaderFooterMode(nullptr, 0, nullptr);
  TLinkHistory& history = doc.LinkHistory();
  TField& field = *history.Entries()[size_t(entry)];
  TDocRange range;
  if (doc.FieldIndex().GetFieldRange(field, range) && doc.StoryOfPar(range.Start.Par) != Story::HeadersFooters) {
    if (ILayoutUpdate* layout = LayoutUpdate()) {
      layout->SetCaretAt(doc, range.Start);
    } else {
      doc.Caret().Par = range.Start.Par;
      doc.Caret().Offset = range.Start.Offset;
    }
  }
  // The index steps back even when the field had no usable range, so repeated Back calls do not
  // stick on one entry.
  history.SetIndex(entry - 1);
  RequestRefresh();
}

void GoForwardInLinkHistory(TDoc& doc) {
  const int32_t entry = ExistingForward(doc);
  if (entry < 0) return;
  TLinkHistory& history = doc.LinkHistory();
  TField& field = *history.Entries()[size_t(entry)];
  // Without the flag, Add would cut off the entries still ahead of this one. It must come down on
  // an exception too, or later links would no longer be recorded.
  history.SetWalking(true);
  try {
    FollowLinkField(doc, field);
  } catch (...) {
    history.SetWalking(false);
    throw;
  }
  history.SetWalking(false);
  history.SetIndex(entry);
  RequestRefresh();
}

}  // namespace tessarin
