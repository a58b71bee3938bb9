// DocWindowServices.h — what the document window installs for the engine: the factory that
// gives every visible document its window, the host the window painter copies through, and
// the view services of documents on screen that the update after a change passes on.
#pragma once
#include <functional>
#include <memory>

#include "document/layout/BoxPaint.h"
#include "document/layout/WindowPaint.h"
#include "document/model/DocServices.h"

namespace tessarin {

class ILayoutUpdate;
class TDocForm;

class TDocWindowFactory final : public IDocWindowFactory {
public:
  std::unique_ptr<IDocWindow> CreateDocWindow(TDoc& doc) override;
  // Puts a new window into the main window's document area; without it the window stands alone.
  std::function<void(TDocForm&)> Place;
};

class TDocWindowPaintHost final : public IWindowPaintHost {
public:
  bool HasWindow(TDoc& doc) override;
  TRect TextArea(TDoc& doc) override;
  bool HasFocus(TDoc& doc) override;
  void HideCaret(TDoc& doc) override;
  void CancelFeedback(TDoc& doc) override;
  void MarkCaretToShow(TDoc& doc) override;
  void ShowCaret(TDoc& doc) override;
  void CopyToWindow(TDoc& doc, const TBitmap32& bitmap, const TRect& rect) override;
  void UpdateRulers(TDoc& doc) override;
  bool PreviewPainting() override { return FPreviewPainting; }
  bool IsOpenDocument(TDoc& doc) override;
  void ApplyViewOptions(TDoc&) override {}
  TDoc* ActiveDocument() override;
  void MarkMainWindowRefresh() override;
  void RefreshMainWindow() override;
  // True while the Spotlight settings dialog is open.
  bool SpotlightSettingsOpen() override;

  // Previews paint their pages plainly while this is set.
  void SetPreviewPainting(bool on) { FPreviewPainting = on; }

private:
  bool FPreviewPainting = false;
};

// Box painting as the document windows answer it: the table under the mouse and its insert
// marker come from the window; everything else from the host installed before.
class TDocWindowBoxPaintHost final : public IBoxPaintHost {
public:
  TTableBox* TableUnderMouse(TDoc& doc) override;
  TInsertMarker InsertMarker(TDoc& doc) override;
  TPoint TextAreaOrigin(TDoc& doc) override { return FBase->TextAreaOrigin(doc); }
  TRect PrinterMinMargins(TDoc& doc, const TPageParams& params) override { return FBase->PrinterMinMargins(doc, params); }
  void AddToFragmentRegion(TDoc& doc, const TRect& rect) override { FBase->AddToFragmentRegion(doc, rect); }

  IBoxPaintHost* FBase = nullptr;
};

// The document window of a document, or nullptr.
TDocForm* DocFormOf(const TDoc& doc);

// The view services for the caret services to pass painting and window calls to
// (TCaretServices(&DocWindowViewServices())).
ILayoutUpdate& DocWindowViewServices();
TDocWindowFactory& DocWindowFactory();
TDocWindowPaintHost& DocWindowPaintHost();

// The window painter paints previews for the scope's lifetime.
class TPreviewPaintScope {
public:
  TPreviewPaintScope() { DocWindowPaintHost().SetPreviewPainting(true); }
  ~TPreviewPaintScope() { DocWindowPaintHost().SetPreviewPainting(false); }
  TPreviewPaintScope(const TPreviewPaintScope&) = delete;
  TPreviewPaintScope& operator=(const TPreviewPaintScope&) = delete;
};
// Lays a document out at 100 % (zoom mode as ZoomModes) for painting it into a picture: its
// pages are made for this size alone, without the window's work.
void LayOutForPicture(TDoc& doc, uint8_t zoomMode);

// Installs the window factory and the paint host for the whole program; the view services are
// handed to the caret services by the start-up. Uninstall takes them away again.
void InstallDocWindowServices();
void UninstallDocWindowServices();

}  // namespace tessarin
