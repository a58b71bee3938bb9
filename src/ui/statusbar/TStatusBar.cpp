/*
 * Draws the status bar and turns mouse actions on it into commands. A refresh fills FSnapshot from
 * the active document, derives panel texts and widths, places the instances message and starts or
 * stops the blinking; painting and hints then take their values from that snapshot. Panel
 * rectangles are worked out anew from the widths, the enabled set and the current size, so drawing
 * and hit testing agree. A press records a panel or zoom part and the matching release acts on it,
 * while a timer repeats a held plus or minus button. A non-zero message kind replaces the panels.
 */
#include "ui/statusbar/TStatusBar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <chrono>

#include "controls/FormBases.h"
#include "controls/MenuResources.h"
#include "controls/THyperBox.h"
#include "document/model/TDoc.h"
#include "foundation/GuiMetrics.h"
#include "foundation/PictureRoutines.h"
#include "foundation/SharedGlyphs.h"
#include "foundation/TOptions.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/MenuBinding.h"
#include "ui/commands/ParameterCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/mainwindow/UiRefreshBand.h"
#include "ui/statusbar/StatusSnapshot.h"
#include "ui/statusbar/TargetForm.h"
#include "ui/statusbar/WritingTarget.h"
#include "ui/toolbars/BarColors.h"

