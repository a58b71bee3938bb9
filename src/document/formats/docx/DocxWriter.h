// DocxWriter.h — the writer of DOCX packages that the save routine runs for the DOCX format.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/model/DocPos.h"

namespace tessarin {

class IDocWriteOutput;
class IZipSink;
class TDoc;
struct TDocWriteContext;

// What one write needs besides the document: the range and the kind of write, and the save
// routine's pre-pass.
struct TDocxWriteSettings {
  TDocRange Range;
  uint8_t Flags = 0;  // SaveFlag of the saving options
  bool SaveCursorOption = false;
  bool SafeCopy = false;
  bool VizariVeva = false;
  bool TableSelection = false;  // a copied table selection: its type is stored, no section ends it
  int32_t TableSelectionType = 255;
  // Per list of the document its number among the used lists from 1, 0 for an unused list.
  std::vector<int32_t> ListNumbers;
  bool HasFootnotes = false;
  bool HasEndnotes = false;
  IDocWriteOutput* Progress = nullptr;  // told each paragraph of the main text written
};

TDocxWriteSettings MakeDocxWriteSettings(const TDocWriteContext& context);

// Builds the whole package in memory and hands it to the sink as one ZIP archive. Throws what
// the model, the ZIP writer or the sink throws; nothing reaches the sink before every part is
// made, so a failure while building leaves the sink untouched.
void WriteDocxPackage(TDoc& doc, const TDocxWriteSettings& settings, IZipSink& sink);

// The save routine's writer: the package goes through the routine's output, which writes a
// replacement file beside the document's and puts it in place only after everything was
// written. 0 on success, 2 on any failure.
uint8_t WriteDocx(TDocWriteContext& context);
void RegisterDocxWriter();

}  // namespace tessarin
