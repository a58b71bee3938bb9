/*
 * Edits a copy of the Spotlight flags and minimum height and paints a sample of their effect. A
 * change by the user reaches ControlChange, which updates FFlags or FHeight and calls SetControls;
 * that writes both back to the controls and repaints through PaintSample. FGuard is off while the
 * controls are written, so their signals are not taken for edits. EditSpotlightSettings hands the
 * edited values to its caller only on OK and keeps the effects behind the dialog off until it
 * ends.
 */
#include "ui/dialogs/spotlight/SpotlightForm.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

#include "controls/MessageBoxes.h"
#include "controls/TValidationEdit.h"
#include "document/layout/SelectionLayers.h"
#include "document/layout/WindowPaint.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"
#include "ui/toolbars/ColorPalette.h"

namespace tessarin {

namespace {

constexpr int32_t HelpContext = 37700;
constexpr int32_t PreviewWidth = 300;
constexpr int32_t PreviewHeight = 350;
constexpr int32_t PageOffset = 7;
// Indexed by the entry of DimBox2, so the order must match the texts added there: entry 2,
// "strong", is DimStrong.
constexpr uint16_t DimBits[] = {SpotlightBit::DimLight, SpotlightBit::DimModerate, SpotlightBit::DimStrong,
                                SpotlightBit::DimHeavy};

int32_t DefaultHeight() { return ScaleUI(72); }

int32_t MonitorHeight() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size().height() : 768;
}

// Breaks the text into lines of at most width pixels, at blanks.
std::vector<QString> WrapText(const QString& text, const QFontMetrics& metrics, int32_t width) {
  std::vector<QString> lines;
  QString line;
  for (const QString& word : text.split(u' ')) {
    const QString candidate = line.isEmpty() ? word : line + u' ' + word;
    // The test for an empty line lets a word wider than the whole width stand alone, without an
    // empty line before it.
    if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = candidate;
    }
  }
  // Runs for an empty text too, so the sample's empty paragraphs take the height of one line.
  lines.push_back(line);
  return lines;
}

QString Repeated(const char16_t* sentence, int count) {
  QString text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += u' ';
    text += QString::fromStdU16String(sentence);
  }
  return text;
}

}  // namespace

QRect SpotlightSampleBand(const QRect& line, const QRect& paragraph, uint16_t flags, int32_t minHeight) {
  QRect band = (flags & SpotlightBit::Paragraph) ? paragraph : line;
  if (minHeight > band.height()) {
    const int32_t grow = minHeight - band.height();
    // setTop keeps the bottom edge and so changes the height, which is why setHeight comes second.
    // A line at 100 of height 17 with a minimum of 72 grows by 55: its top moves up 27 to 73 and
    // the band ends before 145, 28 below the line.
    band.setTop(band.top() - grow / 2);
    band.setHeight(minHeight);
  }
  return band;
}

