// KeyboardLayoutChooser.h — the layout text was wrongly typed with and the layout it should have
// been typed with, before text is converted between them; the two choices never agree.
#pragma once
#include <QListWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/FormBases.h"

namespace tessarin {

struct TLayout;

// The first layout of the list other than the given one; nullptr when there is none.
const TLayout* OtherLayout(const std::vector<const TLayout*>& layouts, const TLayout* chosen);

class TChooseKeyLayoutForm : public TStdDlgForm {
  Q_OBJECT
public:
  TChooseKeyLayoutForm(std::vector<const TLayout*> layouts, const TLayout* source, const TLayout* target,
                       QWidget* parent = nullptr);
  QListWidget* SrcLayoutLstBx;
  QListWidget* DestLayoutLstBx;
  const TLayout* Source() const { return FSource; }
  const TLayout* Target() const { return FTarget; }

private:
  void ShowChoices();
  void SourceChosen();
  void TargetChosen();

  std::vector<const TLayout*> FLayouts;
  const TLayout* FSource;
  const TLayout* FTarget;
  bool FUpdating = false;
};

// True on OK, when both have been replaced by the choices; the layouts are the layout manager's.
bool ChooseKeyboardLayouts(const TLayout*& source, const TLayout*& target, QWidget* parent = nullptr);

}  // namespace tessarin
