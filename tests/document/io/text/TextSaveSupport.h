// TextSaveSupport.h — writers' output collected in a string, and the main story saved as a
// text file writes it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "document/io/IDocWriteOutput.h"
#include "document/io/text/PlainTextWriter.h"
#include "document/model/TDoc.h"

namespace tessarin::test {

// Collects what a writer emits.
class TStringOutput final : public IDocWriteOutput {
public:
  void WriteBytes(const uint8_t* data, int32_t count) override {
    Bytes.append(reinterpret_cast<const char*>(data), size_t(count));
  }
  void FlushWriteBuffer() override {}
  void UpdateSaveProgress(int32_t) override {}
  std::string Bytes;
};

// The whole main story as the save to a file writes it.
inline std::string SaveToBytes(TDoc& doc) {
  const int32_t last = doc.StoryLastPar(Story::Main);
  TDocRange range;
  MakeDocRange(0, 0, last, doc.Par(last).Length(), range);
  TStringOutput output;
  TPlainTextWriter writer(doc, output, range, 0, false);
  EXPECT_EQ(writer.WritePlainText(false), 0);
  return output.Bytes;
}

}  // namespace tessarin::test
