/*
 * Loads a document file into a TDoc that only the previewer owns, then lays it out and paints it
 * into a caller's bitmap. PaintToBitmap does nothing until OpenFile has succeeded, and
 * CloseDocument or the next OpenFile drops the document again. The document's window, where there
 * is one, is resized to the bitmap first, because the layout that follows works for that size.
 */
#include "ui/docwindow/TDocPreviewer.h"

#include <QGuiApplication>
#include <QScreen>

#include "document/io/TDocLoader.h"
#include "document/layout/Pagination.h"
#include "document/layout/TPageParams.h"
#include "document/model/TDoc.h"
#include "document/model/TDocState.h"
#include "platform/ICanvas.h"
#include "ui/docwindow/DocFormLayout.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"

namespace tessarin {

namespace {

TPoint ScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {1024, 768};
  return {screen->size().width(), screen->size().height()};
}

}  // namespace

TDocPreviewer::~TDocPreviewer() { CloseDocument(); }

bool TDocPreviewer::OpenFile(const std::filesystem::path& file, int32_t format, bool propertiesOnly) {
  CloseDocument();
  auto doc = std::make_unique<TDoc>(false);
  // The load states go in before LoadDocument runs, so that they hold during the whole load.
  doc->SetState(LoadState::QuietOpen, true);
  doc->SetState(LoadState::FailOnWrongFormat, true);
  doc->SetState(LoadState::PropertiesOnly, propertiesOnly);
  TDocOpeningOptions options;
  options.Source = DocSource::File;
  options.Format = format;
  options.FileName = file;
  // Each load reads through a buffer of its own, so a preview may load while another load runs.
  if (!LoadDocument(*doc, options)) return false;
  // FDoc takes the document over only after a successful load; a failed one dies with the local
  // pointer.
  FDoc = std::move(doc);
  return true;
}

void TDocPreviewer::CloseDocument() { FDoc.reset(); }

void TDocPreviewer::PaintToBitmap(TBitmap32& bitmap, bool fit) {
  if (!FDoc) return;
  TDoc& doc = *FDoc;
  TDocForm* form = DocFormOf(doc);
  if (!fit) {
    doc.UpdateSections();
    TPageParams& params = doc.Section(0).PageParams;
    doc.View().UpdatePageParamsPixels(params);
    const TPoint screen = ScreenSize();
    const TPoint size = PreviewBitmapSize(params.PageWidthPx, params.PageHeightPx, screen.X, screen.Y);
    bitmap = TBitmap32::Make(size.X, size.Y);
  }
  // Only a caller's own bitmap in fit mode is expected to be empty here; without fit it has just
  // been made.
  if (bitmap.Empty()) return;
  if (form) {
    form->SetFlag(DocFormFlag::PreviewDocument, true);
    form->SetFlag(DocFormFlag::WholeClientTextArea, true);
    form->resize(bitmap.Width, bitmap.Height);
    form->AdjustRulersAndScrollBars();
  }
  LayOutForPicture(doc, fit ? ZoomModes::TextWidth : ZoomModes::Percent);

  std::unique_ptr<ICanvas> canvas = MakeBitmapCanvas(bitmap);
  canvas->FillRect({0, 0, bitmap.Width, bitmap.Height}, 0xFFFFFF);
  // Both scope objects live to the end of the function and so cover the whole Paint call.
  TPreviewPaintScope previewPainting;
  TPushedState output(doc.State(), DocState::Printing);
  doc.Paint(canvas.get(), nullptr);
}

}  // namespace tessarin
