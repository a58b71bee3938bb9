// StandAloneDocWindows.h — for a scope, the windows of new documents stand alone instead of
// joining the main window's documents: a previewed clip's window must not take a maximised
// document window out of its maximised state, and the Vizari Veva's window is a window of its own.
#pragma once
#include <functional>
#include <utility>

#include "ui/docwindow/DocWindowServices.h"

namespace tessarin {

class TStandAloneDocWindows {
public:
  TStandAloneDocWindows() : FPlace(std::move(DocWindowFactory().Place)) { DocWindowFactory().Place = nullptr; }
  ~TStandAloneDocWindows() { DocWindowFactory().Place = std::move(FPlace); }
  TStandAloneDocWindows(const TStandAloneDocWindows&) = delete;
  TStandAloneDocWindows& operator=(const TStandAloneDocWindows&) = delete;

private:
  std::function<void(TDocForm&)> FPlace;
};

}  // namespace tessarin
