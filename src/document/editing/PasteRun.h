// PasteRun.h — the state one paste shares among its routines: the hidden document the source
// was loaded into and its summary, the request, the selection as it was, and the lists the
// content brought along.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/editing/InsertDocument.h"
#include "document/editing/Paste.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/DocPos.h"
#include "document/model/TCompoundFragment.h"

namespace tessarin {

class IClipboard;
class TAutoList;
class TDoc;
struct TRowFormat;

struct TPasteSourceInfo {
  bool Empty = true;
  // Paragraphs of the loaded main story that end with a paragraph mark.
  int32_t ParCount = 0;
  std::string SourceFormat;
  // A lone picture: it takes the target's character format.
  bool TakeTargetFormat = false;
  bool HasTableRows = false;
  bool IsWholeTable = false;
};

class TPasteRun {
public:
  TPasteRun(TDoc& doc, const TPasteData& data);
  TPasteRun(const TPasteRun&) = delete;
  TPasteRun& operator=(const TPasteRun&) = delete;
  ~TPasteRun();

  void Run();

  // Loads the source into a new hidden document; false when there is nothing to paste.
  bool PrepareSource(int32_t targetPar, bool keepTables);
  void PastePlain();
  // A clip takes the destination's formatting over the range from start to the caret (the
  // formats given were current at the insertion point before the clip went in).
  void AdjustPastedFormat(const TDocPos& start, const TParFormat& savedParFormat, const TCharFormat& savedCharFormat);
  // A clip is being inserted that takes the destination's formatting (never value by value
  // into cells of their own).
  bool AdoptsTargetFormat() const;

  // Table and multi-selection modes (PasteTables.cpp).
  void PasteAsNewRows();
  void PasteAsNewColumns();
  void PasteCells();
  void PasteAsCellContents();
  void PasteTableIntoCells();
  void PasteCyclicIntoCells();
  void PasteIntoEachRange();
  void PasteColumnBlock();
  // Copies a range of the hidden document to the position, keeping its formats.
  void CopySourceRange(const TDocRange& range, const TDocPos& target);
  // Reads UTF-16 text into the hidden document.
  bool LoadText(const std::u16string& text, int32_t& parCount);

  TDoc& Doc;
  TPasteData Data;
  IClipboard* Clip = nullptr;
  std::unique_ptr<TDoc> Temp;
  TPasteSourceInfo Info;
  bool TextOnly = false;
  int32_t Mode = 3360;
  bool RepairTrailing = false;
  // The paste writes values into cells one by one: a clip keeps its own formatting.
  bool KeepsClipFormat = false;
  TFragmentPtr SavedSelection;
  std::vector<TAutoList*> NewLists;
  // Files that cannot be read are skipped without a message.
  bool Quiet = false;
  // Something was inserted.
  bool Inserted = false;
  // The types of the fields of a clip that are updated once it went in.
  TFieldTypeSet UpdateTypes;

private:
  bool LoadClipboard(int32_t& parCount);
  // A file list on the clipboard: each file is inserted; true when the paste is done with it.
  bool PasteFileList();
  bool LoadRtf(const uint8_t* data, int32_t size, int32_t& parCount);
  void PasteCharacter();
  std::string ChooseClipboardFormat();
  bool SmartSpacingAllowed() const;
};

// UTF-16 text of a range of a document, paragraph ends as CR LF, as little-endian bytes.
TMemory RangeAsUtf16(TDoc& doc, const TDocRange& range);

}  // namespace tessarin
