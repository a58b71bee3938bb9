#include "ui/docwindow/TDocForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QFileIconProvider>
#include <QIcon>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeDatabase>
#include <QToolTip>
#include <QScreen>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QWheelEvent>
#include <QTimer>

#include <algorithm>

#include "controls/MessageBoxes.h"
#include "controls/TScrollBarEx.h"
#include "document/layout/PageArrangement.h"
#include "document/layout/RulerModel.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/ViewMetrics.h"
#include "document/layout/WindowPaint.h"
#include "document/model/TDoc.h"
#include "document/model/TOperation.h"
#include "document/model/TSubOperation.h"
#include "document/model/TUndoList.h"
#include "foundation/TCaretBitmap.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TServiceBitmap.h"
#include "foundation/Utf8.h"
#include "platform/ISoundEvents.h"
#include "ui/commands/HotKeyManager.h"
#include "ui/commands/TCommandManager.h"
#include "ui/docwindow/DocDragDrop.h"
#include "ui/docwindow/DocMouse.h"
#include "ui/docwindow/DocKeyboard.h"
#include "ui/docwindow/ZavuzAvevPopup.h"
#include "ui/docwindow/DocSpellMenu.h"
#include "ui/docwindow/DocTyping.h"
#include "ui/docwindow/PageHint.h"
#include "ui/docwindow/Ruler.h"

namespace tessarin {

namespace {

constexpr int32_t AutoScrollInterval = 50;
constexpr uint16_t SpotlightHidesCaret = 0x100;
constexpr int32_t BrowsePrevious = 4225;
constexpr int32_t BrowseNext = 4226;
constexpr int32_t SelectBrowseObject = 4227;
constexpr uint32_t HideWhiteSpaceFlag = 0x08;
constexpr int32_t SmallIconSize = 16;
constexpr int32_t ClosingDocumentSound = 2040;

QRect DocFormQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// The service bitmap's pixels as an image, without a copy.
QImage Wrap(const TBitmap32& bits) {
  return QImage(bits.Pixels.data(), bits.Width, bits.Height, bits.Stride, QImage::Format_RGB32);
}

bool OptionsReady() { return OptionsExist(); }

}  // namespace

TDocFormEnvironment& DocFormEnvironment() {
  static TDocFormEnvironment environment;
  return environment;
}

QWidget* CreateRulerWidget(TDocForm& form, bool vertical) {
  auto* ruler = new TRuler(form, vertical, &form);
  ruler->setObjectName(vertical ? "VerRuler" : "Ruler");
  if (vertical) {
    ruler->setFixedWidth(RulerThickness);
  } else {
    ruler->setFixedHeight(RulerThickness);
  }
  return ruler;
}

TDocForm::TDocForm(TDoc& doc, QWidget* parent) : TCommandForm(parent), FDoc(&doc) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  FKeyboard = std::make_unique<TDocKeyboard>(*this);
  FDropTarget = std::make_unique<TDocDropTarget>(*this);
  setAcceptDrops(true);
  setMinimumSize(MinDocFormSide, MinDocFormSide);
  FRuler = CreateRulerWidget(*this, false);
  FVerRuler = CreateRulerWidget(*this, true);

  FVertBar = new TScrollBarEx(this);
  FVertBar->SetVertical(true);
  FVertBar->Bar().WantedParts = 127;
  FVertBar->OnChange = [this](QObject*) { ScrollBarScroll(FVertBar); };
  FVertBar->OnButtonClick = [this](QObject*, uint8_t part) { ScrollBarBrowseClick(part); };
  FVertBar->OnScroll = [this](QObject*) { VertThumbTrack(); };
  FVertBar->OnScrollEnd = [this](QObject*) { VertThumbTrackEnd(); };
  FVertBar->installEventFilter(this);
  FHorzBar = new TScrollBarEx(this);
  FHorzBar->SetVertical(false);
  FHorzBar->OnChange = [this](QObject*) { ScrollBarScroll(FHorzBar); };
  AttachPopupMenu(*FRuler, "RULER");
  AttachPopupMenu(*FVerRuler, "VERRULER");
  AttachPopupMenu(*FVertBar, "VSCRLBAR");
  AttachPopupMenu(*FHorzBar, "HSCRLBAR");

  FBlink.setInterval(QApplication::cursorFlashTime() > 0 ? QApplication::cursorFlashTime() / 2 : 500);
  connect(&FBlink, &QTimer::timeout, this, [this] { BlinkCaret(); });
  FAutoScroll.setInterval(AutoScrollInterval);
  connect(&FAutoScroll, &QTimer::timeout, this, [this] { AutoScrollTick(); });

  resize(640, 480);
  LayoutRulersAndScrollBars(ClientRect());
  SetTextArea(ClientRect());
}

TDocForm::~TDocForm() {
  CancelFeedback();
  FAutoScroll.stop();
  FBlink.stop();
}

bool TDocForm::IsReady() const {
  if (FDetached || !FDoc) return false;
  return FDoc->Window() == this;
}

TRect TDocForm::ClientRect() const { return {0, 0, width(), height()}; }

