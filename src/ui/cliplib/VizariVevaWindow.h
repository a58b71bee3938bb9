// VizariVevaWindow.h — the Vizari Veva shown in a window of its own beside the main window: the
// bank's document, editable, in its document window. Closing the window only hides it; the bank
// goes on collecting.
#pragma once
#include <QPointer>
#include <QWidget>

namespace tessarin {

class TDocForm;

class TVizariVevaWindow final : public QWidget {
  Q_OBJECT
public:
  explicit TVizariVevaWindow(QWidget* owner);
  ~TVizariVevaWindow() override;

  // Shows the program's bank, giving its document a window first when it has none.
  void Open();
  TDocForm* Form() const { return FForm; }
  // Closed because the program ends (its owner had left the screen), not by the user: it counts
  // as shown, so that it opens again at the next start.
  bool ClosedWithOwner() const { return FClosedWithOwner; }

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  QPointer<TDocForm> FForm;
  bool FClosedWithOwner = false;
};

// The one window, made on first use; View command 6400 shows and hides it.
void ToggleVizariVevaWindow(QWidget* owner);
bool VizariVevaWindowShown();
void FreeVizariVevaWindow();

}  // namespace tessarin
