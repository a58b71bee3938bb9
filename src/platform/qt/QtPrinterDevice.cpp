/*
 * Prints sheets through Qt, either to a system printer or into one PDF file, and answers questions
 * about printers and their margins. In both devices the canvas is created by the first StartPage,
 * so paper and title should be set before it; later sheets reuse that canvas, and only one may be
 * open at a time. The system device closes its canvas at EndDoc, making each document a job, while
 * the PDF device keeps its canvas until Finish. Paper sizes come in as twips, 1440 to the inch,
 * and canvas errors leave as TPrinterError.
 */
#include "platform/qt/QtPrinterDevice.h"

#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/PrinterMargins.h"
#include "platform/qt/QtPdfCanvas.h"

namespace tessarin {

namespace {

constexpr double TwipsPerPoint = 20.0;

// The size is always given upright and the orientation separately, because QPageLayout swaps the
// sides itself for landscape. 15840 by 12240 twips with landscape set becomes a 612 by 792 point
// page turned sideways; passing the wide size would turn it back upright.
QPageLayout LayoutOfPaper(int32_t widthTwips, int32_t heightTwips, bool landscape) {
  const int32_t shortSide = std::min(widthTwips, heightTwips);
  const int32_t longSide = std::max(widthTwips, heightTwips);
  const QPageSize size(QSizeF(shortSide / TwipsPerPoint, longSide / TwipsPerPoint), QPageSize::Point, QString(),
                       QPageSize::FuzzyOrientationMatch);
  return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                     QPageLayout::Point);
}

TRect MarginsInTwips(QPageLayout layout) {
  layout.setUnits(QPageLayout::Point);
  const QMarginsF m = layout.minimumMargins();
  const auto twips = [](double points) { return int32_t(std::lround(points * TwipsPerPoint)); };
  return {twips(m.left()), twips(m.top()), twips(m.right()), twips(m.bottom())};
}

}  // namespace

// Gives the device access to the page and end steps of the base canvas. It holds the printer by
// reference, so the printer must outlive it.
class TQtPrinterCanvas final : public TQtCanvas {
public:
  TQtPrinterCanvas(QPrinter& printer, TQtFontSystem& fonts) : TQtCanvas(printer, fonts), FPrinter(printer) {}
  bool NewPage() {
    // The canvas state is reset only once the printer has accepted the new page.
    if (!FPrinter.newPage()) return false;
    ResetAfterNewPage();
    return true;
  }
  bool End() { return EndPainting(); }

private:
  QPrinter& FPrinter;
};

TQtPrinterDevice::TQtPrinterDevice(const std::string& printer) : FPrinter(QPrinter::HighResolution) {
  FPrinter.setPrinterName(QString::fromStdString(printer));
  // The name is read back as well, so that a valid printer other than the one asked for is not
  // accepted.
  if (!FPrinter.isValid() || FPrinter.printerName() != QString::fromStdString(printer))
    throw TPrinterError("The printer \"" + printer + "\" is not available.");
  // The job places everything on the sheet itself, measured from the paper's corner, and makes
  // its copies itself.
  FPrinter.setFullPage(true);
  FPrinter.setCopyCount(1);
}

TQtPrinterDevice::~TQtPrinterDevice() {
  // Ends a job left open by an unfinished run. The result is ignored, since a destructor must not
  // throw.
  if (FCanvas) FCanvas->End();
}

std::string TQtPrinterDevice::Name() const { return FPrinter.printerName().toStdString(); }

// QPrinter has one resolution for both directions.
int32_t TQtPrinterDevice::DotsPerInchX() const { return FPrinter.resolution(); }
int32_t TQtPrinterDevice::DotsPerInchY() const { return FPrinter.resolution(); }

void TQtPrinterDevice::SetPaper(int32_t widthTwips, int32_t heightTwips, bool landscape) {
  // A size that is not positive leaves the previous paper in force.
  if (widthTwips <= 0 || heightTwips <= 0) return;
  FPrinter.setPageLayout(LayoutOfPaper(widthTwips, heightTwips, landscape));
}

void TQtPrinterDevice::SetDuplex(bool on, bool shortEdge) {
  FPrinter.setDuplex(!on ? QPrinter::DuplexNone : shortEdge ? QPrinter::DuplexShortSide : QPrinter::DuplexLongSide);
}