namespace tessarin {

namespace {

namespace Command {
// The view commands are not numbered in the order of their panels, so a panel number cannot be
// turned into a command by adding an offset; HintAt uses a table for that.
enum : int32_t {
  Save = 180,
  WordCount = 600,
  GoTo = 203600,
  ToggleInsert = 3720,
  Language = 12440,
  DraftView = 8100,
  PrintLayoutView = 8101,
  DraftWrappedView = 8102,
  ZoomDialog = 6200,
  Help = 100000,
  EnterSelectsInstances = 5802,
  HoverPreviews = 5803,
};
}  // namespace Command

constexpr int32_t InstancesHelpTopic = 234000;
// Milliseconds between two colours of a reached writing target. The timer runs five times as
// often, and BlinkTick measures the real time passed.
constexpr int32_t BlinkInterval = 500;

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }
// Red sits in the lowest byte: 0x800000 is blue 128, not red. ToColorRef is the inverse, and
// mixing this order with Qt's 0xRRGGBB would swap red and blue.
QColor FromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }
uint32_t ToColorRef(const QColor& c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

// QRect takes a width and height here, so the half-open rectangle converts without a correction;
// QRect::right() is then Right - 1.
QRect ToQRect(const TBarRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

bool IsDraft(uint8_t mode) { return mode == ViewModes::Draft || mode == ViewModes::DraftWrapped; }

// The program's texts are UTF-8, the file names in them too.
QString Utf8Text(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The hint texts separate lines with \r, while a tooltip breaks plain text at \n.
QString HintText(const std::string& hint) {
  QString text = Utf8Text(hint);
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

struct TBarPalette {
  QColor Text{0, 0, 0};
  QColor SelectionCount{0, 0, 255};
  QColor Control{0, 0, 128};
  QColor HotControl{100, 149, 237};
};

// The default colours, or those of a command-bar colour scheme in use.
TBarPalette BarPalette() {
  TBarPalette p;
  const TBarColors& colors = BarColors();
  // A white bar background stands for no scheme in use, and the defaults stay. Otherwise the text
  // colour comes from the scheme and the three accent colours are lightened.
  if (colors.BarBackground == 0xFFFFFF) return p;
  p.Text = FromColorRef(colors.PaintColors[1]);
  p.SelectionCount = FromColorRef(LightenColor(ToColorRef(p.SelectionCount)));
  p.Control = FromColorRef(LightenColor(ToColorRef(p.Control)));
  p.HotControl = FromColorRef(LightenColor(ToColorRef(p.HotControl)));
  return p;
}

// Red and green times f/10, blue full: how a hot or pressed panel is lit.
void Tint(QImage& image, const QRect& rect, int32_t f) {
  // Clipping keeps the direct pixel access inside the image. QRect's bottom and right are
  // inclusive, hence the <= in the loops, and an empty intersection runs neither of them.
  const QRect r = rect.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb c = line[x];
      // With f = 8 a red of 200 becomes 160, while blue goes to 255 whatever it was. At f = 10 red
      // and green stay unchanged.
      line[x] = qRgb(qRed(c) * f / 10, qGreen(c) * f / 10, 255);
    }
  }
}

// The QImage made from the pixel pointer only refers to the local bitmap's memory, so copy() is
// needed before the bitmap goes out of scope. A glyph that cannot be had gives a null image, which
// callers test for.
QImage GlyphImage(int32_t index, const QColor& back) {
  TBitmap32 bitmap;
  GetSharedGlyph(index, bitmap, ToColorRef(back));
  if (bitmap.Empty()) return {};
  return QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride, QImage::Format_RGB32).copy();
}

// The panel that shows the instances message: a frame around a single-line hyper box.
class TContextPanel : public QWidget {
public:
  explicit TContextPanel(QWidget* parent) : QWidget(parent) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(Rgb(208, 128, 128));
    // A one-pixel pen draws the right and bottom edges one pixel outside the given rectangle, so
    // it is shrunk by one to stay visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

}  // namespace

// Panel widths start at their scaled minimum and the height follows from the font, two vertical
// margins and one pixel for the line along the top.
TStatusBar::TStatusBar(TCommandManager& manager, TStatusBarHooks hooks, QWidget* parent)
    : QWidget(parent), FManager(manager), FHooks(std::move(hooks)), FHorzMargin(ScaleUI(6)), FVertMargin(ScaleUI(3)) {
  setObjectName(QStringLiteral("StatusBar"));
  setMouseTracking(true);
  // Tells Qt not to clear the background first, which holds as long as paintEvent covers the whole
  // widget with its image.
  setAttribute(Qt::WA_OpaquePaintEvent);
  for (int32_t p = 0; p < StatusPanel::Count; ++p) FWidths[size_t(p)] = ScaleUI(StatusPanelMinWidth(p));
  setFixedHeight(QFontMetrics(font()).height() + 2 * FVertMargin + 1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // A steady clock, because only differences count: for button repeat, blinking and the double
  // click on the thumb. Changes to the system time do not disturb them.
  Now = [] {
    return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                       .count());
  };
  // The timer merely polls; ZoomRepeatDue decides from the measured time whether a step is due.
  FRepeatTimer.setInterval(10);
  connect(&FRepeatTimer, &QTimer::timeout, this, [this] { RepeatTick(); });
  FBlinkTimer.setInterval(BlinkInterval / 5);
  connect(&FBlinkTimer, &QTimer::timeout, this, [this] { BlinkTick(); });
}

// The menus from OwnMenu have no parent, so nobody else frees them. The pointers are QPointers, so
// one whose menu is already gone reads null and the delete does nothing. The context panel is a
// child widget and goes with the bar.
TStatusBar::~TStatusBar() {
  delete FOwnStatusBarMenu;
  delete FInstancesMenu;
  delete FSpellcheckMenu;
  delete FWritingDataMenu;
}

// A hook, where set, takes precedence over the dispatcher. The result may be null, and callers
// have to test it.
TDoc* TStatusBar::ActiveDoc() {
  if (FHooks.ActiveDoc) return FHooks.ActiveDoc();
  return HasDocDispatcher() ? DocDispatcher().ActiveDoc() : nullptr;
}

bool TStatusBar::ApplicationActive() {
  if (FHooks.ApplicationActive) return FHooks.ApplicationActive();
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool TStatusBar::SaveEnabled() { return FManager.IsEnabled(Command::Save); }

void TStatusBar::RequestRefresh() {
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
  else RequestUiRefresh();
}

uint32_t TStatusBar::EnabledPanels() const {
  return OptionsExist() ? uint32_t(Options().View.SBarPanels3) : DefaultStatusPanels;
}

// Runs from resizing, painting and ShownPanels, so it asks for a repaint only when the set of
// dropped panels has changed; an unconditional update() would make every paint schedule the next
// one.
void TStatusBar::FitPanels() {
  const uint32_t hidden = FitStatusPanels(FWidths, EnabledPanels(), width());
  if (hidden != FHiddenForRoom) update();
  FHiddenForRoom = hidden;
}

// Fits the panels first, so that the answer matches the current width and options even before the
// next paint.
uint32_t TStatusBar::ShownPanels() {
  FitPanels();
  return EnabledPanels() & ~FHiddenForRoom;
}

TBarRect TStatusBar::GetPanelRect(int32_t panel) {
  // Also catches StatusPanel::None, which is 255 and would index far past the array.
  if (panel < 0 || panel >= StatusPanel::Count) return {};
  return StatusPanelRects(FWidths, ShownPanels(), width(), height())[size_t(panel)];
}

// Gives None whenever the bar should not react: mouse outside, no document, main window disabled,
// browse list open or application inactive. Because FMouseInside takes part, HintAt and
// GetPopupMenu, which are given a definite point, switch it on for the length of the call.
int32_t TStatusBar::PanelAt(QPoint point) {
  const TDoc* doc = ActiveDoc();
  const bool enabled = FHooks.MainWindowEnabled ? FHooks.MainWindowEnabled() : window()->isEnabled();
  const bool browsing = FHooks.BrowseListOpen && FHooks.BrowseListOpen();
  if (!FMouseInside || !doc || !enabled || browsing || !ApplicationActive()) return StatusPanel::None;
  const uint32_t shown = ShownPanels();
  return StatusPanelAt(StatusPanelRects(FWidths, shown, width(), height()), shown, point.x(), point.y());
}

// The thumb's place comes from the snapshot's zoom, not from the view, which is why ApplyZoom has
// to update the snapshot.
TZoomSliderGeometry TStatusBar::ZoomSlider() {
  return ZoomSliderGeometry(GetPanelRect(StatusPanel::ZoomSlider), height(), QFontMetrics(font()).height(), ScaleUI(1),
                            FHorzMargin, FSnapshot.Zoom);
}

// Repaints at once instead of queuing an update, so that progress appears even when a long
// operation does not return to the event loop. Going back to kind 0 does not bring the instances
// message back; the next refresh does that.
void TStatusBar::SetMessage(int32_t kind, const std::string& text) {
  if (kind == FMessageKind && text == FMessageText) return;
  FMessageKind = kind;
  FMessageText = text;
  if (FContextPanel && kind != 0) FContextPanel->hide();
  repaint();
}

// The order matters: the snapshot is filled first, the hooks then add to it, texts and widths are
// made from the result, and only afterwards is the instances message placed, since it needs the
// final panel widths.
void TStatusBar::RefreshStatusBar() {
  const bool customizing = FHooks.ToolbarCustomizing && FHooks.ToolbarCustomizing();
  const bool fullScreen = FHooks.FullScreen && FHooks.FullScreen();
  const bool visible = !customizing && (!OptionsExist() || (Options().View.StatusBar &&
                                                            ShownInFullScreen(Options().View, fullScreen,
                                                                              FullScreenKeeps::StatusBar)));
  if (!visible) {
    setVisible(false);
    return;
  }
  TDoc* doc = ActiveDoc();
  const int32_t viewMode = doc ? int32_t(doc->View().ViewMode()) : int32_t(ViewModes::Draft);
  // Both panels use differently worded texts in draft and print layout. As widths otherwise only
  // grow, they are reset here so that the shorter text does not keep the longer one's room. No
  // document counts as draft.
  if (viewMode != FLastViewMode) {
    FWidths[StatusPanel::PageSection] = 0;
    FWidths[StatusPanel::LineColumn] = 0;
    FLastViewMode = viewMode;
  }
  // Starting from defaults keeps values of the previously active document out; FillStatusSnapshot
  // leaves some fields alone when it finds nothing.
  FSnapshot = TStatusSnapshot();
  std::string message;
  if (!doc) {
    for (std::string& text : FTexts) text.clear();
  } else {
    FillStatusSnapshot(*doc, FSnapshot);
    FSnapshot.Overwrite = FHooks.OverwriteMode && FHooks.OverwriteMode();
    FSnapshot.AnimationStep = FHooks.AnimationStep ? FHooks.AnimationStep() : 0;
    // Runs after the snapshot has been read from the document, so what the hook writes wins.
    if (FHooks.DocumentData) FHooks.DocumentData(*doc, FSnapshot);
    TPageCountInput pages;
    pages.LaidOutPages = doc->PageCount();
    if (FHooks.Pagination) FHooks.Pagination(*doc, pages);
    // The remembered count is valid for one document only. After a switch the serial numbers
    // differ and counting starts from 0, or the new document would inherit the other's larger
    // number.
    pages.ShownBefore = FShownPagesDoc == doc->SerialNumber() ? FShownPages : 0;
    const TPageCount count = ShownPageCount(pages);
    FShownPagesDoc = doc->SerialNumber();
    FShownPages = count.Count;
    FSnapshot.PageCountText = count.Text;
    const QFontMetrics metrics(font());
    const uint32_t enabled = EnabledPanels();
    for (int32_t p = StatusPanel::Count - 1; p >= 0; --p) {
      // Tests the enabled panels, not the shown ones: a panel dropped for want of room is still
      // measured, so that it can return once it fits.
      if (!PanelInSet(enabled, p)) continue;
      std::string& text = FTexts[size_t(p)];
      text = StatusPanelText(p, FSnapshot);
      const int32_t textWidth = metrics.horizontalAdvance(Utf8Text(text));
      // Widths never shrink here, which keeps the panels from shifting as numbers gain and lose
      // digits. A text of 50 pixels with margins of 6 needs 62; if the panel already has 70, it
      // stays at 70.
      FWidths[size_t(p)] = std::max(FWidths[size_t(p)], textWidth + 2 * FHorzMargin);
    }
    const THighlighting& h = doc->Highlighting();
    message = SelectedInstancesMessage(h.SearchState(), h.InstanceCount(), h.RefreshCounter(), FSnapshot.HeaderFooterEditing);
  }
  PlaceContextPanel(message);
  const bool blinking = doc && FSnapshot.Target != 0 && FSnapshot.TargetProgress == WritingTargetReached &&
                        PanelInSet(EnabledPanels(), StatusPanel::WritingTarget);
  if (blinking && !FBlinkTimer.isActive()) {
    // Counting from now gives the first colour a full interval. A timer already running is left
    // alone, as a restart at every refresh could hold back the change of colour.
    FBlinkTick = Now();
    FBlinkTimer.start();
  } else if (!blinking) {
    FBlinkTimer.stop();
    FBlinkPhase = 0;
  }
  update();
  setVisible(true);
}

// Hides the message when there is none or when a progress or text message owns the bar. The panel
// and its hyper box are created at first need and then reused, so the handlers are connected once.
void TStatusBar::PlaceContextPanel(const std::string& message) {
  if (message.empty() || FMessageKind != 0) {
    if (FContextPanel) FContextPanel->hide();
    return;
  }
  if (!FContextPanel) {
    FContextPanel = new TContextPanel(this);
    FContextPanel->setObjectName(QStringLiteral("ContextPanel"));
    FContextPanel->hide();
    FContextBox = new THyperBox(FContextPanel);
    FContextBox->Border = false;
    FContextBox->Layout().BackColor = 0xC0FFFF;
    FContextBox->Layout().VisibleRows = 1;
    FContextBox->Layout().TopMargin = 0;
    FContextBox->OnLinkClick = [this](const THyperBoxHLink& link, QPoint point, bool) { LinkClick(link, point); };
    FContextBox->OnCursor = [](int32_t) { return Qt::PointingHandCursor; };
    FContextBox->OnLinkHint = [this](int32_t id, int32_t) {
      const bool enter = FManager.GetCheckState(Command::EnterSelectsInstances) == CheckState::Checked;
      return HintText(InstanceLinkHint(id, enter, FManager.GetCommandName(Command::Help, true, false, true)));
    };
    FContextBox->OnHotLinkChange = [this] { LinkHover(); };
  }
  FContextBox->SetData(message);
  int32_t top = 0;
  int32_t needed = 128;
  // Finds the narrowest width that holds the message in one row by trying 128, 132, 136 and so on.
  // The upper bound ends the search for a text that will not fit in a single row at any tried
  // width.
  for (; needed < 16384; needed += 4) {
    FContextBox->FormatText(needed, &top);
    if (FContextBox->Layout().Rows().size() <= 1) break;
  }
  // Room for the frame: the box is set one pixel in from the left and made two pixels narrower
  // than the panel.
  needed += 2;

  const uint32_t shown = ShownPanels();
  const TBarSpan span = ContextPanelSpan(StatusPanelRects(FWidths, shown, width(), height()), shown, width(), needed);
  const int32_t left = span.Left;
  const int32_t right = span.Right;
  // Starting at y = 1 leaves the line along the top of the bar visible.
  FContextPanel->setGeometry(left, 1, std::max(0, right - left), height() - 1);
  const int32_t boxHeight = std::min(FContextBox->LineHeight() + 2, FContextPanel->height() - 2);
  FContextBox->setGeometry(1, std::max(1, (FContextPanel->height() - boxHeight) / 2), std::max(0, right - left - 2),
                           boxHeight);
  // The last layout was made for a trial width, while the span may be narrower or wider, so the
  // text is laid out again for the final geometry.
  FContextBox->FormatText();
  FContextPanel->show();
  FContextPanel->raise();
}

void TStatusBar::LinkClick(const THyperBoxHLink& link, QPoint point) {
  TDoc* doc = ActiveDoc();
  if (!doc) return;
  switch (link.Id) {
    case InstanceLink::SelectAll:
      doc->Highlighting().SelectHighlightedInstances();
      RequestRefresh();
      break;
    case InstanceLink::Options: {
      QMenu* menu = OwnMenu(FInstancesMenu, "SELINSTANCES");
      const QPoint global = FContextBox->mapToGlobal(point);
      const QPoint top = FContextBox->mapToGlobal(QPoint(0, 0));
      // The menu opens at the height of the box's top edge whatever the height of the click within
      // the text.
      menu->popup(QPoint(global.x() - 10, top.y()));
      break;
    }
    case InstanceLink::Help:
      if (IHelpTopics* help = HelpTopics()) help->ShowTopic(InstancesHelpTopic);
      break;
    case InstanceLink::Close:
      // Clearing the highlight changes both the text and the message, so the document is repainted
      // and the bar refreshed.
      doc->Highlighting().ClearInstanceHighlight();
      doc->Repaint();
      RequestRefresh();
      break;
    default: break;
  }
}

// Previews the selection of all instances while the mouse rests on that link and the preview
// option is checked. FTemporaryHighlight pairs each begin with one end, so repeated hover events
// neither start a second preview nor end one that is not running.
void TStatusBar::LinkHover() {
  if (RefreshRunning()) return;
  TDoc* doc = ActiveDoc();
  if (!doc || !FContextBox) return;
  const THyperBoxHLink* hot = FContextBox->HotLink();
  const bool preview = hot && hot->Id == InstanceLink::SelectAll && ApplicationActive() &&
                       FManager.GetCheckState(Command::HoverPreviews) == CheckState::Checked;
  if (preview && !FTemporaryHighlight) {
    doc->Highlighting().BeginTemporaryHighlight(&doc->Highlighting().Instances(), NullRange, false);
    FTemporaryHighlight = true;
  } else if (!preview && FTemporaryHighlight) {
    doc->Highlighting().EndTemporaryHighlight();
    FTemporaryHighlight = false;
  }
}

// Loads and binds the menu at first use and keeps it in the caller's QPointer. If something else
// deletes the menu, the pointer turns null and the next call builds a new one.
QMenu* TStatusBar::OwnMenu(QPointer<QMenu>& menu, const char* resource) {
  if (!menu) {
    menu = new QMenu();
    LoadMenuResource(*menu, resource);
    BindMenu(FManager, *menu);
  }
  return menu;
}

void TStatusBar::ApplyZoom(int32_t zoom) {
  TDoc* doc = ActiveDoc();
  // An unchanged zoom ends here, so dragging the thumb by less than one step does not run the
  // command for every mouse move.
  if (!doc || zoom == doc->View().Zoom()) return;
  FManager.ExecuteWithParam(Cmd::Zoom, std::any(TZoomParam{int16_t(zoom), ZoomModes::Percent}));
  // The document is looked up again, as the command may have changed which one is active. Reading
  // the zoom back puts the thumb where the view really stands, not where it was asked to go.
  if (TDoc* after = ActiveDoc()) FSnapshot.Zoom = after->View().Zoom();
  repaint();
}

void TStatusBar::StepZoom(bool plus) {
  TDoc* doc = ActiveDoc();
  if (doc) ApplyZoom(SteppedZoom(doc->View().Zoom(), plus));
  // Tells the mouse release that this hold has already stepped, so that letting go does not add
  // another step.
  FStepped = true;
}

// Holding the button for about 460 ms steps near 350, 400 and 450 ms, and the release adds
// nothing. A click shorter than 350 ms makes no step here and gets its single one from
// mouseReleaseEvent.
void TStatusBar::RepeatTick() {
  const bool held = FPressedPanel == StatusPanel::None &&
                    (FPressedZoomPart == ZoomPart::Minus || FPressedZoomPart == ZoomPart::Plus);
  // Asks for the real button state too, so that the repeat ends even if the release event went to
  // another window.
  if (!held || !(QApplication::mouseButtons() & Qt::LeftButton)) {
    FRepeatTimer.stop();
    return;
  }
  const int64_t now = Now();
  // The difference is capped before it is narrowed to 32 bits; a very long gap would otherwise
  // turn negative.
  if (!ZoomRepeatDue(FRepeatCount, int32_t(std::min<int64_t>(now - FRepeatTick, INT32_MAX)))) return;
  StepZoom(FPressedZoomPart == ZoomPart::Plus);
  ++FRepeatCount;
  FRepeatTick = now;
}

void TStatusBar::BlinkTick() {
  const int64_t now = Now();
  if (now - FBlinkTick < BlinkInterval) return;
  FBlinkTick = now;
  FBlinkPhase ^= 1;
  // Only the writing target's rectangle is queued for repainting, as nothing else changes with the
  // phase.
  update(ToQRect(GetPanelRect(StatusPanel::WritingTarget)));
}

void TStatusBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !ActiveDoc()) return QWidget::mousePressEvent(event);
  FStepped = false;
  const QPoint point = event->position().toPoint();
  // A press can arrive before any enter event, and PanelAt would then find no panel.
  FMouseInside = FMouseInside || rect().contains(point);
  const int32_t panel = PanelAt(point);
  if (panel == StatusPanel::ZoomSlider) {
    const int32_t part = ZoomSliderPartAt(ZoomSlider(), point.x(), point.y());
    // A press on the track is recorded as None, and the release recognises a track click by
    // exactly that. Recording the track itself would make such clicks go unanswered.
    FPressedZoomPart = part == ZoomPart::Track ? ZoomPart::None : part;
    if (part != ZoomPart::Track) update();
    FRepeatTick = Now();
    FRepeatCount = 0;
    if (part == ZoomPart::Minus || part == ZoomPart::Plus) FRepeatTimer.start();
  } else if (panel != StatusPanel::None && StatusPanelClickable(panel, SaveEnabled())) {
    FPressedPanel = panel;
    update();
  }
}

