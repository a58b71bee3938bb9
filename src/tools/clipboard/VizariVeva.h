// VizariVeva.h — a hidden document that holds clips: the long-lived bank, and short-lived
// containers a selection is copied into before it is rendered or written.
#pragma once

namespace tessarin {

class TVizariVeva {
public:
  TVizariVeva() = default;
  TVizariVeva(const TVizariVeva&) = delete;
  TVizariVeva& operator=(const TVizariVeva&) = delete;
  ~TVizariVeva() = default;
};

}  // namespace tessarin