TDocFormLayoutInput TDocForm::LayoutInput(const TRect& client) const {
  TDocFormLayoutInput in;
  in.Client = client;
  const TDocFormEnvironment& env = DocFormEnvironment();
  in.Customizing = env.Customizing && env.Customizing();
  in.FullScreen = env.FullScreen && env.FullScreen();
  if (OptionsReady()) {
    const TViewOptions& view = Options().View;
    in.HorzRulerOption = view.Ruler;
    in.VertRulerOption = view.VerRuler;
    in.ScrollBars = view.ScrollBars;
    in.FullScreenGui = view.FS_GUI;
  }
  in.WholeClientTextArea = (FFlags & DocFormFlag::WholeClientTextArea) != 0;
  in.VertBarWidth = FVertBar->Bar().PartSize;
  in.HorzBarHeight = FHorzBar->Bar().PartSize;
  if (FDoc) {
    const TDocView& view = FDoc->View();
    in.ViewMode = view.ViewMode();
    in.ZoomMode = view.ZoomMode();
    const int32_t draftLeft = view.TwipsToPixelsX(view.DraftLeft());
    in.ContentWidth = ContentWidthPx(view.ViewMode(), view.PageMetrics().PageWidthZoomed,
                                     view.TwipsToPixelsX(view.DraftWidth()), draftLeft);
    in.VertRangeEmpty = view.Extent().Height <= 0;
  }
  return in;
}

bool TDocForm::MouseCaptured() { return (FFlags & MouseCaptureMask) != 0 || RulerDragging(); }

void TDocForm::CancelCaptureByEscape() {
  if (HotKeyManagerExists()) HotKeyManager().UnregisterEscapeHotKey();
  SetFlag(DocFormFlag::EscapeSwallowed, true);
  CancelRulerDrags();
  CancelWindowMouse();
}

bool TDocForm::RulerDragging() {
  for (QWidget* ruler : {FRuler, FVerRuler})
    if (const auto* r = qobject_cast<TRuler*>(ruler); r && r->MouseOperationMarked()) return true;
  return false;
}

void TDocForm::LayoutRulersAndScrollBars(const TRect& client) {
  // The page and draft measures below read the marks' places.
  if (IsReady()) FDoc->FieldIndex().Refresh();
  FLayout = LayoutDocForm(LayoutInput(client));
  FHorzBar->setVisible(FLayout.HorzBar);
  if (FLayout.HorzBar) FHorzBar->setGeometry(DocFormQRect(FLayout.HorzBarRect));
  FVertBar->setVisible(FLayout.VertBar);
  if (FLayout.VertBar) FVertBar->setGeometry(DocFormQRect(FLayout.VertBarRect));
  UpdateScrollPageSizes();
  FRuler->setVisible(FLayout.HorzRuler);
  if (FLayout.HorzRuler) FRuler->setGeometry(DocFormQRect(FLayout.HorzRulerRect));
  FVerRuler->setVisible(FLayout.VertRuler);
  if (FLayout.VertRuler) FVerRuler->setGeometry(DocFormQRect(FLayout.VertRulerRect));
}

void TDocForm::SetTextArea(const TRect& client) {
  FTextArea = LayoutDocForm(LayoutInput(client)).TextArea;
}

void TDocForm::UpdateScrollPageSizes() {
  const TRect area = FLayout.TextArea;
  if (FVertBar->Bar().PageSize != area.Height()) {
    FVertBar->Bar().PageSize = area.Height();
    FVertBar->CalcParts();
  }
  if (FHorzBar->Bar().PageSize != area.Width()) {
    FHorzBar->Bar().PageSize = area.Width();
    FHorzBar->CalcParts();
  }
}

void TDocForm::Relayout() {
  LayoutRulersAndScrollBars(ClientRect());
  SetTextArea(ClientRect());
  if (IsReady()) {
    FDoc->PushStateOff(CaretState::LocatingPositions);
    try {
      FDoc->View().SetZoom(FDoc->ViewHost(), FDoc->View().Zoom());
    } catch (...) {
      FDoc->PopState();
      throw;
    }
    FDoc->PopState();
  }
  RecreateCaret();
}

TPoint TDocForm::WindowToDoc(TPoint point) const {
  return WindowToDocPoint(point, FTextArea, FDoc ? FDoc->View().ScrollOrigin() : TPoint{});
}

TPoint TDocForm::DocToWindow(TPoint point) const {
  return DocToWindowPoint(point, FTextArea, FDoc ? FDoc->View().ScrollOrigin() : TPoint{});
}

bool TDocForm::ShouldShowCaret() {
  if (!IsReady() || !hasFocus()) return false;
  if (HasSelection(*FDoc)) return false;
  if ((FFlags & DocFormFlag::PreviewDocument) != 0) return false;
  return !FDoc->IsMouseCaptureActive();
}

bool TDocForm::MarkCaretToShow() {
  const bool show = ShouldShowCaret();
  SetFlag(DocFormFlag::CaretToShow, show);
  // The application's idle time shows a caret marked to be shown.
  if (show) QMetaObject::invokeMethod(this, [this] { ShowCaretIfMarked(); }, Qt::QueuedConnection);
  return show;
}

void TDocForm::ShowCaretIfMarked() {
  if ((FFlags & DocFormFlag::CaretToShow) == 0) return;
  if ((FFlags & DocFormFlag::CaretShown) != 0) {
    SetFlag(DocFormFlag::CaretToShow, false);
    return;
  }
  const TDocFormEnvironment& env = DocFormEnvironment();
  if (env.Customizing && env.Customizing()) return;
  // The Spotlight setting "Hide the text cursor" keeps the caret away while the spotlight shows.
  if (FDoc && FDoc->View().Spotlight() && OptionsExist() && (Options().View.Spotlight & SpotlightHidesCaret) != 0)
    return;
  ShowCaret();
  SetFlag(DocFormFlag::CaretToShow, false);
  SetFlag(DocFormFlag::CaretShown, true);
}

void TDocForm::HideCaret() {
  if ((FFlags & DocFormFlag::CaretShown) == 0) return;
  FBlink.stop();
  if (FCaretOn) {
    FCaretOn = false;
    update(CaretRect());
  }
  SetFlag(DocFormFlag::CaretShown, false);
}

