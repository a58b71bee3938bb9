#include "foundation/TSettingsStorage.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "foundation/Utf8.h"

namespace tessarin {

namespace {

constexpr size_t LongStringPieceLength = 512;
// The largest block the settings keep (64 MiB unpacked) written as hexadecimal text fits in
// this many pieces; a larger count is damage, and reading it out would stall the start-up.
static_assert(TSettingsStorage::MaxLongStringPieces >= (2 * (64 << 20)) / int32_t(LongStringPieceLength));

TSettingsDamageReport& DamageReport() {
  static TSettingsDamageReport report;
  return report;
}

int HexDigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

bool TSettingsStorage::SectionExists(const std::string&) { return false; }

void TSettingsStorage::OpenSection(const std::string&) {}

bool TSettingsStorage::ReadBool(const std::string&, bool defaultValue) { return defaultValue; }

int32_t TSettingsStorage::ReadInteger(const std::string&, int32_t, int32_t, int32_t defaultValue) {
  return defaultValue;
}

std::string TSettingsStorage::ReadString(const std::string&, const std::string& defaultValue) {
  return defaultValue;
}

void TSettingsStorage::WriteBool(const std::string&, bool) {}

void TSettingsStorage::WriteInteger(const std::string&, int32_t) {}

void TSettingsStorage::WriteString(const std::string&, const std::string&) {}

std::u16string TSettingsStorage::ReadWideString(const std::string& name, const std::u16string& defaultValue) {
  // The byte 0xFF never occurs in UTF-8, so no wide string written here can come back as this
  // text; getting it back tells a missing value from a stored empty one. A zero byte would not
  // do, as the stores keep and give back any byte.
  const std::string missing(1, '\xFF');
  const std::string text = ReadString(name, missing);
  if (text == missing) return defaultValue;
  return Utf8ToWide(text);
}

void TSettingsStorage::WriteWideString(const std::string& name, const std::u16string& value) {
  WriteString(name, WideToUtf8(value));
}

std::string TSettingsStorage::ReadLongString(const std::string& name, const std::string& defaultValue) {
  OpenSection(name);
  int32_t count = ReadInteger("Count", -1, INT32_MAX, -1);
  if (count == -1) return defaultValue;
  if (count > MaxLongStringPieces) {
    ReportSettingsDamage("The settings value \"" + FRootPath + name + "\" is damaged: it claims " +
                         std::to_string(count) + " pieces; only the first " + std::to_string(MaxLongStringPieces) +
                         " are read.");
    count = MaxLongStringPieces;
  }
  std::string result;
  for (int32_t i = 0; i < count; ++i) {
    result += ReadString(std::to_string(i), std::string());
  }
  return result;
}

void TSettingsStorage::WriteLongString(const std::string& name, const std::string& text) {
  OpenSection(name);
  const std::vector<std::string> pieces = CutLongString(text);
  WriteInteger("Count", static_cast<int32_t>(pieces.size()));
  for (size_t i = 0; i < pieces.size(); ++i) {
    WriteString(std::to_string(i), pieces[i]);
  }
}

std::vector<uint8_t> TSettingsStorage::ReadBinary(const std::string& name) {
  const std::string text = ReadLongString(name, std::string());
  std::vector<uint8_t> block;
  block.reserve(text.size() / 2);
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int high = HexDigitValue(text[i]);
    if (high < 0) break;
    // A pair whose second character is no digit still gives a byte, as the decoder always did;
    // only the first character of a pair ends the block.
    const int low = HexDigitValue(text[i + 1]);
    block.push_back(static_cast<uint8_t>(high * 16 + (low < 0 ? 0 : low)));
  }
  return block;
}

void TSettingsStorage::WriteBinary(const std::string& name, std::span<const uint8_t> data) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(data.size() * 2);
  for (const uint8_t byte : data) {
    text += Digits[byte >> 4];
    text += Digits[byte & 15];
  }
  WriteLongString(name, text);
}

std::vector<std::string> TSettingsStorage::CutLongString(const std::string& text) {
  // Stores that trim or split lines would lose blanks and line breaks at the ends of a piece,
  // so such characters are always kept inside a piece, never at its edge.
  const auto isBlank = [](char ch) { return static_cast<unsigned char>(ch) <= 32; };
  std::vector<std::string> pieces;
  size_t position = 0;
  while (position < text.size()) {
    size_t length = std::min(LongStringPieceLength, text.size() - position);
    while (position + length < text.size() &&
           (isBlank(text[position + length]) || isBlank(text[position + length - 1]))) {
      ++length;
    }
    pieces.push_back(text.substr(position, length));
    position += length;
  }
  return pieces;
}

void SetSettingsDamageReport(TSettingsDamageReport report) { DamageReport() = std::move(report); }

const TSettingsDamageReport& InstalledSettingsDamageReport() { return DamageReport(); }

void ReportSettingsDamage(const std::string& text) {
  if (const TSettingsDamageReport& report = DamageReport()) {
    report(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

bool TSettingsStorage::IsSafeValueName(const std::string& name) {
  if (!name.empty() && name.front() == '[') return false;
  return name.find_first_of(std::string_view("=\r\n\0", 4)) == std::string::npos;
}

}  // namespace tessarin
