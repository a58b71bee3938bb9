// What the RTF reader and writer tests share: quiet message boxes, a memory output, the shared
// managers the reader needs, loading RTF text from memory and describing what it gave.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/io/DocWriters.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/TDocLoader.h"
#include "document/io/text/TextSaveSupport.h"
#include "document/model/TDoc.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"
#include "support/ParBuilder.h"

namespace tessarin::test {

// Answers OK to every box and No to every optional message.
class TQuietBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string&, int32_t, int32_t) override { return ModalResult::Ok; }
  int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t) override { return ModalResult::No; }
};

// Makes the font and tab managers on the fake fonts (Arial, Courier New, Symbol, Times New
// Roman), and the style manager when asked; shows boxes through the fake given (none for
// nullptr) and registers the RTF reader.
inline void BeginRtfLoading(TFixtureFontSystem& fonts, IMessageBoxes* boxes, bool withStyles = false) {
  CreateFontManager(fonts);
  CreateTabManager();
  if (withStyles) CreateStyleManager(FontManager().ArialIndex());
  if (boxes) SetMessageBoxes(boxes);
  RegisterRtfReader();
}

// Undoes BeginRtfLoading; a manager that a test freed itself is left alone.
inline void EndRtfLoading() {
  SetDocReader(TDocFormat::Rtf, nullptr);
  SetMessageBoxes(nullptr);
  if (StyleManagerExists()) FreeStyleManager();
  if (TabManagerExists()) FreeTabManager();
  FreeFontManager();
}

// Reads the RTF text into the document through the load routine, as a memory block.
inline bool LoadRtfInto(TDoc& doc, std::string_view rtf) {
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = 0;
  options.Data = reinterpret_cast<const uint8_t*>(rtf.data());
  options.DataSize = int32_t(rtf.size());
  return LoadDocument(doc, options);
}

// A new hidden document read from the RTF text; nullptr when the load failed.
inline std::unique_ptr<TDoc> LoadRtfText(std::string_view rtf) {
  auto doc = std::make_unique<TDoc>(true);
  if (!LoadRtfInto(*doc, rtf)) return nullptr;
  return doc;
}

// A story's content streams one after the other in the builder's notation.
inline std::string DescribeStory(const TParBuilder& builder, const TDoc& doc, int32_t story = Story::Main) {
  std::string text;
  for (int32_t i = doc.StoryFirstPar(story); i <= doc.StoryLastPar(story); ++i) text += builder.Describe(doc.Par(i));
  return text;
}

// The bytes as lower-case hexadecimal text, the way \pict and \objdata groups hold them.
inline std::string HexOfBytes(const std::vector<uint8_t>& bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const uint8_t b : bytes) {
    hex += Digits[b >> 4];
    hex += Digits[b & 15];
  }
  return hex;
}

}  // namespace tessarin::test
