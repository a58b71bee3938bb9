/*
 * Runs the envelope dialog, which prints envelopes, adds them to the active document or previews
 * them. Changes of size, position and feed go through ControlChange straight into the options
 * behind Env(), and UpdateControls then shows those options again, with FUpdating holding off the
 * handlers meanwhile. Option() gives the mode, 1 for one addressee, 2 for several and 3 for
 * envelopes already in the document, and most steps branch on it. New envelopes come from
 * otCreateEnvelope operations, run on a scratch document for printing and preview and on the
 * active one for adding. Page numbers and pictures are taken only after the Paginate hook has had
 * its turn. Documents, layout and some dialogs come from the caller's hooks.
 */
#include "ui/dialogs/envelope/EnvelopeForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/MessageBoxes.h"
#include "controls/TDlgButtons.h"
#include "controls/TValidationEdit.h"
#include "document/layout/PageThumbnail.h"
#include "document/layout/TBox.h"
#include "document/layout/TPageParams.h"
#include "document/model/TDoc.h"
#include "document/model/TDocState.h"
#include "document/model/TSection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TUndoList.h"
#include "foundation/CodePages.h"
#include "foundation/TColorManager.h"
#include "foundation/Errors.h"
#include "foundation/ProgramFlags.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyleList.h"
#include "foundation/ToolTexts.h"
#include "foundation/Units.h"
#include "foundation/Utf8.h"
#include "platform/ICanvas.h"
#include "platform/TBitmap32.h"
#include "tools/address/EnvelopePrinting.h"
#include "tools/address/Envelopes.h"
#include "ui/filedialogs/PreviewForms.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"
#include "ui/dialogs/address/AddressDialogs.h"