// Qt delivers the second press of a quick pair as a double click. Treating it as a press lets fast
// clicks on plus or minus count one by one and lets the release detect a double click on the
// thumb.
void TStatusBar::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TStatusBar::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  FMouseInside = FMouseInside || rect().contains(point);
  const int32_t panel = PanelAt(point);
  int32_t part = ZoomPart::None;
  if (panel == StatusPanel::ZoomSlider) part = ZoomSliderPartAt(ZoomSlider(), point.x(), point.y());
  // The hot panel and part are not stored here; paintEvent sets them, and this comparison only
  // decides whether a repaint is needed.
  if (panel != FHotPanel || (panel == StatusPanel::ZoomSlider && part != FHotZoomPart)) update();
  // Depends on the pressed part and not on the panel under the mouse, so the drag continues when
  // the pointer leaves the slider.
  if (FPressedZoomPart == ZoomPart::Thumb && (event->buttons() & Qt::LeftButton))
    ApplyZoom(ZoomAtX(ZoomSlider(), point.x()));
  // A tooltip already on screen follows the mouse, for example to keep the zoom value over the
  // track current; none is opened here.
  if (QToolTip::isVisible()) {
    const std::string hint = HintAt(point);
    if (hint.empty()) QToolTip::hideText();
    else QToolTip::showText(mapToGlobal(point), HintText(hint), this);
  }
}

void TStatusBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const QPoint point = event->position().toPoint();
  FRepeatTimer.stop();
  if (ActiveDoc()) {
    const int32_t panel = PanelAt(point);
    if (FPressedPanel != StatusPanel::None) {
      const int32_t pressed = FPressedPanel;
      // Cleared before the click is carried out, so repaints while a command or dialog runs no
      // longer show the panel as pressed.
      FPressedPanel = StatusPanel::None;
      // Sliding off the panel before letting go cancels the click.
      if (panel == pressed) PanelClick(pressed, point);
    } else if (panel == StatusPanel::ZoomSlider && !FStepped) {
      const TZoomSliderGeometry slider = ZoomSlider();
      const int32_t part = ZoomSliderPartAt(slider, point.x(), point.y());
      if ((part == ZoomPart::Minus || part == ZoomPart::Plus) && part == FPressedZoomPart) {
        StepZoom(part == ZoomPart::Plus);
      } else if (part == ZoomPart::Track && FPressedZoomPart == ZoomPart::None) {
        ApplyZoom(ZoomAtX(slider, point.x()));
      } else if (part == ZoomPart::Thumb && FPressedZoomPart == ZoomPart::Thumb) {
        const int64_t now = Now();
        // Two clicks on the thumb within the system's double-click time open the zoom dialog. The
        // time was taken before the dialog runs, so the minutes spent in it do not count as part
        // of the next click.
        if (now - FThumbClickTick < QApplication::doubleClickInterval()) FManager.Execute(Command::ZoomDialog);
        FThumbClickTick = now;
      }
    }
  }
  // Reset on every left release, even without a document, so that no press state survives into the
  // next click.
  FPressedPanel = StatusPanel::None;
  FPressedZoomPart = ZoomPart::None;
  FStepped = false;
  update();
}