TSpotlightForm::TSpotlightForm(uint16_t flags, int32_t height, int32_t maxHeight, QWidget* parent)
    : TStdDlgForm(622, 401, parent), FFlags(flags), FHeight(height) {
  setWindowTitle(QStringLiteral("Spotlight Settings"));
  SetHelpId(HelpContext);
  PreviewImg = new QLabel(this);
  PreviewImg->setFixedSize(PreviewWidth, PreviewHeight);
  FSample = QImage(PreviewWidth, PreviewHeight, QImage::Format_RGB32);
  LineBtn = new QRadioButton(QStringLiteral("current &line"), this);
  ParBtn = new QRadioButton(QStringLiteral("current &paragraph"), this);
  BlurBox = new QCheckBox(QStringLiteral("&Blurring outside the spotlight"), this);
  DimBox = new QCheckBox(QStringLiteral("&Dimming outside the spotlight:"), this);
  DimBox2 = new QComboBox(this);
  DimBox2->addItems({QStringLiteral("light"), QStringLiteral("moderate"), QStringLiteral("strong"), QStringLiteral("heavy")});
  // Stays selected while no dimming bit is set, so that ticking DimBox then starts with "strong".
  DimBox2->setCurrentIndex(2);
  CenterBox = new QCheckBox(QStringLiteral("&Center spotlight vertically"), this);
  HBox = new QCheckBox(QStringLiteral("Spotlight must be at least"), this);
  HEdit = new TUpDownEdit(this);
  HEdit->SetNrOfDigitsAfterSeparator(0);
  HEdit->SetIncrement(2);
  HEdit->SetMin(MinSpotlightHeight);
  // Keeps the range from turning upside down when maxHeight is below the smallest height.
  HEdit->SetMax(std::max(MinSpotlightHeight, maxHeight));
  // SetControls writes the edit only for heights above 0, so with no minimum set this is the value
  // that ticking HBox starts from.
  HEdit->SetValue(DefaultHeight());
  HEdit->setMaximumWidth(70);
  CursorBox = new QCheckBox(QStringLiteral("&Hide the text cursor"), this);

  auto* settings = new QVBoxLayout;
  settings->addWidget(new QLabel(QStringLiteral("Spotlight"), this));
  settings->addWidget(LineBtn);
  settings->addWidget(ParBtn);
  settings->addSpacing(8);
  settings->addWidget(BlurBox);
  auto* dimRow = new QHBoxLayout;
  dimRow->addWidget(DimBox);
  dimRow->addWidget(DimBox2);
  dimRow->addStretch(1);
  settings->addLayout(dimRow);
  settings->addWidget(CenterBox);
  auto* heightRow = new QHBoxLayout;
  heightRow->addWidget(HBox);
  heightRow->addWidget(HEdit);
  heightRow->addSpacing(HEdit->height() / 2);
  heightRow->addWidget(new QLabel(QStringLiteral("pixels tall"), this));
  heightRow->addStretch(1);
  settings->addLayout(heightRow);
  settings->addWidget(CursorBox);
  settings->addStretch(1);
  auto* preview = new QVBoxLayout;
  preview->addWidget(new QLabel(QStringLiteral("Preview:"), this));
  preview->addWidget(PreviewImg);
  auto* content = new QHBoxLayout;
  content->addLayout(preview);
  content->addSpacing(12);
  content->addLayout(settings, 1);
  LayOutStdDialog(*this, content);
  HEdit->AttachUpDown();

  // A radio button reports only its being checked: the one unchecked at the same time says nothing.
  for (QRadioButton* button : {LineBtn, ParBtn})
    connect(button, &QAbstractButton::toggled, this, [this, button](bool on) {
      if (on) ControlChange(button);
    });
  for (QCheckBox* box : {BlurBox, DimBox, CenterBox, HBox, CursorBox})
    connect(box, &QAbstractButton::toggled, this, [this, box] { ControlChange(box); });
  connect(DimBox2, &QComboBox::currentIndexChanged, this, [this] { ControlChange(DimBox2); });
  HEdit->OnValueChanged = [this](QObject* sender) { ControlChange(sender); };

  // The flash time covers a full on and off cycle, so each flip gets half: 1000 ms gives 500.
  // Where blinking is turned off the time is 0, and an interval of 0 would fire without pause.
  const int blink = QGuiApplication::styleHints()->cursorFlashTime() / 2;
  FBlink.setInterval(blink > 0 ? blink : 500);
  connect(&FBlink, &QTimer::timeout, this, &TSpotlightForm::BlinkCursor);
  SetControls();
}

void TSpotlightForm::showEvent(QShowEvent* event) {
  TStdDlgForm::showEvent(event);
  FBlink.start();
  if (!FActivated) {
    FActivated = true;
    // Waits for the event loop, so that the first-use message does not interrupt the handling of
    // the show event.
    QTimer::singleShot(0, this, &TSpotlightForm::FormActivate);
  }
}

void TSpotlightForm::FormActivate() {
  if ((FFlags & SpotlightBit::FirstUse) == 0) return;
  // Cleared before the message is shown, so a further call returns at once.
  FFlags = uint16_t(FFlags & ~SpotlightBit::FirstUse);
  ShowInformation(u"Before using it for the first time, please choose your desired settings for the Spotlight mode.");
}

