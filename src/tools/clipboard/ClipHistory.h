// ClipHistory.h — one earlier clipboard content kept for pasting again.
#pragma once

namespace tessarin {

class TClipHistoryItem {
public:
  TClipHistoryItem() = default;
  TClipHistoryItem(const TClipHistoryItem&) = delete;
  TClipHistoryItem& operator=(const TClipHistoryItem&) = delete;
  ~TClipHistoryItem() = default;
};

}  // namespace tessarin