namespace tessarin {

namespace {

// Twips, 1440 to the inch: the sides run from 1 inch to 31680 / 1440 = 22 inches.
constexpr int32_t MinEnvelopeSide = 1440;
constexpr int32_t MaxEnvelopeSide = 31680;
// Positions are hundredths of a percent, so 100 is a step of 1 %.
constexpr int32_t PositionStep = 100;

QString EnvelopeText8(const std::string& text) { return AddressToQt(text); }

// Returns the label it was given, so the call can stand inside an addWidget.
QLabel* Bold(QLabel* label) {
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QToolButton* SmallButton(const QString& hint, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(QStringLiteral("..."));
  button->setToolTip(hint);
  return button;
}

// A string_view need not end in a zero, so its length goes along with the pointer.
QString Sized(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The RTF of the two address styles with their character formats: face, size and the common
// attributes, the form the "AddrFont" option keeps.
std::string AddressFontsRtf(const TCharFormat& address, const TCharFormat& ret) {
  // The place of a face in this list is its number in the font table. Each face is entered once,
  // so two styles in Arial share font 0.
  std::vector<std::string> faces;
  const auto faceIndex = [&](const TCharFormat& f) {
    std::string face = "Arial";
    const int32_t font = f[CharValue::Font];
    // An undefined or out-of-range font number keeps "Arial" instead of reaching into the font
    // list.
    if (font >= 0 && font != UndefValue && font < FontManager().FontCount()) face = FontManager().Font(font).Name;
    const auto found = std::find(faces.begin(), faces.end(), face);
    if (found != faces.end()) return int32_t(found - faces.begin());
    faces.push_back(face);
    return int32_t(faces.size() - 1);
  };
  // Writes only the attributes that are set; UndefValue is ruled out separately so that an
  // undefined one does not count as on. RTF sizes are half points, so the fallback of 24 means 12
  // points.
  const auto props = [&](const TCharFormat& f) {
    std::string text = "\\f" + std::to_string(faceIndex(f));
    const int32_t size = f[CharValue::Size];
    text += "\\fs" + std::to_string(size > 0 && size != UndefValue ? size : 24);
    if (f[CharValue::Bold] > 0 && f[CharValue::Bold] != UndefValue) text += "\\b";
    if (f[CharValue::Italic] > 0 && f[CharValue::Italic] != UndefValue) text += "\\i";
    if (f[CharValue::Underline] > 0 && f[CharValue::Underline] != UndefValue) text += "\\ul";
    return text;
  };
  // Both must be made before the font table is written, as they fill the list of faces. The
  // address comes first, so its face gets number 0.
  const std::string a = props(address), r = props(ret);
  std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
  // Writes the table in list order, which keeps the numbers already used in the two styles
  // correct.
  for (size_t i = 0; i < faces.size(); ++i) rtf += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 " + faces[i] + ";}";
  rtf += "}{\\stylesheet{\\fs20 Normal;}{\\s36\\sbasedon0\\snext36" + a + " Envelope Address;}{\\s37\\sbasedon0\\snext37" + r +
         " Envelope Return;}}\\pard\\plain\\fs20\\par}";
  return rtf;
}


// Writes into the caller's settings when a button's check runs, not while the user edits, so the
// settings object must outlive the form.
class TEnvelopePrintForm final : public TStdDlgForm {
public:
  explicit TEnvelopePrintForm(TEnvelopePrintSettings& settings, QWidget* parent)
      : TStdDlgForm(420, 220, parent), FSettings(settings) {
    setWindowTitle(QStringLiteral("Print Envelopes"));
    SetHelpId(36000);
    Printer = new QComboBox(this);
    for (const std::string& name : SystemPrinterNames()) Printer->addItem(QString::fromStdString(name));
    // A remembered printer that is no longer there is not found, and the box stays on its first
    // entry.
    const int found = Printer->findText(QString::fromStdString(settings.Printer));
    if (found >= 0) Printer->setCurrentIndex(found);
    ToFile = new QCheckBox(QStringLiteral("Print to fi&le"), this);
    // With no printer installed a file is the only way out, so the box is ticked and locked.
    if (Printer->count() == 0) {
      ToFile->setChecked(true);
      ToFile->setEnabled(false);
    }
    Copies = new QSpinBox(this);
    Copies->setRange(1, 9999);
    // Copies start at 1 each time, whereas collating is taken from the settings.
    Copies->setValue(1);
    Collate = new QCheckBox(QStringLiteral("C&ollate"), this);
    Collate->setChecked(settings.Collate);
    auto* printer = new QGroupBox(QStringLiteral("Printer"), this);
    auto* pg = new QGridLayout(printer);
    pg->addWidget(BuddyLabel(u"&Name:", Printer, printer), 0, 0);
    pg->addWidget(Printer, 0, 1);
    pg->addWidget(ToFile, 1, 1);
    auto* copies = new QGroupBox(QStringLiteral("Copies"), this);
    auto* cg = new QGridLayout(copies);
    cg->addWidget(BuddyLabel(u"Number of &copies:", Copies, copies), 0, 0);
    cg->addWidget(Copies, 0, 1);
    cg->addWidget(Collate, 1, 1);
    auto* column = new QVBoxLayout;
    column->addWidget(printer);
    column->addWidget(copies);
    LayOutStdDialog(*this, column);
  }
  void DlgButtonClick(QObject* sender) override {
    ValidatedDlgButtonClick(*this, sender, [this] {
      FSettings.Printer = Printer->currentText().toStdString();
      FSettings.Copies = Copies->value();
      FSettings.Collate = Collate->isChecked();
      // Cleared first, because PrintEnvelopes takes a non-empty name as the order to print to a
      // PDF; a name from before would send a normal print to that file.
      FSettings.PdfFile.clear();
      if (ToFile->isChecked()) {
        const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Print to File"), QStringLiteral("Envelopes.pdf"),
                                                          QStringLiteral("PDF Files (*.pdf)"), nullptr,
                                                          QFileDialog::DontUseNativeDialog);
        // Cancelling the file choice fails the check, as there is then nothing to print to.
        if (file.isEmpty()) return false;
        FSettings.PdfFile = file.toStdString();
      }
      return true;
    });
  }
  QComboBox* Printer;
  QCheckBox* ToFile;
  QSpinBox* Copies;
  QCheckBox* Collate;

private:
  TEnvelopePrintSettings& FSettings;
};

}  // namespace

// One feed method's picture: the printer's tray with the envelope as it goes in.
class TFeedBox final : public QWidget {
public:
  // The method is a number from 0 to 5, the box's place in FeedBoxes and the value stored as the
  // feed method.
  TFeedBox(TEnvelopeForm& form, int32_t method, QWidget* parent) : QWidget(parent), FForm(form), FMethod(method) {
    setFixedSize(52, 52);
    setFocusPolicy(Qt::NoFocus);
  }

protected:
  // Reads its state afresh on each paint: the face from the form's radio button and the chosen
  // method from the options. A change of either therefore needs no more than an update of the box.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    const bool faceUp = FForm.FaceUpRadBtn->isChecked();
    const QRect tray(8, 6, 36, 40);
    p.setPen(pal.color(QPalette::Mid));
    p.drawRect(tray);
    const bool sideways = EnvelopeFeedIsLandscape(FMethod);
    // A sideways feed swaps the sides, 18 by 30 instead of 30 by 18.
    const int w = sideways ? 18 : 30, h = sideways ? 30 : 18;
    // Methods 0 and 3 stand at the left of the tray, 1 and 4 in the middle, 2 and 5 at the right.
    // The tray spans x 8 to 43, so an envelope 30 wide starts at 10, 10 or 12, and one 18 wide at
    // 10, 16 or 24.
    int x = tray.left() + 2, y = tray.top() + 2;
    if (FMethod == 1) x = tray.center().x() - w / 2;
    if (FMethod == 2) x = tray.right() - w - 1;
    if (FMethod == 3 || FMethod == 5) x = (FMethod == 3) ? tray.left() + 2 : tray.right() - w - 1;
    if (FMethod == 4) x = tray.center().x() - w / 2;
    const QRect envelope(x, y, w, h);
    p.fillRect(envelope, faceUp ? QColor(255, 255, 255) : QColor(220, 220, 220));
    p.setPen(pal.color(QPalette::Text));
    p.drawRect(envelope);
    // Face up shows a short line of address; face down shows two lines from the top corners to the
    // centre, like the flap on the back.
    if (faceUp) p.drawLine(envelope.center().x() - 3, envelope.center().y(), envelope.center().x() + 5, envelope.center().y());
    else p.drawLine(envelope.topLeft(), envelope.center()), p.drawLine(envelope.topRight(), envelope.center());
    // Without program options no method is stored, so no box gets the frame.
    if (OptionsExist() && Options().Internal.Envelopes.FeedMethod == FMethod) {
      p.setPen(QPen(pal.color(QPalette::Highlight), 2));
      p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
  }
  // Stores the method itself, because ControlChange has no branch for a feed box. The call is
  // still needed: it ends in UpdateControls, which repaints the six boxes so that the frame moves
  // from the old one to this one.
  void mousePressEvent(QMouseEvent*) override {
    if (OptionsExist()) Options().Internal.Envelopes.FeedMethod = uint8_t(FMethod);
    FForm.ControlChange(this);
  }

private:
  TEnvelopeForm& FForm;
  int32_t FMethod;
};

namespace {

// The envelope in miniature with the places of its two addresses and the stamp, as the thumbnail
// painter draws it from the options; a double click opens the envelope at full size.
class TEnvelopePreview final : public QWidget {
public:
  // The options come through a function that is asked on each paint, so the miniature follows
  // changes without being told the new values.
  TEnvelopePreview(std::function<const TEnvelopeOptions&()> options, std::function<void()> fullPreview, QWidget* parent)
      : QWidget(parent), FOptions(std::move(options)), FFullPreview(std::move(fullPreview)) {
    setMinimumSize(150, 90);
  }

protected:
  void mouseDoubleClickEvent(QMouseEvent*) override { FFullPreview(); }
  void paintEvent(QPaintEvent*) override {
    const uint32_t background = ColorRefOf(palette().color(QPalette::Button));
    // A widget without width or height still gets a bitmap of one pixel.
    TBitmap32 bitmap = TBitmap32::Make(std::max(width(), 1), std::max(height(), 1));
    {
      // The canvas lives in its own block and is gone before the bitmap's pixels are drawn to the
      // widget.
      std::unique_ptr<ICanvas> canvas = MakeBitmapCanvas(bitmap);
      canvas->FillRect({0, 0, bitmap.Width, bitmap.Height}, background);
      // The painter reads the address places from the options and its colours from the
      // palette; a dialog run without them shows the bare background.
      if (OptionsExist() && ColorManagerExists()) {
        const TEnvelopeOptions& o = FOptions();
        TPageParams envelope;
        envelope.PageWidth = o.Width;
        envelope.PageHeight = o.Height;
        // The text width equals the page width, so the thumbnail gets no side margins.
        envelope.TextWidth = o.Width;
        DrawPageThumbnail(*canvas, {0, 0, bitmap.Width, bitmap.Height}, envelope, nullptr, nullptr, 0,
                          ThumbnailFlag::Envelope, background);
      }
    }
    QPainter p(this);
    // The image only wraps the bitmap's memory, which is enough here because it is drawn before
    // the bitmap goes.
    p.drawImage(0, 0, QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride, QImage::Format_RGB32));
  }

private:
  // A COLORREF: red in the low byte.
  static uint32_t ColorRefOf(const QColor& color) {
    return uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16;
  }