void TStatusBar::PanelClick(int32_t panel, QPoint point) {
  TDoc* doc = ActiveDoc();
  if (!doc) return;
  switch (panel) {
    case StatusPanel::PageSection: {
      const TBarRect r = GetPanelRect(panel);
      // The text names the page on the left and the section on the right. For a panel from 20 to
      // 120 the right half starts at x = 70, and it leads to sections only if the document has
      // more than one; draft views show just the section and go there from either half.
      const bool rightHalf = point.x() >= r.Left + r.Width() / 2;
      const bool sections = IsDraft(doc->View().ViewMode()) || (rightHalf && doc->SectionCount() > 1);
      FManager.ExecuteWithParam(Command::GoTo, std::any(uint8_t(sections ? 1 : 0)));
      break;
    }
    case StatusPanel::LineColumn: FManager.ExecuteWithParam(Command::GoTo, std::any(uint8_t(3))); break;
    case StatusPanel::Modified: FManager.Execute(Command::Save); break;
    case StatusPanel::InsertMode: FManager.Execute(Command::ToggleInsert); break;
    case StatusPanel::Language: FManager.Execute(Command::Language); break;
    case StatusPanel::Spellcheck:
      // Print preview has no spellcheck picture or hint, and the click is ignored there as well.
      if (!doc->View().PrintPreview() && FHooks.JumpToNextError) FHooks.JumpToNextError();
      break;
    case StatusPanel::CharsWithoutSpaces:
    case StatusPanel::CharsWithSpaces:
    case StatusPanel::Words:
    case StatusPanel::FileSize: FManager.Execute(Command::WordCount); break;
    case StatusPanel::WritingTarget:
      // A reached target is cleared before the dialog opens, and the refresh lets the bar drop its
      // blinking.
      if (ClearReachedWritingTarget(doc->FileSettings())) RequestRefresh();
      if (FHooks.WritingTargetDialog) FHooks.WritingTargetDialog(*doc);
      else ExecuteWritingTargetDialog(*doc);
      break;
    case StatusPanel::DraftView: FManager.Execute(Command::DraftView); break;
    case StatusPanel::DraftWrappedView: FManager.Execute(Command::DraftWrappedView); break;
    case StatusPanel::PrintLayoutView: FManager.Execute(Command::PrintLayoutView); break;
    case StatusPanel::Zoom: FManager.Execute(Command::ZoomDialog); break;
    default: break;
  }
}

void TStatusBar::enterEvent(QEnterEvent* event) {
  FMouseInside = true;
  update();
  QWidget::enterEvent(event);
}

void TStatusBar::leaveEvent(QEvent* event) {
  FMouseInside = false;
  update();
  QWidget::leaveEvent(event);
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitPanels();
}