void TSpotlightForm::ControlChange(QObject* sender) {
  if (!FGuard) return;
  if (sender == LineBtn) {
    if (LineBtn->isChecked()) FFlags = uint16_t(FFlags & ~SpotlightBit::Paragraph);
  } else if (sender == ParBtn) {
    if (ParBtn->isChecked()) FFlags = uint16_t(FFlags | SpotlightBit::Paragraph);
  } else if (sender == BlurBox) {
    FFlags = BlurBox->isChecked() ? uint16_t(FFlags | SpotlightBit::Blur) : uint16_t(FFlags & ~SpotlightBit::Blur);
  } else if (sender == DimBox || sender == DimBox2) {
    // All levels go before one is set, so at most one remains. Choosing "heavy" with flags 0x25
    // gives 0x21 and then 0x31. With DimBox unticked none is set, but the combo box keeps its
    // entry for the next tick.
    FFlags = uint16_t(FFlags & ~SpotlightBit::Dimming);
    const int index = DimBox2->currentIndex();
    if (DimBox->isChecked() && index >= 0 && index < 4) FFlags = uint16_t(FFlags | DimBits[index]);
  } else if (sender == CenterBox) {
    FFlags = CenterBox->isChecked() ? uint16_t(FFlags | SpotlightBit::Center) : uint16_t(FFlags & ~SpotlightBit::Center);
  } else if (sender == HBox) {
    // A height of 0 means no minimum. The edit keeps its number, so ticking the box again brings
    // it back.
    if (!HBox->isChecked()) FHeight = 0;
    else FHeight = HEdit->IsValid() ? HEdit->Value() : DefaultHeight();
  } else if (sender == HEdit) {
    // While the typed text is invalid, the last valid height and its sample stay; DlgButtonClick
    // does the complaining.
    if (!HEdit->IsValid()) return;
    FHeight = HEdit->Value();
  } else if (sender == CursorBox) {
    FFlags = CursorBox->isChecked() ? uint16_t(FFlags | SpotlightBit::HideCursor)
                                    : uint16_t(FFlags & ~SpotlightBit::HideCursor);
  }
  SetControls();
}

void TSpotlightForm::SetControls() {
  FGuard = false;
  ((FFlags & SpotlightBit::Paragraph) ? ParBtn : LineBtn)->setChecked(true);
  BlurBox->setChecked((FFlags & SpotlightBit::Blur) != 0);
  const bool dimming = (FFlags & SpotlightBit::Dimming) != 0;
  DimBox->setChecked(dimming);
  // Goes from the strongest level down, so flags holding several show the strongest: 0x0A, light
  // and strong, selects "strong". Without a level the entry is left alone.
  for (int index = 3; index >= 0; --index) {
    if (FFlags & DimBits[index]) {
      DimBox2->setCurrentIndex(index);
      break;
    }
  }
  DimBox2->setEnabled(dimming);
  CenterBox->setChecked((FFlags & SpotlightBit::Center) != 0);
  HBox->setChecked(FHeight > 0);
  HEdit->setEnabled(FHeight > 0);
  // Writes only a differing value, so an edit by the user is not overwritten with the number just
  // read from it, and invalid text stays to be corrected.
  if (FHeight > 0 && HEdit->IsValid() && HEdit->Value() != FHeight) HEdit->SetValue(FHeight);
  CursorBox->setChecked((FFlags & SpotlightBit::HideCursor) != 0);
  // BlinkCursor does not repaint while the cursor is hidden, so a cursor left in the text would
  // stay in the sample.
  if (FFlags & SpotlightBit::HideCursor) FCursorText.clear();
  PaintSample();
  FGuard = true;
}

void TSpotlightForm::BlinkCursor() {
  FCursorText = FCursorText.isEmpty() ? QStringLiteral("|") : QString();
  if ((FFlags & SpotlightBit::HideCursor) == 0) PaintSample();
}