  std::function<const TEnvelopeOptions&()> FOptions;
  std::function<void()> FFullPreview;
};

// The envelope page at 100 %, as it prints.
QImage EnvelopePicture(TDoc& doc) {
  // Draws the first page only and expects the document to have been paginated; the caller checks
  // that there is a page. A page without a section gives a null image.
  TPage& page = doc.Page(0);
  const TSection* section = page.GetSection();
  if (!section) return {};
  TBitmap32 bitmap = TBitmap32::Make(std::max(1, doc.View().TwipsToPixelsX(section->PageParams.PageWidth)),
                                     std::max(1, doc.View().TwipsToPixelsY(section->PageParams.PageHeight)));
  {
    std::unique_ptr<ICanvas> canvas = MakeBitmapCanvas(bitmap);
    canvas->FillRect({0, 0, bitmap.Width, bitmap.Height}, 0xFFFFFF);
    // Lives to the end of the block, so the rectangles are computed and the page painted under the
    // same printing state.
    TPushedState printing(doc.State(), DocState::Printing);
    page.CalcPixelRects();
    page.Paint(*canvas, 0, 0);
  }
  // Without the copy the image would point into the bitmap, which is destroyed on return.
  return QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride, QImage::Format_RGB32).copy();
}

// Starts out empty, which is the sign for refill in UpdateControls to write the option's value
// into it. The limits are those ControlChange clamps to, converted to the user's unit.
TUpDownEdit* UnitEdit(QWidget* parent) {
  auto* edit = new TUpDownEdit(parent);
  edit->SetNrOfDigitsAfterSeparator(2);
  edit->SetTailString(Utf8ToWide(GetUnitSuffix()));
  edit->SetMin(TwipsToUnits(MinEnvelopeSide));
  edit->SetMax(TwipsToUnits(MaxEnvelopeSide));
  edit->SetEmpty(true);
  edit->setMaximumWidth(90);
  return edit;
}

// Minimum, maximum and value are hundredths of a percent, so 4000 reads as 40.00%. It also starts
// empty and is filled by UpdateControls.
TUpDownEdit* PercentEdit(int32_t min, int32_t max, QWidget* parent) {
  auto* edit = new TUpDownEdit(parent);
  edit->SetNrOfDigitsAfterSeparator(2);
  edit->SetTailString(u"%");
  edit->SetIncrement(PositionStep);
  edit->SetMin(min);
  edit->SetMax(max);
  edit->SetEmpty(true);
  edit->setMaximumWidth(90);
  return edit;
}

// Formats through a temporary edit with the digits and suffix of UnitEdit, so that labels and
// fields write a length the same way.
QString UnitText(int32_t twips) {
  TValidationEdit probe;
  probe.SetNrOfDigitsAfterSeparator(2);
  probe.SetTailString(Utf8ToWide(GetUnitSuffix()));
  return QString::fromStdU16String(probe.FormatValue(TwipsToUnits(twips)));
}

}  // namespace