void TDocForm::RecreateCaret() {
  if (!IsReady()) return;
  const bool focused = hasFocus();
  if (focused) {
    HideCaret();
    DestroyCaret();
  }
  FDoc->CalcCaretSize();
  if (focused) FDoc->CreateCaret();
  FDoc->CalcCaretPos();
  if (focused) {
    FDoc->PlaceCaret();
    MarkCaretToShow();
    ShowCaretIfMarked();
  }
}

void TDocForm::UpdateRulers() {
  // Each ruler reads the document at the caret and redraws only when what it shows changed.
  FRulerRepaintPending = false;
  if (FRuler->isVisible()) static_cast<TRuler*>(FRuler)->Refresh();
  if (FVerRuler->isVisible()) static_cast<TRuler*>(FVerRuler)->Refresh();
}

bool TDocForm::RulerPaintingSuspended() { return FDoc && FDoc->HasState(EditState::PaintingSuspended); }

TRulerModel TDocForm::BuildRulerModel(bool) {
  TRulerWindowState state;
  IDocViewHost& host = FDoc->ViewHost();
  int32_t page = host.CaretPage();
  if (page == UndefValue) page = host.CurrentPage();
  const TPoint origin = FDoc->View().ScrollOrigin();
  if (page != UndefValue) {
    const TRect rect = host.PageRect(page);
    state.PageRect = {rect.Left - origin.X, rect.Top - origin.Y, rect.Right - origin.X, rect.Bottom - origin.Y};
  }
  // The rulers stand along the text area, so its corner is the rulers' origin less their own.
  state.TextOrigin = {FTextArea.Left - FLayout.HorzRulerRect.Left, FTextArea.Top - FLayout.VertRulerRect.Top};
  state.Scroll = origin;
  state.HideWhiteSpace = WhiteSpaceHidden();
  const TDocView& view = FDoc->View();
  if (view.ViewMode() != ViewModes::PrintLayout) {
    state.DraftMargin = view.TwipsToPixelsX(view.DraftLeft());
    state.DraftTextWidth = view.DraftWidth();
  }
  // Indents and tabs are measured from the column the caret's line stands in.
  if (const TLine* line = FindCaretLine(*FDoc); line && line->Box)
    if (TBox* column = line->Box->FindColumnBox()) state.CurrentColumn = column->ColumnIndex;
  state.SelectedTabKind = SelectedRulerTabKind();
  return RulerModelFromDoc(*FDoc, state);
}

void TDocForm::UpdateIcon() {
  if (!IsReady()) return;
  // The desktop finds a type's icon by the name alone; no file need exist for it.
  const QString name = QString::fromStdString(FDoc->FileName().filename().string());
  const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
  const QColor background = palette().color(QPalette::Window);
  const QString key = type.name() + u'|' + background.name();
  if (key != FIconKey) {
    FIconKey = key;
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull()) icon = QFileIconProvider().icon(QFileIconProvider::File);
    if (icon.isNull()) icon = QApplication::windowIcon();
    QPixmap opaque(SmallIconSize, SmallIconSize);
    opaque.fill(background);
    {
      QPainter painter(&opaque);
      icon.paint(&painter, opaque.rect());
    }
    setWindowIcon(QIcon(opaque));
  }
  // The frame around the window shows the icon; it may have been given another one meanwhile.
  if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->setWindowIcon(windowIcon());
}

void TDocForm::changeEvent(QEvent* event) {
  TCommandForm::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) UpdateIcon();
}

void TDocForm::Activated(TDoc* previous) {
  if (previous && previous != FDoc) previous->Highlighting().EndTemporaryHighlight();
  if (!IsReady()) return;
  TDoc& doc = *FDoc;
  doc.Highlighting().EndTemporaryHighlight();
  const TDocFormEnvironment& env = DocFormEnvironment();
  if (!doc.HasState(EditState::KeepStatusMessage) && env.ClearStatusMessage) env.ClearStatusMessage();
  // New documents open in the view of the document worked on last; a preview keeps its zoom for
  // the next preview and counts with the view it was entered from.
  TDocView& view = doc.View();
  if (view.PrintPreview()) doc.ViewHost().SetPreviewZoom(view.ZoomState());
  if (OptionsExist())
    Options().NewDoc.ViewMode = int8_t(view.PrintPreview() ? view.ViewModeBeforePreview() : view.ViewMode());
  RefreshMainWindow();
}

void TDocForm::CancelRulerDrags() {
  for (QWidget* ruler : {FRuler, FVerRuler})
    if (auto* r = qobject_cast<TRuler*>(ruler)) r->CancelDrag();
}

// What a mouse operation draws over the text goes when the operation ends or is cut short: the
// drop caret and the frame or lines of a resize or table drag. The mark of panning is painted
// with the text while panning lasts and goes with the next paint.
void TDocForm::CancelFeedback() {
  if ((FFlags & MouseFlag::DropCaret) != 0 && IsReady()) HideCaret();
  HideDragFrames();
}

void TDocForm::HideDragFrames() {
  if (IDocMouseDrags* drags = DocMouseEnvironment().Drags) drags->HideFeedback(*this);
}

bool TDocForm::HitTest(int32_t x, int32_t y, THitTestInfo& info, uint8_t storySet) {
  THitTestRequest request;
  request.DocPoint = WindowToDoc({x, y});
  request.StorySet = storySet;
  request.AtCaret = (FFlags & DocFormFlag::HitTestAtCaret) != 0;
  request.MouseSelecting = (FFlags & MouseState::Selecting) != 0;
  request.WhiteSpaceHidden = WhiteSpaceHidden();
  request.ViewHeight = FTextArea.Height();
  if (FMouse) {
    request.CurrentTable = FMouse->TableUnderMouse();
    request.KeptEdgeTarget = FMouse->KeptEdgeTarget();
  }
  return HitTestDoc(*FDoc, request, info);
}

