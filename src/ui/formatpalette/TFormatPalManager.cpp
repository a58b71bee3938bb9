/*
 * Shows the palette's items as painted samples and carries out the user's actions on them. The
 * list rows hold no data: the delegate paints row n from palette item n, so an edit needs only a
 * repaint and new rows are made only when the item count changes. FSelected is the row the
 * commands act on. Adding, deleting, moving and restoring change the palette first, then
 * FSelected, then call RefreshList, which clamps the row and sets the controls. The active
 * document, questions to the user and the brush mode are reached through hooks that may be left
 * unset.
 */
#include "ui/formatpalette/TFormatPalManager.h"

#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <utility>

#include "document/editing/FormatBrush.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TSection.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/UndefValue.h"
#include "foundation/Utf8.h"
#include "ui/commands/HotKeyChords.h"
#include "ui/dialogs/common/InputString.h"
#include "ui/dialogs/customize/HotKeysDialogs.h"
#include "ui/dialogs/format/FontFormatForm.h"
#include "ui/dialogs/format/FontFormatRules.h"
#include "ui/dialogs/format/ParFormatForm.h"
#include "ui/formatpalette/TFormatPalette.h"

namespace tessarin {

namespace {

constexpr int32_t FontHelp = 9100;
constexpr int32_t ParagraphHelp = 10100;

}  // namespace

// Paints each item's name as a sample of its character format inside a framed cell; the
// highlighted row gets a blue frame. In Format Brush mode no row shows as highlighted: the row
// the brush carries is marked instead.
class TPaletteDelegate final : public QStyledItemDelegate {
public:
  TPaletteDelegate(TFormatPalManager& page, QObject* parent) : QStyledItemDelegate(parent), FPage(page) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Asked before FormatPalette(), which would create the palette anew if it had been freed while
    // the list can still be painted.
    if (!FormatPaletteExists()) return;
    const int32_t row = index.row();
    TFormatPalette& palette = FormatPalette();
    // The rows follow the item count only at RefreshList, so a paint in between may ask for a row
    // whose item is gone.
    if (row < 0 || row >= palette.ItemCount()) return;
    const bool brush = FPage.BrushOn();
    const bool mark = brush && FPage.FHooks.IsBrushItem && FPage.FHooks.IsBrushItem(row);
    PaintPaletteItem(*painter, option.rect, palette.Item(row), !brush && (option.state & QStyle::State_Selected) != 0,
                     mark);
  }
  // The height is the same for each row, as the list's uniform item sizes require.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(100, ScaleUI(28)); }

private:
  TFormatPalManager& FPage;
};

namespace {

// The font an item's sample is written in.
QFont PaletteSampleFont(const TPaletteSample& sample, QFont font) {
  if (!sample.FontName.empty()) font.setFamily(QString::fromStdString(sample.FontName));
  // Half-points become pixels at 96 per inch: 22 (11 points) gives 22 * 96 / 144 = 14 after
  // truncation. A value of 8 gives 5 and is raised to 6.
  font.setPixelSize(std::max(6, sample.HalfPoints * 96 / 144));
  font.setBold(sample.Bold);
  font.setItalic(sample.Italic);
  font.setUnderline(sample.Underline);
  font.setStrikeOut(sample.Strike);
  // Twentieths of a point at 96 pixels per inch: 15 widens each gap by one pixel, and a negative
  // value draws the letters closer.
  if (sample.Expand != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, sample.Expand * 96.0 / 1440.0);
  return font;
}

constexpr int32_t SampleLeft = 10;
constexpr int32_t SampleRight = 4;

}  // namespace

