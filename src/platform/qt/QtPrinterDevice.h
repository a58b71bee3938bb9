// QtPrinterDevice.h — the printer devices: a system printer over QPrinter through the desktop's
// print system, and a PDF file written by our own canvas.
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
  // Throws TPrinterError when there is no such printer.
  explicit TQtPrinterDevice(const std::string& printer);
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
  std::unique_ptr<TQtPrinterCanvas> FCanvas;
  bool FPageOpen = false;
  bool FPagePainted = false;  // the printer's current page holds a sheet already
};

class TQtPdfCanvas;

// Every printer document of a job goes into the one file, each sheet on the paper named last;
// the file is written by Finish. A file has no unprintable margins and takes any paper.
class TQtPdfPrinterDevice final : public IPrinterDevice {
public:
  TQtPdfPrinterDevice(const std::filesystem::path& file, int32_t dotsPerInch);
  ~TQtPdfPrinterDevice() override;

  std::string Name() const override { return FFile.filename().string(); }
  int32_t DotsPerInchX() const override { return FDotsPerInch; }
  int32_t DotsPerInchY() const override { return FDotsPerInch; }
  void SetPaper(int32_t widthTwips, int32_t heightTwips, bool landscape) override;
  void SetDuplex(bool, bool) override {}
  TRect MinimalMargins() const override { return {}; }
  int32_t PhysicalHeight() const override;
  void StartDoc(const std::string& name) override;
  ICanvas& StartPage() override;
  void EndPage() override { FPageOpen = false; }
  void EndDoc() override { FPageOpen = false; }
  void Finish() override;

private:
  std::filesystem::path FFile;
  int32_t FDotsPerInch;
  int32_t FPaperWidth = 12240, FPaperHeight = 15840;  // twips as oriented; Letter until named
  std::string FTitle;
  std::unique_ptr<TQtPdfCanvas> FCanvas;
  bool FPageOpen = false;
};

}  // namespace tessarin
