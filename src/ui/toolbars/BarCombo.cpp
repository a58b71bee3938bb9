/*
 * Fills and refreshes the command bars' combo boxes and sorts out their mouse and key input. The
 * box's Tag selects the command: FillForCommand loads the lists that need no document, and
 * UpdateComboBoxContent fetches the active document and Format Brush afresh and passes them to the
 * matching update function, which shows what the text functions read from the format. User choices
 * go to ComboBoxChoose through OnChange. A left press is tried first as a width drag, then as an
 * item drag, and only then reaches the base class.
 */
#include "ui/toolbars/BarCombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <limits>

#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "foundation/UndefValue.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "foundation/StyleNames.h"
#include "ui/commands/TCommandManager.h"
#include "ui/toolbars/BarColors.h"
#include "ui/toolbars/BarMetrics.h"
#include "ui/toolbars/CommandBar.h"
#include "ui/toolbars/CommandBarServices.h"
#include "ui/toolbars/ToolbarCombo.h"

namespace tessarin {

// The values are those of ParValue::OutlineLevel, because UpdateOutlineLevelBox finds an item by
// its data: a stored 2 selects "Level 3".
TComboItems OutlineLevelItems() {
  TComboItems items{{QStringLiteral("Body text"), 9}};
  for (int32_t level = 1; level <= 9; ++level) items.emplace_back(QStringLiteral("Level %1").arg(level), level - 1);
  return items;
}

TComboItems ZoomBoxItems(int32_t viewMode) {
  TComboItems items;
  for (const int32_t percent : {500, 250, 200, 150, 100, 75, 50, 25, 10}) {
    items.emplace_back(QString::number(percent) + "%", percent);
  }
  // The fits start at 65536, far above the largest percentage, so one integer tells both kinds
  // apart: 200 is a zoom, 131072 is Text Width.
  if (viewMode == 0) {
    items.emplace_back(QStringLiteral("Page Width"), 1 * 65536);
    items.emplace_back(QStringLiteral("Text Width"), 2 * 65536);
    items.emplace_back(QStringLiteral("Whole Pages"), 3 * 65536);
    items.emplace_back(QStringLiteral("Two Pages"), 4 * 65536);
  } else if (viewMode == 1) {
    items.emplace_back(QStringLiteral("Text Width"), 2 * 65536);
  }
  return items;
}

QString FontSizeText(int32_t halfPoints) {
  QString text = QString::number(halfPoints / 2);
  if (halfPoints % 2 != 0) text += ".5";
  return text;
}

TComboItems FontSizeItems(const std::vector<int32_t>& halfPoints) {
  TComboItems items;
  for (const int32_t size : halfPoints) items.emplace_back(FontSizeText(size), size);
  return items;
}

namespace {

// The format the boxes read: the brush's in the Format Brush mode, else the selection's unless
// only a table-row end is selected.
const TCharFormat* CharSource(TDoc* doc, const TBrushFormat* brush) {
  // The brush is tested first, so in its mode a format is returned even without a document.
  if (brush) return &brush->CharFormat;
  if (!doc || IsOnlyRowEndSelected(*doc)) return nullptr;
  return &doc->CurCharFormat();
}

void SetText(TCommandBarComboBox& box, const QString& text) {
  if (box.isEditable()) {
    box.setEditText(text);
    // A name wider than the box shows its beginning, not its end.
    if (QLineEdit* edit = box.lineEdit(); edit && !edit->hasFocus()) edit->setCursorPosition(0);
  } else {
    // A box that is not editable can show only a listed item; for other text findText gives -1,
    // which clears the selection.
    box.setCurrentIndex(box.findText(text));
  }
}

// The toolbar whose bar (or overflow popup) holds the box.
int32_t BarTag(const QWidget& box) {
  // A box whose parent is not a TCommandBar gets -1.
  auto* bar = qobject_cast<const TCommandBar*>(box.parentWidget());
  return bar ? bar->Tag : -1;
}

}  // namespace

QString StyleBoxText(TDoc* doc, const TBrushFormat* brush) {
  if (!doc) return {};
  const TStyleList& styles = doc->Styles();
  if (brush) {
    // The brush carries a style name, not an index, so it is looked up in this document's list. A
    // name not found there falls through to the selection's style.
    const int32_t index = styles.IndexOfName(brush->StyleName);
    if (index >= 0) return QString::fromStdU16String(StyleNameToWide(styles.Style(index).DisplayName));
  }
  const int32_t style = doc->CurParFormat()[ParValue::Style];
  // A mixed selection holds UndefValue, and the range check keeps any other bad index from
  // reaching the style list.
  if (style == UndefValue || style < 0 || style >= styles.Count() || IsOnlyRowEndSelected(*doc)) return {};
  return QString::fromStdU16String(StyleNameToWide(styles.Style(style).DisplayName));
}

int32_t OutlineLevelAtSelection(TDoc* doc) {
  if (!doc) return -1;
  const int32_t level = doc->CurParFormat()[ParValue::OutlineLevel];
  return level == UndefValue ? -1 : level;
}

QString FontBoxText(TDoc* doc, const TBrushFormat* brush) {
  const TCharFormat* format = CharSource(doc, brush);
  if (!format || !FontManagerExists()) return {};
  // An index into the font manager's fonts, so it is checked against FontCount before use.
  const int32_t font = (*format)[CharValue::Font];
  if (font == UndefValue || font < 0 || font >= FontManager().FontCount()) return {};
  return QString::fromStdString(FontManager().Font(font).GetFaceName(FontManager()));
}

QString FontSizeBoxText(TDoc* doc, const TBrushFormat* brush) {
  const TCharFormat* format = CharSource(doc, brush);
  if (!format) return {};
  const int32_t size = (*format)[CharValue::Size];
  if (size == UndefValue || size <= 0) return {};
  return FontSizeText(size);
}

void UpdateZoomBox(TCommandBarComboBox& box, TDoc* doc) {
  if (!doc) {
    box.setEditText({});
    return;
  }
  const int32_t mode = doc->View().ViewMode();
  const TComboItems items = ZoomBoxItems(mode);
  // The view modes give 13, 10 and 9 items, so the count alone shows that the list belongs to
  // another mode. If a change made two counts equal, the old list would stay after a switch of
  // mode.
  if (box.count() != static_cast<int32_t>(items.size())) box.SetItems(items);
  // Set as edit text rather than by index, so a zoom that is not listed, such as 137%, can show
  // too.
  box.setEditText(QString::number(doc->View().Zoom()) + "%");
}

void UpdateStyleBox(TCommandBarComboBox& box, TDoc* doc, const TBrushFormat* brush) {
  // The list is closed before its items may be replaced below.
  box.hidePopup();
  if (doc) {
    TComboItems items;
    for (const auto& [name, index] : doc->Styles().GetDisplayNames()) {
      items.emplace_back(QString::fromStdU16String(StyleNameToWide(name)), index);
    }
    // QString's < compares character codes, so capitals sort before small letters: "Zeta" comes
    // before "alpha".
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // This runs at each refresh, so the list is rebuilt only when a style was added, removed,
    // renamed or renumbered.
    if (!box.HasItems(items)) box.SetItems(items);
  } else if (box.count() > 0) {
    box.clear();
  }
  // Comes after the list is filled, since clearing it drops the current item and a box that is not
  // editable needs the items to find the text.
  SetText(box, StyleBoxText(doc, brush));
}

void UpdateOutlineLevelBox(TCommandBarComboBox& box, TDoc* doc) {
  const int32_t level = OutlineLevelAtSelection(doc);
  box.setCurrentIndex(level < 0 ? -1 : box.findData(level));
}

void UpdateFontBox(TCommandBarComboBox& box, TDoc* doc, const TBrushFormat* brush) {
  SetText(box, FontBoxText(doc, brush));
}

void UpdateFontSizeBox(TCommandBarComboBox& box, TDoc* doc, const TBrushFormat* brush) {
  SetText(box, FontSizeBoxText(doc, brush));
}

void UpdateComboBoxContent(TCommandBarComboBox& box) {
  // Without a command manager or windows, both document and brush are null and the boxes show
  // their empty state.
  ICommandWindows* windows = CommandManagerExists() ? CommandManager().Services().Windows : nullptr;
  TDoc* doc = windows ? windows->ActiveDoc() : nullptr;
  const TBrushFormat* brush =
      windows && windows->MouseTool() == MouseTool::FormatBrush ? &windows->BrushFormat() : nullptr;
  switch (box.Tag) {
    case BarCombo::Zoom: UpdateZoomBox(box, doc); break;
    case BarCombo::Style: UpdateStyleBox(box, doc, brush); break;
    case BarCombo::OutlineLevel: UpdateOutlineLevelBox(box, doc); break;
    case BarCombo::Font: UpdateFontBox(box, doc, brush); break;
    case BarCombo::FontSize: UpdateFontSizeBox(box, doc, brush); break;
    default: break;
  }
}

TCommandBarComboBox::TCommandBarComboBox(QWidget* parent) : TAdvComboBox(parent) {
  // What is typed is a value for the command, never a new item of the list.
  setInsertPolicy(QComboBox::NoInsert);
  OnChange = [this](QObject*) { ComboBoxChoose(*this); };
}

bool TCommandBarComboBox::HasItems(const TComboItems& items) const {
  if (count() != static_cast<int32_t>(items.size())) return false;
  for (const auto& [text, value] : items) {
    // Order is not compared. findText returns the first match, so two items with the same text but
    // different values never count as present: for "A" 1 and "A" 2 the second lookup finds 1.
    const int32_t at = findText(text);
    if (at < 0 || itemData(at).toInt() != value) return false;
  }
  return true;
}

void TCommandBarComboBox::SetItems(const TComboItems& items) {
  clear();
  for (const auto& [text, value] : items) addItem(text, value);
}

// Tag must be set before the call, as it selects the list. Where the options or the font manager
// do not exist yet, the items stay as they are and a later call can fill them.
void TCommandBarComboBox::FillForCommand() {
  FNameOnly = false;
  setMaxVisibleItems(25);
  AttachComboItemHint(*this);
  switch (Tag) {
    case BarCombo::OutlineLevel:
      SetItems(OutlineLevelItems());
      break;
    case BarCombo::FontSize:
      if (OptionsExist()) SetItems(FontSizeItems(Options().General.FontSizes));
      break;
    case BarCombo::Font:
      if (FontManagerExists()) {
        TComboItems items;
        for (const TFontNameItem& font : FontManager().GetFontNames()) {
          items.emplace_back(QString::fromStdString(font.Name), font.FamilyIndex);
        }
        SetItems(items);
      }
      break;
    default:
      break;
  }
}

void TCommandBarComboBox::enterEvent(QEnterEvent* event) {
  auto* bar = qobject_cast<TCommandBar*>(parentWidget());
  // No hover starts while any popup, or this box's own list, is open.
  if (bar && !QApplication::activePopupWidget() && !(view() && view()->isVisible())) bar->StartHover(*this);
  TAdvComboBox::enterEvent(event);
}

void TCommandBarComboBox::leaveEvent(QEvent* event) {
  auto* bar = qobject_cast<TCommandBar*>(parentWidget());
  if (bar && !QApplication::activePopupWidget()) bar->CancelHover();
  TAdvComboBox::leaveEvent(event);
}

void TCommandBarComboBox::showPopup() {
  // The hover is ended here because leaveEvent leaves it alone while a popup is active.
  if (auto* bar = qobject_cast<TCommandBar*>(parentWidget())) bar->CancelHover();
  // The list pops up in the bars' colours.
  if (view()) {
    const QPalette palette = BarPopupPalette();
    view()->setPalette(palette);
    // The view sits inside a popup frame, which needs the palette too or its border would keep
    // other colours.
    if (QWidget* frame = view()->parentWidget()) frame->setPalette(palette);
  }
  // Measured at each opening, since the items may have changed, and before the base class shows
  // the list: a widest item of 120 with an extra of 30 gives at least 150.
  if (ExtraListWidth > 0 && view()) {
    int32_t widest = 0;
    for (int32_t i = 0; i < count(); ++i) widest = std::max(widest, view()->fontMetrics().horizontalAdvance(itemText(i)));
    view()->setMinimumWidth(widest + ExtraListWidth);
  }
  TAdvComboBox::showPopup();
}

void TCommandBarComboBox::focusInEvent(QFocusEvent* event) {
  auto* bar = qobject_cast<TCommandBar*>(parentWidget());
  if (bar && bar->Customizable) bar->SelectForCustomizing();
  TAdvComboBox::focusInEvent(event);
}

void TCommandBarComboBox::ShowCommandName(const QString& name) {
  setEditable(false);
  // Makes keyPressEvent bypass ComboBoxKeyPress. It is set before the items change, so whatever
  // reacts to the change already sees a box that only shows a name.
  FNameOnly = true;
  ExtraListWidth = 0;
  clear();
  addItem(name);
  setCurrentIndex(0);
}

bool TCommandBarComboBox::OnWidthEdge(QPoint point) const {
  auto* bar = qobject_cast<TCommandBar*>(parentWidget());
  return bar && bar->ComboEdgesOn() && point.y() >= 0 && point.y() < height() &&
         OnSizingEdge(point.x(), width(), false);
}

void TCommandBarComboBox::mousePressEvent(QMouseEvent* event) {
  auto* bar = qobject_cast<TCommandBar*>(parentWidget());
  // The edge is tested before the item drag, because otherwise a press on it in a draggable bar
  // would pick up the whole box.
  if (event->button() == Qt::LeftButton && OnWidthEdge(event->position().toPoint())) {
    const int32_t least = 2 * style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QScreen* s = screen();
    // On a work area 1920 wide the box can grow to 480; without a screen there is no upper limit.
    const int32_t most = s ? s->availableGeometry().width() / 4 : std::numeric_limits<int32_t>::max();
    FWidthDrag.Start(*this, false, int32_t(event->globalPosition().x()), least, most);
    return;
  }
  if (bar && bar->Draggable() && event->button() == Qt::LeftButton) {
    // While customizing, the box is an item to drag, not a list to open.
    FPressed = true;
    FPressPoint = event->position().toPoint();
    if (bar->Customizable) bar->SelectForCustomizing();
    return;
  }
  TAdvComboBox::mousePressEvent(event);
}

void TCommandBarComboBox::keyPressEvent(QKeyEvent* event) {
  if (!FNameOnly) {
    // ComboBoxKeyPress gets a local copy and sets it to 0 when it has used the key up. Otherwise
    // the base class handles the original event.
    int32_t key = event->key();
    ComboBoxKeyPress(*this, key);
    if (key == 0) {
      event->accept();
      return;
    }
  }
  TAdvComboBox::keyPressEvent(event);
}

void TCommandBarComboBox::mouseMoveEvent(QMouseEvent* event) {
  if (FWidthDrag.Active()) {
    FWidthDrag.Move(int32_t(event->globalPosition().x()));
    return;
  }
  auto* bar = qobject_cast<TCommandBar*>(parentWidget());
  if (FPressed && bar && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - FPressPoint).manhattanLength() >= QApplication::startDragDistance()) {
    // Cleared before the drag starts, so that later moves of the same press cannot start a second
    // one.
    FPressed = false;
    bar->StartItemDrag(*this);
    return;
  }
  TAdvComboBox::mouseMoveEvent(event);
}

void TCommandBarComboBox::mouseReleaseEvent(QMouseEvent* event) {
  if (FWidthDrag.Active() && event->button() == Qt::LeftButton) {
    // The release position is applied first, so the size reported includes the last stretch of the
    // movement.
    FWidthDrag.Move(int32_t(event->globalPosition().x()));
    const int32_t size = FWidthDrag.Finish();
    // The bars are rebuilt at idle time, not under this box's own event.
    if (ICommandBarHost* host = CommandBarHost()) host->ComboEdgeResized(BarTag(*this), Tag, size);
    return;
  }
  // A click that never moved far enough must not leave a press behind for later moves to turn into
  // a drag.
  FPressed = false;
  TAdvComboBox::mouseReleaseEvent(event);
}

void TCommandBarComboBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (OnWidthEdge(event->position().toPoint())) {
    // Qt sends another release after a double click; with the drag cancelled, that release reports
    // no size that would undo the reset.
    FWidthDrag.Cancel();
    if (ICommandBarHost* host = CommandBarHost()) host->ComboEdgeReset(BarTag(*this), Tag);
    return;
  }
  TAdvComboBox::mouseDoubleClickEvent(event);
}

}  // namespace tessarin
