// FieldEditFakes.h — stand-ins for the field-mark steps of the undo machinery and for the
// content edits that the repair brackets, working directly on the paragraph streams.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/editing/TFieldIndex.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"

namespace tessarin::test {

// Inserts and removes marks as the field-mark sub-operation would, and logs each step:
// "+s 0:3" a start mark put at (0, 3), "-e 1:0" an end mark taken from (1, 0), "-field"
// and "+field" whole fields.
class TFakeFieldMarkSteps final : public IFieldMarkSteps {
public:
  explicit TFakeFieldMarkSteps(TDoc& doc) : FDoc(doc) {}

  void AddFieldMarkStep(TField& field, int32_t par, int32_t rank, bool remove, bool isEnd, int32_t offset) override {
    const uint8_t kind = isEnd ? TagKinds::FieldEnd : TagKinds::FieldStart;
    if (remove) {
      RemoveMark(field, par, kind);
    } else {
      InsertMark(field, par, offset, rank, kind);
    }
    Log.push_back(std::string(remove ? "-" : "+") + (isEnd ? "e " : "s ") + std::to_string(par) + ":" +
                  std::to_string(offset));
  }

  void AddWholeFieldStep(TField& field, bool remove, int32_t startPar, int32_t startOffset, int32_t endPar,
                         int32_t endOffset) override {
    if (remove) {
      RemoveMark(field, endPar, TagKinds::FieldEnd);
      RemoveMark(field, startPar, TagKinds::FieldStart);
    } else {
      InsertMark(field, startPar, startOffset, 0, TagKinds::FieldStart);
      InsertMark(field, endPar, endOffset, LastMarkRank, TagKinds::FieldEnd);
    }
    Log.push_back(remove ? "-field" : "+field");
  }

  void SortNotesByReference() override { ++NoteSorts; }

  std::vector<std::string> Log;
  int32_t NoteSorts = 0;

private:
  void RemoveMark(TField& field, int32_t par, uint8_t kind) {
    TPar& p = FDoc.Par(par);
    const uint8_t* d = p.Content().Data();
    for (int32_t i = 0; i + TagSize <= p.Content().Count();) {
      if (d[i] != 0) {
        ++i;
        continue;
      }
      if (TagKind(d + i) == kind && TagValue(d + i) == field.TagRef()) {
        p.Content().Delete(i, TagSize);
        p.ExcludeFlags(ParFlag::Normalized);
        return;
      }
      i += TagSize;
    }
    throw std::logic_error("mark not found in paragraph " + std::to_string(par));
  }

  // Behind the character in front of the offset, then over up to rank field marks.
  void InsertMark(TField& field, int32_t par, int32_t offset, int32_t rank, uint8_t kind) {
    TPar& p = FDoc.Par(par);
    NormalizeParContent(p);
    const uint8_t* d = p.Content().Data();
    const int32_t count = p.Content().Count();
    int32_t i = 0;
    int32_t position = 0;
    while (i < count && position < offset) {
      if (d[i] != 0) {
        ++position;
        ++i;
      } else {
        if (IsCharKind(TagKind(d + i))) ++position;
        i += TagSize;
      }
    }
    for (int32_t stepped = 0; stepped < rank && i + TagSize <= count && d[i] == 0 && IsFieldKind(TagKind(d + i));
         ++stepped) {
      i += TagSize;
    }
    InsertTag(p.Content(), i, kind, field.TagRef());
    p.ExcludeFlags(ParFlag::Normalized);
  }

  TDoc& FDoc;
};

// Removes the characters from..to of one paragraph, keeping the zero-width tags, as a
// deletion inside a paragraph leaves the marks the repair did not lift.
inline void DeleteChars(TPar& par, int32_t from, int32_t to) {
  TMemory content;
  TMemory plain;
  const uint8_t* d = par.Content().Data();
  int32_t position = 0;
  for (int32_t i = 0; i < par.Content().Count();) {
    if (d[i] != 0) {
      if (position < from || position >= to) {
        content.AppendByte(d[i]);
        plain.AppendByte(d[i]);
      }
      ++position;
      ++i;
      continue;
    }
    const uint8_t kind = TagKind(d + i);
    if (IsCharKind(kind)) {
      if (position < from || position >= to) {
        content.AppendBuffer(d + i, TagSize);
        plain.AppendByte(PlainCodeOfTag(kind, TagValue(d + i)));
      }
      ++position;
    } else {
      content.AppendBuffer(d + i, TagSize);
    }
    i += TagSize;
  }
  par.Content() = content;
  par.Plain() = plain;
  par.ExcludeFlags(ParFlag::Normalized);
}

// Puts text in front of the character at the offset, behind the marks standing there.
inline void InsertText(TPar& par, int32_t offset, const std::string& text) {
  par.Content().Insert(text.data(), par.StreamPos(offset), int32_t(text.size()));
  par.Plain().Insert(text.data(), offset, int32_t(text.size()));
  par.ExcludeFlags(ParFlag::Normalized);
}

}  // namespace tessarin::test