bool TStatusBar::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const std::string hint = HintAt(help->pos());
    if (hint.empty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      const int32_t panel = PanelAt(help->pos());
      // The hint hangs below the bar at the left edge of the panel or slider part, so it does not
      // jump with the mouse. Over the track it follows the pointer, since its text names the zoom
      // at that spot.
      int32_t x = GetPanelRect(panel).Left;
      if (panel == StatusPanel::ZoomSlider) {
        const TZoomSliderGeometry slider = ZoomSlider();
        const int32_t part = ZoomSliderPartAt(slider, help->pos().x(), help->pos().y());
        x = part == ZoomPart::Track ? help->pos().x()
            : part == ZoomPart::Minus ? slider.Minus.Left
            : part == ZoomPart::Plus  ? slider.Plus.Left
                                      : slider.Thumb.Left;
      }
      QToolTip::showText(mapToGlobal(QPoint(x, height())), HintText(hint), this);
    }
    return true;
  }
  // Once the window loses focus or hides, the release may not arrive. Dropping the press keeps a
  // panel from staying lit and makes RepeatTick stop its timer at the next tick.
  if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide) {
    if (FPressedPanel != StatusPanel::None || FPressedZoomPart != ZoomPart::None) {
      FPressedPanel = StatusPanel::None;
      FPressedZoomPart = ZoomPart::None;
      FMouseInside = false;
      update();
    }
  }
  return QWidget::event(event);
}

std::string TStatusBar::HintAt(QPoint point) {
  const bool inside = FMouseInside;
  FMouseInside = true;
  const int32_t panel = PanelAt(point);
  FMouseInside = inside;
  if (panel == StatusPanel::None) return {};
  THintPlace place;
  // Slots are 15 scaled pixels wide: at scale 1 a point 40 pixels into the panel gives 40 / 15 =
  // 2. The value is worked out for every panel but matters only for the status icons, and max()
  // prevents a division by zero.
  place.IconSlot = std::min(2, (point.x() - GetPanelRect(panel).Left) / std::max(1, ScaleUI(15)));
  if (panel == StatusPanel::ZoomSlider) {
    const TZoomSliderGeometry slider = ZoomSlider();
    place.ZoomPart = ZoomSliderPartAt(slider, point.x(), point.y());
    place.ZoomAtMouse = ZoomAtX(slider, point.x());
  }
  // In the order of panels 14 to 16, as it is indexed by the distance from DraftView.
  static constexpr int32_t ViewCommands[] = {Command::DraftView, Command::DraftWrappedView, Command::PrintLayoutView};
  if (panel >= StatusPanel::DraftView && panel <= StatusPanel::PrintLayoutView)
    place.ViewCommandName = FManager.GetCommandName(ViewCommands[panel - StatusPanel::DraftView], true, false, true);
  return StatusPanelHint(panel, FSnapshot, place);
}

// Returns null when no menu should open: without a document, in print preview over the spellcheck
// panel, or when the bookmark list has been shown instead. Menus from OwnMenu remain the bar's
// property, so callers must not delete the result.
QMenu* TStatusBar::GetPopupMenu(QPoint point, QPoint globalPos) {
  TDoc* doc = ActiveDoc();
  if (!doc) return nullptr;
  const bool inside = FMouseInside;
  FMouseInside = true;
  const int32_t panel = PanelAt(point);
  FMouseInside = inside;
  QMenu* own = FStatusBarMenu ? FStatusBarMenu.data() : OwnMenu(FOwnStatusBarMenu, "STATBAR");
  switch (panel) {
    case StatusPanel::PageSection:
    case StatusPanel::LineColumn:
      // The index is brought up to date before the bookmark names are read, so that the choice
      // between list and menu rests on the present text.
      doc->FieldIndex().Refresh();
      if (!doc->EditedHeaderFooter() && !doc->FieldIndex().BookmarkNames().empty() && FHooks.ShowBookmarkList &&
          FHooks.ShowBookmarkList(*doc, globalPos))
        return nullptr;
      return own;
    case StatusPanel::Language:
      if (QMenu* history = FHooks.LanguageHistoryMenu ? FHooks.LanguageHistoryMenu() : nullptr) return history;
      return own;
    case StatusPanel::Spellcheck:
      if (doc->View().PrintPreview()) return nullptr;
      return OwnMenu(FSpellcheckMenu, "STATBAR_SPLCHCK");
    case StatusPanel::WritingTime:
    case StatusPanel::WritingSpeed: return OwnMenu(FWritingDataMenu, "STATBAR_WRITINGDATA");
    default: return own;
  }
}

void TStatusBar::contextMenuEvent(QContextMenuEvent* event) {
  if (QMenu* menu = GetPopupMenu(event->pos(), event->globalPos())) menu->popup(event->globalPos());
  // Accepted even without a menu, so that the event does not travel on to the parent widget.
  event->accept();
}

// Everything is composed in an off-screen image first, because Tint has to read and change pixels
// already drawn; the finished image is then copied to the widget in one go.
void TStatusBar::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  QImage image(size(), QImage::Format_RGB32);
  FitPanels();
  const QPoint mouse = mapFromGlobal(QCursor::pos());
  // The hot panel is taken from the cursor's position at paint time, so it is right even when the
  // layout has moved under a resting mouse.
  FHotPanel = PanelAt(mouse);
  FHotZoomPart = FHotPanel == StatusPanel::ZoomSlider ? ZoomSliderPartAt(ZoomSlider(), mouse.x(), mouse.y()) : ZoomPart::None;
  {
    // The block ends this painter before PaintProgress or PaintPanels open their own, since an
    // image can have only one active painter at a time.
    QPainter painter(&image);
    const QColor scheme = FromColorRef(BarColors().BarBackground);
    painter.fillRect(image.rect(), QColor(scheme.red() * 9 / 10, scheme.green() * 9 / 10, scheme.blue() * 9 / 10));
    painter.setPen(Rgb(128, 128, 128));
    painter.drawLine(0, 0, width() - 1, 0);
  }
  if (FMessageKind != 0) {
    PaintProgress(image);
  } else if (!(FHooks.Starting && FHooks.Starting()) && ActiveDoc()) {
    PaintPanels(image);
  }
  QPainter(this).drawImage(0, 0, image);
}

