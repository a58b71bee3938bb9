// TField.h — the object that field, bookmark, note, header/footer and locked-range tags carry.
#pragma once
#include <cstdint>
#include <string>

#include "document/model/DocPos.h"
#include "document/model/TagObjects.h"

namespace tessarin {

namespace FieldClass {
enum : uint8_t {
  Field = 0,
  Bookmark = 1,
  NoteText = 2,       // encloses a note's paragraphs in the notes story
  NoteReference = 3,  // encloses the reference mark in the main text
  NoteMark = 4,       // the copy of the mark inside a note's text
  HeaderFooter = 5,
  LockedRange = 6,
};
}  // namespace FieldClass

namespace FieldType {
enum : uint8_t {
  IndexEntry = 4,  // "XE": encloses no character
  Symbol = 57,
};
}  // namespace FieldType

namespace FieldFlags {
enum : uint8_t {
  AutoNumbered = 0x01,  // the reference's mark is the automatic note mark
  Internal = 0x02,      // a bookmark left out of the name list and not written
};
}  // namespace FieldFlags

// The document's field list owns every field; Range, Parent and EndParent hold only after
// the document's field index has been brought up to date.
class TField : public TTagObject {
public:
  uint8_t Class = FieldClass::Field;
  TDocRange Range;
  TField* Parent = nullptr;     // innermost field open at the start tag
  TField* EndParent = nullptr;  // innermost field still open behind the end tag
  std::u16string SavedResult;   // a result set aside by undo of header/footer editing
  uint8_t Type = 0;             // field type code of a class-0 field
  std::u16string Instruction;   // for a bookmark its name
  uint8_t NoteType = 0;         // in a note text: 0 footnote, 1 endnote
  TField* NoteRef = nullptr;    // in a note text or note mark: the reference
  int32_t Number = 0;           // in a note reference: its last automatic number
  TField* NoteText = nullptr;   // in a note reference: the note text
  uint8_t Flags = 0;
  std::string MarkText;         // a note reference's mark, and its copy in note marks

  bool IsNote() const {
    return Class == FieldClass::NoteText || Class == FieldClass::NoteReference || Class == FieldClass::NoteMark;
  }
  bool IsIndexEntry() const { return Class == FieldClass::Field && Type == FieldType::IndexEntry; }
};

}  // namespace tessarin
