/*
 * Builds, shows and edits the program's colour palette. A separate function computes all
 * rectangles from the cell size, TColorPal::Rebuild turns them and the user palette into buttons,
 * and a click carries a button's Tag into CurrentColor and then to OnChange. TColorPalForm hosts
 * one palette in a popup; the toolbar function and the combo box install their own OnChange on it,
 * which hides the form before passing the colour on. The shared state is Options().Colors.ColPal,
 * whose entry 0 is the automatic entry, so the grid starts at entry 1. Changed palette fields
 * reach the buttons at the next Rebuild, which DropDownAt runs at every opening.
 */
#include "ui/toolbars/ColorPalette.h"

#include <QColorDialog>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>

#include <algorithm>

#include "controls/TDlgButtons.h"
#include "controls/WindowHelpers.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/HotKeyChords.h"
#include "ui/commands/HotKeyManager.h"
#include "ui/toolbars/ToolbarCombo.h"

namespace tessarin {

// Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is
// dropped, so a marker such as PalAutomaticColor would come out as black; test for markers before
// converting.
QColor ColorRefToQColor(uint32_t color) {
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// Alpha is left out and the top byte stays zero, so a picked colour can't collide with the marker
// values, which all have top-byte bits set.
uint32_t QColorToColorRef(const QColor& color) {
  return uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16);
}

std::optional<uint32_t> RunColorDialog(QWidget* parent, uint32_t start) {
  const QColor chosen = QColorDialog::getColor(ColorRefToQColor(start), parent);
  // A cancelled dialog returns an invalid QColor. Mapping it to nullopt keeps a cancel apart from
  // black, whose value is 0.
  if (!chosen.isValid()) return std::nullopt;
  return QColorToColorRef(chosen);
}

namespace {

QString ColorName(uint32_t color) { return QString::fromStdString(TColorManager::GetColorName(int32_t(color))); }

QFont ArialFont() {
  QFont font(QStringLiteral("Arial"));
  // A pixel size passed through ScaleUI keeps the text in step with the button cells, which are
  // scaled the same way.
  font.setPixelSize(ScaleUI(12));
  return font;
}

// The user palette without its automatic entry.
std::vector<uint32_t> UserColors() {
  // The size test also protects begin() + 1 below, which would be invalid on an empty vector. A
  // palette of {auto, A, B} yields {A, B}.
  if (!OptionsExist() || Options().Colors.ColPal.size() <= 1) return {};
  return {Options().Colors.ColPal.begin() + 1, Options().Colors.ColPal.end()};
}

// The caller must have checked OptionsExist(). The automatic entry is written back first, because
// UserColors drops entry 0 and would otherwise lose the first real colour.
void SetUserColors(const std::vector<uint32_t>& colors) {
  std::vector<uint32_t>& palette = Options().Colors.ColPal;
  palette.assign(1, ColPalAutoEntry);
  palette.insert(palette.end(), colors.begin(), colors.end());
}

void DrawSunkenFrame(QPainter& painter, const QRect& rect, const QPalette& palette) {
  painter.setPen(palette.color(QPalette::Dark));
  painter.drawLine(rect.topLeft(), rect.topRight());
  painter.drawLine(rect.topLeft(), rect.bottomLeft());
  painter.setPen(palette.color(QPalette::Light));
  painter.drawLine(rect.bottomLeft(), rect.bottomRight());
  painter.drawLine(rect.topRight(), rect.bottomRight());
}

void DrawColorSquare(QPainter& painter, const QRect& rect, uint32_t color) {
  painter.fillRect(rect, ColorRefToQColor(color));
  painter.setPen(Qt::black);
  // An outline drawn with a one-pixel pen covers one pixel more than the rectangle's width and
  // height, so it is shrunk to stay inside rect.
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

}  // namespace

// Works on numbers alone and touches no widget. With cell 21, one special button, 40 colours and
// no custom row there are 5 rows: the width is 182, the height 169, the grid runs from y 32 to
// 137, and the bottom buttons start exactly at 137.
TColorPalGeometry ComputeColorPalGeometry(int32_t cell, int32_t specials, int32_t colorCount, bool customRow,
                                          int32_t customLabelWidth, int32_t customLabelHeight) {
  const int32_t s = cell;
  const int32_t c = customRow ? 1 : 0;
  // Rounds up to whole rows of eight: 9 colours give 16 / 8 = 2 rows, and 0 colours give 7 / 8 =
  // 0.
  const int32_t rows = (colorCount + 7) / 8;
  TColorPalGeometry g;
  g.HasCustomRow = customRow;
  const int32_t width = 8 * s + 14;
  // Must agree with the positions below. The extra cell is the bottom button row, 18 is the two
  // margins of 7 plus the 4 by which that row exceeds a cell, and the custom row adds two thirds
  // of a cell for the gap around it.
  const int32_t height = s * (rows + c + 1) + specials * (s + 4) + c * (2 * s / 3) + 18;
  g.Size = QSize(width, height);
  for (int32_t i = 0; i < specials; ++i) g.SpecialButtons.emplace_back(7, 7 + i * (s + 4), 8 * s, s + 4);
  const int32_t gridTop = 7 + specials * (s + 4);
  for (int32_t k = 0; k < colorCount; ++k) g.ColorButtons.emplace_back(7 + (k % 8) * s, gridTop + (k / 8) * s, s, s);
  // The label width plus its padding is rounded up to whole cells, so the custom square lines up
  // with a grid column. With s = 21 and a label 80 wide, (80 + 14 + 20) / 21 = 5 cells, so x = 7 +
  // 105 = 112.
  if (customRow) {
    // Below the last grid row; an empty grid has no row, so the custom colour then follows the
    // special buttons directly and stays clear of the bottom buttons.
    const int32_t x = 7 + (customLabelWidth + 14 + s - 1) / s * s;
    const int32_t y = gridTop + rows * s + s / 2;
    g.ColorButtons.emplace_back(x, y, s, s);
    // Lies inside the half-cell gap above the custom square: for s = 21 the gap is 10 pixels and
    // the line starts 6 above the square.
    g.Separator = QRect(7, y - (s / 4 + 1), width - 14, 2);
    g.CustomLabel = QRect(14, y + (s - customLabelHeight) / 2, customLabelWidth, customLabelHeight);
    g.AddButton = QRect(x + s, y, s, s);
  }
  // width - 14 is 8 * s, so the half is exactly four cells and the two buttons together end flush
  // with the grid.
  const int32_t half = (width - 14) / 2;
  g.MoreButton = QRect(7, height - (s + 4) - 7, half, s + 4);
  g.CustomizeButton = QRect(7 + half, height - (s + 4) - 7, half, s + 4);
  return g;
}

TPalButton::TPalButton(TGlyph glyph, QWidget* parent) : QAbstractButton(parent), FGlyph(glyph) {
  // A click on a palette button must not move the keyboard focus onto that button.
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
}

// FDown marks the current colour and stays set, unlike Qt's isDown(), which holds during a mouse
// press. The early return spares a repaint for buttons whose state is unchanged.
void TPalButton::SetDown(bool down) {
  if (FDown == down) return;
  FDown = down;
  update();
}

void TPalButton::enterEvent(QEnterEvent* event) {
  FHot = true;
  update();
  QAbstractButton::enterEvent(event);
}

void TPalButton::leaveEvent(QEvent* event) {
  FHot = false;
  update();
  QAbstractButton::leaveEvent(event);
}

// Paints in layers: background, then the frame for a pressed or hovered button, then the glyph.
// FDown takes precedence over hovering in the choice of colours.
void TPalButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  const QRect r = rect();
  painter.fillRect(r, pal.color(QPalette::Window));
  if (FDown || isDown() || FHot) {
    // A flat speed button shows a frame only when it is pressed or under the mouse.
    painter.fillRect(r.adjusted(1, 1, -1, -1), FDown ? pal.color(QPalette::Midlight) : pal.color(QPalette::Light));
    painter.setPen(FDown ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
  }
  switch (FGlyph) {
    case TGlyph::Color: {
      const QRect face = r.adjusted(2, 2, -2, -2);
      DrawSunkenFrame(painter, face, pal);
      painter.fillRect(face.adjusted(3, 3, -2, -2), ColorRefToQColor(Tag));
      break;
    }
    case TGlyph::Special: {
      const QRect face = r.adjusted(2, 2, -2, -2);
      DrawSunkenFrame(painter, face, pal);
      // For a button 25 high the face is 21 and the square 13, which leaves 4 pixels above and
      // below. DisplayColor is used rather than Tag, since the Tag of a special button may be a
      // marker and no real colour.
      const int32_t side = face.height() - 8;
      if (DisplayColor != PalNoDisplayColor) DrawColorSquare(painter, QRect(face.left() + 5, face.top() + 4, side, side), DisplayColor);
      painter.setFont(ArialFont());
      painter.setPen(pal.color(QPalette::ButtonText));
      painter.drawText(face, Qt::AlignCenter, text());
      break;
    }
    case TGlyph::Text:
      // The faint resting outline is skipped when the stronger frame has already been drawn above.
      if (!(FDown || isDown() || FHot)) {
        painter.setPen(pal.color(QPalette::Midlight));
        painter.drawRect(r.adjusted(1, 1, -2, -2));
      }
      painter.setFont(ArialFont());
      painter.setPen(pal.color(QPalette::ButtonText));
      painter.drawText(r, Qt::AlignCenter, text());
      break;
    case TGlyph::AddArrow: {
      // A small black triangle pointing up, 7 × 9 pixels.
      const QPoint centre = r.center();
      const QPolygon triangle({QPoint(centre.x() - 4, centre.y() + 3), QPoint(centre.x() + 4, centre.y() + 3),
                               QPoint(centre.x(), centre.y() - 3)});
      painter.setPen(Qt::NoPen);
      painter.setBrush(Qt::black);
      painter.drawPolygon(triangle);
      break;
    }
  }
}

// Creates the parts that live as long as the palette. The colour, special and bottom buttons come
// from Rebuild, so MoreButton() and CustomizeButton() return nullptr until it has run once.
TColorPal::TColorPal(QWidget* owner) : QWidget(owner) {
  FSeparator = new QWidget(this);
  FSeparator->setAutoFillBackground(true);
  QPalette separatorColors = FSeparator->palette();
  separatorColors.setColor(QPalette::Window, palette().color(QPalette::Mid));
  FSeparator->setPalette(separatorColors);
  FCustomLabel = new QLabel(QStringLiteral("Custom color:"), this);
  FAddButton = new TPalButton(TPalButton::TGlyph::AddArrow, this);
  FAddButton->setToolTip(QStringLiteral("Permanently add the custom color to the color palette for later use"));
  connect(FAddButton, &QAbstractButton::clicked, this, [this] { AddCustomColor(); });
  FSeparator->hide();
  FCustomLabel->hide();
  FAddButton->hide();
}

// Returns an empty string for other commands, without a hot key manager, or when no chord is
// assigned to this colour, which the manager reports as 0.
QString TColorPal::HotKeyHint(uint32_t color) const {
  if ((Command != Cmd::Highlight && Command != Cmd::FontColor) || !HotKeyManagerExists()) return {};
  const int32_t kind = Command == Cmd::Highlight ? HotKeyItem::Highlight : HotKeyItem::FontColor;
  int32_t index = -1;
  const THotKeyChord chord = HotKeyManager().FindItemHotKey(kind, TVarCommand_Param{{}, int32_t(color)}, index);
  return chord == 0 ? QString() : QString::fromStdString(HotKeyToText(chord));
}

// Deletes at once, so button pointers taken from the accessors must not be kept across a Rebuild.
// The separator, the label and the add button are left alone and reused.
void TColorPal::FreeButtons() {
  for (TPalButton* button : FSpecialButtons) delete button;
  for (TPalButton* button : FColorButtons) delete button;
  delete FMoreButton;
  delete FCustomizeButton;
  FSpecialButtons.clear();
  FColorButtons.clear();
  FMoreButton = FCustomizeButton = nullptr;
}

// Decides on the custom row, computes the geometry, replaces the buttons and finally tells the
// host. It reads CurrentColor but doesn't change it, and it doesn't call OnChange.
void TColorPal::Rebuild() {
  std::vector<uint32_t> colors = UserColors();
  // The current colour gets a custom row when no other button stands for it. With a palette of
  // {red, blue} and green current, green appears there; a mixed colour, or the value of a special
  // button that is shown, does not.
  const bool custom = CurrentColor != PalMixedColor && std::find(colors.begin(), colors.end(), CurrentColor) == colors.end() &&
                      !(HasAutomatic && CurrentColor == AutomaticValue) && !(HasNone && CurrentColor == NoneValue);
  const int32_t specials = int32_t(HasAutomatic) + int32_t(HasNone);
  // The label must have its final size before the geometry is computed, because the position of
  // the custom square derives from its width.
  FCustomLabel->adjustSize();
  const TColorPalGeometry g = ComputeColorPalGeometry(ScaleUI(21), specials, int32_t(colors.size()), custom,
                                                      FCustomLabel->width(), FCustomLabel->height());
  setFixedSize(g.Size);
  // Added after the geometry call, which expects the count without the custom colour. It goes last
  // because the geometry also puts its rectangle last, so index k fits both lists.
  if (custom) colors.push_back(CurrentColor);
  FreeButtons();
  FCustomRow = custom;

  struct TSpecial {
    uint32_t Value, Display;
    QString Caption;
  };
  std::vector<TSpecial> specialList;
  // The order has to match g.SpecialButtons, and the tooltip code below relies on the automatic
  // button being at index 0.
  if (HasAutomatic) specialList.push_back({AutomaticValue, AutomaticDisplayColor, AutomaticCaption});
  if (HasNone) specialList.push_back({NoneValue, NoneDisplayColor, NoneCaption});
  for (size_t i = 0; i < specialList.size(); ++i) {
    auto* button = new TPalButton(TPalButton::TGlyph::Special, this);
    button->Tag = specialList[i].Value;
    button->DisplayColor = specialList[i].Display;
    button->setText(specialList[i].Caption);
    button->setGeometry(g.SpecialButtons[i]);
    if (HasAutomatic && i == 0) button->setToolTip(HotKeyHint(AutomaticValue));
    connect(button, &QAbstractButton::clicked, this, [this, button] { ColorClick(*button); });
    button->show();
    FSpecialButtons.push_back(button);
  }
  for (size_t k = 0; k < colors.size(); ++k) {
    auto* button = new TPalButton(TPalButton::TGlyph::Color, this);
    button->Tag = colors[k];
    button->setGeometry(g.ColorButtons[k]);
    const QString hotKey = HotKeyHint(colors[k]);
    button->setToolTip(hotKey.isEmpty() ? ColorName(colors[k]) : QStringLiteral("%1 (%2)").arg(ColorName(colors[k]), hotKey));
    connect(button, &QAbstractButton::clicked, this, [this, button] { ColorClick(*button); });
    // Needed because Qt leaves a child hidden when it is added to a parent that is already
    // visible, as in a Rebuild of an open palette.
    button->show();
    FColorButtons.push_back(button);
  }
  FMoreButton = new TPalButton(TPalButton::TGlyph::Text, this);
  FMoreButton->setText(QStringLiteral("More Colors..."));
  FMoreButton->setGeometry(g.MoreButton);
  connect(FMoreButton, &QAbstractButton::clicked, this, [this] { MoreColorsClick(); });
  FMoreButton->show();
  FCustomizeButton = new TPalButton(TPalButton::TGlyph::Text, this);
  FCustomizeButton->setText(QStringLiteral("Customize..."));
  FCustomizeButton->setGeometry(g.CustomizeButton);
  connect(FCustomizeButton, &QAbstractButton::clicked, this, [this] { CustomizeClick(); });
  FCustomizeButton->show();

  // Without a custom row these three rectangles are empty and the widgets are hidden just below.
  FSeparator->setGeometry(g.Separator);
  FCustomLabel->setGeometry(g.CustomLabel);
  FAddButton->setGeometry(g.AddButton);
  FSeparator->setVisible(custom);
  FCustomLabel->setVisible(custom);
  FAddButton->setVisible(custom);
  UpdateDown();
  // Called last, because the hosting form copies the size that was set above.
  if (OnRebuilt) OnRebuilt(this);
}

// Compares values, not positions: all buttons with an equal Tag go down together, and a mixed
// colour normally matches none.
void TColorPal::UpdateDown() {
  for (TPalButton* button : FSpecialButtons) button->SetDown(button->Tag == CurrentColor);
  for (TPalButton* button : FColorButtons) button->SetDown(button->Tag == CurrentColor);
}

// CurrentColor is set before OnChange because the handlers read the choice from there. Clicking
// the colour that is already current reports it again.
void TColorPal::ColorClick(TPalButton& button) {
  CurrentColor = button.Tag;
  UpdateDown();
  if (OnChange) OnChange(this);
}

// The last colour button is the custom one only while FCustomRow is set, hence the first test.
// Once the colour is in the palette, Rebuild finds it there, so the custom row disappears and the
// colour becomes a pressed grid button. OnChange stays silent, as the current colour is the same.
void TColorPal::AddCustomColor() {
  if (!FCustomRow || FColorButtons.empty() || !OptionsExist()) return;
  Options().Colors.ColPal.push_back(FColorButtons.back()->Tag);
  Rebuild();
  if (OnPaletteChanged) OnPaletteChanged(this);
}

namespace {

// The drop-down is hidden while a dialog runs: the dialog belongs to the window below it.
QWidget* DialogParent(QWidget& pal) {
  QWidget* form = pal.window();
  // A form without a parent serves as the dialog's parent itself.
  return form->parentWidget() ? form->parentWidget()->window() : form;
}

}  // namespace

// Both dialogs close the drop-down first: a drop-down left open under a modal dialog would
// hold the mouse and the keyboard that the dialog needs.
void TColorPal::MoreColorsClick() {
  const uint32_t start = OptionsExist() ? uint32_t(Options().Colors.MoreCols) : 0;
  if (OnCloseRequest) OnCloseRequest(this);
  const std::optional<uint32_t> chosen = PickColor ? PickColor(DialogParent(*this), start) : std::nullopt;
  // After a cancel the colour and the remembered start value stay as they were, but the drop-down
  // remains closed.
  if (!chosen) return;
  // Remembered as the start colour for the next time; the mask keeps the three colour bytes.
  if (OptionsExist()) Options().Colors.MoreCols = int32_t(*chosen & 0xFFFFFF);
  CurrentColor = *chosen;
  // Runs before OnChange so that a colour outside the palette already has its custom button when
  // the handler is called.
  Rebuild();
  if (OnChange) OnChange(this);
}

// The rebuild and the notification follow whether the dialog was accepted or cancelled. If an edit
// removed the current colour from the palette, Rebuild moves it to the custom row.
void TColorPal::CustomizeClick() {
  if (OnCloseRequest) OnCloseRequest(this);
  ExecuteEditColPalDialog(DialogParent(*this));
  Rebuild();
  if (OnPaletteChanged) OnPaletteChanged(this);
}

namespace {

// Keys reach the drop-down only while it has the keyboard; Escape closes it without a change.
class TPalKeys final : public QObject {
public:
  using QObject::QObject;

protected:
  // Returning true consumes Escape; other events return false and go on to the form. The filter's
  // parent is the form it hides.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    if (auto* form = qobject_cast<QWidget*>(parent())) form->hide();
    return true;
  }
};

}  // namespace

TColorPalForm::TColorPalForm(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint),
      FPal(new TColorPal(this)) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  installEventFilter(new TPalKeys(this));
  // The form has no size of its own and follows the palette after each rebuild.
  FPal->OnRebuilt = [this](QObject*) { setFixedSize(FPal->size()); };
  // Focus goes to the owner control if there is one, else to the active document through the hook,
  // else to the main window. OwnerControl is a QPointer, so a destroyed owner reads as null and
  // the next choice applies.
  FPal->OnCloseRequest = [this](QObject*) {
    hide();
    if (OwnerControl) {
      OwnerControl->setFocus();
    } else if (ToolbarComboHooks().FocusActiveDocWindow) {
      ToolbarComboHooks().FocusActiveDocWindow();
    } else if (QWidget* main = MainForm()) {
      main->activateWindow();
    }
  };
}