// Paints from back to front: white cell, offset copy for the effects, the name, the frame, the
// brush mark. The painter is the caller's, so its font and pen are put back at the end.
void PaintPaletteItem(QPainter& painter, const QRect& r, const TStyle& item, bool highlighted, bool brushMark) {
  const TPaletteSample sample = PaletteSample(item);
  painter.save();
  painter.fillRect(r.adjusted(2, 2, -2, -2), Qt::white);
  painter.setFont(PaletteSampleFont(sample, painter.font()));
  // The low byte is red, so 0x0000FF paints pure red; a negative colour means automatic and is
  // painted black.
  const QColor ink = sample.Color >= 0 ? QColor(sample.Color & 0xFF, (sample.Color >> 8) & 0xFF, (sample.Color >> 16) & 0xFF)
                                       : QColor(Qt::black);
  const QRect text = r.adjusted(SampleLeft, 0, -SampleRight, 0);
  const QString name = QString::fromStdString(item.Name);
  // The copy goes down first so that the name covers it. Engraving puts a white copy one pixel up
  // and left; shadow and embossing put a gray one down and right. Engraving wins when several are
  // set.
  if (sample.Shadow || sample.Emboss || sample.Engrave) {
    painter.setPen(sample.Engrave ? QColor(Qt::white) : QColor(Qt::gray));
    painter.drawText(text.translated(sample.Engrave ? -1 : 1, sample.Engrave ? -1 : 1), Qt::AlignVCenter, name);
  }
  // Outline, embossing and engraving replace the item's own colour by dark gray; a shadow alone
  // keeps it.
  painter.setPen(sample.Outline || sample.Emboss || sample.Engrave ? QColor(Qt::darkGray) : ink);
  painter.drawText(text, Qt::AlignVCenter, name);
  painter.setPen(highlighted ? QColor(0, 0, 255) : QColor(0xE0, 0xE0, 0xE0));
  // With a one-pixel pen drawRect reaches one pixel beyond the rectangle's width and height, hence
  // -2 against 1: the frame lies one pixel inside the cell on all four sides.
  painter.drawRect(r.adjusted(1, 1, -2, -2));
  if (brushMark) {
    painter.setPen(QColor(255, 0, 0));
    // Insets 0, 1 and 2 join into a border three pixels thick. The middle one covers the frame
    // drawn just above, so the mark wins over the highlight.
    for (int32_t inset = 0; inset <= 2; ++inset) painter.drawRect(r.adjusted(inset, inset, -1 - inset, -1 - inset));
  }
  painter.restore();
}

// Measures with the same font and side margins that PaintPaletteItem uses, so the two must change
// together. A name 50 pixels wide needs 10 + 50 + 4 + 2 = 66. The base font's size does not
// matter, as the sample sets its own.
int32_t PaletteItemWidth(const TStyle& item, const QFont& base) {
  const QFontMetrics metrics(PaletteSampleFont(PaletteSample(item), base));
  return SampleLeft + metrics.horizontalAdvance(QString::fromStdString(item.Name)) + SampleRight + 2;
}

bool ApplyPaletteItem(TDoc& doc, int32_t item) {
  TFormatPalette& palette = FormatPalette();
  if (item < 0 || item >= palette.ItemCount()) return false;
  const TStyle& style = palette.Item(item);
  TFormatBrush carried;
  carried.CharFormat = style.CharFormat;
  carried.ParFormat = style.ParFormat;
  // An item carries formats as the paragraph format clipboard does: never a style, an outline
  // level, a list or a table of the palette's own document.
  for (const int32_t index : {ParValue::Style, ParValue::OutlineLevel, ParValue::AutoList, ParValue::ListLevel,
                              ParValue::Table})
    carried.ParFormat[index] = UndefValue;
  // Tested after the five values were unset, so an item that set nothing else counts as empty too
  // and no operation is run.
  if (IsCharFormatUnset(carried.CharFormat) && IsParFormatUnset(carried.ParFormat)) return false;
  // Applied as the brush applies, in one operation; the brush the user may hold is given back.
  TFormatBrush& brush = FormatBrush();
  // The operation gets no argument and takes its formats from the shared brush, so the item's
  // formats are lent to it for the length of the call.
  TFormatBrush held = std::exchange(brush, std::move(carried));
  try {
    doc.PerformOperation(otApplyFormatBrush, {});
  } catch (...) {
    // Without this a failed operation would leave the palette item's formats in the user's brush.
    brush = std::move(held);
    throw;
  }
  brush = std::move(held);
  return true;
}