// The margins belong to the current paper and orientation, so SetPaper has to come first.
TRect TQtPrinterDevice::MinimalMargins() const { return MarginsInTwips(FPrinter.pageLayout()); }

std::vector<TPrinterPaper> TQtPrinterDevice::Papers() const {
  std::vector<TPrinterPaper> papers;
  for (const QPageSize& size : QPrinterInfo(FPrinter).supportedPageSizes()) {
    const QSizeF points = size.size(QPageSize::Point);
    const int32_t a = int32_t(std::lround(points.width() * TwipsPerPoint));
    const int32_t b = int32_t(std::lround(points.height() * TwipsPerPoint));
    // Papers are listed short side first, whatever their orientation: 612 by 792 points gives
    // 12240 by 15840. Sizes that round to nothing are left out.
    if (a > 0 && b > 0) papers.push_back({std::min(a, b), std::max(a, b)});
  }
  return papers;
}

int32_t TQtPrinterDevice::PhysicalHeight() const {
  return FPrinter.pageLayout().fullRectPixels(FPrinter.resolution()).height();
}

void TQtPrinterDevice::StartDoc(const std::string& name) { FPrinter.setDocName(QString::fromStdString(name)); }

ICanvas& TQtPrinterDevice::StartPage() {
  if (FPageOpen) throw TPrinterError("A sheet was started before the last one ended.");
  // Starting to paint already provides the first page, so the printer is asked for a new one only
  // from the second sheet on. Asking at once would put a blank sheet in front.
  if (!FCanvas) {
    try {
      FCanvas = std::make_unique<TQtPrinterCanvas>(FPrinter, static_cast<TQtFontSystem&>(SystemFonts()));
    } catch (const TCanvasError&) {
      throw TPrinterError("The printer \"" + Name() + "\" cannot start printing.");
    }
  } else if (FPagePainted && !FCanvas->NewPage()) {
    throw TPrinterError("The printer \"" + Name() + "\" did not take the next sheet.");
  }
  FPageOpen = true;
  FPagePainted = true;
  return *FCanvas;
}

void TQtPrinterDevice::EndPage() { FPageOpen = false; }

void TQtPrinterDevice::EndDoc() {
  FPageOpen = false;
  // Each document is a job of its own, so that it is out of the printer before the user turns
  // the stack.
  EndPainting();
}

void TQtPrinterDevice::Finish() { EndPainting(); }

void TQtPrinterDevice::EndPainting() {
  // Finish after EndDoc arrives here with no canvas and does nothing.
  if (!FCanvas) return;
  const bool ended = FCanvas->End();
  // The canvas is dropped before the error is thrown, so the destructor does not end the same job
  // twice and the next StartPage begins a new one.
  FCanvas.reset();
  FPagePainted = false;
  if (!ended)
    throw TPrinterError("The printer \"" + Name() + "\" did not accept the document.");
}

TQtPdfPrinterDevice::TQtPdfPrinterDevice(const std::filesystem::path& file, int32_t dotsPerInch)
    : FFile(file), FDotsPerInch(dotsPerInch > 0 ? dotsPerInch : 600) {}

TQtPdfPrinterDevice::~TQtPdfPrinterDevice() = default;

void TQtPdfPrinterDevice::SetPaper(int32_t widthTwips, int32_t heightTwips, bool landscape) {
  if (widthTwips <= 0 || heightTwips <= 0) return;
  const int32_t shortSide = std::min(widthTwips, heightTwips), longSide = std::max(widthTwips, heightTwips);
  // The sides are stored as oriented, unlike for the system printer: Letter in landscape is 15840
  // wide and 12240 high.
  FPaperWidth = landscape ? longSide : shortSide;
  FPaperHeight = landscape ? shortSide : longSide;
}

int32_t TQtPdfPrinterDevice::PhysicalHeight() const {
  // Twips to dots: 15840 at 600 dots per inch is 15840 * 600 / 1440 = 6600.
  return int32_t(std::lround(double(FPaperHeight) * FDotsPerInch / 1440.0));
}