void TColorPalForm::DropDownAt(const QPoint& topLeft) {
  // Comes first because the clamping below uses width() and height(), which depend on the number
  // of colours and the custom row.
  FPal->Rebuild();
  const TRect screen = ScreenArea();
  QPoint at = topLeft;
  // On a screen from 0 to 1920 a form 182 wide asked for at x = 1800 moves to 1738. The outer max
  // lets the left and top edges win if the form is larger than the screen. An empty screen area
  // skips the clamping.
  if (screen.Right > screen.Left) {
    at.setX(std::max(screen.Left, std::min(at.x(), screen.Right - width())));
    at.setY(std::max(screen.Top, std::min(at.y(), screen.Bottom - height())));
  }
  move(at);
  const auto& showing = ToolbarComboHooks().ToolWindowShowing;
  if (showing) showing(true);
  // The hook is told true before the window shows and false after it is raised; keep the two calls
  // paired around both steps.
  show();
  raise();
  if (showing) showing(false);
}

// Runs however the form was closed, so OnHidden covers a choice, Escape and a click outside alike.
void TColorPalForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (OnHidden) OnHidden();
}

// Copies the fields without rebuilding; DropDownAt does that afterwards. A field added to
// TColorPalSetup must be copied here too, or the shared toolbar form would keep the value from its
// previous opening.
void ApplyColorPalSetup(TColorPal& pal, const TColorPalSetup& setup) {
  pal.AutomaticValue = setup.AutomaticValue;
  pal.NoneValue = setup.NoneValue;
  pal.AutomaticDisplayColor = setup.AutomaticDisplayColor;
  pal.NoneDisplayColor = setup.NoneDisplayColor;
  pal.AutomaticCaption = setup.AutomaticCaption;
  pal.NoneCaption = setup.NoneCaption;
  pal.HasAutomatic = setup.HasAutomatic;
  pal.HasNone = setup.HasNone;
  pal.CurrentColor = setup.CurrentColor;
  pal.Command = setup.Command;
}