// The order matters: the controls get their first values, the size list is filled, the handlers
// are connected, and UpdateControls then shows the options. Connected earlier, the handlers would
// run before the controls they read exist.
TEnvelopeForm::TEnvelopeForm(TEnvelopeHooks hooks, QWidget* parent) : TFormEx(parent), FHooks(std::move(hooks)) {
  setWindowTitle(QStringLiteral("Envelopes"));
  SetHelpId(HelpContext);
  TEnvelopeOptions& o = Env();

  auto* printPanel = new QWidget(this);
  AddresseeRadBtn1 = new QRadioButton(QStringLiteral("Create envelope for a &single addressee"), printPanel);
  AddresseeRadBtn2 = new QRadioButton(QStringLiteral("Create envelopes for &multiple addressees"), printPanel);
  AddresseeRadBtn3 = new QRadioButton(QStringLiteral("Print envelope(s) selected in the document"), printPanel);
  AddresseeRadBtn1->setChecked(true);
  DelivAddrMemo = new QPlainTextEdit(printPanel);
  DelivAddrMemo->setTabChangesFocus(true);
  DelivAddrMemo->setFont(QFont(QStringLiteral("Arial"), font().pointSize()));
  DelivAddrLbl = Bold(BuddyLabel(u"&Delivery address:", DelivAddrMemo, printPanel));
  DelivSelectBtn = SmallButton(Sized(AddressChoiceCaptions[0]), printPanel);
  MailListEdt = new QLineEdit(printPanel);
  MailListEdt->setReadOnly(true);
  DelivAddr2Lbl = Bold(BuddyLabel(u"&Delivery addresses:", MailListEdt, printPanel));
  DelivAddr3Lbl = new QLabel(QStringLiteral("Envelopes will be printed for all selected addresses."), printPanel);
  MultiSelectBtn = SmallButton(Sized(AddressChoiceCaptions[1]), printPanel);
  RetAddrMemo = new QPlainTextEdit(EnvelopeText8(o.RetAddr), printPanel);
  RetAddrMemo->setTabChangesFocus(true);
  RetAddrMemo->setFont(DelivAddrMemo->font());
  RetAddrLbl = Bold(BuddyLabel(u"&Return address:", RetAddrMemo, printPanel));
  OmitChkBx = new QCheckBox(QStringLiteral("&Omit"), printPanel);
  OmitChkBx->setChecked(o.OmitRetAddr);
  RetSelectBtn = SmallButton(Sized(AddressChoiceCaptions[2]), printPanel);
  for (QPlainTextEdit* memo : {DelivAddrMemo, RetAddrMemo}) memo->setMinimumSize(220, 80);
  // The limit applies to the encoded text and not to the characters on screen, so the text is
  // converted before it is measured and cut. Signals are blocked while the cut text is put back,
  // or this handler would be called again from within itself.
  QObject::connect(RetAddrMemo, &QPlainTextEdit::textChanged, RetAddrMemo, [this] {
    if (AddressFromQt(RetAddrMemo->toPlainText()).size() <= MaxAddressText) return;
    QSignalBlocker block(RetAddrMemo);
    RetAddrMemo->setPlainText(AddressToQt(AddressFromQt(RetAddrMemo->toPlainText()).substr(0, MaxAddressText)));
  });
  auto* pg = new QGridLayout(printPanel);
  pg->addWidget(AddresseeRadBtn1, 0, 0, 1, 3);
  pg->addWidget(AddresseeRadBtn2, 1, 0, 1, 3);
  pg->addWidget(AddresseeRadBtn3, 2, 0, 1, 3);
  pg->addWidget(DelivAddrLbl, 3, 0);
  pg->addWidget(DelivSelectBtn, 3, 1, Qt::AlignRight);
  pg->addWidget(DelivAddrMemo, 4, 0, 1, 2);
  pg->addWidget(DelivAddr2Lbl, 5, 0);
  pg->addWidget(MultiSelectBtn, 5, 1, Qt::AlignRight);
  pg->addWidget(MailListEdt, 6, 0, 1, 2);
  pg->addWidget(DelivAddr3Lbl, 7, 0, 1, 2);
  auto* retHead = new QHBoxLayout;
  retHead->addWidget(RetAddrLbl);
  retHead->addWidget(OmitChkBx);
  retHead->addStretch(1);
  retHead->addWidget(RetSelectBtn);
  pg->addLayout(retHead, 3, 2);
  // Spans rows 4 to 7, beside the controls of both delivery modes, which UpdateControls shows in
  // turn.
  pg->addWidget(RetAddrMemo, 4, 2, 4, 1);

  OptGrpBx = new QGroupBox(QStringLiteral("Options"), this);
  OptionPanel = new QWidget(OptGrpBx);
  SizeCmbBx = new QComboBox(OptionPanel);
  WidthUpDnEdt = UnitEdit(OptionPanel);
  HeightUpDnEdt = UnitEdit(OptionPanel);
  // The delivery address may start up to 80 % from the left and between 40 and 80 % from the top;
  // the return address also up to 80 % from the left, but only in the top 20 %.
  DelivAddrLeftUpDnEdt = PercentEdit(0, 8000, OptionPanel);
  DelivAddrTopUpDnEdt = PercentEdit(4000, 8000, OptionPanel);
  RetAddrLeftUpDnEdt = PercentEdit(0, 8000, OptionPanel);
  RetAddrTopUpDnEdt = PercentEdit(0, 2000, OptionPanel);
  DelivAddrLeftLbl2 = new QLabel(OptionPanel);
  DelivAddrTopLbl2 = new QLabel(OptionPanel);
  RetAddrLeftLbl2 = new QLabel(OptionPanel);
  RetAddrTopLbl2 = new QLabel(OptionPanel);
  DelivAddrFntBtn = new QPushButton(QStringLiteral("&Font..."), OptionPanel);
  RetAddrFntBtn = new QPushButton(QStringLiteral("Fo&nt..."), OptionPanel);
  PreviewPaintBx = new TEnvelopePreview([this]() -> const TEnvelopeOptions& { return Env(); },
                                        [this] { ShowFullPreview(); }, OptionPanel);
  PreviewBtn = SmallButton(QStringLiteral("Preview"), OptionPanel);
  connect(PreviewBtn, &QToolButton::clicked, this, [this] { ShowFullPreview(); });
  auto* og = new QGridLayout(OptionPanel);
  og->setContentsMargins(0, 0, 0, 0);
  // The edits' arrow buttons stand beside them, outside their cells.
  og->setHorizontalSpacing(26);
  og->addWidget(Bold(BuddyLabel(u"Envelope si&ze:", SizeCmbBx, OptionPanel)), 0, 0);
  og->addWidget(SizeCmbBx, 0, 1, 1, 3);
  og->addWidget(BuddyLabel(u"&Width:", WidthUpDnEdt, OptionPanel), 1, 0);
  og->addWidget(WidthUpDnEdt, 1, 1);
  og->addWidget(BuddyLabel(u"&Height:", HeightUpDnEdt, OptionPanel), 1, 2);
  og->addWidget(HeightUpDnEdt, 1, 3);
  // Each address: its heading, the two distances with what they come to, and its font.
  const auto addressRows = [&](int row, const char* heading, const char16_t* left, TUpDownEdit* leftEdit, QLabel* leftTail,
                               const char16_t* top, TUpDownEdit* topEdit, QLabel* topTail, QPushButton* fontBtn) {
    og->addWidget(Bold(new QLabel(QString::fromLatin1(heading), OptionPanel)), row, 0, 1, 2);
    og->addWidget(BuddyLabel(left, leftEdit, OptionPanel), row + 1, 0);
    og->addWidget(leftEdit, row + 1, 1);
    og->addWidget(leftTail, row + 1, 2, 1, 2);
    og->addWidget(BuddyLabel(top, topEdit, OptionPanel), row + 2, 0);
    og->addWidget(topEdit, row + 2, 1);
    og->addWidget(topTail, row + 2, 2, 1, 2);
    og->addWidget(fontBtn, row + 3, 1);
  };
  // Each call takes four rows, heading, left, top and font button, so the second one starts at 2 +
  // 4 = 6.
  addressRows(2, "Delivery address:", u"From &left:", DelivAddrLeftUpDnEdt, DelivAddrLeftLbl2, u"From &top:",
              DelivAddrTopUpDnEdt, DelivAddrTopLbl2, DelivAddrFntBtn);
  addressRows(6, "Return address:", u"From l&eft:", RetAddrLeftUpDnEdt, RetAddrLeftLbl2, u"From to&p:", RetAddrTopUpDnEdt,
              RetAddrTopLbl2, RetAddrFntBtn);
  og->addWidget(Bold(new QLabel(QStringLiteral("Preview:"), OptionPanel)), 0, 4);
  og->addWidget(PreviewBtn, 0, 4, Qt::AlignRight);
  og->addWidget(PreviewPaintBx, 1, 4, 9, 1);

  FeedPanel = new QWidget(OptGrpBx);
  auto* fg = new QGridLayout(FeedPanel);
  fg->setContentsMargins(0, 0, 0, 0);
  fg->addWidget(Bold(new QLabel(QStringLiteral("Feed method:"), FeedPanel)), 0, 0, 1, 6);
  // Three boxes to a row under the heading: box 4 goes to row 1 + 4 / 3 = 2, column 1. They read
  // FaceUpRadBtn when they paint, which happens only after that button is made below.
  for (int32_t i = 0; i < 6; ++i) {
    FeedBoxes[size_t(i)] = new TFeedBox(*this, i, FeedPanel);
    fg->addWidget(FeedBoxes[size_t(i)], 1 + i / 3, i % 3);
  }
  FaceUpRadBtn = new QRadioButton(QStringLiteral("Face &up"), FeedPanel);
  FaceDnRadBtn = new QRadioButton(QStringLiteral("Fa&ce down"), FeedPanel);
  (o.FeedFace ? FaceUpRadBtn : FaceDnRadBtn)->setChecked(true);
  fg->addWidget(FaceUpRadBtn, 3, 0, 1, 3);
  fg->addWidget(FaceDnRadBtn, 4, 0, 1, 3);
  auto* groupRow = new QHBoxLayout(OptGrpBx);
  groupRow->addWidget(OptionPanel, 1);
  groupRow->addWidget(FeedPanel, 0, Qt::AlignTop);

  PrintBtn = new QPushButton(QStringLiteral("Print"), this);
  PrintBtn->setDefault(true);
  AddToDocBtn = new QPushButton(QStringLiteral("&Add to Document"), this);
  CloseBtn = new QPushButton(QStringLiteral("Close"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : {PrintBtn, AddToDocBtn, CloseBtn}) {
    buttons->addWidget(b);
    // The three buttons share one handler, which tells them apart by the pointer.
    connect(b, &QPushButton::clicked, this, [this, b] { OKBtnClick(b); });
  }
  auto* main = new QVBoxLayout(this);
  main->addWidget(printPanel);
  main->addWidget(OptGrpBx);
  main->addLayout(buttons);
  // Keeps the window at the size its layout asks for, so it shrinks and grows as UpdateControls
  // hides and shows controls.
  main->setSizeConstraint(QLayout::SetFixedSize);

  // Must come before UpdateControls, which looks the current size up in this list.
  FillSizes();
  // A switch within a group toggles two buttons, one off and one on; acting only on the one turned
  // on gives a single ControlChange.
  for (QRadioButton* r : {AddresseeRadBtn1, AddresseeRadBtn2, AddresseeRadBtn3, FaceUpRadBtn, FaceDnRadBtn})
    connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
      if (on) ControlChange(r);
    });
  connect(OmitChkBx, &QCheckBox::toggled, this, [this] { ControlChange(OmitChkBx); });
  // The activated signal comes only from a choice by the user, not from the setCurrentIndex calls
  // in UpdateControls.
  connect(SizeCmbBx, &QComboBox::activated, this, [this] { ControlChange(SizeCmbBx); });
  for (TUpDownEdit* e : {WidthUpDnEdt, HeightUpDnEdt, DelivAddrLeftUpDnEdt, DelivAddrTopUpDnEdt, RetAddrLeftUpDnEdt,
                         RetAddrTopUpDnEdt})
    e->OnValueChanged = [this](QObject* sender) { ControlChange(sender); };
  connect(DelivSelectBtn, &QToolButton::clicked, this, [this] { SelectAddresses(0); });
  connect(MultiSelectBtn, &QToolButton::clicked, this, [this] { SelectAddresses(1); });
  connect(RetSelectBtn, &QToolButton::clicked, this, [this] { SelectAddresses(2); });
  connect(DelivAddrFntBtn, &QPushButton::clicked, this, [this] { AddrFntBtnClick(EnvelopeAddressStyleId); });
  connect(RetAddrFntBtn, &QPushButton::clicked, this, [this] { AddrFntBtnClick(EnvelopeReturnStyleId); });

  // With the caret in an envelope the form opens in mode 3. Otherwise that mode stays disabled for
  // as long as the form lives, since it is not enabled again elsewhere.
  TDoc* doc = FHooks.ActiveDoc ? FHooks.ActiveDoc() : nullptr;
  if (doc && FindEnvelopeAtCaret(*doc)) {
    AddresseeRadBtn3->setChecked(true);
  } else {
    AddresseeRadBtn3->setEnabled(false);
    DelivAddrMemo->setFocus();
  }
  UpdateControls();
}