TFormatPalManager::TFormatPalManager(QWidget* parent, TFormatPalHooks hooks) : QWidget(parent), FHooks(std::move(hooks)) {
  setObjectName("FormatPalettePage");
  Caption = new QLabel(QStringLiteral("Formats:"), this);
  QFont bold = Caption->font();
  bold.setBold(true);
  Caption->setFont(bold);
  List = new QListWidget(this);
  List->setObjectName("PaletteList");
  List->setItemDelegate(new TPaletteDelegate(*this, List));
  List->setUniformItemSizes(true);
  List->viewport()->installEventFilter(this);
  Descriptions = new QCheckBox(QStringLiteral("Popup descriptions"), this);
  UpButton = new QToolButton(this);
  UpButton->setArrowType(Qt::UpArrow);
  UpButton->setToolTip(QStringLiteral("Move highlighted format up"));
  DownButton = new QToolButton(this);
  DownButton->setArrowType(Qt::DownArrow);
  DownButton->setToolTip(QStringLiteral("Move highlighted format down"));
  connect(UpButton, &QToolButton::clicked, this, [this] { MoveItem(-1); });
  connect(DownButton, &QToolButton::clicked, this, [this] { MoveItem(1); });
  // Rows below zero are skipped so that FSelected outlives a cleared list. RefreshList sets the
  // current row itself, and FFilling keeps that from being taken for the user's choice and from
  // asking for another refresh.
  connect(List, &QListWidget::currentRowChanged, this, [this](int row) {
    if (FFilling || row < 0) return;
    FSelected = row;
    UpButton->setEnabled(FSelected > 0);
    DownButton->setEnabled(FSelected < List->count() - 1);
    if (FHooks.RequestRefresh) FHooks.RequestRefresh();
  });
  connect(List, &QListWidget::itemClicked, this, [this] { ItemClick(); });
  connect(List, &QListWidget::itemDoubleClicked, this, [this] { ItemDoubleClick(); });
  connect(Descriptions, &QCheckBox::toggled, this, [this](bool on) {
    // RefreshList sets the check box from the options, which also fires this signal; only a change
    // by the user may write the flag back.
    if (FFilling || !OptionsExist()) return;
    uint32_t& flags = Options().Internal.Flags;
    flags = on ? flags | PalettePopupDescriptions : flags & ~PalettePopupDescriptions;
  });
  FormatPalette();
  RefreshList();
}

// In Format Brush mode a click loads the row into the brush.
void TFormatPalManager::ItemClick() {
  // The press has already made the clicked row current and so set FSelected; the count check
  // covers a palette that shrank since the last refresh.
  if (!BrushOn() || List->currentRow() < 0 || FSelected >= FormatPalette().ItemCount()) return;
  if (FHooks.LoadIntoBrush) FHooks.LoadIntoBrush(FSelected);
  // Repainted so that the red mark moves to the row the brush now carries.
  List->viewport()->update();
}

// Applies the row to a selection, else switches the brush on with it; the brush already on
// took the row at the first click.
void TFormatPalManager::ItemDoubleClick() {
  const bool row = List->currentRow() >= 0 && FSelected < FormatPalette().ItemCount();
  // Returns before the focus call as well, so the keyboard focus stays where it is while the brush
  // is on.
  if (row && BrushOn()) return;
  TDoc* doc = FHooks.ActiveDoc ? FHooks.ActiveDoc() : nullptr;
  if (row) {
    // Apply is chosen only with a document that has a selection, so the dereference in the
    // fallback below is never of null. The Brush command has no fallback: without the
    // ExecuteCommand hook it does nothing.
    const int32_t command = doc && HasSelection(*doc) ? PaletteCmd::Apply : PaletteCmd::Brush;
    if (FHooks.ExecuteCommand) FHooks.ExecuteCommand(command);
    else if (command == PaletteCmd::Apply) ApplyItem(*doc, FSelected);
  }
  if (FHooks.FocusDocument) FHooks.FocusDocument();
}

QWidget* TFormatPalManager::DialogParent() const { return FHooks.DialogParent ? FHooks.DialogParent() : window(); }

void TFormatPalManager::SetSelected(int32_t row) {
  // Only the lower bound is held here; RefreshList cuts a row that is too large down to the last
  // item.
  FSelected = std::max(0, row);
  RefreshList();
}

