// FuzzRoundTrip.h — what every fuzz target does with a document its reader made: the real
// picture decoder is installed, and the document is written as RTF and that RTF read again,
// so that faults of the pictures, of the writer and of reading what it wrote are reachable.
#pragma once
#include <cstdint>

#include "document/io/DocWriters.h"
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

// As the save routine writes RTF to memory: the pre-pass that gathers fonts, colours and lists,
// then the writer. The RTF reader must be registered.
inline void WriteAndReadAgain(TDoc& doc) {
  if (doc.StoryCount(Story::Main) <= 0) return;
  TDocSavingOptions options;
  options.ToMemory = 1;
  const int32_t last = doc.StoryLastPar(Story::Main);
  MakeDocRange(0, 0, last, doc.Par(last).Length(), options.Range);
  TMemoryOutput output;
  TDocWriteContext context(doc, options, output, true);
  RunWritePrePass(context, 0);
  const TRtfWriteSettings settings = MakeRtfWriteSettings(context);
  if (WriteRtf(doc, output, settings) != 0) return;
  TDoc again(true);
  TDocOpeningOptions opening;
  opening.Source = DocSource::Memory;
  opening.Format = 0;
  opening.Data = output.Output.Data();
  opening.DataSize = output.Output.Count();
  LoadDocument(again, opening);
}

}  // namespace tessarin::fuzz