TEnvelopeForm::~TEnvelopeForm() = default;

// Returns live options and not a copy: a change takes effect at once, and Close does not take it
// back. Without program options the form's own set stands in, and its values go with the form.
TEnvelopeOptions& TEnvelopeForm::Env() { return OptionsExist() ? Options().Internal.Envelopes : FOwnOptions; }

// Each row carries its paper index as data. UpdateControls adds a further row with -1 for a size
// that matches none of them.
void TEnvelopeForm::FillSizes() {
  QSignalBlocker block(SizeCmbBx);
  SizeCmbBx->clear();
  for (int32_t i = FirstEnvelopeSize; i <= LastEnvelopeSize; ++i)
    SizeCmbBx->addItem(QString::fromStdString(GetPaperSizeName(i, true)), i);
}

int32_t TEnvelopeForm::Option() const {
  if (AddresseeRadBtn3->isChecked()) return 3;
  return AddresseeRadBtn2->isChecked() ? 2 : 1;
}

// Carries a change into the options and then shows them again. Of the number edits only the sender
// is read, so the other options keep their exact twips and are not rounded through the displayed
// unit.
void TEnvelopeForm::ControlChange(QObject* sender) {
  // UpdateControls sets buttons and edits itself, and their signals must not be taken for input.
  if (FUpdating) return;
  // While the text in an edit is not valid, the option keeps its last good value.
  if (auto* edit = dynamic_cast<TValidationEdit*>(sender); edit && !edit->IsValid()) return;
  TEnvelopeOptions& o = Env();
  o.OmitRetAddr = OmitChkBx->isChecked();
  if (sender == SizeCmbBx) {
    const int32_t index = SizeCmbBx->currentData().toInt();
    // The "custom" row has -1 and so changes nothing.
    if (index >= FirstEnvelopeSize && index <= LastEnvelopeSize) {
      const TPredefinedPageInfo& paper = PredefinedPageSizes()[size_t(index)];
      // An envelope lies on its long side, so paper 5940 wide and 13680 high becomes 13680 by
      // 5940.
      o.Width = std::max(paper.Width, paper.Height);
      o.Height = std::min(paper.Width, paper.Height);
      // Refill leaves an edit with a valid value alone, so both are marked empty to make it write
      // the new size.
      WidthUpDnEdt->SetEmpty(true);
      HeightUpDnEdt->SetEmpty(true);
    }
  }
  // Clamped in twips as well, so the option stays in range however the unit value rounds.
  if (sender == WidthUpDnEdt) o.Width = std::clamp(UnitsToTwips(WidthUpDnEdt->Value()), MinEnvelopeSide, MaxEnvelopeSide);
  if (sender == HeightUpDnEdt) o.Height = std::clamp(UnitsToTwips(HeightUpDnEdt->Value()), MinEnvelopeSide, MaxEnvelopeSide);
  if (sender == DelivAddrLeftUpDnEdt) o.DA_Left = DelivAddrLeftUpDnEdt->Value();
  if (sender == DelivAddrTopUpDnEdt) o.DA_Top = DelivAddrTopUpDnEdt->Value();
  if (sender == RetAddrLeftUpDnEdt) o.RA_Left = RetAddrLeftUpDnEdt->Value();
  if (sender == RetAddrTopUpDnEdt) o.RA_Top = RetAddrTopUpDnEdt->Value();
  o.FeedFace = FaceUpRadBtn->isChecked();
  UpdateControls();
}