// Draws the text first, noting where the current line and paragraph land, then applies dimming and
// blurring to the finished pixels, and adds the frame last so that the effects do not touch it.
void TSpotlightForm::PaintSample() {
  uint32_t background = 0xFFFFFF;
  if (ColorManagerExists())
    background = uint32_t(ColorManager().ActivePalette().Items[size_t(TColorItem::PageBackground)].Color());
  FSample.fill(ColorRefToQColor(background));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(ScaleUI(15));  // 11 points at 96 dpi
  const QFontMetrics metrics(font);
  const int32_t width = PreviewWidth - 14;
  const int32_t lineHeight = metrics.height();
  const QString current = QStringLiteral("This is the current paragraph.");
  // The sample's paragraphs, an empty one between each two; the middle one holds line breaks.
  const std::vector<std::vector<QString>> paragraphs = {
      {Repeated(u"This is the previous paragraph.", 3)},
      {QString()},
      {current, QStringLiteral("This is the current paragraph line.") + FCursorText, current},
      {QString()},
      {Repeated(u"This is the next paragraph.", 3)},
  };
  QRect lineRect;
  QRect parRect;
  {
    // The block ends this painter before the pixels are changed directly through bits().
    QPainter painter(&FSample);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int32_t y = PageOffset;
    for (size_t p = 0; p < paragraphs.size(); ++p) {
      const int32_t parTop = y;
      for (size_t part = 0; part < paragraphs[p].size(); ++part) {
        for (const QString& line : WrapText(paragraphs[p][part], metrics, width)) {
          // y is the top of the line, while drawText expects the baseline.
          painter.drawText(PageOffset, y + metrics.ascent(), line);
          // The indices pick the middle part of the current paragraph and must follow changes to
          // the list above. If that part wraps, isNull keeps the first of its lines.
          if (p == 2 && part == 1 && lineRect.isNull()) lineRect = QRect(0, y, PreviewWidth, lineHeight);
          y += lineHeight;
        }
      }
      if (p == 2) parRect = QRect(0, parTop, PreviewWidth, y - parTop);
    }
  }
  const int32_t dimLevel = SpotlightDimLevel(FFlags);
  const bool blur = SpotlightBlurs(FFlags);
  if (dimLevel > 0 || blur) {
    const QRect band = SpotlightSampleBand(lineRect, parRect, FFlags, FHeight);
    TPixelView pixels;
    pixels.Bits = reinterpret_cast<uint32_t*>(FSample.bits());
    pixels.Width = FSample.width();
    pixels.Height = FSample.height();
    // The stride counts pixels, not bytes; Format_RGB32 takes 4 bytes for each.
    pixels.Stride = int32_t(FSample.bytesPerLine() / 4);
    // The right and bottom edges lie one past the last pixel, as in the rectangle of the whole
    // image; QRect::right() and bottom() would give one less.
    ApplySpotlightGray(pixels, {0, 0, PreviewWidth, PreviewHeight},
                       {band.left(), band.top(), band.left() + band.width(), band.top() + band.height()}, dimLevel, blur);
  }
  {
    QPainter painter(&FSample);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(0, 0, PreviewWidth - 1, PreviewHeight - 1);
  }
  PreviewImg->setPixmap(QPixmap::fromImage(FSample));
}

void TSpotlightForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    // The number matters only while HBox is ticked; invalid text behind an unticked box does not
    // hold up the dialog.
    if (!HBox->isChecked() || HEdit->IsValid()) return true;
    HEdit->ShowInvalidMessage();
    return false;
  });
}

bool EditSpotlightSettings(uint16_t& flags, int32_t& height, const std::function<void()>& relayout, QWidget* parent) {
  // The documents behind the dialog show no Spotlight effects while it is open.
  struct TEffectsOff {
    const std::function<void()>& Relayout;
    explicit TEffectsOff(const std::function<void()>& relayout) : Relayout(relayout) {
      // Set before the relayout, which would otherwise still run with the effects on.
      NoSpotlightEffects() = true;
      if (Relayout) Relayout();
    }
    // Runs on every way out, an exception included, and on a normal return only after flags,
    // height and the options have their final values.
    ~TEffectsOff() {
      NoSpotlightEffects() = false;
      if (Relayout) Relayout();
    }
  } effectsOff(relayout);
  bool accepted = false;
  {
    // The inner block destroys the form before the effects return and the documents are laid out
    // again.
    TSpotlightForm form(flags, height, MonitorHeight(), parent);
    accepted = form.exec() == 1;
    if (accepted) {
      flags = form.EditedFlags();
      height = form.EditedHeight();
    }
  }
  // After Cancel flags still holds the caller's bit, since the form cleared only its own copy; the
  // options are a separate copy again.
  flags = uint16_t(flags & ~SpotlightBit::FirstUse);
  if (OptionsExist()) Options().View.Spotlight = uint16_t(Options().View.Spotlight & ~SpotlightBit::FirstUse);
  return accepted;
}

}  // namespace tessarin
