// TTextSubOperations.h — the sub-operations on the road of typing and deleting: insertion and
// removal of content within and across paragraphs, field marks, and same-length replacements
// of text and of single characters.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"
#include "document/model/TSubOperation.h"
#include "foundation/TMemory.h"

namespace tessarin {

class IFieldMarkSteps;
class TField;
class TPar;
class TTagObject;
struct TFragmentPart;

// Fragment content, the byte format of TInsDelOperation::Content: parts of a paragraph content
// stream separated by FragmentSeparator. A separator may be followed by FragmentFormatMark and
// the 20 int32 values of the format of the paragraph it ends; without them that paragraph
// takes the format of the paragraph before it. Tags are read as units, so the two bytes
// inside a tag never count.
constexpr uint8_t FragmentSeparator = 29;
constexpr uint8_t FragmentFormatMark = 30;
void AppendFragmentSeparator(TMemory& content, const TParFormat* format);

// The plain stream of content: text bytes as themselves, character tags as their codes.
TMemory PlainOfContent(const uint8_t* content, int32_t count);

// The character format at the character at the offset: the default changed by every format
// tag in front of it in its paragraph.
TCharFormat CharFormatAtOffset(const TPar& par, int32_t offset);

// Puts content into the document or takes it out; each Swap moves it across and flips
// InDocument. While the content stands in the document the document owns what it carries;
// while Content holds it this sub-operation owns its sections, table rows and fields (its
// objects stay registered, as they may come back).
class TInsDelOperation final : public TSubOperation {
public:
  // inDocument 0 for an insertion (fill Content), 1 for a removal.
  TInsDelOperation(TDoc& doc, uint8_t inDocument);
  ~TInsDelOperation() override;
  void Swap() override;

  // The end while the content stands in the document, else the start.
  void GetEndPos(int32_t& par, int32_t& offset) const;
  // Hands the sub-operation an object that the content to insert carries and that nobody owns
  // yet (a new section, row or field); the first insertion gives it to the document.
  void Adopt(std::unique_ptr<TTagObject> object);

  // Field marks at the start that belong to the text outside the content; UndefValue: none
  // counted, a removal then takes every mark there with it.
  int32_t PendingMarks = UndefValue;
  uint8_t Story = 0;
  uint8_t InDocument;
  int32_t StartPar = 0;
  int32_t StartOffset = 0;
  int32_t EndPar = 0;
  int32_t EndOffset = 0;
  int32_t LastPartLength = 0;
  int32_t ParBreaks = 0;
  bool RegistersObjects = true;
  TMemory Content;

private:
  void Insert();
  void InsertWithin();
  void InsertAtListEnd(const std::vector<TFragmentPart>& parts);
  void InsertAcross(const std::vector<TFragmentPart>& parts);
  void Remove();
  void RemoveWithin();
  void RemoveAcross();
  void RemoveToListEnd();
  // Appends the saved bytes of the start paragraph from right after the character before
  // StartOffset to `end`, with the leading attribute tags at offset 0 and the pending marks
  // left out; deletes the start marks that go with the content.
  void SaveStartBytes(TPar& par, int32_t savedStart, int32_t end);
  int32_t DropStartMarks(TPar& par, int32_t savedStart);
  void Register(bool inserting);
  void AfterMainStoryChange(int32_t sectionsBefore);
  void NoteListChange(int32_t first, int32_t last);

  TCharFormat FStartFormat;
  TCharFormat FEndFormat;
  bool FSectionsJoined = false;
  std::vector<std::unique_ptr<TTagObject>> FOwned;
};

// Puts field marks into the document or takes them out. WhichMarks bit 0 is the start mark,
// bit 1 the end mark; 3 also moves the field into or out of the document's field list, and the
// sub-operation owns the field while its marks are out.
class TInsDelFieldOperation final : public TSubOperation {
public:
  TInsDelFieldOperation(TDoc& doc, bool marksPresent, TField& field);
  ~TInsDelFieldOperation() override;
  void Swap() override;

  bool MarksPresent() const { return FMarksPresent; }
  TField& Field() const { return *FField; }

  uint8_t WhichMarks = 3;
  int32_t StartPar = 0;
  int32_t StartOffset = 0;
  int32_t StartRank = 0;  // field marks in front of the start mark at its place
  int32_t EndPar = 0;
  int32_t EndOffset = 0;
  int32_t EndRank = 0;

private:
  void TakeMark(int32_t par, int32_t offset, uint8_t kind, int32_t& rank);
  void PutMark(int32_t par, int32_t offset, uint8_t kind, int32_t rank);

  bool FMarksPresent;
  TField* FField;
  std::unique_ptr<TField> FOwnedField;
};

// Exchanges Text with as many characters from Offset of paragraph Par, in place: field
// results of the same length change without re-breaking the paragraph structure. Characters
// that are tags are left alone.
class TFastReplaceTextOperation final : public TSubOperation {
public:
  TFastReplaceTextOperation(TDoc& doc, int32_t par, int32_t offset, std::string text)
      : TSubOperation(doc), Par(par), Offset(offset), Text(std::move(text)) {}
  void Swap() override;

  int32_t Par;
  int32_t Offset;
  std::string Text;
};

// Exchanges the ending character at Offset of paragraph Par with Code: a paragraph end
// becomes a cell end and back.
class TFastReplaceTextOperation2 final : public TSubOperation {
public:
  TFastReplaceTextOperation2(TDoc& doc, int32_t par, int32_t offset, uint8_t code)
      : TSubOperation(doc), Par(par), Offset(offset), Code(code) {}
  void Swap() override;

  int32_t Par;
  int32_t Offset;
  uint8_t Code;
};

// The field index's way of changing marks: each change is a TInsDelFieldOperation recorded in
// the document's open operation. A field whose marks go in as a whole must already be in the
// document's field list.
std::unique_ptr<IFieldMarkSteps> NewFieldMarkSteps(TDoc& doc);

// Records and executes an insertion of content with parBreaks separators at the position, in
// the story of the position's paragraph; answers the end of the inserted content.
TDocPos InsertContent(TDoc& doc, const TDocPos& pos, const TMemory& content, int32_t parBreaks,
                      bool registersObjects = true);
// Records and executes the removal of the range.
void RemoveContent(TDoc& doc, const TDocRange& range, bool registersObjects = true);
// Typed text without paragraph breaks, in the format at the caret: inserted at the caret,
// which moves behind it, as the update after the change is told. The least that typing needs
// until the full typing primitive takes over the text-input action.
void InsertTypedText(TDoc& doc, const TMemory& text);

}  // namespace tessarin