TColorPalForm& ShowToolbarColorPalette(QWidget* owner, const QRect& buttonScreenRect, const TColorPalSetup& setup,
                                       std::function<void(uint32_t color)> onChosen) {
  static QPointer<TColorPalForm> form;
  // The QPointer turns null when the owner destroys the form, and a new one is then made. A call
  // with a different owner replaces the form.
  if (!form || form->parentWidget() != owner) {
    delete form.data();
    form = new TColorPalForm(owner);
  }
  ApplyColorPalSetup(form->Pal(), setup);
  TColorPalForm* shown = form.data();
  // Replaced at every opening, so a choice reaches the button that opened the palette now and not
  // an earlier one.
  form->Pal().OnChange = [shown, onChosen = std::move(onChosen)](QObject*) {
    shown->hide();
    if (onChosen) onChosen(shown->Pal().CurrentColor);
  };
  // QRect's bottom is its last row inside: a button at y 100 with height 24 has bottom 123, so
  // adding 1 starts the form at 124, directly below.
  form->DropDownAt(buttonScreenRect.bottomLeft() + QPoint(0, 1));
  return *form;
}

TColorPalComboBox::TColorPalComboBox(QWidget* owner) : QComboBox(owner), FForm(new TColorPalForm(this)) {
  // This is the combo box's parent, not the combo box; with no parent the form falls back to its
  // other focus targets.
  FForm->OwnerControl = owner;
  FForm->Pal().OnChange = [this](QObject*) {
    FForm->hide();
    if (OnChange) OnChange(this);
  };
  FForm->OnHidden = [this] { update(); };
}