void TFormatPalManager::RefreshList() {
  TFormatPalette& palette = FormatPalette();
  // Held until the end because clearing the list, setting the current row and setting the check
  // box all emit signals whose handlers would change FSelected or the options.
  FFilling = true;
  const int32_t count = palette.ItemCount();
  if (List->count() != count) {
    List->clear();
    for (int32_t i = 0; i < count; ++i) new QListWidgetItem(List);
  }
  // With 22 items a selection of 25 becomes 21; with none it becomes 0, so FSelected alone does
  // not prove that an item exists.
  FSelected = std::clamp(FSelected, 0, std::max(0, count - 1));
  if (count > 0) List->setCurrentRow(FSelected);
  List->viewport()->update();
  Descriptions->setChecked(OptionsExist() && (Options().Internal.Flags & PalettePopupDescriptions) != 0);
  // Set here as well as in the row handler, which returns early during a refresh.
  UpButton->setEnabled(count > 0 && FSelected > 0);
  DownButton->setEnabled(count > 0 && FSelected < count - 1);
  FFilling = false;
}

int32_t TFormatPalManager::AddFormat(const TCharFormat* format) {
  FSelected = FormatPalette().AddFormat(format);
  RefreshList();
  return FSelected;
}

// Edits the highlighted item through one dialog. False means that no item was there, the command
// is not one of the four edits, or the dialog was not accepted; the palette is then not marked as
// changed.
bool TFormatPalManager::EditItem(int32_t command) {
  TFormatPalette& palette = FormatPalette();
  if (FSelected < 0 || FSelected >= palette.ItemCount()) return false;
  TStyle& item = palette.Item(FSelected);
  bool done = false;
  switch (command) {
    case PaletteCmd::EditFont: {
      // The dialog works on a copy, so cancelling leaves the item as it was.
      TCharFormat format = item.CharFormat;
      done = ExecuteFontFormatDialog(format, FontDlgFlag::Mixed, FontHelp, DialogParent());
      if (done) item.CharFormat = format;
      break;
    }
    case PaletteCmd::EditParagraph: {
      TParFormat format = item.ParFormat;
      TDoc& doc = palette.Doc();
      // The paragraph dialog needs a page; the palette document's last section lends its own, and
      // a document without sections gets default values.
      const TPageParams page = doc.SectionCount() > 0 ? doc.Section(doc.SectionCount() - 1).PageParams : TPageParams{};
      done = ExecuteParFormatDialog(format, page, ParDlgFlag::Mixed, ParagraphHelp, DialogParent());
      if (done) item.ParFormat = format;
      break;
    }
    case PaletteCmd::EditName: {
      std::u16string name = Utf8ToWide(item.Name);
      const int32_t selected = FSelected;
      const auto validate = [this, &palette, selected](const std::u16string& text) {
        // The item's own index is passed so that keeping its present name is not refused as a
        // duplicate.
        const std::u16string error = palette.ValidateName(WideToUtf8(text), selected);
        if (!error.empty() && FHooks.Inform) FHooks.Inform(error);
        return error.empty();
      };
      done = InputString(name, u"Format Name", validate, DialogParent());
      if (done) palette.Rename(FSelected, WideToUtf8(name));
      break;
    }
    case PaletteCmd::EditHotKey: {
      THotKeyChord chord = THotKeyChord(item.HotKey);
      done = AskHotKey(chord, "Format Palette item (" + item.Name + ")", false, DialogParent());
      if (done) item.HotKey = int32_t(chord);
      break;
    }
    default: break;
  }
  if (!done) return false;
  // Needed because the font, paragraph and hot key edits write straight into the item, which the
  // palette cannot notice; an unmarked palette would be saved as the default one.
  palette.MarkChanged();
  List->viewport()->update();
  return true;
}

bool TFormatPalManager::DeleteItem() {
  TFormatPalette& palette = FormatPalette();
  if (FSelected < 0 || FSelected >= palette.ItemCount()) return false;
  // Without a Confirm hook the item is deleted unasked.
  if (FHooks.Confirm && !FHooks.Confirm(u"Are you sure that you want to delete the highlighted format?")) return false;
  palette.DeleteItem(FSelected);
  // The highlight stays on the same row and so passes to the next item; deleting row 21 of 22
  // moves it to row 20.
  if (FSelected >= palette.ItemCount()) FSelected = std::max(0, palette.ItemCount() - 1);
  RefreshList();
  return true;
}

