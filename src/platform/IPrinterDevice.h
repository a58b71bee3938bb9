// IPrinterDevice.h — a printer as a print job drives it: printer documents of sheets, each sheet
// a canvas in printer pixels with the origin at the physical page's corner.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/ICanvas.h"

namespace tessarin {

// A printer that cannot start, take or finish a document; the message says what happened.
class TPrinterError : public std::runtime_error {
public:
  explicit TPrinterError(const std::string& message) : std::runtime_error(message) {}
};

// A paper a printer lists, twips, the shorter side as the width.
struct TPrinterPaper {
  int32_t Width = 0;
  int32_t Height = 0;
  friend bool operator==(const TPrinterPaper&, const TPrinterPaper&) = default;
};

class IPrinterDevice {
public:
  virtual ~IPrinterDevice() = default;
  virtual std::string Name() const = 0;
  virtual int32_t DotsPerInchX() const = 0;
  virtual int32_t DotsPerInchY() const = 0;
  // The paper of the sheets started from now on, twips as oriented.
  virtual void SetPaper(int32_t widthTwips, int32_t heightTwips, bool landscape) = 0;
  // The printer's own two-sided mode for the documents started from now on: off, or binding
  // along the long or the short edge.
  virtual void SetDuplex(bool on, bool shortEdge) = 0;
  // The unprintable margins of the current paper (left, top, right, bottom), twips.
  virtual TRect MinimalMargins() const = 0;
  // The papers the printer takes; empty when it names none (a file takes any size).
  virtual std::vector<TPrinterPaper> Papers() const { return {}; }
  // The physical page height of the current paper, printer pixels.
  virtual int32_t PhysicalHeight() const = 0;
  // Each throws TPrinterError when the printer refuses.
  virtual void StartDoc(const std::string& name) = 0;
  virtual ICanvas& StartPage() = 0;
  virtual void EndPage() = 0;
  virtual void EndDoc() = 0;
  // Completes the output after the last document: a file is written only now. Throws
  // TPrinterError when it could not be written.
  virtual void Finish() = 0;
};

// The system's printers, the default one first when there is one.
std::vector<std::string> SystemPrinterNames();
// A system printer; throws TPrinterError when there is no such printer.
std::unique_ptr<IPrinterDevice> MakeSystemPrinter(const std::string& name);
// Sheets written into a PDF file, all printer documents of a job in the one file. Throws
// TPrinterError when the file cannot be created.
std::unique_ptr<IPrinterDevice> MakePdfPrinter(const std::filesystem::path& file, int32_t dotsPerInch = 600);

}  // namespace tessarin