// Shows the options and the mode in the controls; it does not write to the options. It can be
// called at any time after the form is built, and has to be called after a change to FChosen,
// whose count it displays.
void TEnvelopeForm::UpdateControls() {
  FUpdating = true;
  // Clears the flag on leaving by any path, an exception included; left set, it would make
  // ControlChange ignore the user from then on.
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{FUpdating};
  TEnvelopeOptions& o = Env();
  const int32_t option = Option();
  for (QWidget* w : std::initializer_list<QWidget*>{DelivAddrLbl, DelivAddrMemo, DelivSelectBtn}) w->setVisible(option == 1);
  for (QWidget* w : std::initializer_list<QWidget*>{DelivAddr2Lbl, MailListEdt, DelivAddr3Lbl, MultiSelectBtn})
    w->setVisible(option == 2);
  for (QWidget* w : std::initializer_list<QWidget*>{RetAddrLbl, OmitChkBx, RetAddrMemo, RetSelectBtn}) w->setVisible(option != 3);
  OmitChkBx->setChecked(o.OmitRetAddr);
  // With the return address omitted the memo keeps its text but is locked and takes the button
  // colour, so unticking the box brings the address back.
  RetAddrMemo->setReadOnly(o.OmitRetAddr);
  QPalette palette = RetAddrMemo->palette();
  palette.setColor(QPalette::Base, QApplication::palette().color(o.OmitRetAddr ? QPalette::Button : QPalette::Base));
  RetAddrMemo->setPalette(palette);
  OptionPanel->setVisible(option != 3);
  if (option != 3) {
    MailListEdt->setText(QStringLiteral("%1 address(es) selected").arg(FChosen.size()));
    const int32_t found = FindEnvelopeSize(o.Width, o.Height);
    // The "custom" row exists only while the size matches no known envelope. Looking for it first
    // prevents a second one from being added.
    const int customRow = SizeCmbBx->findData(-1);
    if (found >= 0) {
      if (customRow >= 0) SizeCmbBx->removeItem(customRow);
      SizeCmbBx->setCurrentIndex(SizeCmbBx->findData(found));
    } else {
      if (customRow < 0) SizeCmbBx->addItem(QStringLiteral("custom"), -1);
      SizeCmbBx->setCurrentIndex(SizeCmbBx->findData(-1));
    }
    // An edit that holds a valid value is not touched, so text is not reformatted while the user
    // types. Only empty or invalid ones are set from the options.
    const auto refill = [](TUpDownEdit* edit, int32_t value) {
      if (edit->Empty() || !edit->IsValid()) {
        edit->SetEmpty(false);
        edit->SetValue(value);
      }
    };
    refill(WidthUpDnEdt, TwipsToUnits(o.Width));
    refill(HeightUpDnEdt, TwipsToUnits(o.Height));
    refill(DelivAddrLeftUpDnEdt, o.DA_Left);
    refill(DelivAddrTopUpDnEdt, o.DA_Top);
    refill(RetAddrLeftUpDnEdt, o.RA_Left);
    refill(RetAddrTopUpDnEdt, o.RA_Top);
    // Takes the share of a side with the product in 64 bits, rounding down: 4000 of a height of
    // 5940 is 5940 * 4000 / 10000 = 2376 twips.
    const auto part = [](int32_t whole, int32_t tenThousandths) { return int32_t(int64_t(whole) * tenThousandths / 10000); };
    DelivAddrLeftLbl2->setText(QStringLiteral("of width (%1)").arg(UnitText(part(o.Width, o.DA_Left))));
    RetAddrLeftLbl2->setText(QStringLiteral("of width (%1)").arg(UnitText(part(o.Width, o.RA_Left))));
    DelivAddrTopLbl2->setText(QStringLiteral("of height (%1)").arg(UnitText(part(o.Height, o.DA_Top))));
    RetAddrTopLbl2->setText(QStringLiteral("of height (%1)").arg(UnitText(part(o.Height, o.RA_Top))));
  }
  // These may toggle the buttons; the handler then ends at once because FUpdating is set.
  FaceUpRadBtn->setChecked(o.FeedFace);
  FaceDnRadBtn->setChecked(!o.FeedFace);
  for (TFeedBox* box : FeedBoxes) box->update();
  AddToDocBtn->setVisible(option != 3);
  PreviewPaintBx->update();
}