void TQtPdfPrinterDevice::StartDoc(const std::string& name) {
  // All documents share the file, so the first name that is not empty becomes its title. It
  // reaches the canvas only when that is created, and a name given after the first sheet has no
  // effect.
  if (FTitle.empty()) FTitle = name;
}

ICanvas& TQtPdfPrinterDevice::StartPage() {
  if (FPageOpen) throw TPrinterError("A sheet was started before the last one ended.");
  try {
    if (!FCanvas) {
      FCanvas = std::make_unique<TQtPdfCanvas>(FFile, FPaperWidth, FPaperHeight, FDotsPerInch,
                                               static_cast<TQtFontSystem&>(SystemFonts()));
      if (!FTitle.empty()) FCanvas->SetTitle(FTitle);
    } else {
      // The size is passed for each sheet, so papers can differ within the file.
      FCanvas->NewPage(FPaperWidth, FPaperHeight);
    }
  } catch (const TCanvasError& e) {
    // No canvas means that creating it failed, which is reported with the file name; otherwise the
    // canvas's own message is kept.
    throw TPrinterError(FCanvas ? std::string(e.what()) : "The PDF file " + FFile.string() + " cannot be created.");
  }
  FPageOpen = true;
  return *FCanvas;
}

void TQtPdfPrinterDevice::Finish() {
  FPageOpen = false;
  if (!FCanvas) return;
  // Moving the canvas out first leaves the device without one even if writing fails, so a repeated
  // Finish does nothing.
  std::unique_ptr<TQtPdfCanvas> canvas = std::move(FCanvas);
  try {
    canvas->Finish();
  } catch (const TCanvasError&) {
    throw TPrinterError("The PDF file " + FFile.string() + " could not be written.");
  }
}

TRect DefaultPrinterMinimalMargins(int32_t widthTwips, int32_t heightTwips, bool landscape) {
  // The print system is reached through the window system's application object.
  if (widthTwips <= 0 || heightTwips <= 0 || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
  // Painting asks for every page: the print system is asked for its default printer now and then.
  using TClock = std::chrono::steady_clock;
  static std::string printer;
  static TClock::time_point asked;
  static bool everAsked = false;
  // The flag is needed because the steady clock's starting point is unspecified: a default time
  // point might be less than five seconds ago. A change of default printer is therefore noticed up
  // to five seconds late.
  if (!everAsked || TClock::now() - asked > std::chrono::seconds(5)) {
    printer = QPrinterInfo::defaultPrinterName().toStdString();
    asked = TClock::now();
    everAsked = true;
  }
  static TMinMarginsCache cache;
  return cache.Get(printer, widthTwips, heightTwips, landscape,
                   [](const std::string& name, int32_t width, int32_t height, bool sideways) -> TRect {
                     // Margins are read from a temporary printer given the same full-page layout
                     // as a real job, without starting one. A printer that cannot be found yields
                     // zero margins.
                     const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
                     if (info.isNull()) return {};
                     QPrinter probe(info, QPrinter::HighResolution);
                     probe.setFullPage(true);
                     probe.setPageLayout(LayoutOfPaper(width, height, sideways));
                     return MarginsInTwips(probe.pageLayout());
                   });
}

std::vector<std::string> SystemPrinterNames() {
  std::vector<std::string> names;
  const QString standard = QPrinterInfo::defaultPrinterName();
  // The default printer comes first and is skipped in the loop below, so it is listed once.
  if (!standard.isEmpty()) names.push_back(standard.toStdString());
  for (const QString& name : QPrinterInfo::availablePrinterNames())
    if (name != standard) names.push_back(name.toStdString());
  return names;
}

// The constructor throws if the name is not available, so no device is returned for an unknown
// printer.
std::unique_ptr<IPrinterDevice> MakeSystemPrinter(const std::string& name) {
  return std::make_unique<TQtPrinterDevice>(name);
}

std::unique_ptr<IPrinterDevice> MakePdfPrinter(const std::filesystem::path& file, int32_t dotsPerInch) {
  // Only a missing name is caught here; a file that cannot be created shows up at the first
  // StartPage.
  if (file.empty()) throw TPrinterError("No PDF file was named.");
  return std::make_unique<TQtPdfPrinterDevice>(file, dotsPerInch);
}

}  // namespace tessarin