bool TDocForm::HitTestDocPoint(TPoint docPoint, THitTestInfo& info) {
  THitTestRequest request;
  request.DocPoint = docPoint;
  request.WhiteSpaceHidden = WhiteSpaceHidden();
  request.ViewHeight = FTextArea.Height();
  return HitTestDoc(*FDoc, request, info);
}

bool TDocForm::FormCloseQuery() {
  const TDocFormEnvironment& env = DocFormEnvironment();
  TCloseFacts facts;
  facts.Customizing = env.Customizing && env.Customizing();
  facts.DriveRemoved = env.DriveRemoved && env.DriveRemoved();
  if (IsReady()) {
    TDoc& doc = *FDoc;
    facts.Modified = doc.Modified();
    facts.ClipboardHistory = env.IsClipboardHistory && env.IsClipboardHistory(doc);
    TUndoList& undo = doc.UndoList();
    facts.UndoCount = undo.Count();
    if (undo.Count() > 0) facts.FirstUndoKind = int32_t(undo.Operation(0).Kind);
    const int32_t savePoint = undo.SavePoints().File;
    if (savePoint != UndefValue && undo.UndoIndex() == savePoint + 1 && undo.UndoIndex() >= 0 &&
        undo.UndoIndex() < undo.Count()) {
      facts.AtEntryAfterSavePoint = true;
      facts.KindAfterSavePoint = int32_t(undo.Operation(undo.UndoIndex()).Kind);
    }
  }
  switch (CloseQueryStep(facts)) {
    case TCloseStep::Refuse:
      return false;
    case TCloseStep::Accept:
      return true;
    case TCloseStep::Ask:
      break;
  }
  TDoc& doc = *FDoc;
  if (env.Activate) env.Activate(doc);
  // The name is UTF-8; each of its bytes is not a character of its own.
  const std::u16string question =
      u"Document \"" + Utf8ToWide(doc.FileName().filename().string()) + u"\" has been modified. Save changes?";
  const int32_t answer = env.AskSave ? env.AskSave(question) : int32_t(MsgResult::Cancel);
  if (answer == MsgResult::Cancel) return false;
  if (answer == MsgResult::Yes) return env.Save && env.Save(doc);
  return true;
}

void TDocForm::closeEvent(QCloseEvent* event) {
  if (FDetached || !FDoc) {
    event->accept();
    return;
  }
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  // The window is not freed by closing: the dispatcher frees the document, and it the window.
  event->ignore();
  if (DocFormEnvironment().RemoveDocument) DocFormEnvironment().RemoveDocument(*FDoc);
  SoundEvents().PlayEvent(ClosingDocumentSound);
}

void TDocForm::CopyToWindow(const TBitmap32& bits, const TRect& rect) {
  if (FPainter) {
    FPainter->drawImage(DocFormQRect(rect), Wrap(bits), DocFormQRect(rect));
    return;
  }
  FCopySource = &bits;
  repaint(DocFormQRect(rect));
  FCopySource = nullptr;
}

void TDocForm::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (FCopySource) {
    painter.drawImage(event->rect(), Wrap(*FCopySource), event->rect());
  } else if (IsReady() && FDoc->HasState(EditState::PaintingDeferred)) {
    // An edit is under way (a progress message or a box it shows makes Qt paint the whole
    // window): its lines and table boxes may already point at freed text. The screen keeps what
    // it showed, and the region is painted once the edit has returned to the event loop.
    // The rulers may show the edit's paragraph as it was: the dispatcher has them read it again.
    FDoc->SetState(EditState::RulerPaintRequested, true);
    const QRegion later = event->region();
    QTimer::singleShot(0, this, [this, later] { update(later); });
  } else if (IsReady() && ServiceBitmapExists() && !WindowPaintRunning()) {
    // Beneath the bars and rulers there is nothing of the document to paint.
    const QRegion inText = event->region().intersected(DocFormQRect(FTextArea));
    if (inText.isEmpty()) return;
    TPaintRegion region;
    for (const QRect& r : inText) region.Add({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    SetNextPaintRegion(*FDoc, region);
    FPainter = &painter;
    try {
      FDoc->Paint(nullptr, nullptr);
    } catch (...) {
      FPainter = nullptr;
      throw;
    }
    FPainter = nullptr;
  } else {
    painter.fillRect(event->rect(), palette().window());
  }
  // The corner between the two bars belongs to neither.
  if (FLayout.HorzBar && FLayout.VertBar)
    painter.fillRect(QRect(FLayout.VertBarRect.Left, FLayout.HorzBarRect.Top, FLayout.VertBarRect.Width(),
                           FLayout.HorzBarRect.Height()),
                     palette().window());
  QRect panMark;
  if (FMouse && FMouse->PanMark(panMark) && panMark.intersects(event->rect())) PaintPanMark(painter, panMark);
  if (FCaretExists && FCaretOn) {
    painter.setClipRect(DocFormQRect(FTextArea));
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    if (FCaretShape.isNull()) {
      painter.fillRect(CaretRect(), Qt::white);
    } else {
      painter.drawImage(CaretRect().topLeft(), FCaretShape);
    }
  }
}

// The place where middle-button panning began: a ring with an arrowhead toward each side, the
// directions the view can be pulled in.
void TDocForm::PaintPanMark(QPainter& painter, const QRect& square) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = palette().color(QPalette::WindowText);
  painter.setPen(QPen(ink, 1));
  painter.setBrush(palette().color(QPalette::Base));
  const QRectF ring = QRectF(square).adjusted(1.5, 1.5, -1.5, -1.5);
  painter.drawEllipse(ring);
  painter.setBrush(ink);
  const QPointF c = ring.center();
  const qreal reach = ring.width() / 2 - 3, head = 4;
  for (const QPointF& d : {QPointF(0, -1), QPointF(0, 1), QPointF(-1, 0), QPointF(1, 0)}) {
    const QPointF tip = c + d * reach;
    const QPointF side(d.y(), -d.x());
    const QPointF base = tip - d * head;
    painter.drawPolygon(QPolygonF({tip, base + side * head, base - side * head}));
  }
  painter.drawEllipse(c, 1.5, 1.5);
  painter.restore();
}