// Stops at the first problem, so the user sees one message at a time, and for the address checks
// the focus goes to the control concerned. Mode 3 passes at once, since its envelopes already hold
// their addresses.
bool TEnvelopeForm::Validate() {
  const int32_t option = Option();
  if (option == 3) return true;
  if (option == 1 && DelivAddrMemo->toPlainText().trimmed().isEmpty()) {
    ShowWarning(u"Please specify delivery address.");
    DelivAddrMemo->setFocus();
    return false;
  }
  if (option == 2 && FChosen.empty()) {
    ShowWarning(u"No addresses are currently selected. Please select addresses and try again.");
    MultiSelectBtn->setFocus();
    return false;
  }
  // An empty return address is accepted only when the box says so.
  if (!OmitChkBx->isChecked() && RetAddrMemo->toPlainText().trimmed().isEmpty()) {
    ShowWarning(u"Please specify return address, or check the \"Omit\" box.");
    RetAddrMemo->setFocus();
    return false;
  }
  for (TUpDownEdit* e : {WidthUpDnEdt, HeightUpDnEdt, DelivAddrLeftUpDnEdt, DelivAddrTopUpDnEdt, RetAddrLeftUpDnEdt,
                         RetAddrTopUpDnEdt})
    if (!e->IsValid()) {
      e->ShowInvalidMessage();
      return false;
    }
  return true;
}

// Makes the envelope in a scratch document with the same operation that printing uses, so the
// active document is not changed. For several addressees only the first is shown.
void TEnvelopeForm::ShowFullPreview() {
  if (Option() == 3 || !Validate()) return;
  if (!FHooks.MakeScratchDoc) throw TNotAvailable("documents to preview envelopes in");
  std::unique_ptr<TDoc> doc = FHooks.MakeScratchDoc();
  std::string delivery = Option() == 1 ? AddressFromQt(DelivAddrMemo->toPlainText())
                                       : (FChosen.empty() ? std::string() : FChosen.front().Address);
  std::string returnAddress = ReturnAddress();
  uint8_t fresh = 1;
  // The operation gets pointers to these locals, so they have to stay alive until it returns.
  doc->PerformOperation(otCreateEnvelope, {&delivery, &returnAddress, &fresh});
  if (FHooks.Paginate) FHooks.Paginate(*doc);
  // Pages are counted after pagination, and EnvelopePicture needs page 0 to exist.
  if (doc->PageCount() == 0) return;
  const QImage picture = EnvelopePicture(*doc);
  if (FHooks.ShowPreview) FHooks.ShowPreview(picture);
  else ShowPicturePreview(picture, {}, false, this);
}

// Gives an empty address when the box is ticked, whatever the memo still holds.
std::string TEnvelopeForm::ReturnAddress() const {
  return OmitChkBx->isChecked() ? std::string() : AddressFromQt(RetAddrMemo->toPlainText());
}

// Runs one operation per address, in the order chosen. The flag tells the operation whether the
// document is a fresh one: true for the scratch document of a print job, false when envelopes are
// added to the user's document.
void TEnvelopeForm::CreateEnvelopes(TDoc& doc, bool fresh) {
  const std::string ret = ReturnAddress();
  uint8_t flag = fresh ? 1 : 0;
  std::vector<std::string> deliveries;
  if (Option() == 1) deliveries.push_back(AddressFromQt(DelivAddrMemo->toPlainText()));
  else
    for (const TEnvAddress& entry : FChosen) deliveries.push_back(entry.Address);
  for (size_t i = 0; i < deliveries.size(); ++i) {
    const int32_t serial = doc.GetLastOperationSerial();
    // The operation takes pointers it could write through, so each round gets its own copies and
    // the next starts from the original return address.
    std::string delivery = deliveries[i], returnAddress = ret;
    doc.PerformOperation(otCreateEnvelope, {&delivery, &returnAddress, &flag});
    // Joins the later envelopes to the first in the undo list: of three, the second and third are
    // marked. The serial number shows whether this round recorded an operation; if it did not, the
    // entry at the undo index is an older one and must stay unmarked.
    if (i > 0 && doc.GetLastOperationSerial() != serial && doc.UndoIndex() >= 0)
      doc.UndoList().Operation(doc.UndoIndex()).GroupedWithPrevious = true;
  }
}

// Asks for the settings, opens the device, gathers the pages and prints them. Nothing is created
// or laid out before a device is there, so a cancelled dialog or a printer that fails to open
// leaves the documents as they were.
void TEnvelopeForm::PrintEnvelopes() {
  TEnvelopePrintSettings settings;
  settings.Printer = FLastPrinter;
  if (!(FHooks.PrintDialog ? FHooks.PrintDialog(settings) : ExecuteEnvelopePrintDialog(settings, this))) return;
  std::unique_ptr<IPrinterDevice> device;
  // A printer error while opening becomes an empty device and gives the same message as a null
  // one; other exceptions pass through.
  try {
    if (FHooks.MakeDevice) device = FHooks.MakeDevice(settings);
    else if (!settings.PdfFile.empty()) device = MakePdfPrinter(settings.PdfFile);
    else device = MakeSystemPrinter(settings.Printer);
  } catch (const TPrinterError&) {
    device.reset();
  }
  if (!device) {
    ShowError(u"Cannot initialize printer.");
    return;
  }
  // Remembered only once the device exists, so a printer that cannot be opened is not offered
  // first next time.
  FLastPrinter = settings.Printer;
  TEnvelopePrintJob job;
  job.Copies = settings.Copies;
  job.Collate = settings.Collate;
  job.FeedMethod = Env().FeedMethod;
  job.FaceUp = Env().FeedFace;
  // Owns the temporary document to the end of the method; doc may point into it.
  std::unique_ptr<TDoc> scratch;
  TDoc* doc = nullptr;
  if (Option() == 3) {
    doc = FHooks.ActiveDoc ? FHooks.ActiveDoc() : nullptr;
    if (!doc) return;
    // The job lists page numbers, so the layout must be current before the selection is turned
    // into pages.
    if (FHooks.Paginate) FHooks.Paginate(*doc);
    job.Pages = EnvelopePagesOfSelection(*doc);
  } else {
    if (!FHooks.MakeScratchDoc) throw TNotAvailable("documents to print envelopes from");
    scratch = FHooks.MakeScratchDoc();
    doc = scratch.get();
    CreateEnvelopes(*doc, true);
    if (FHooks.Paginate) FHooks.Paginate(*doc);
    // The scratch document holds nothing but the new envelopes, so each of its pages is printed.
    for (int32_t page = 0; page < doc->PageCount(); ++page) job.Pages.push_back(page);
  }
  // The main window comes back however printing ends: an error other than the printer's goes on
  // to the top level, which must find the program usable.
  struct TDisabledWhilePrinting {
    // A QPointer turns null if the window is destroyed while printing runs, and Enable then does
    // nothing.
    QPointer<QWidget> Main;
    explicit TDisabledWhilePrinting(QWidget* main) : Main(main) {
      if (Main) Main->setEnabled(false);
    }
    ~TDisabledWhilePrinting() { Enable(); }
    // Separate from the destructor so that the error path can call it early; the second call on
    // leaving the block does no harm.
    void Enable() const {
      if (Main) Main->setEnabled(true);
    }
  };
  {
    // A form without a parent passes null and disables nothing.
    const TDisabledWhilePrinting disabled(parentWidget() ? parentWidget()->window() : nullptr);
    const TPrintingMark printing;
    try {
      PrintEnvelopePages(*doc, *device, job);
      device->Finish();
    } catch (const TPrinterError& error) {
      // The window is enabled before the message appears, which would otherwise stand over a dead
      // main window.
      disabled.Enable();
      ShowError(u"The envelopes were not printed: " + Utf8ToWide(error.what()));
      return;
    }
  }
  // Only mode 3 printed from the active document itself, so only then is it laid out again, and
  // after the printing mark above is gone.
  if (Option() == 3 && FHooks.Relayout) FHooks.Relayout(*doc);
  // Reached only when the pages went out without a printer error.
  if (Option() == 1 && FHooks.OfferAddDeliveryAddress) FHooks.OfferAddDeliveryAddress(AddressFromQt(DelivAddrMemo->toPlainText()));
}

