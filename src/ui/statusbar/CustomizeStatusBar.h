// CustomizeStatusBar.h — the "Status Bar" dialog: which panels the status bar shows. Every check
// takes effect at once so that the bar behind the dialog shows it; Cancel brings back the set the
// dialog started with.
#pragma once
#include <cstdint>
#include <functional>

#include "controls/FormBases.h"

class QListWidget;
class QListWidgetItem;

namespace tessarin {

class TCustomizeStatusBar : public TStdDlgForm {
  Q_OBJECT
public:
  // set is the enabled-panel set it edits (the options' value); refresh asks for the bar to be
  // brought up to date (the program's refresh request when empty).
  explicit TCustomizeStatusBar(int32_t& set, std::function<void()> refresh = {}, QWidget* parent = nullptr);

  QListWidget* ChkLstBx = nullptr;

  void ChkLstBxClickCheck();
  void DlgButtonClick(QObject* sender) override;

private:
  void Refresh();

  int32_t& FSet;
  std::function<void()> FRefresh;
  int32_t FOriginalSet;
  bool FReady = false;
};

// Command 644: runs the dialog on the options' panel set.
bool ExecuteCustomizeStatusBar();

}  // namespace tessarin
