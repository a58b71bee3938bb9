// LinkHistory.h — the links a user followed in one document, oldest first, so that Back and
// Forward can retrace them. Entries borrow fields that may since have left the document; every
// walk checks an entry against the document's field list before it touches the field.
#pragma once
#include <cstdint>
#include <vector>

namespace tessarin {

class TDoc;
class TField;

class TLinkHistory {
public:
  TLinkHistory() = default;
  TLinkHistory(const TLinkHistory&) = delete;
  TLinkHistory& operator=(const TLinkHistory&) = delete;

  const std::vector<TField*>& Entries() const { return FEntries; }
  // The entry followed last; -1 before the first.
  int32_t Index() const { return FIndex; }
  void SetIndex(int32_t index) { FIndex = index; }
  // Set while an entry is followed again, so that the jump it makes adds nothing.
  bool Walking() const { return FWalking; }
  void SetWalking(bool walking) { FWalking = walking; }

  // Drops the forward entries and makes the field the current one; nothing while walking or
  // when it is the current entry already.
  void Add(TField& field);
  bool RefersTo(const TField& field) const;
  void Clear();

private:
  std::vector<TField*> FEntries;
  int32_t FIndex = -1;
  bool FWalking = false;
};

void AddToLinkHistory(TDoc& doc, TField& field);
// Follows a link field as a click on it does: a HYPERLINK field to its address or bookmark, a
// PAGEREF field with \h to its bookmark, a NOTEREF field with \h to the note it names. The link
// enters the history (except while the history itself is walked).
void FollowLinkField(TDoc& doc, TField& field);
// The note reference a NOTEREF field names; nullptr when its bookmark holds none.
TField* FindNoteOfReference(TDoc& doc, const TField& noteRefField);
// Whether Back and Forward have an entry whose field still stands in the document.
bool CanGoBackInLinkHistory(TDoc& doc);
bool CanGoForwardInLinkHistory(TDoc& doc);
// Back puts the caret on the link followed last; Forward follows the next link again.
void GoBackInLinkHistory(TDoc& doc);
void GoForwardInLinkHistory(TDoc& doc);

}  // namespace tessarin