QRect TDocForm::CaretRect() const { return QRect(FCaretPos.X, FCaretPos.Y, FCaretWidth, FCaretHeight); }

void TDocForm::BlinkCaret() {
  if (!FCaretExists) return;
  FCaretOn = !FCaretOn;
  update(CaretRect());
}

void TDocForm::resizeEvent(QResizeEvent* event) {
  TCommandForm::resizeEvent(event);
  int32_t w = width();
  int32_t h = height();
  ClampDocFormSize(w, h);
  if (w != width() || h != height()) {
    resize(w, h);
    return;
  }
  if (!IsReady()) {
    LayoutRulersAndScrollBars(ClientRect());
    SetTextArea(ClientRect());
    return;
  }
  LayoutRulersAndScrollBars(ClientRect());
  SetTextArea(ClientRect());
  FDoc->CalcCaretPos();
  // The rulers and bars were laid out above; the re-layout leaves them as they are.
  TPushedState keepMeasures(FDoc->State(), DocState::KeepWindowMeasures);
  if (FDoc->View().ViewMode() == ViewModes::DraftWrapped) {
    // The lines follow the window's width.
    {
      TPushedState holdRepaints(FDoc->State(), CaretState::HoldRepaints);
      FDoc->SetState(EditState::DraftAreaValid, false);
      FDoc->ReformatAll();
    }
    // The zoom below centres the Spotlight again itself; new lines need the same.
    FDoc->View().InvalidateSpotlight(FDoc->ViewHost());
    FDoc->Repaint();
  } else {
    FDoc->View().SetZoom(FDoc->ViewHost(), FDoc->View().Zoom());
  }
  update();
  RefreshMainWindow();
}

// The toolkit's own focus handling repaints the whole widget; only the caret changes here.
void TDocForm::focusInEvent(QFocusEvent* event) {
  event->accept();
  if (!IsReady()) return;
  if (ShouldShowCaret()) RecreateCaret();
  RefreshMainWindow();
}

void TDocForm::focusOutEvent(QFocusEvent* event) {
  event->accept();
  HideZavuzAvevList();
  HideCaret();
  DestroyCaret();
  // The release of a press may now go to another window: whatever the press started ends here,
  // autoscroll and panning with it. A drag to other programs keeps its state for its return.
  CancelRulerDrags();
  if ((FFlags & MouseFlag::OleSource) == 0) {
    FMouse->CancelMode();
  } else {
    CancelFeedback();
  }
}

void TDocForm::wheelEvent(QWheelEvent* event) {
  HideZavuzAvevList();
  if (FMouse->Wheel(event)) {
    event->accept();
    return;
  }
  if (!IsReady() || !FVertBar->isVisible()) return;
  const int32_t lines = QApplication::wheelScrollLines();
  FVertBar->SetPosition(WheelTarget(FVertBar->Bar(), event->angleDelta().y(), lines));
  event->accept();
}

void TDocForm::mousePressEvent(QMouseEvent* event) {
  HideZavuzAvevList();
  FMouse->Press(event);
  event->accept();
  // While the press holds the mouse, Esc ends it wherever the keyboard is.
  if (MouseCaptured() && HotKeyManagerExists()) HotKeyManager().RegisterEscapeHotKey();
}

void TDocForm::mouseDoubleClickEvent(QMouseEvent* event) {
  FMouse->DoubleClick(event);
  event->accept();
}

void TDocForm::mouseMoveEvent(QMouseEvent* event) {
  FMouse->Move(event);
  event->accept();
}

void TDocForm::mouseReleaseEvent(QMouseEvent* event) {
  FMouse->Release(event);
  event->accept();
  if (!MouseCaptured() && HotKeyManagerExists()) HotKeyManager().UnregisterEscapeHotKey();
}

void TDocForm::CancelWindowMouse() {
  if (IsReady()) FMouse->CancelMode();
}

void TDocForm::RulerDragAt(bool vertical, int32_t x, int32_t y) {
  QWidget* ruler = vertical ? FVerRuler : FRuler;
  const bool beyond = vertical ? (y < 0 || y > ruler->height()) : (x < 0 || x > ruler->width());
  if (!beyond) {
    if (FAutoScrollRuler) {
      FAutoScrollRuler = nullptr;
      EndAutoScroll();
    }
    return;
  }
  FAutoScrollRuler = ruler;
  BeginAutoScroll({x, y}, false);
}

// One step of the autoscroll of a ruler drag: the view moves toward the side the mouse is
// beyond, and the marker follows the mouse over the moved view.
void TDocForm::RulerAutoScrollTick() {
  auto* ruler = qobject_cast<TRuler*>(FAutoScrollRuler.data());
  if (!ruler || !ruler->MouseOperationMarked()) {
    FAutoScrollRuler = nullptr;
    EndAutoScroll();
    return;
  }
  const TRulerGeometry& geometry = ruler->Geometry();
  const int32_t length = ruler->Vertical() ? ruler->height() : ruler->width();
  if (!AutoScrollBy(RulerAutoScroll(ruler->Vertical(), length, FAutoScrollPoint, geometry.TextStart, geometry.TextEnd)))
    return;
  ruler->FollowScroll();
  ruler->DragMove(QPoint(FAutoScrollPoint.X, FAutoScrollPoint.Y), false);
}

