// SoundFiles.h — small containers, schemes and waves made byte by byte for the sound tests.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/io/IMessageBoxes.h"

namespace tessarin::test::sound {

using TBytes = std::vector<uint8_t>;

// Least significant byte first whatever the host's own order, so 0x12345678 is stored as 78 56 34
// 12.
inline void PutLe32(TBytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
inline void PutLe16(TBytes& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}
inline void Append(TBytes& out, const TBytes& more) { out.insert(out.end(), more.begin(), more.end()); }
inline TBytes Text(const std::string& text) { return TBytes(text.begin(), text.end()); }

// One element; length is the stored length field, by default the true one.
inline TBytes Element(const std::string& name, const TBytes& data, uint8_t flag = 0) {
  TBytes out;
  // The length counts the flag, the name's length byte, the name and the data, but not its own
  // four bytes. "NAME" with "data" stores 2 + 4 + 4 = 10 and takes 14 bytes in all.
  PutLe32(out, uint32_t(2 + name.size() + data.size()));
  out.push_back(flag);
  // One byte holds the name's length, so a name must not exceed 255 bytes.
  out.push_back(uint8_t(name.size()));
  Append(out, Text(name));
  Append(out, data);
  return out;
}

inline TBytes Container(uint32_t signature, const std::vector<TBytes>& elements) {
  TBytes out;
  PutLe32(out, signature);
  // Elements follow each other with no count or padding, so a reader finds the next one only
  // through the stored lengths. An empty list leaves just the four signature bytes.
  for (const TBytes& element : elements) Append(out, element);
  return out;
}

inline TBytes Deflate(const TBytes& data) {
  uLongf size = compressBound(uLong(data.size()));
  TBytes out(size);
  compress(out.data(), &size, data.data(), uLong(data.size()));
  // compress() replaces the worst-case size with the number of bytes it really wrote, and the
  // unused tail is cut off here.
  out.resize(size);
  return out;
}

inline TBytes SoundElement(const std::string& event, const TBytes& wave) {
  // The lambda runs at once to build the nested list, so the outer length covers both inner
  // elements.
  return Element("SOUND", [&] {
    TBytes inner = Element("EVENT", Text(event));
    Append(inner, Element("WAVE", Deflate(wave)));
    return inner;
  }());
}

struct TWaveLayout {
  uint16_t Bits = 16;
  uint16_t Channels = 1;
  uint32_t Rate = 8000;
  // FormatBody fills 16 bytes; a smaller size cuts fields off the end, a larger one adds zeros.
  uint32_t FormatSize = 16;
  bool DataFirst = false;
  TBytes Before;  // chunks written between the format and the data (or before both)
};

inline TWaveLayout WithBits(uint16_t bits) {
  TWaveLayout wave;
  wave.Bits = bits;
  return wave;
}
inline TWaveLayout WithFormatSize(uint32_t size) {
  TWaveLayout wave;
  wave.FormatSize = size;
  return wave;
}
inline TWaveLayout DataFirst() {
  TWaveLayout wave;
  wave.DataFirst = true;
  return wave;
}
inline TWaveLayout WithBefore(TBytes chunks) {
  TWaveLayout wave;
  wave.Before = std::move(chunks);
  return wave;
}

// The claimed size is written as given, so a chunk can be made whose header disagrees with its
// body.
inline TBytes Chunk(const std::string& id, const TBytes& body, uint32_t claimed) {
  TBytes out = Text(id);
  PutLe32(out, claimed);
  Append(out, body);
  // RIFF chunks are padded to an even length, and the pad byte is not counted in the size. A body
  // of 1001 bytes takes 8 + 1001 + 1 = 1010.
  if (body.size() & 1) out.push_back(0);
  return out;
}
inline TBytes Chunk(const std::string& id, const TBytes& body) { return Chunk(id, body, uint32_t(body.size())); }

inline TBytes FormatBody(const TWaveLayout& wave) {
  TBytes fmt;
  // Bytes for one sample across all channels: 1 * 16 / 8 = 2 by default, which makes the byte rate
  // below 16000.
  const uint16_t block = uint16_t(wave.Channels * wave.Bits / 8);
  PutLe16(fmt, 1);
  PutLe16(fmt, wave.Channels);
  PutLe32(fmt, wave.Rate);
  PutLe32(fmt, wave.Rate * block);
  PutLe16(fmt, block);
  PutLe16(fmt, wave.Bits);
  fmt.resize(wave.FormatSize, 0);
  return fmt;
}

inline TBytes Riff(const std::vector<TBytes>& chunks) {
  TBytes body = Text("WAVE");
  for (const TBytes& chunk : chunks) Append(body, chunk);
  TBytes out = Text("RIFF");
  // The size covers "WAVE" and the chunks, not the eight bytes that precede them.
  PutLe32(out, uint32_t(body.size()));
  Append(out, body);
  return out;
}

inline TBytes Wave(const TBytes& samples, const TWaveLayout& wave = {}) {
  const TBytes fmt = Chunk("fmt ", FormatBody(wave));
  const TBytes data = Chunk("data", samples);
  if (wave.DataFirst) return Riff({wave.Before, data, fmt});
  return Riff({fmt, wave.Before, data});
}

inline void WriteFile(const std::filesystem::path& file, const TBytes& bytes) {
  // The folders come first because an ofstream does not create them. The temporary stream closes
  // at the end of its statement, so a test can read the file straight after the call.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Answers every box with the next scripted button (then with the last one) and keeps the texts.
class TSoundBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string& text, int32_t kind, int32_t buttons) override {
    // Each UTF-16 unit is narrowed to one char, so only ASCII text can be compared reliably.
    Texts.push_back(std::string(text.begin(), text.end()));
    Kinds.push_back(kind);
    Buttons.push_back(buttons);
    if (Answers.empty()) return ModalResult::Ok;
    const int32_t answer = Answers.front();
    // The last answer stays in the list: {Retry, Cancel} gives Retry, then Cancel for every later
    // box.
    if (Answers.size() > 1) Answers.erase(Answers.begin());
    return answer;
  }
  int32_t ShowOptionalMessage(const std::u16string& text, int32_t kind, int32_t) override {
    return ShowMessageBox(text, kind, MessageButtons::Ok);
  }
  std::vector<int32_t> Answers;
  std::vector<std::string> Texts;
  std::vector<int32_t> Kinds;
  std::vector<int32_t> Buttons;
};

// Installs boxes for the life of a test.
class TSoundBoxesInstalled {
public:
  // Only the address is handed over, so the boxes must outlive this object. The destructor sets
  // null and does not restore earlier boxes, so installations must not be nested.
  explicit TSoundBoxesInstalled(IMessageBoxes& boxes) { SetMessageBoxes(&boxes); }
  ~TSoundBoxesInstalled() { SetMessageBoxes(nullptr); }
};

}  // namespace tessarin::test::sound
