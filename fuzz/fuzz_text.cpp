// Plain text is whatever file a user opens as text, so every byte sequence must read without a
// crash or a failure, as 8-bit text and as UTF-16 from memory, and from a file, where UTF-8 and
// UTF-16 are told apart, through the buffer's refills; what was read must then write back in
// every form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/io/ContainerProbes.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/text/PlainTextReader.h"
#include "document/io/text/PlainTextWriter.h"
#include "document/io/TDocLoader.h"
#include "document/io/TLoadContext.h"
#include "document/model/TDoc.h"

namespace {

using namespace tessarin;

// Reading text never fails, so any message is a fault.
class TNoMessages final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string&, int32_t, int32_t) override { std::abort(); }
  int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t) override { std::abort(); }
};

class TDiscardedOutput final : public IDocWriteOutput {
public:
  void WriteBytes(const uint8_t*, int32_t count) override {
    if (count < 0) std::abort();
  }
  void FlushWriteBuffer() override {}
  void UpdateSaveProgress(int32_t) override {}
};

void WriteBack(TDoc& doc) {
  const int32_t last = doc.StoryLastPar(Story::Main);
  TDocRange range;
  MakeDocRange(0, 0, last, doc.Par(last).Length(), range);
  for (const bool toMemory : {false, true}) {
    for (const uint8_t flags : {uint8_t(0), uint8_t(PlainTextFlag::SingleLine), uint8_t(PlainTextFlag::Utf16)}) {
      TDiscardedOutput output;
      TPlainTextWriter writer(doc, output, range, flags, toMemory);
      if (writer.WritePlainText((flags & PlainTextFlag::Utf16) != 0) != 0) std::abort();
    }
  }
}

void ReadAsFile(const uint8_t* data, size_t size, bool writeBack) {
  TDoc doc(true);
  TDocOpeningOptions options;
  options.FileName = "fuzz.txt";
  TMemoryFile file(data, int64_t(size));
  TLoadContext context(doc, options);
  context.Buffer.AttachFile(file, options.FileName, int64_t(size));
  context.Buffer.Fill();
  if (!ReadPlainText(context)) std::abort();
  if (writeBack) WriteBack(doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TNoMessages messages;
  static const bool ready = [] {
    SetMessageBoxes(&messages);
    RegisterTextReader();
    return true;
  }();
  (void)ready;
  if (size > (1u << 22)) return 0;

  for (const bool utf16 : {false, true}) {
    TDoc doc(true);
    doc.SetState(LoadState::Utf16Text, utf16);
    TDocOpeningOptions options;
    options.Source = DocSource::Memory;
    options.Format = 6;
    options.Data = data;
    options.DataSize = int32_t(size);
    if (!LoadDocument(doc, options)) std::abort();
    WriteBack(doc);
  }

  ReadAsFile(data, size, true);
  // Behind a byte-order mark any bytes are read as UTF-8 or UTF-16, well-formed or not.
  if (size > 0) {
    static const std::vector<uint8_t> marks[] = {{0xEF, 0xBB, 0xBF}, {0xFF, 0xFE}, {0xFE, 0xFF}};
    std::vector<uint8_t> marked = marks[data[0] % 3];
    marked.insert(marked.end(), data, data + size);
    ReadAsFile(marked.data(), marked.size(), true);
  }
  // Inputs with an odd first byte also come behind one long line that ends just short of the
  // read buffer's first fill, so that their line ends and characters fall across a refill.
  if (size > 0 && (data[0] & 1) != 0) {
    std::vector<uint8_t> shifted(size_t(ReadBlockData - data[0] % 64), 'x');
    shifted.insert(shifted.end(), data, data + size);
    ReadAsFile(shifted.data(), shifted.size(), false);
  }
  return 0;
}