void TDocForm::RulerDragEnded() {
  if (FAutoScrollRuler) {
    FAutoScrollRuler = nullptr;
    EndAutoScroll();
  }
  if (!MouseCaptured() && HotKeyManagerExists()) HotKeyManager().UnregisterEscapeHotKey();
  if (IsReady() && hasFocus()) RecreateCaret();
}

void TDocForm::RunRulerCommand(int32_t command) {
  if (DocFormEnvironment().ExecuteCommand) DocFormEnvironment().ExecuteCommand(command);
}

void TDocForm::RunRulerCommand(int32_t command, int32_t param) {
  if (DocFormEnvironment().ExecuteWithParam) DocFormEnvironment().ExecuteWithParam(command, param);
}

void TDocForm::dragEnterEvent(QDragEnterEvent* event) { FDropTarget->DragEnter(event); }
void TDocForm::dragMoveEvent(QDragMoveEvent* event) { FDropTarget->DragMove(event); }
void TDocForm::dragLeaveEvent(QDragLeaveEvent* event) { FDropTarget->DragLeave(event); }
void TDocForm::dropEvent(QDropEvent* event) { FDropTarget->Drop(event); }

void TDocForm::leaveEvent(QEvent* event) {
  FMouse->Leave();
  TCommandForm::leaveEvent(event);
}

void TDocForm::ScrollBarScroll(TScrollBarEx* bar) {
  if ((FFlags & DocFormFlag::UpdatingScrollBars) != 0 || !IsReady()) return;
  HideZavuzAvevList();
  TDoc& doc = *FDoc;
  if (bar == FVertBar) {
    const int32_t position = bar->Position();
    if (position > FVertBar->Bar().Max / 10 * 9 && !doc.HasState(DocState::PaginationComplete)) {
      const int32_t target = std::max(doc.PageCount(), doc.PageCount() * 5 / 4);
      Paginate(doc, doc.PageCount(), target);
      doc.ArrangePages();
    }
    doc.View().ScrollVertTo(doc.ViewHost(), position);
  } else {
    doc.View().ScrollTo(doc.ViewHost(), {bar->Position(), doc.View().ScrollOrigin().Y});
  }
}

namespace {

int32_t BrowseCommandOf(uint8_t part) {
  return part == SbPart::Button4   ? BrowsePrevious
         : part == SbPart::Button5 ? SelectBrowseObject
         : part == SbPart::Button6 ? BrowseNext
                                   : 0;
}

// Browse-button hints stay narrow: a command name wraps rather than covering the text.
constexpr int32_t BrowseHintMaxWidth = 200;

}  // namespace

void TDocForm::ScrollBarBrowseClick(uint8_t part) {
  const int32_t command = BrowseCommandOf(part);
  if (command != 0 && DocFormEnvironment().ExecuteCommand) DocFormEnvironment().ExecuteCommand(command);
}

QString TDocForm::ScrollBarHintAt(QPoint point) const {
  const int32_t command = BrowseCommandOf(FVertBar->Bar().HitTest(point.x(), point.y()));
  if (command == 0 || !CommandManagerExists()) return {};
  return QString::fromStdString(CommandManager().GetCommandName(command, false, false, true));
}

bool TDocForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FVertBar && event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString hint = ScrollBarHintAt(help->pos());
    if (hint.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(),
                         QStringLiteral("<p style='white-space:pre-wrap; max-width:%1px'>%2</p>")
                             .arg(BrowseHintMaxWidth)
                             .arg(hint.toHtmlEscaped()),
                         FVertBar);
    }
    return true;
  }
  return TCommandForm::eventFilter(watched, event);
}

void TDocForm::VertThumbTrack() {
  if (!IsReady() || FDoc->PageCount() < 2) return;
  if ((FFlags & DocFormFlag::PageHintShown) == 0) {
    SetFlag(DocFormFlag::PageHintShown, true);
    FHintPage = int32_t(0x80000000);
    FHintText.clear();
    FHintRight = int32_t(0x80000000);
    FPageHint = new QLabel(this, Qt::ToolTip | Qt::WindowStaysOnTopHint);
    FPageHint->setAttribute(Qt::WA_ShowWithoutActivating);
    FPageHint->setTextFormat(Qt::PlainText);
    FPageHint->setWordWrap(true);
    FPageHint->setMargin(4);
    FPageHint->setFrameShape(QFrame::Box);
    FPageHint->setAutoFillBackground(true);
    FPageHint->setPalette(QToolTip::palette());
    QFont bold = FPageHint->font();
    bold.setBold(true);
    FPageHint->setFont(bold);
  }
  const TPageHintInfo info = ComputePageHint(*FDoc, FVertBar->Position(), FTextArea.Height());
  const bool printLayout = FDoc->View().ViewMode() == ViewModes::PrintLayout;
  if (printLayout && info.Page == FHintPage) return;
  FHintPage = info.Page;
  const QScreen* screen = this->screen();
  const int32_t screenWidth = screen ? screen->size().width() : 1024;
  const QFontMetrics metrics(FPageHint->font());
  const std::u16string text = PageHintText(printLayout ? info.Page + 1 : 0, info.Levels, screenWidth,
                                           [&](const std::u16string& line) {
                                             return int32_t(metrics.horizontalAdvance(QString::fromStdU16String(line)));
                                           });
  if (text == FHintText) return;
  FHintText = text;
  if (text.empty()) {
    FPageHint->hide();
    return;
  }
  QString shown = QString::fromStdU16String(text);
  shown.replace(QChar(u'\r'), QChar(u'\n'));
  FPageHint->setText(shown);
  FPageHint->setMaximumWidth(screenWidth / 2);
  FPageHint->adjustSize();
  const QPoint topRight = mapToGlobal(QPoint(FTextArea.Right, FTextArea.Top));
  // The hint never narrows during one drag: its left edge stays where the widest one put it.
  int32_t left = topRight.x() - FPageHint->width() - 2;
  if (FHintRight != int32_t(0x80000000)) left = std::min(left, FHintRight);
  FHintRight = left;
  FPageHint->move(std::max(left, 0), topRight.y());
  FPageHint->show();
}

