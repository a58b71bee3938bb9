// DocWriter.h — the writer of Word 97 binary documents that the save routine runs for the DOC
// format.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/model/DocPos.h"

namespace tessarin {

class IDocWriteOutput;
class TDoc;
struct TDocWriteContext;

// What one write needs besides the document: the range and the kind of write, and the save
// routine's pre-pass.
struct TWordWriteSettings {
  TDocRange Range;
  uint8_t Flags = 0;  // SaveFlag of the saving options
  bool SaveCursorOption = false;
  bool SafeCopy = false;
  bool BackupCopy = false;
  bool VizariVeva = false;
  bool SelectionSave = false;  // Save Selection As or a clip: the range may end inside a story
  bool AutomaticSave = false;  // saved by the program on its own
  // The body caret, kept in the file as a hidden bookmark when the save keeps it.
  TDocPos Caret;
  // Per list of the document its number among the used lists from 1, 0 for an unused list.
  std::vector<int32_t> ListNumbers;
  // One mark per entry of the font manager's table.
  std::vector<uint8_t> UsedFonts;
  IDocWriteOutput* Progress = nullptr;  // told each paragraph of the main text written
};

TWordWriteSettings MakeWordWriteSettings(const TDocWriteContext& context);

// Builds the whole compound file in memory. The document is left as it was; throws what the
// model throws.
std::string BuildDocFile(TDoc& doc, const TWordWriteSettings& settings);

// The save routine's writer: the file goes through the routine's output, which writes a
// replacement beside the document's file and puts it in place only after everything was
// written, so a failure leaves the old file as it was. 0 on success, 2 on any failure.
uint8_t WriteDoc(TDocWriteContext& context);
void RegisterDocWriter();

}  // namespace tessarin
