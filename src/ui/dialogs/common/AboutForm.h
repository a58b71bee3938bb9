// AboutForm.h — the About box: the product, its version and cipher strength, its makers and the
// credits of the libraries it is built on.
#pragma once
#include <QLabel>
#include <QPushButton>

#include <string>

#include "controls/FormBases.h"

namespace tessarin {

// The lines of the box, one per entry.
std::u16string AboutText();

class TAboutForm : public TFormEx {
  Q_OBJECT
public:
  explicit TAboutForm(QWidget* parent = nullptr);
  QLabel* Lbl;
  QPushButton* OkBtn;
};

void ShowAboutForm(QWidget* parent = nullptr);

}  // namespace tessarin
