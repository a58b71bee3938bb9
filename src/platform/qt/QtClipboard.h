// QtClipboard.h — the system clipboard through QClipboard and QMimeData.
#pragma once
#include "platform/IClipboard.h"

namespace tessarin {

class TQtClipboard final : public IClipboard {
public:
  std::vector<std::string> Formats() override;
  bool HasFormat(const std::string& mime) override;
  std::vector<uint8_t> Data(const std::string& mime) override;
  void SetData(const std::vector<TClipboardItem>& items) override;
};

}  // namespace tessarin