// Sets the colour without calling OnChange. The palette's buttons catch up at the next opening.
void TColorPalComboBox::SetColor(uint32_t color) {
  Pal().CurrentColor = color;
  update();
}

void TColorPalComboBox::showPopup() {
  // The palette drops down in place of the list.
  FForm->DropDownAt(mapToGlobal(QPoint(0, height())));
  update();
}

void TColorPalComboBox::hidePopup() { FForm->hide(); }

// Unlike hidePopup, this also reports the current colour through OnChange, even if the user picked
// nothing.
void TColorPalComboBox::CloseUp() {
  FForm->hide();
  if (OnChange) OnChange(this);
}

// A mixed colour leaves the field blank, a special value shows a small square with its caption,
// and an ordinary colour fills the field.
void TColorPalComboBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, this);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  const TColorPal& pal = Pal();
  const uint32_t color = pal.CurrentColor;
  if (color != PalMixedColor) {
    const int32_t side = field.height() - 2;
    // If both special values are equal and both are offered, the automatic one decides the square
    // and the caption.
    const bool automatic = pal.HasAutomatic && color == pal.AutomaticValue;
    const bool none = pal.HasNone && color == pal.NoneValue;
    if (automatic || none) {
      const uint32_t display = automatic ? pal.AutomaticDisplayColor : pal.NoneDisplayColor;
      // Its space is reserved even when no square is drawn, so captions start at the same x either
      // way.
      QRect square(field.left() + 1, field.top() + 1, side, side);
      if (display != PalNoDisplayColor) {
        painter.fillRect(square, ColorRefToQColor(display));
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(square.adjusted(0, 0, -1, -1));
      }
      painter.setPen(palette().color(QPalette::WindowText));
      painter.drawText(QRect(square.right() + 8, field.top(), field.right() - square.right() - 8, field.height()),
                       Qt::AlignVCenter | Qt::AlignLeft, automatic ? pal.AutomaticCaption : pal.NoneCaption);
    } else {
      // An ordinary colour fills the whole field.
      const QRect square(field.left() + 1, field.top() + 1, field.width() - 3, side);
      painter.fillRect(square, ColorRefToQColor(color));
      painter.setPen(palette().color(QPalette::Dark));
      painter.drawRect(square.adjusted(0, 0, -1, -1));
    }
  }
  // The open drop-down counts as focus for the frame; the OnHidden handler repaints the box so the
  // frame can go away afterwards.
  if (hasFocus() || FForm->isVisible()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = field;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

namespace {

constexpr int32_t ListItemHeight = 18;

// The colour square and the name of an item of the editor's list.
class TColorItemDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), ScaleUI(ListItemHeight));
  }
  // The base class doesn't paint here, so the selection background and text colours have to be
  // handled in full.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    uint32_t color = index.data(Qt::UserRole).toUInt();
    // The automatic marker is shown as the active palette's automatic text colour. Without a
    // colour manager the marker itself is converted, which gives black.
    if (color == PalAutomaticColor && ColorManagerExists())
      color = uint32_t(ColorManager().ActivePalette().Color(TColorItem::AutoText));
    const int32_t side = option.rect.height() - 2;
    const QRect square(option.rect.left() + 1, option.rect.top() + 1, side, side);
    DrawColorSquare(*painter, square, color);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRect(square.right() + 8, option.rect.top(), option.rect.right() - square.right() - 8, option.rect.height()),
                      Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
  }
};

