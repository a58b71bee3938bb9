#include "ui/dialogs/common/AboutForm.h"

#include <QFont>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

#include "foundation/Version.h"

namespace tessarin {

std::u16string AboutText() {
  const std::string version(ProgramVersion);
  std::u16string text = u"Tessarin Word Processor (version " + std::u16string(version.begin(), version.end()) + u")\n";
  text += u"Cipher strength: 256-bit\n";
  text += u"Made by the Tessarin developers\n";
  text += u"\nPC1 128-256 bits Encryption Algorithm,\nby its author, Alexander Pukall\n";
  text += u"\nJPEG compression support by\nThe Independent JPEG Group\n";
  text += u"\nZlib Data Compression Library,\nCopyright Jean-loup Gailly and Mark Adler";
  return text;
}

TAboutForm::TAboutForm(QWidget* parent) : TFormEx(parent) {
  setWindowTitle(QStringLiteral("About Tessarin Word Processor"));
  setObjectName(QStringLiteral("AboutForm"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Base));
  setPalette(palette);
  Lbl = new QLabel(QString::fromStdU16String(AboutText()), this);
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(9);
  Lbl->setFont(font);
  Lbl->setMinimumWidth(263);
  Lbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
  OkBtn = new QPushButton(QStringLiteral("OK"), this);
  OkBtn->setDefault(true);
  connect(OkBtn, &QPushButton::clicked, this, [this] { SetModalResult(1); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Lbl);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(OkBtn);
  layout->addLayout(row);
  resize(424, 319);
}

void ShowAboutForm(QWidget* parent) {
  TAboutForm form(parent);
  form.exec();
}

}  // namespace tessarin