// Saves the return address before looking at the button, so it is kept on Close too. Close ends
// the form with 2, which ExecuteEnvelopeDialog reports as false; Print and Add end it with 1.
void TEnvelopeForm::OKBtnClick(QPushButton* button) {
  Env().RetAddr = AddressFromQt(RetAddrMemo->toPlainText());
  if (button == CloseBtn) {
    done(2);
    return;
  }
  if (!Validate()) return;
  if (button == PrintBtn) PrintEnvelopes();
  if (button == AddToDocBtn) {
    TDoc* doc = FHooks.ActiveDoc ? FHooks.ActiveDoc() : nullptr;
    // With no document open a new one is asked for; if there is still none, the form stays open.
    if (!doc && FHooks.NewDocument) doc = FHooks.NewDocument();
    if (!doc) return;
    // The caret is about to move into story 0, so editing of a header or footer is ended first.
    if (doc->EditedHeaderFooter() && FHooks.LeaveHeaderFooter) FHooks.LeaveHeaderFooter(*doc);
    // The last paragraph of story 0: one that starts at 0 and has 12 paragraphs gives 11.
    const int32_t last = doc->StoryFirstPar(0) + doc->StoryCount(0) - 1;
    // Puts the caret at the last position of that paragraph, with max keeping an empty one at 0.
    // The selection is cleared next, so the operation starts from the caret alone.
    MakeDocPos(last, std::max(doc->Par(last).Length() - 1, 0), doc->Caret());
    doc->Selection().Clear();
    CreateEnvelopes(*doc, false);
    if (FHooks.Relayout) FHooks.Relayout(*doc);
    if (Option() == 1 && FHooks.OfferAddDeliveryAddress) FHooks.OfferAddDeliveryAddress(AddressFromQt(DelivAddrMemo->toPlainText()));
  }
  done(1);
}

// The argument is 0 for the delivery address, 1 for the list of addressees and 2 for the return
// address. A list replaces the earlier choice as a whole, while the other two take only the first
// address and leave the memo alone if there is none.
void TEnvelopeForm::SelectAddresses(int32_t which) {
  if (!CheckAddressBooks()) return;
  TEnvAddressList chosen;
  if (!ExecuteSelectAddressDialog({}, chosen, which == 1, this)) return;
  if (which == 1) {
    FChosen = std::move(chosen);
    UpdateControls();
    return;
  }
  QPlainTextEdit* memo = which == 0 ? DelivAddrMemo : RetAddrMemo;
  if (!chosen.empty()) memo->setPlainText(AddressToQt(chosen.front().Address));
}

// The option keeps both address styles in one RTF string, so changing one means loading both,
// replacing that style's character format and writing both out again.
void TEnvelopeForm::AddrFntBtnClick(int32_t styleId) {
  std::unique_ptr<TDoc> fonts = LoadEnvelopeFonts(Env().AddrFont, false);
  if (!fonts) return;
  TStyleList& styles = fonts->Styles();
  const int32_t address = FindEnvelopeStyle(styles, EnvelopeAddressStyleId);
  const int32_t ret = FindEnvelopeStyle(styles, EnvelopeReturnStyleId);
  TCharFormat format = styles.Style(styleId == EnvelopeAddressStyleId ? address : ret).CharFormat;
  // Without a FontDialog hook this counts as cancelled and the option keeps its value.
  const bool ok = FHooks.FontDialog ? FHooks.FontDialog(format) : false;
  if (!ok) return;
  styles.Style(styleId == EnvelopeAddressStyleId ? address : ret).CharFormat = format;
  std::string rtf = AddressFontsRtf(styles.Style(address).CharFormat, styles.Style(ret).CharFormat);
  // Keeps the option on a single line.
  rtf.erase(std::remove_if(rtf.begin(), rtf.end(), [](char c) { return c == '\r' || c == '\n'; }), rtf.end());
  Env().AddrFont = rtf;
}

bool ExecuteEnvelopePrintDialog(TEnvelopePrintSettings& settings, QWidget* parent) {
  TEnvelopePrintForm form(settings, parent);
  // The settings are filled by the form's own button check, so they are ready when this returns
  // true.
  return form.exec() == 1;
}

bool ExecuteEnvelopeDialog(const TEnvelopeHooks& hooks, QWidget* parent) {
  TEnvelopeForm form(hooks, parent);
  return form.exec() == 1;
}

}  // namespace tessarin