void TStatusBar::PaintProgress(QImage& image) {
  QPainter painter(&image);
  painter.setFont(font());
  const TBarPalette palette = BarPalette();
  const int32_t u = ScaleUI(1);
  int32_t x = FHorzMargin;
  // Kind 1 draws progress cells in front of the text; other non-zero kinds show the text alone.
  if (FMessageKind == 1) {
    const int32_t h = ProgressCellSize(height());
    // Each cell has a gap of u before it, one more gap follows the last, and the frame takes a
    // pixel on either side. With u = 1 and h = 10 the third cell starts 1 + 1 + 2 * 11 = 24 pixels
    // from x.
    const int32_t frameWidth = (u + h) * ProgressCells + u + 2;
    const int32_t frameHeight = 2 * u + h + 2;
    const int32_t top = (height() - frameHeight) / 2;
    painter.setPen(Rgb(105, 105, 105));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(x, top, frameWidth - 1, frameHeight - 1);
    const int32_t filled = FProgress ? TStatusProgress::FilledCells(FProgress->Position(), FProgress->Maximum()) : 0;
    // The cap keeps cells inside the frame if the position runs past the maximum.
    for (int32_t i = 0; i < std::min(filled, ProgressCells); ++i)
      painter.fillRect(x + 1 + u + i * (u + h), top + 1 + u, h, h, Rgb(123, 104, 238));
    x += frameWidth + 2 * FHorzMargin;
  }
  painter.setPen(palette.Text);
  const QFontMetrics metrics(font());
  painter.drawText(x, FVertMargin + 1 + metrics.ascent(), Utf8Text(FMessageText));
}

void TStatusBar::PaintPanels(QImage& image) {
  const uint32_t shown = ShownPanels();
  const TPanelRects rects = StatusPanelRects(FWidths, shown, width(), height());
  for (int32_t p = 0; p < StatusPanel::Count; ++p) {
    if (!PanelInSet(shown, p)) continue;
    PaintPanel(image, p, rects[size_t(p)]);
    if (p < FirstRightPanel) {
      QPainter painter(&image);
      painter.setPen(Rgb(128, 128, 128));
      // Right lies just outside the half-open rectangle, so the line falls into the one-pixel gap
      // between panels and covers neither.
      painter.drawLine(rects[size_t(p)].Right, 1, rects[size_t(p)].Right, height() - 1);
    }
  }
}