// The buttons share one column and differ in y. Before scaling, 206 + 100 + 8 equals the form's
// width of 314.
QPushButton* MakeButton(QWidget* form, const QString& caption, int32_t y) {
  auto* button = new QPushButton(caption, form);
  button->setGeometry(ScaleUI(206), ScaleUI(y), ScaleUI(100), ScaleUI(25));
  return button;
}

}  // namespace

TEditColPalFrm::TEditColPalFrm(const std::vector<uint32_t>& colors, QWidget* parent) : TStdDlgForm(ScaleUI(314), ScaleUI(300), parent) {
  setObjectName(QStringLiteral("EditColPalFrm"));
  setWindowTitle(QStringLiteral("Customize Colors"));
  LstBx = new QListWidget(this);
  LstBx->setGeometry(ScaleUI(8), ScaleUI(8), ScaleUI(190), ScaleUI(250));
  LstBx->setItemDelegate(new TColorItemDelegate(LstBx));
  NewBtn = MakeButton(this, QStringLiteral("&New..."), 8);
  EditBtn = MakeButton(this, QStringLiteral("C&hange..."), 38);
  DelBtn = MakeButton(this, QStringLiteral("&Delete"), 68);
  UpBtn = MakeButton(this, QString(QChar(0x2191)), 108);
  DownBtn = MakeButton(this, QString(QChar(0x2193)), 138);
  RestoreBtn = MakeButton(this, QStringLiteral("&Restore Default"), 178);
  for (const uint32_t color : colors) AddItem(color);
  // The row signal is connected further down, so this first selection depends on Select calling
  // UpdateButtons itself.
  Select(LstBx->count() > 0 ? 0 : -1);
  connect(NewBtn, &QPushButton::clicked, this, [this] { NewBtnClick(); });
  connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
  connect(LstBx, &QListWidget::itemDoubleClicked, this, [this] { EditBtnClick(); });
  connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
  connect(UpBtn, &QPushButton::clicked, this, [this] { UpBtnClick(); });
  connect(DownBtn, &QPushButton::clicked, this, [this] { DownBtnClick(); });
  connect(RestoreBtn, &QPushButton::clicked, this, [this] { RestoreBtnClick(); });
  connect(LstBx, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
}

// Passing the list to the constructor appends the item and gives the list ownership. The value
// under UserRole is what Colors() reads back; the text is just its name.
void TEditColPalFrm::AddItem(uint32_t color) {
  auto* item = new QListWidgetItem(ColorName(color), LstBx);
  item->setData(Qt::UserRole, color);
}

void TEditColPalFrm::Select(int32_t index) {
  LstBx->setCurrentRow(index);
  if (index < 0) LstBx->clearSelection();
  // Called explicitly because currentRowChanged stays silent when the row number is unchanged,
  // although the item count may have changed.
  UpdateButtons();
}

std::vector<uint32_t> TEditColPalFrm::Colors() const {
  std::vector<uint32_t> colors;
  for (int32_t i = 0; i < LstBx->count(); ++i) colors.push_back(LstBx->item(i)->data(Qt::UserRole).toUInt());
  return colors;
}

int32_t TEditColPalFrm::Selected() const { return LstBx->currentRow(); }

void TEditColPalFrm::NewBtnClick() {
  const std::optional<uint32_t> chosen = PickColor ? PickColor(this, 0) : std::nullopt;
  if (!chosen) return;
  const std::vector<uint32_t> colors = Colors();
  const auto found = std::find(colors.begin(), colors.end(), *chosen);
  // A colour already in the list is selected instead of being added a second time.
  if (found != colors.end()) {
    Select(int32_t(found - colors.begin()));
    return;
  }
  AddItem(*chosen);
  Select(LstBx->count() - 1);
}

void TEditColPalFrm::EditBtnClick() {
  const int32_t index = Selected();
  if (index < 0) return;
  QListWidgetItem* item = LstBx->item(index);
  const std::optional<uint32_t> chosen = PickColor ? PickColor(this, item->data(Qt::UserRole).toUInt()) : std::nullopt;
  if (!chosen) return;
  // Value and name are stored separately and must be changed together; the item keeps its place in
  // the list.
  item->setData(Qt::UserRole, *chosen);
  item->setText(ColorName(*chosen));
  UpdateButtons();
}

void TEditColPalFrm::DelBtnClick() {
  const int32_t index = Selected();
  if (index < 0) return;
  // takeItem hands ownership to the caller, hence the delete. The count below is already the
  // reduced one: deleting row 2 of 3 selects row 1, deleting row 0 selects the item that moved up,
  // and deleting the last remaining item selects none.
  delete LstBx->takeItem(index);
  Select(LstBx->count() == 0 ? -1 : std::min(index, LstBx->count() - 1));
}

void TEditColPalFrm::UpBtnClick() {
  const int32_t index = Selected();
  if (index <= 0) return;
  LstBx->insertItem(index - 1, LstBx->takeItem(index));
  Select(index - 1);
}

void TEditColPalFrm::DownBtnClick() {
  const int32_t index = Selected();
  if (index < 0 || index >= LstBx->count() - 1) return;
  // The item is taken out before the insertion, so the item below has already moved up. Moving A
  // in {A, B, C} leaves {B, C}, and inserting at 1 gives {B, A, C}.
  LstBx->insertItem(index + 1, LstBx->takeItem(index));
  Select(index + 1);
}

// Replaces the list alone; the options keep the old palette until the dialog is accepted.
void TEditColPalFrm::RestoreBtnClick() {
  LstBx->clear();
  for (const uint32_t color : DefaultPaletteColors()) AddItem(color);
  Select(0);
}

// Must run after any change of row or count. With three items, row 0 allows only Down, row 2 only
// Up, and row 1 both.
void TEditColPalFrm::UpdateButtons() {
  const bool items = LstBx->count() > 0;
  const int32_t index = Selected();
  EditBtn->setEnabled(items);
  DelBtn->setEnabled(items);
  UpBtn->setEnabled(items && index > 0);
  DownBtn->setEnabled(items && index >= 0 && index < LstBx->count() - 1);
}

// The dialog works on a copy of the colours, so any result other than 1 leaves the palette
// untouched. OptionsExist() is tested before SetUserColors, which accesses the options without a
// check.
bool ExecuteEditColPalDialog(QWidget* parent) {
  TEditColPalFrm form(UserColors(), parent);
  if (form.exec() != 1 || !OptionsExist()) return false;
  SetUserColors(form.Colors());
  return true;
}

}  // namespace tessarin