void TDocForm::VertThumbTrackEnd() {
  delete FPageHint;
  FPageHint = nullptr;
  SetFlag(DocFormFlag::PageHintShown, false);
  FHintRight = int32_t(0x80000000);
}

void TDocForm::BeginAutoScroll(TPoint clientPoint, bool draggingText) {
  FAutoScrollPoint = clientPoint;
  FAutoScrollDragging = draggingText;
  FAutoScrollStart = QDateTime::currentMSecsSinceEpoch();
  FAutoScroll.start();
}

void TDocForm::EndAutoScroll() { FAutoScroll.stop(); }

// A dragged table border scrolls the view no further than a little past where the border may
// go; a vertical border does not scroll the view up or down at all.
void TDocForm::LimitTableDragScroll(TPoint origin, TPoint& target) const {
  constexpr int32_t SideMargin = 20;
  constexpr int32_t EndMargin = 50;
  IDocMouseDrags* drags = DocMouseEnvironment().Drags;
  TRect range;
  bool sidewaysOnly = false;
  if (!drags || !drags->TableDragRange(range, sidewaysOnly)) return;
  const auto keep = [](int32_t value, int64_t low, int64_t high) {
    return int32_t(std::clamp<int64_t>(value, low, std::max(low, high)));
  };
  target.X = keep(target.X, std::min<int64_t>(origin.X, int64_t(range.Left) - SideMargin),
                  std::max<int64_t>(origin.X, int64_t(range.Right) - FTextArea.Width() + SideMargin));
  if (sidewaysOnly) {
    target.Y = origin.Y;
  } else {
    target.Y = keep(target.Y, std::min<int64_t>(origin.Y, int64_t(range.Top) - EndMargin),
                    std::max<int64_t>(origin.Y, int64_t(range.Bottom) - FTextArea.Height() + EndMargin));
  }
}

void TDocForm::AutoScrollTick() {
  if (!IsReady()) return;
  if (FAutoScrollRuler) {
    RulerAutoScrollTick();
    return;
  }
  // Only a running mouse operation scrolls; one that ended without a release reaching the window
  // stops it.
  if ((FFlags & MouseOperationMask) == 0) {
    EndAutoScroll();
    return;
  }
  const int64_t elapsed = QDateTime::currentMSecsSinceEpoch() - FAutoScrollStart;
  AutoScrollBy(TextAutoScroll(FTextArea, FAutoScrollPoint, FAutoScrollDragging, elapsed));
  // Hook: the drag feedback is drawn again and the mouse move replayed by the mouse code.
}

// False when the view stays where it is (the move is none, or the view is at its end already).
bool TDocForm::AutoScrollBy(const TAutoScrollMove& move) {
  if (move.DX == 0 && move.DY == 0) return false;
  TDoc& doc = *FDoc;
  const TPoint origin = doc.View().ScrollOrigin();
  TPoint target{origin.X + move.DX, origin.Y + move.DY};
  if ((FFlags & MouseFlag::TableDrag) != 0) LimitTableDragScroll(origin, target);
  doc.View().ClampScrollPos(doc.ViewHost(), target);
  if (target == origin) return false;
  // The frames stand where the text was; the next move draws them over the scrolled text. The
  // drop caret is drawn over the new pixels anyway.
  HideDragFrames();
  doc.View().ScrollTo(doc.ViewHost(), target);
  return true;
}

void TDocForm::DetachAndClose() {
  FDetached = true;
  FDoc = nullptr;
  FBlink.stop();
  FAutoScroll.stop();
  close();
  deleteLater();
}

bool TDocForm::HasFocus() { return hasFocus(); }

void TDocForm::CreateCaret(int32_t width, int32_t height, const TCaretBitmap* shape) {
  FCaretExists = true;
  FCaretWidth = width;
  FCaretHeight = height;
  FCaretShape = shape ? Wrap(shape->Bitmap()).copy() : QImage();
}

void TDocForm::DestroyCaret() {
  if (!FCaretExists) return;
  FBlink.stop();
  if (FCaretOn) update(CaretRect());
  FCaretOn = false;
  FCaretExists = false;
}

void TDocForm::MoveCaret(TPoint point) {
  if (FCaretOn) update(CaretRect());
  FCaretPos = point;
  if (FCaretOn) update(CaretRect());
  // A caret moved without a repaint (a click, an arrow key) may stand in another paragraph or
  // column now; the rulers redraw only when what they show changed.
  if (isVisible()) UpdateRulers();
}

void TDocForm::ShowCaret() {
  if (!FCaretExists) return;
  FCaretOn = true;
  update(CaretRect());
  FBlink.start();
}

void TDocForm::ScrollTo(TPoint origin) {
  if (FDoc) FDoc->View().ScrollTo(FDoc->ViewHost(), origin);
}