// Works in two stages: the panel's content, then the lighting for hot, pressed or active on top.
// Tint changes the pixels directly, so the content painter is closed before it runs.
void TStatusBar::PaintPanel(QImage& image, int32_t panel, const TBarRect& r) {
  const TBarPalette palette = BarPalette();
  const QRect rect = ToQRect(r);
  const int32_t u = ScaleUI(1);
  // Sampled before this panel is drawn, at row 2 to stay clear of the line along the top, so that
  // glyphs blend with the bar. The clamp covers a panel whose centre lies beyond the image.
  const QColor back = image.pixelColor(std::clamp(rect.center().x(), 0, image.width() - 1), std::min(height() - 1, 2));
  bool activeView = false;
  {
    QPainter painter(&image);
    painter.setFont(font());
    switch (panel) {
      case StatusPanel::StatusIcons: {
        const int32_t slot = ScaleUI(15);
        const int32_t left = r.Left + (r.Width() - 3 * slot) / 2;
        for (int32_t i = 0; i < StatusIcon::Count; ++i) {
          if (!FSnapshot.Icons[size_t(i)]) continue;
          const QImage glyph = GlyphImage(10 + i, back);
          if (glyph.isNull()) continue;
          const QImage icon = glyph.copy(0, 0, std::min(13, glyph.width()), glyph.height());
          painter.drawImage(left + i * slot + (slot - icon.width()) / 2, r.Top + (r.Height() - icon.height()) / 2, icon);
        }
        break;
      }
      case StatusPanel::Spellcheck: {
        if (FSnapshot.PrintPreview) break;
        // The same rule as in StatusPanelHint, so picture and hint describe the same state.
        int32_t state = (FSnapshot.SpellcheckFlags & AutoSpellcheckFlag) ? FSnapshot.SpellcheckState : 0;
        state = std::clamp(state, 0, int32_t(SpellState::InProgress));
        int32_t index = 21 + state;
        // The running state has six animation pictures, starting at 21 + 5 = 26 and ending at 31.
        if (state == SpellState::InProgress) index += std::clamp(FSnapshot.AnimationStep, 0, 5);
        const QImage glyph = GlyphImage(std::min(index, SharedGlyphCount - 1), back);
        if (glyph.isNull()) break;
        const QImage scaled = glyph.scaledToHeight(ScaleUI(13), Qt::SmoothTransformation);
        painter.drawImage(r.Left + (r.Width() - scaled.width()) / 2, r.Top + (r.Height() - scaled.height()) / 2, scaled);
        break;
      }
      case StatusPanel::DraftView:
      case StatusPanel::DraftWrappedView: {
        activeView = FSnapshot.ViewMode == (panel == StatusPanel::DraftView ? ViewModes::Draft : ViewModes::DraftWrapped);
        // The plain draft view gets shorter lines than the wrapped one: in a panel 20 pixels wide
        // they are 8 and 11 pixels long, which tells the two buttons apart.
        const int32_t w = std::max(2, r.Width() * (panel == StatusPanel::DraftView ? 40 : 55) / 100);
        const int32_t left = r.Left + (r.Width() - w) / 2;
        const int32_t inset = ScaleUI(4) + u - 1;
        // Strips and gaps are both u high, and the condition leaves out a last strip that would
        // cross the lower inset.
        for (int32_t y = r.Top + inset; y + u <= r.Bottom - inset; y += 2 * u) painter.fillRect(left, y, w, u, palette.Text);
        break;
      }
      case StatusPanel::PrintLayoutView: {
        activeView = FSnapshot.ViewMode == ViewModes::PrintLayout;
        const int32_t w = std::max(6, r.Width() * 55 / 100);
        const QRect page(r.Left + (r.Width() - w) / 2, r.Top + ScaleUI(2), w, r.Height() - 2 * ScaleUI(2));
        painter.fillRect(page, Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(page.adjusted(0, 0, -1, -1));
        for (int32_t y = page.top() + 2 * u; y + u < page.bottom() - u; y += 2 * u)
          painter.fillRect(page.left() + ScaleUI(3), y, page.width() - 2 * ScaleUI(3), u, Qt::black);
        break;
      }
      case StatusPanel::ZoomSlider: break;
      default: {
        // The bar and frame are drawn before the text so that the text stays readable on top. A
        // reached target fills the panel in alternating greens, and negative progress gets a
        // double red frame.
        if (panel == StatusPanel::WritingTarget && FSnapshot.Target != 0) {
          if (FSnapshot.TargetProgress == WritingTargetReached) {
            painter.fillRect(rect, FBlinkPhase ? Rgb(0, 240, 0) : Rgb(0, 208, 0));
          } else {
            const int32_t bar = WritingTargetBarWidth(r.Width(), FSnapshot.TargetProgress, FSnapshot.Target);
            if (bar > 0) painter.fillRect(r.Left, r.Top, bar, r.Height(), Rgb(0, 224, 0));
          }
          painter.setBrush(Qt::NoBrush);
          if (FSnapshot.TargetProgress < 0) {
            painter.setPen(Rgb(255, 0, 0));
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
            painter.drawRect(rect.adjusted(1, 1, -2, -2));
          } else {
            painter.setPen(Rgb(0, 160, 0));
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
          }
        }
        QColor color = palette.Text;
        // The Modified panel can be red without a further test, since its text is empty for an
        // unmodified document.
        if (panel == StatusPanel::Modified || (panel == StatusPanel::InsertMode && FSnapshot.Overwrite)) color = Rgb(255, 0, 0);
        else if (panel >= StatusPanel::CharsWithoutSpaces && panel <= StatusPanel::Words && FSnapshot.HasSelection)
          color = palette.SelectionCount;
        painter.setPen(color);
        const std::string& text = FTexts[size_t(panel)];
        const QString qtext = Utf8Text(text);
        const QFontMetrics metrics(font());
        int32_t x = r.Left + FHorzMargin;
        // The panel keeps its widest extent so far, so the text is centred to sit in the middle of
        // the progress bar.
        if (panel == StatusPanel::WritingTarget) x = r.Left + (r.Width() - metrics.horizontalAdvance(qtext)) / 2;
        painter.drawText(x, r.Top + FVertMargin + metrics.ascent(), qtext);
      }
    }
  }
  // Drawn outside the block above, as it opens a painter of its own on the same image.
  if (panel == StatusPanel::ZoomSlider) PaintZoomSlider(image, r);

  const bool pressed = FPressedPanel == panel;
  const bool hot = FHotPanel == panel && panel != StatusPanel::StatusIcons && panel != StatusPanel::ZoomSlider;
  // While one panel is pressed no other lights up under the mouse; the active view button stays
  // lit in any case.
  if (!(pressed || (FPressedPanel == StatusPanel::None && hot) || activeView)) return;
  // The save command's state is asked for the Modified panel alone; the others are given false,
  // which does not affect them.
  if (StatusPanelClickable(panel, panel == StatusPanel::Modified && SaveEnabled())) {
    // Smaller values are darker: hot alone gives 10, active view 9, active and hot 8, pressed
    // under the mouse 8, and an active view pressed under the mouse 7. A pressed panel goes back
    // to 10 while the mouse is off it.
    int32_t f = 10;
    if (pressed && hot) f -= 2;
    if (activeView) {
      f -= 1;
      if (hot && FPressedPanel == StatusPanel::None) f -= 1;
    }
    Tint(image, rect, f);
    QPainter painter(&image);
    painter.setPen(Rgb(0, 0, 255));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
  } else {
    // A hot panel that cannot be clicked gets a frame but no tint.
    QPainter painter(&image);
    painter.setPen(Rgb(128, 128, 192));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
  }
}

void TStatusBar::PaintZoomSlider(QImage& image, const TBarRect&) {
  const TBarPalette palette = BarPalette();
  const TZoomSliderGeometry g = ZoomSlider();
  const int32_t u = g.Unit;
  // Hovering lights a part only while nothing is pressed, so during a thumb drag the other parts
  // keep their normal colour.
  auto colorOf = [&](int32_t part) {
    const bool hot = FHotZoomPart == part && FPressedZoomPart == ZoomPart::None;
    return hot || FPressedZoomPart == part ? palette.HotControl : palette.Control;
  };
  QPainter painter(&image);
  const QRect minus = ToQRect(g.Minus);
  const QRect plus = ToQRect(g.Plus);
  const int32_t barY = minus.top() + (minus.height() - 2 * u) / 2;
  // The strokes are 2u thick and start 4u in from the button's edges, so with u = 1 a button 16
  // pixels wide has a stroke of 8.
  painter.fillRect(minus.left() + 4 * u, barY, minus.width() - 8 * u, 2 * u, colorOf(ZoomPart::Minus));
  painter.fillRect(plus.left() + 4 * u, barY, plus.width() - 8 * u, 2 * u, colorOf(ZoomPart::Plus));
  painter.fillRect(plus.left() + (plus.width() - 2 * u) / 2, plus.top() + 4 * u, 2 * u, plus.height() - 8 * u,
                   colorOf(ZoomPart::Plus));
  const int32_t trackY = g.Track.Top + (g.Track.Height() - u) / 2;
  painter.fillRect(g.Track.Left, trackY, g.Track.Width(), u, colorOf(ZoomPart::Track));
  const int32_t centre = g.Track.Left + g.Half;
  // Marks 100 %, where the two differently scaled halves of the track meet.
  painter.fillRect(centre - u, g.Track.Top + (g.Track.Height() - 5 * u) / 2, 2 * u, 5 * u, colorOf(ZoomPart::Track));
  // Drawn last so that it covers the track, just as ZoomSliderPartAt finds the thumb before the
  // track.
  painter.fillRect(ToQRect(g.Thumb), colorOf(ZoomPart::Thumb));
}

}  // namespace tessarin
