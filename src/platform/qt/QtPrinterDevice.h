// QtPrinterDevice.h — a printer device over QPrinter: a system printer through the desktop's
// print system, or a PDF file.
#pragma once
#include <QPrinter>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/IPrinterDevice.h"
#include "platform/qt/QtCanvas.h"

namespace tessarin {

class TQtPrinterCanvas;

class TQtPrinterDevice final : public IPrinterDevice {
public:
  // A system printer by name; a PDF file when file is not empty.
  TQtPrinterDevice(const std::string& printer, const std::filesystem::path& file, int32_t dotsPerInch);
  ~TQtPrinterDevice() override;

  std::string Name() const override;
  int32_t DotsPerInchX() const override;
  int32_t DotsPerInchY() const override;
  void SetPaper(int32_t widthTwips, int32_t heightTwips, bool landscape) override;
  void SetDuplex(bool on, bool shortEdge) override;
  TRect MinimalMargins() const override;
  std::vector<TPrinterPaper> Papers() const override;
  int32_t PhysicalHeight() const override;
  void StartDoc(const std::string& name) override;
  ICanvas& StartPage() override;
  void EndPage() override;
  void EndDoc() override;
  void Finish() override;

private:
  void EndPainting();

  QPrinter FPrinter;
  std::filesystem::path FFile;
  std::unique_ptr<TQtPrinterCanvas> FCanvas;
  bool FPageOpen = false;
  bool FPagePainted = false;  // the printer's current page holds a sheet already
};

}  // namespace tessarin
