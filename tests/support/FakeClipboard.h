// FakeClipboard.h — a clipboard in memory for tests: the formats in name order, and a switch that
// makes writing fail as a clipboard held by another program does.
#pragma once
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/IClipboard.h"

namespace tessarin::test {

class TFakeClipboard final : public IClipboard {
public:
  std::vector<std::string> Formats() override {
    std::vector<std::string> formats;
    for (const auto& [mime, bytes] : Items) formats.push_back(mime);
    return formats;
  }
  bool HasFormat(const std::string& mime) override { return Items.count(mime) != 0; }
  std::vector<uint8_t> Data(const std::string& mime) override {
    const auto found = Items.find(mime);
    return found == Items.end() ? std::vector<uint8_t>{} : found->second;
  }
  void SetData(const std::vector<TClipboardItem>& items) override {
    if (Broken) throw std::runtime_error("the clipboard is held by another program");
    Items.clear();
    for (const auto& [mime, bytes] : items) Items[mime] = bytes;
  }
  void Put(const std::string& mime, const std::string& text) { Items[mime] = {text.begin(), text.end()}; }
  std::string Text(const std::string& mime) {
    const std::vector<uint8_t> bytes = Data(mime);
    return std::string(bytes.begin(), bytes.end());
  }

  std::map<std::string, std::vector<uint8_t>> Items;
  bool Broken = false;
};

}  // namespace tessarin::test
