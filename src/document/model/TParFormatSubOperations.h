// TParFormatSubOperations.h — the sub-operations that change how paragraphs and characters
// look: paragraph values, character attributes over a range, tab stops with the default tab
// distance, and the levels and definitions of automatic lists.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"
#include "document/model/TAutoList.h"
#include "document/model/TSubOperation.h"
#include "foundation/TMemory.h"

namespace tessarin {

class TOperation;

// Stored: records of int32 values, paragraph index, count n, then n pairs (value index into
// TParFormat, value). Before the first Swap the pairs hold the new values; each Swap trades
// them with the paragraphs', so it is its own inverse.
class TFormatParsOperation final : public TSubOperation {
public:
  explicit TFormatParsOperation(TDoc& doc) : TSubOperation(doc) {}
  void Swap() override;

  // Records the values of `values` that are set and differ from the paragraph's; false when
  // none does, and nothing is recorded.
  bool AddPar(int32_t par, const TParFormat& values);
  bool IsEmpty() const { return Stored.Count() == 0; }

  TMemory Stored;
};

// Character attributes over a paragraph range; UndefValue in NewValues leaves a value alone.
// Stored keeps only the attribute tags it took out of the streams (font tags inside the range
// are switched in place and recorded; those in front of the first character behind it are taken
// out, as the end tags carry their values), per paragraph: index, byte size of the rest, then
// groups of character offset (int32), tag count (byte) and per tag kind (byte) and value (int32).
class TFormatFontOperation final : public TSubOperation {
public:
  explicit TFormatFontOperation(TDoc& doc) : TSubOperation(doc), NewValues(UndefCharFormat()) {}
  void Execute() override;
  void Swap() override;

  TMemory Stored;
  int32_t FirstPar = 0;
  int32_t StartOffset = 0;
  int32_t LastPar = 0;
  int32_t EndOffset = 0;
  TCharFormat NewValues;
  TCharFormat EndValues;
  // The new font is written as it is, in its own character set, on redo as well; otherwise it
  // takes the set of the text it covers.
  bool FontOwnCharset = false;

private:
  void FormatPart(int32_t par, int32_t start, int32_t end);
  // The part of the range in the paragraph; false when it is left alone.
  bool PartOf(int32_t par, int32_t& start, int32_t& end) const;
  void InsertNewTags(TPar& par, int32_t position, int32_t charset);
  // The font written over text of `charset`: the new font as it is, or its face in that set.
  int32_t NewFontFor(int32_t charset) const;
  void InsertEndTags(TPar& par, int32_t end);
  // Takes the tags of the changed kinds out of the run of tags starting at `position`.
  void RemoveWrittenTags(TPar& par, int32_t position);
};

// The default tab distance and, through a nested operation of paragraph-value changes, a tab
// table given to the paragraphs of Ranges. The first Swap applies; later ones alternate.
class TFormatTabsOperation final : public TSubOperation {
public:
  TFormatTabsOperation(TDoc& doc, int32_t defaultTab, int32_t tabValue, std::vector<TDocRange> ranges);
  ~TFormatTabsOperation() override;
  void Swap() override;

  bool Executed() const { return FExecuted; }

private:
  std::unique_ptr<TOperation> FNested;
  bool FExecuted = false;
  int32_t FDefaultTab;
  int32_t FTabValue;
  std::vector<TDocRange> FRanges;
};

// Exchanges what a level shows and how it indents (everything after its start number, number
// kind and picture bullet) with the stored level.
class TFormatListLevelOperation final : public TSubOperation {
public:
  TFormatListLevelOperation(TDoc& doc, TAutoList& list, int32_t level, const TListLevel& stored)
      : TSubOperation(doc), List(&list), Level(level), Stored(stored) {}
  void Swap() override;

  TAutoList* List;
  int32_t Level;
  TListLevel Stored;
};

// Exchanges the definition (kind and nine levels) of the document's list with the stored one.
class TFormatAutoListOperation final : public TSubOperation {
public:
  TFormatAutoListOperation(TDoc& doc, TAutoList& list, std::unique_ptr<TAutoList> definition)
      : TSubOperation(doc), List(&list), Definition(std::move(definition)) {}
  void Swap() override;

  TAutoList* List;
  std::unique_ptr<TAutoList> Definition;
};

}  // namespace tessarin
