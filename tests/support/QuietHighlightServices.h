// QuietHighlightServices.h — highlight services that answer without a main window, for tests of
// controls that start hover previews; installed for the object's lifetime.
#pragma once
#include "document/model/THighlighting.h"

namespace tessarin::test {

class TQuietHighlightServices final : public IHighlightServices {
public:
  TQuietHighlightServices() { SetHighlightServices(this); }
  ~TQuietHighlightServices() override { SetHighlightServices(nullptr); }
  TQuietHighlightServices(const TQuietHighlightServices&) = delete;
  TQuietHighlightServices& operator=(const TQuietHighlightServices&) = delete;
  int32_t TickCount() override { return 0; }
  bool SpecialSymbolsShown() override { return false; }
  void RunSpecialSymbolsCommand(TDoc&) override {}
  void ScrollTo(TDoc&, TPoint) override {}
  void ShowMoreSelections(TDoc&) override {}
};

}  // namespace tessarin::test