TPoint TDocForm::ClampedOrigin(TPoint origin) {
  if (FDoc) FDoc->View().ClampScrollPos(FDoc->ViewHost(), origin);
  return origin;
}

void TDocForm::Repaint() {
  if (IsReady()) FDoc->Repaint();
}

void TDocForm::CancelMouseModes() {
  const bool captured = (FFlags & MouseCaptureMask) != 0;
  CancelFeedback();
  EndAutoScroll();
  FFlags &= ~uint32_t(MouseOperationMask);
  if (captured) RecreateCaret();
}

TPixelSize TDocForm::TextAreaSize(bool remeasure) {
  if (remeasure) {
    LayoutRulersAndScrollBars(ClientRect());
    SetTextArea(ClientRect());
  }
  return {FTextArea.Width(), FTextArea.Height()};
}

bool TDocForm::WhiteSpaceHidden() {
  return FDoc && FDoc->View().ViewMode() == ViewModes::PrintLayout && OptionsReady() &&
         (Options().View.Flags & HideWhiteSpaceFlag) != 0;
}

void TDocForm::ZoomChanged() { AdjustRulersAndScrollBars(); }

void TDocForm::ScrollWindow(int32_t dx, int32_t dy) {
  // The caret stays on its character, so it moves with the pixels.
  FCaretPos.X += dx;
  FCaretPos.Y += dy;
  if (!isVisible()) return;
  // The rulers show the page where it now stands.
  UpdateRulers();
  const QRect area = DocFormQRect(FTextArea);
  // Moving most of the window keeps too little of it to be worth it: the whole text area is
  // painted again.
  if (!ScrollMovesContent(dx, area.width()) || !ScrollMovesContent(dy, area.height())) {
    update(area);
    return;
  }
  scroll(dx, dy, area);
  if (FCaretOn) update(CaretRect());
  // The panning mark stands still while the text moves under it.
  QRect panMark;
  if (FMouse && FMouse->PanMark(panMark)) {
    update(panMark.translated(dx, dy));
    update(panMark);
  }
}

void TDocForm::SetScrollBars(TPoint origin) {
  if (!FDoc) return;
  const TDocView& view = FDoc->View();
  SetFlag(DocFormFlag::UpdatingScrollBars, true);
  TScrollBarParts& v = FVertBar->Bar();
  v.Min = 0;
  v.Max = view.Extent().Height;
  v.PageSize = FTextArea.Height();
  v.SmallChange = 16;
  v.LargeChange = std::max(1, FTextArea.Height() * 9 / 10);
  if (view.ViewMode() == ViewModes::PrintLayout &&
      (view.ZoomMode() == ZoomModes::WholePage || view.ZoomMode() == ZoomModes::TwoPages))
    v.LargeChange = view.PageMetrics().PageHeightZoomed + 10;
  TScrollBarParts& h = FHorzBar->Bar();
  h.Min = 0;
  h.Max = view.Extent().Width;
  h.PageSize = FTextArea.Width();
  h.SmallChange = 16;
  h.LargeChange = std::max(1, FTextArea.Width() * 9 / 10);
  FVertBar->CalcParts();
  FHorzBar->CalcParts();
  FVertBar->SetPosition(origin.Y);
  FHorzBar->SetPosition(origin.X);
  FVertBar->update();
  FHorzBar->update();
  SetFlag(DocFormFlag::UpdatingScrollBars, false);
}

void TDocForm::AdjustRulersAndScrollBars() {
  LayoutRulersAndScrollBars(ClientRect());
  SetTextArea(ClientRect());
}

void TDocForm::RemeasureWindow() { AdjustRulersAndScrollBars(); }

void TDocForm::RefreshMainWindow() {
  if (DocFormEnvironment().RefreshMainWindow) DocFormEnvironment().RefreshMainWindow();
}

// Keyboard: thin delegations to the keyboard, typing and context-menu code.
bool TDocForm::AtLineEnd() { return FKeyboard && FKeyboard->AtLineEnd(); }

void TDocForm::keyPressEvent(QKeyEvent* event) {
  // Typing is the user at work: the background offers that wait for a rest must not break in.
  if (CommandManagerExists()) CommandManager().StampActivity();
  if (FKeyboard->KeyPress(*event) || TypeKeyText(*this, *event)) {
    event->accept();
    return;
  }
  TCommandForm::keyPressEvent(event);
}

void TDocForm::keyReleaseEvent(QKeyEvent* event) {
  FKeyboard->KeyRelease(*event);
  TCommandForm::keyReleaseEvent(event);
}

void TDocForm::inputMethodEvent(QInputMethodEvent* event) {
  if (CommandManagerExists()) CommandManager().StampActivity();
  TypeComposedText(*this, *event);
  event->accept();
}

QVariant TDocForm::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImEnabled) return IsReady();
  if (query == Qt::ImCursorRectangle) return CaretRect();
  return TCommandForm::inputMethodQuery(query);
}

// The right-button handling builds the menus of the document; the event must not travel on to
// the main window, whose own context menu would show as well.
void TDocForm::AttachPopupMenu(QWidget& part, const char* resource) {
  part.setContextMenuPolicy(Qt::CustomContextMenu);
  QWidget* at = &part;
  connect(&part, &QWidget::customContextMenuRequested, this, [at, resource](const QPoint& point) {
    const TDocFormEnvironment& env = DocFormEnvironment();
    if (QMenu* menu = env.PopupMenu ? env.PopupMenu(resource) : nullptr) menu->popup(at->mapToGlobal(point));
  });
}

void TDocForm::contextMenuEvent(QContextMenuEvent* event) {
  ShowDocContextMenu(*this, *event);
  event->accept();
}

}  // namespace tessarin
