// AboutForm.h — the About box: the product, its version and cipher strength, its makers and the
// credits of the libraries it is built on.
#pragma once
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <string>

#include "controls/FormBases.h"

namespace tessarin {

// The lines of the box, one per entry.
std::u16string AboutText();

// The box's picture: a page laid with small tiles whose dark ones spell the program's initial,
// at its unscaled size.
QPixmap AboutPicture();

class TAboutForm : public TFormEx {
  Q_OBJECT
public:
  explicit TAboutForm(QWidget* parent = nullptr);
  QLabel* Lbl;
  QPushButton* OkBtn;
  // Where the picture stands in the box.
  QRect PictureRect() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QPixmap FPicture;
};

void ShowAboutForm(QWidget* parent = nullptr);

}  // namespace tessarin
