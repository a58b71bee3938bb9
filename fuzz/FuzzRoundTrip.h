// FuzzRoundTrip.h — what every fuzz target does with a document its reader made: the real
// picture decoder is installed, and the document is written as RTF and that RTF read again,
// so that faults of the pictures, of the writer and of reading what it wrote are reachable.
#pragma once
#include <cstdint>

#include "document/io/IDocWriteOutput.h"
#include "document/io/TDocLoader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/rtf/RtfWriter.h"
#include "document/model/PictureBudget.h"
#include "document/model/TDoc.h"
#include "foundation/TMemory.h"
#include "platform/qt/QtPictureDecoder.h"

namespace tessarin::fuzz {

inline void InstallPictureDecoder() {
  static TQtPictureDecoder decoder;
  SetPictureDecoder(&decoder);
}

class TMemoryOutput final : public IDocWriteOutput {
public:
  void WriteBytes(const uint8_t* data, int32_t count) override { Output.AppendBuffer(data, count); }
  void FlushWriteBuffer() override {}
  void UpdateSaveProgress(int32_t) override {}
  TMemory Output;
};

// The RTF reader must be registered.
inline void WriteAndReadAgain(TDoc& doc) {
  if (doc.StoryCount(Story::Main) <= 0) return;
  TRtfWriteSettings settings;
  const int32_t last = doc.StoryLastPar(Story::Main);
  MakeDocRange(0, 0, last, doc.Par(last).Length(), settings.Range);
  settings.ToMemory = true;
  TMemoryOutput output;
  if (WriteRtf(doc, output, settings) != 0) return;
  TDoc again(true);
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = 0;
  options.Data = output.Output.Data();
  options.DataSize = output.Output.Count();
  LoadDocument(again, options);
}

}  // namespace tessarin::fuzz