bool TFormatPalManager::RestoreDefaults() {
  if (FHooks.Confirm && !FHooks.Confirm(u"Are you sure that you want to restore the default Format Palette?"))
    return false;
  // Replaces the whole palette document, so no reference got from Item() may be kept across this
  // call.
  FormatPalette().LoadDefaults();
  FSelected = 0;
  RefreshList();
  return true;
}

bool TFormatPalManager::MoveItem(int32_t delta) {
  if (!FormatPalette().MoveItem(FSelected, delta)) return false;
  // The highlight travels with the moved item, so repeated clicks carry the same item further.
  FSelected += delta;
  RefreshList();
  // Asked for here because the row handler, which otherwise does so, is silenced while RefreshList
  // runs.
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
  List->setFocus();
  return true;
}

bool TFormatPalManager::ApplyItem(TDoc& doc, int32_t item) {
  const bool applied = ApplyPaletteItem(doc, item);
  // The focus goes to the document even when the item had nothing to apply.
  if (FHooks.FocusDocument) FHooks.FocusDocument();
  return applied;
}

std::u16string TFormatPalManager::ItemHint(int32_t row) const {
  if (!OptionsExist() || !(Options().Internal.Flags & PalettePopupDescriptions)) return {};
  TFormatPalette& palette = FormatPalette();
  if (row < 0 || row >= palette.ItemCount()) return {};
  const TStyle& item = palette.Item(row);
  // The hint names the hot key behind the description, on the same line.
  TStyle described(nullptr, item);
  // Cleared on the copy only, so that the description leaves the key out; the item's own key is
  // added at the end. An item with an empty description gets no hint, even if it has a key.
  described.HotKey = 0;
  std::u16string text = Utf8ToWide(described.GetDescription(false));
  if (text.empty()) return text;
  // Upper case can be longer than the letter it came from (ß becomes SS); only its first unit is
  // kept, so the text's length does not change.
  text[0] = QString(QChar(text[0])).toUpper().at(0).unicode();
  if (item.HotKey != 0) text += u" (" + Utf8ToWide(HotKeyToText(THotKeyChord(item.HotKey))) + u")";
  return text;
}

bool TFormatPalManager::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // The event's position is relative to the page, while indexAt expects viewport coordinates. A
    // point over no item yields row -1, for which the hint is empty and an older one is hidden.
    const QPoint inList = List->viewport()->mapFrom(this, help->pos());
    const int32_t row = List->indexAt(inList).row();
    const std::u16string hint = ItemHint(row);
    if (hint.empty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), QString::fromStdU16String(hint), this);
    return true;
  }
  return QWidget::event(event);
}

void TFormatPalManager::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

// Places the list between the caption and a bottom strip. Unscaled, a page 300 high and 200 wide
// ends the list at 300 - 4 - 22 - 4 = 270, with the down button at x = 176 and the up button at x
// = 150. A page too small for the list gives it size zero, not a negative one.
void TFormatPalManager::Layout() {
  const int32_t w = width();
  const int32_t h = height();
  const int32_t button = ScaleUI(22);
  Caption->move(ScaleUI(2), 0);
  Caption->adjustSize();
  const int32_t top = std::max(Caption->height(), ScaleUI(21));
  const int32_t listBottom = h - 4 - button - 4;
  List->setGeometry(ScaleUI(2), top, std::max(0, w - ScaleUI(4)), std::max(0, listBottom - top));
  Descriptions->adjustSize();
  Descriptions->move(ScaleUI(2), listBottom + 6);
  // Centres the buttons on the check box, whose height is known only after adjustSize.
  const int32_t buttonTop = listBottom + 6 + (Descriptions->height() - button) / 2;
  DownButton->setGeometry(w - 2 - button, buttonTop, button, button);
  // Measured from the down button, which must therefore be placed first.
  UpButton->setGeometry(DownButton->x() - 4 - button, buttonTop, button, button);
}

}  // namespace tessarin
