/*
 * Carries out what the user picks or types in the toolbar's combo boxes and paints the preview
 * beside a highlighted item. ComboBoxChoose switches on the box's Tag, reads the entry, runs the
 * matching command and then hands the focus back through GHooks. For previews, AttachComboItemHint
 * ties a hint window to a THintPainter, which builds a sample of the style, font or size, keeps
 * its image in a one-entry cache and lets the window grow to fit. The command, font, colour and
 * option managers are tested for existence before use, so the code also runs without them.
 */
#include "ui/toolbars/ToolbarCombo.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "controls/MessageBoxes.h"
#include "controls/TAdvComboBox.h"
#include "controls/ValidationNumbers.h"
#include "controls/WindowHelpers.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/editing/ListNumbering.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "foundation/UndefValue.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TColorManager.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "foundation/Units.h"
#include "foundation/StyleNames.h"
#include "ui/commands/HotKeyChords.h"
#include "ui/commands/HotKeyManager.h"
#include "ui/commands/ParameterCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/format/FontPreviewDocument.h"
#include "ui/toolbars/BarCombo.h"
#include "ui/toolbars/BarMetrics.h"
#include "ui/toolbars/ColorPalette.h"

namespace tessarin {

const char16_t* const InvalidNumberText = u"The specified number is invalid.";
const char16_t* const NumberRangeText = u"The number must be between %s and %s.";

namespace {

// Shared by all the boxes. Each hook may be empty and is tested before it is called; without
// StyleListStale the style list counts as up to date.
TToolbarComboHooks GHooks;

constexpr int32_t MinZoomPercent = 10;
constexpr int32_t MaxZoomPercent = 500;
// Half points: 2 and 2000 are the 1 and 1000 points named in the warning of ReadFontSizeText.
constexpr int32_t MinFontHalfPoints = 2;
constexpr int32_t MaxFontHalfPoints = 2000;
// The edit option that lets the Font box preview the word at the caret.
constexpr uint32_t EditFlagPreviewCaretWord = 0x80;
// Room around a preview inside its window.
constexpr int32_t PreviewMargin = 20;

std::u16string RangeWarning(std::u16string_view low, std::u16string_view high) {
  std::u16string text(NumberRangeText);
  // Each replace consumes the first "%s" still left, so low must go in before high.
  text.replace(text.find(u"%s"), 2, low);
  text.replace(text.find(u"%s"), 2, high);
  return text;
}

std::optional<int32_t> WholeNumber(const QString& text) {
  bool ok = false;
  // toInt answers 0 for text that is no number, so only ok tells a typed 0 from "12a" or an empty
  // text.
  const int32_t value = text.toInt(&ok);
  return ok ? std::optional<int32_t>(value) : std::nullopt;
}

char16_t LocaleDecimalSeparator() {
  const QString separator = QLocale().decimalPoint();
  // Qt gives the separator as a string; one that is not a single UTF-16 unit falls back to the
  // dot.
  return separator.size() == 1 ? char16_t(separator[0].unicode()) : u'.';
}

void Execute(int32_t command, const std::any& param) {
  if (CommandManagerExists()) CommandManager().ExecuteWithParam(command, param);
}

ICommandWindows* Windows() { return CommandManagerExists() ? CommandManager().Services().Windows : nullptr; }

TDoc* ActiveDoc() {
  ICommandWindows* windows = Windows();
  return windows ? windows->ActiveDoc() : nullptr;
}

const TBrushFormat* BrushInItsMode() {
  ICommandWindows* windows = Windows();
  // Null unless the format brush is the current mouse tool, so callers use the result both as a
  // test for the mode and as the format to work on.
  return windows && windows->MouseTool() == MouseTool::FormatBrush ? &windows->BrushFormat() : nullptr;
}

bool StyleListStale() { return GHooks.StyleListStale && GHooks.StyleListStale(); }

// The item the box shows, when its text is still the item's and not something typed over it.
int32_t ChosenItem(const TCommandBarComboBox& box) {
  const int32_t index = box.currentIndex();
  if (index < 0) return -1;
  // In an editable box the index can outlive the text: with "100%" chosen and "120" typed over it,
  // the texts differ and the result is -1, which sends the caller to the typed text.
  return !box.isEditable() || box.itemText(index) == box.currentText() ? index : -1;
}

QString WithHotKey(const QString& text, THotKeyChord chord) {
  if (chord == 0) return text;
  return QStringLiteral("%1 (%2)").arg(text, QString::fromStdString(HotKeyToText(chord)));
}

THotKeyChord ItemHotKey(int32_t kind, const TVarCommand_Param& param) {
  if (!HotKeyManagerExists()) return 0;
  int32_t index = -1;
  // FindItemHotKey also reports an index, which is not needed here. A chord of 0 means no hot key,
  // and WithHotKey then leaves the text as it is.
  return HotKeyManager().FindItemHotKey(kind, param, index);
}

void ApplyFormatStyle(QFont& font, const TCharFormat& format) {
  // An undefined value, as a selection with mixed formatting can give, counts as off. Underline is
  // set for the value 1 alone; other values show no line.
  font.setBold(format[CharValue::Bold] != UndefValue && format[CharValue::Bold] != 0);
  font.setItalic(format[CharValue::Italic] != UndefValue && format[CharValue::Italic] != 0);
  font.setUnderline(format[CharValue::Underline] == 1);
}

// Both choices answer false when they stopped short: the box then keeps the focus, so that
// the user can correct the entry.
bool ChooseZoom(TCommandBarComboBox& box) {
  if (const int32_t item = ChosenItem(box); item >= 0) {
    // The item packs two numbers: the low 16 bits are the percentage, the next 8 the second field
    // of TZoomParam. 0x20064 gives 100 and 2. Typed text always passes 0 for the second.
    const int32_t packed = box.itemData(item).toInt();
    Execute(Cmd::Zoom, TZoomParam{int16_t(packed & 0xFFFF), uint8_t((packed >> 16) & 0xFF)});
    return true;
  }
  const TComboEntry entry = ReadZoomText(box.currentText());
  if (!entry.Value) {
    ShowWarning(entry.Warning);
    return false;
  }
  Execute(Cmd::Zoom, TZoomParam{int16_t(*entry.Value), 0});
  return true;
}

bool ChooseFontSize(TCommandBarComboBox& box) {
  const QString text = box.currentText().trimmed();
  // With the format brush active, an empty entry is a valid choice: it sends UndefValue as the
  // size. The false result makes ComboBoxChoose leave the focus in the box.
  if (BrushInItsMode() && text.isEmpty()) {
    Execute(Cmd::FontSize, TVarCommand_Param{{}, UndefValue});
    return false;
  }
  TDoc* doc = ActiveDoc();
  // An empty box over text whose size is undefined means nothing was entered, so it ends without a
  // warning. If the size is defined, the empty text goes on to the reader and is reported as
  // invalid.
  if (text.isEmpty() && doc && doc->CurCharFormat()[CharValue::Size] == UndefValue) return false;
  const TComboEntry entry = ReadFontSizeText(text, LocaleDecimalSeparator());
  if (!entry.Value) {
    ShowWarning(entry.Warning);
    return false;
  }
  Execute(Cmd::FontSize, TVarCommand_Param{{}, *entry.Value});
  return true;
}

}  // namespace

void InstallToolbarComboHooks(TToolbarComboHooks hooks) { GHooks = std::move(hooks); }
const TToolbarComboHooks& ToolbarComboHooks() { return GHooks; }

// Blanks and percent signs are dropped from the end in any order, so "120 % " reads as 120, while
// "12.5%" is not a whole number and gets the invalid warning. The range check also guarantees that
// ChooseZoom's cast to int16_t loses nothing.
TComboEntry ReadZoomText(const QString& text) {
  QString number = text;
  while (!number.isEmpty() && (number.back() == u' ' || number.back() == u'%')) number.chop(1);
  const std::optional<int32_t> value = WholeNumber(number);
  if (!value) return {std::nullopt, InvalidNumberText};
  if (*value < MinZoomPercent || *value > MaxZoomPercent) return {std::nullopt, RangeWarning(u"10%", u"500%")};
  return {value, {}};
}

TComboEntry ReadFontSizeText(const QString& text, char16_t decimalSeparator) {
  const std::u16string tenths = NormalizeDecimalText(text.toStdU16String(), 1, decimalSeparator);
  const std::optional<int32_t> value = WholeNumber(QString::fromStdU16String(tenths));
  if (!value) return {std::nullopt, InvalidNumberText};
  // The number is in tenths of a point, and five tenths make a half point: 10.5 points are 105
  // tenths, hence 21 half points. The limits are checked after this conversion because they are in
  // half points too.
  const int32_t halfPoints = MulDiv(*value, 1, 5);
  if (halfPoints < MinFontHalfPoints || halfPoints > MaxFontHalfPoints) return {std::nullopt, RangeWarning(u"1", u"1000")};
  return {halfPoints, {}};
}

// A return inside the switch means the entry was refused or the box is of no known kind, and the
// focus stays where it is. A break leads to the focus change and the refresh, even if no command
// ran, as with a stale style list or outline text that matches no item.
void ComboBoxChoose(TCommandBarComboBox& box) {
  if (box.ShowsCommandName()) return;
  switch (box.Tag) {
    case BarCombo::Zoom:
      if (!ChooseZoom(box)) return;
      break;
    case BarCombo::Style:
      if (!StyleListStale()) Execute(Cmd::Style, TVarCommand_Param{StyleNameFromWide(box.currentText().toStdU16String()), 0});
      break;
    case BarCombo::OutlineLevel:
      if (const int32_t item = ChosenItem(box); item >= 0)
        Execute(OutlineLevelCommand, TVarCommand_Param{{}, box.itemData(item).toInt()});
      break;
    case BarCombo::Font: Execute(Cmd::Font, TVarCommand_Param{box.currentText().toStdString(), 0}); break;
    case BarCombo::FontSize:
      if (!ChooseFontSize(box)) return;
      break;
    default: return;
  }
  if (GHooks.FocusActiveDocWindow) GHooks.FocusActiveDocWindow();
  if (GHooks.RequestRefresh) GHooks.RequestRefresh();
}

// Enter goes through the box's own OnChange handler, while Escape gives the focus back without
// running a command. Both set key to 0 to tell the caller that the key has been used; other keys
// pass through unchanged.
void ComboBoxKeyPress(TCommandBarComboBox& box, int32_t& key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (box.OnChange) box.OnChange(&box);
    key = 0;
  } else if (key == Qt::Key_Escape) {
    if (GHooks.FocusActiveDocWindow) GHooks.FocusActiveDocWindow();
    key = 0;
  }
}

// The brush wins over the document, and a selection wins over the caret. Of several selected
// ranges only the first counts; atEnd picks which of its ends is read. The font preview asks for
// the end, the size preview for the start.
std::optional<TCharFormat> PreviewCharFormat(TDoc* doc, const TBrushFormat* brush, bool atEnd) {
  if (brush) return brush->CharFormat;
  if (!doc) return std::nullopt;
  if (!HasSelection(*doc)) return doc->CurCharFormat();
  const TDocRange& range = doc->Selection().GetRange(0);
  return GetCharFormatAt(*doc, atEnd ? range.Finish : range.Start);
}

QFont FontPreviewFont(const QString& face, const TCharFormat& format) {
  QFont font(face);
  const int32_t size = format[CharValue::Size];
  // Sizes below 17 points are shown at 16 so that the face can be judged: 24 half points give 16
  // points, 48 give 24. There is no upper limit here; FitPreviewText shortens the text instead.
  font.setPointSizeF(size == UndefValue || size < 34 ? 16.0 : size / 2.0);
  ApplyFormatStyle(font, format);
  return font;
}

QString FontPreviewSampleText(TDoc& doc, bool wordAtCaret) {
  std::u16string text;
  if (HasSelection(doc)) {
    text = GetRangeTextW(doc, doc.Selection().GetRange(0), 0);
  } else if (wordAtCaret) {
    const TDocPos caret = doc.Caret();
    const TSpellRange word = GetWordAt(doc, caret);
    // The caret must be strictly inside the word. For a word at offset 5 with length 4, carets 6
    // to 8 count, but 5 and 9, at its ends, do not. Otherwise the text stays empty and FontPreview
    // shows the face name.
    if (word.Length > 0 && word.Pos.Par == caret.Par && word.Pos.Offset < caret.Offset &&
        caret.Offset < word.Pos.Offset + word.Length) {
      text = GetParTextW(doc, word.Pos.Par, word.Pos.Offset, word.Length, 0);
    }
  }
  return QString::fromStdU16String(text).trimmed();
}

QString FontNameWithHotKey(const QString& face, bool symbolFace) {
  // The name of a symbol face gets no hot key added, as the preview is drawn in that face and the
  // letters would come out as symbols.
  if (symbolFace) return face;
  return WithHotKey(face, ItemHotKey(HotKeyItem::Font, TVarCommand_Param{face.toStdString(), 0}));
}

QString FitPreviewText(const QString& text, const QFont& font, int32_t room) {
  const QFontMetrics metrics(font);
  const QString ellipsis = QStringLiteral("...");
  QString fitted = text;
  bool cut = false;
  // The ellipsis counts only once something has been cut, so a text that just fits stays whole.
  // With room 100, ten characters of 10 pixels and an ellipsis of 12, the text shrinks to 6
  // characters: 60 + 12 + 20 = 92. If nothing fits, the ellipsis alone remains.
  while (!fitted.isEmpty() &&
         room < metrics.horizontalAdvance(fitted) + (cut ? metrics.horizontalAdvance(ellipsis) : 0) + PreviewMargin) {
    fitted.chop(1);
    cut = true;
  }
  return cut ? fitted + ellipsis : fitted;
}

QFont FontSizePreviewFont(int32_t halfPoints, const TCharFormat& format) {
  QFont font;
  const int32_t face = format[CharValue::Font];
  // The format stores an index into the font manager's list. An undefined or out-of-range index
  // leaves the default font in place.
  if (face != UndefValue && FontManagerExists() && face >= 0 && face < FontManager().FontCount()) {
    font.setFamily(QString::fromStdString(FontManager().Font(face).GetFaceName(FontManager())));
  }
  // The sample is capped at 72 points, but its text still names the real size: 200 half points are
  // drawn at 72 and labelled as 100 points.
  font.setPointSizeF(std::min(72.0, halfPoints / 2.0));
  ApplyFormatStyle(font, format);
  return font;
}

QString FontSizePreviewText(int32_t halfPoints) {
  return WithHotKey(FontSizeText(halfPoints), ItemHotKey(HotKeyItem::FontSize, TVarCommand_Param{{}, halfPoints}));
}

QRect PlaceItemHint(const QRect& hint, const QSize& needed, const QRect& box, const QRect& monitor) {
  // The window grows but never shrinks. If it would pass the monitor's right end and the box lies
  // in the right half, it moves to the box's left: box at 700, width 300, new left 400. A window
  // already left of the box is pushed further left as it widens, so that it does not cover the
  // box.
  QRect placed(hint.topLeft(), hint.size().expandedTo(needed));
  const int32_t monitorRight = monitor.left() + monitor.width();
  const int32_t boxCentre = box.left() + box.width() / 2;
  if (placed.left() + placed.width() > monitorRight && boxCentre > monitor.left() + monitor.width() / 2) {
    placed.moveLeft(box.left() - placed.width());
  } else if (placed.left() < box.left()) {
    placed.moveLeft(std::min(placed.left(), box.left() - placed.width()));
  }
  return placed;
}

const QImage& TComboPreviewCache::Get(const QString& key, const TBuilder& build) {
  // Only the last image is kept, and the returned reference shows the new one after a Get with
  // another key. The key is stored after build returns, so a build that throws leaves the old key
  // and image matching. A null image is cached like any other.
  if (!FKey || *FKey != key) {
    FImage = build();
    FKey = key;
    ++FBuilds;
  }
  return FImage;
}

namespace {

// One line of sample text with all that RenderPreview needs to draw it, so that the text and font
// can be settled, and used as a cache key, before any pixel is drawn.
struct TPreview {
  QFont Font;
  QString Text;
  int32_t Indent = 0;  // pixels left of the text inside the margin; the style's left indent
  bool CentreText = true;
  QColor Color;   // invalid: the automatic text colour
  QString Label;  // a list style's number or bullet, in front of the text
};

QColor PaletteColor(TColorItem item, QColor fallback) {
  if (!ColorManagerExists()) return fallback;
  return ColorRefToQColor(uint32_t(ColorManager().ActivePalette().Color(item)));
}

// Works from the style's effective format without laying out a document. Values the style leaves
// undefined get a default: 12 points, no indent, the automatic colour and the first list level.
std::optional<TPreview> StylePreviewOf(const TDoc* doc, int32_t index) {
  if (!doc || index < 0 || index >= doc->Styles().Count()) return std::nullopt;
  const TStyle& style = doc->Styles().Style(index);
  TCharFormat chars = UndefCharFormat();
  TParFormat pars = UndefParFormat();
  style.GetEffectiveFormat(&chars, &pars, 0);
  TPreview preview;
  const int32_t face = chars[CharValue::Font];
  if (face != UndefValue && FontManagerExists() && face >= 0 && face < FontManager().FontCount())
    preview.Font.setFamily(QString::fromStdString(FontManager().Font(face).GetFaceName(FontManager())));
  const int32_t size = chars[CharValue::Size];
  preview.Font.setPointSizeF(size == UndefValue || size <= 0 ? 12.0 : std::min(72.0, size / 2.0));
  ApplyFormatStyle(preview.Font, chars);
  preview.Text = WithHotKey(QString::fromStdU16String(StyleNameToWide(style.DisplayName)), THotKeyChord(style.HotKey));
  const int32_t indent = pars[ParValue::LeftIndent];
  // A negative indent would start the text outside the image, so it counts as 0.
  preview.Indent = indent == UndefValue ? 0 : std::max(0, TwipsToPixels96(indent));
  preview.CentreText = false;
  const int32_t color = chars[CharValue::FontColor];
  // For an automatic colour, Color stays invalid and RenderPreview takes the palette's text
  // colour.
  if (color != UndefValue && color != AutoColor) preview.Color = ColorRefToQColor(uint32_t(color));
  const int32_t listRef = pars[ParValue::AutoList];
  if (listRef != UndefValue && listRef != 0) {
    if (const TAutoList* list = doc->ListOfRef(listRef)) {
      // List levels run from 0 to 8; a value outside is moved to the nearest one.
      const int32_t level = pars[ParValue::ListLevel];
      const int32_t language = chars[CharValue::Language];
      preview.Label = QString::fromStdU16String(FormatListLevelText(
          *list, level == UndefValue ? 0 : std::clamp(level, 0, 8), language == UndefValue ? 1033 : language));
      // The label stands where the paragraph's first line would start.
      if (!preview.Label.isEmpty()) preview.Indent = 0;
    }
  }
  return preview;
}

QImage RenderPreview(const TPreview& preview) {
  const QFontMetrics metrics(preview.Font);
  // A label is followed by a gap as wide as two blanks, as a tab after a short label looks.
  const int32_t labelWidth =
      preview.Label.isEmpty() ? 0 : metrics.horizontalAdvance(preview.Label) + metrics.horizontalAdvance(QStringLiteral("  "));
  // At least one pixel each way: a QImage of zero width or height is null and cannot be painted
  // on.
  const QSize size(std::max(1, metrics.horizontalAdvance(preview.Text) + preview.Indent + labelWidth),
                   std::max(1, metrics.height()));
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setFont(preview.Font);
  painter.setPen(preview.Color.isValid() ? preview.Color : PaletteColor(TColorItem::AutoText, Qt::black));
  // drawText places the baseline at the point, so the ascent puts the top of the letters' line at
  // row 0. The label starts at the left edge and the text follows after labelWidth.
  if (!preview.Label.isEmpty()) painter.drawText(QPoint(0, metrics.ascent()), preview.Label);
  painter.drawText(QPoint(preview.Indent + labelWidth, metrics.ascent()), preview.Text);
  return image;
}

// The style's name (with its hot key) as a paragraph of the style shows it, list label, colour
// and indent included: laid out in a document and painted by the page painter. The picture
// starts at the page margin. Without the program's layout and painting services (a bare test
// program) the name is drawn in the style's font instead.
QImage StyleSampleImage(const TDoc& doc, int32_t index) {
  if (index < 0 || index >= doc.Styles().Count()) return {};
  const TStyle& style = doc.Styles().Style(index);
  TStyleSampleRequest request;
  request.Text = WithHotKey(QString::fromStdU16String(StyleNameToWide(style.DisplayName)), THotKeyChord(style.HotKey))
                     .toStdU16String();
  // 144 half points are 72 points, the same cap as in StylePreviewOf, so both ways of drawing keep
  // to one largest size.
  request.MaxHalfPoints = 144;
  const QColor background = PaletteColor(TColorItem::PageBackground, Qt::white);
  request.Background = uint32_t(background.red()) | uint32_t(background.green()) << 8 | uint32_t(background.blue()) << 16;
  try {
    return PaintStyleSample(doc, index, request).Image;
  } catch (const std::exception&) {
    const std::optional<TPreview> preview = StylePreviewOf(&doc, index);
    return preview ? RenderPreview(*preview) : QImage();
  }
}

// The sample text is chosen in order: selected text, the word at the caret if the option is on,
// then the face name. It is shortened last, because the room it takes depends on the finished font
// and text.
std::optional<TPreview> FontPreview(const TCommandBarComboBox& box, int32_t index, int32_t room) {
  TDoc* doc = ActiveDoc();
  const TBrushFormat* brush = BrushInItsMode();
  const std::optional<TCharFormat> format = PreviewCharFormat(doc, brush, true);
  const QString face = box.itemText(index);
  const int32_t family = box.itemData(index).toInt();
  // The item's data is a family index; it is checked against the manager's count before the
  // character set is read.
  const bool symbol = FontManagerExists() && family >= 0 && family < FontManager().FamilyCount() &&
                      FontManager().Family(family).Charset == CharsetSymbol;
  TPreview preview;
  preview.Font = FontPreviewFont(face, format ? *format : UndefCharFormat());
  const bool caretWord = OptionsExist() && (Options().Edit.Flags & EditFlagPreviewCaretWord) != 0;
  if (doc) preview.Text = FontPreviewSampleText(*doc, caretWord);
  if (preview.Text.isEmpty()) preview.Text = FontNameWithHotKey(face, symbol);
  preview.Text = FitPreviewText(preview.Text, preview.Font, room);
  return preview;
}

std::optional<TPreview> FontSizePreview(const TCommandBarComboBox& box, int32_t index) {
  const std::optional<TCharFormat> format = PreviewCharFormat(ActiveDoc(), BrushInItsMode(), false);
  const int32_t halfPoints = box.itemData(index).toInt();
  TPreview preview;
  preview.Font = FontSizePreviewFont(halfPoints, format ? *format : UndefCharFormat());
  preview.Text = FontSizePreviewText(halfPoints);
  return preview;
}

// The preview of the highlighted item, drawn into the hint window and growing it.
class THintPainter {
public:
  explicit THintPainter(TCommandBarComboBox& box) : FBox(&box) {}
  void Paint(QPainter& painter, const QRect& area, int32_t index);
  // Set by AttachComboItemHint after the window exists, since the window's constructor already
  // needs the paint callback. Until then Paint returns at once.
  TComboBoxHint* Hint = nullptr;

private:
  // Becomes null when the box is destroyed, which Paint tests first.
  QPointer<TCommandBarComboBox> FBox;
  TComboPreviewCache FCache;
};

void THintPainter::Paint(QPainter& painter, const QRect& area, int32_t index) {
  if (!FBox || !Hint || index < 0 || index >= FBox->count()) return;
  const QRect monitor = [] {
    const TRect screen = ScreenArea();
    return QRect(screen.Left, screen.Top, screen.Right - screen.Left, screen.Bottom - screen.Top);
  }();
  // Points into FCache, so nothing is copied; it holds for the rest of this call because Get runs
  // only once per paint.
  const QImage* image = nullptr;
  bool centred = true;
  try {
    if (FBox->Tag == BarCombo::Style) {
      TDoc* doc = ActiveDoc();
      const int32_t style = FBox->itemData(index).toInt();
      if (StyleListStale() || !doc || style < 0 || style >= doc->Styles().Count()) return;
      // A change of the document may change the style: the picture is made again after one.
      const QString key = QStringLiteral("style\n%1\n%2\n%3\n%4")
                              .arg(doc->SerialNumber())
                              .arg(doc->GetLastOperationSerial())
                              .arg(doc->UndoIndex())
                              .arg(style);
      image = &FCache.Get(key, [&] { return StyleSampleImage(*doc, style); });
      centred = false;
    } else {
      // The room for a font sample runs from the window's left side to the monitor's right end.
      // Boxes with another Tag leave preview empty and nothing is drawn.
      std::optional<TPreview> preview;
      if (FBox->Tag == BarCombo::Font)
        preview = FontPreview(*FBox, index, monitor.left() + monitor.width() - Hint->geometry().left());
      else if (FBox->Tag == BarCombo::FontSize)
        preview = FontSizePreview(*FBox, index);
      if (!preview) return;
      // Text and font are worked out at every paint, but the image is drawn anew only when one of
      // them or the item changes.
      const QString key = QStringLiteral("%1\n%2\n%3").arg(preview->Text, preview->Font.toString()).arg(index);
      image = &FCache.Get(key, [&] { return RenderPreview(*preview); });
      centred = preview->CentreText;
    }
  } catch (const std::exception&) {
    // A preview is a courtesy: a document it cannot read leaves the hint empty, never the paint
    // event failing.
    return;
  }
  if (!image || image->isNull()) return;
  const QRect inner = area.adjusted(1, 1, -1, -1);
  painter.fillRect(inner, PaletteColor(TColorItem::PageBackground, Qt::white));
  // A centred image wider than the window gets a negative offset and is cut evenly on both sides
  // until the window has grown. A style sample keeps a fixed 10 pixels on the left, so its indent
  // stays visible.
  const int32_t left = centred ? inner.left() + (inner.width() - image->width()) / 2 : inner.left() + PreviewMargin / 2;
  painter.drawImage(QPoint(left, inner.top() + (inner.height() - image->height()) / 2), *image);

  // The font size sample grows the window in height too: the window starts small, and a large
  // size would otherwise show cut.
  const QSize needed(image->width() + PreviewMargin, image->height() + PreviewMargin);
  const QRect box(FBox->mapToGlobal(QPoint(0, 0)), FBox->size());
  const QRect placed = PlaceItemHint(Hint->geometry(), needed, box, monitor);
  // This test ends the cycle of growing and repainting: once the window has the placed rectangle,
  // the next paint computes the same one and asks for nothing.
  if (placed != Hint->geometry()) {
    // Not from inside the paint event: the grown window paints itself again.
    QPointer<TComboBoxHint> hint = Hint;
    // The hint is also the timer's context object, so the call is dropped if the window is
    // destroyed before the event loop gets to it. The rectangle is captured by value because this
    // frame is gone by then.
    QTimer::singleShot(0, hint, [hint, placed] {
      if (hint) hint->setGeometry(placed);
    });
  }
}

}  // namespace

QImage StylePreviewImage(TDoc& doc, int32_t index) { return StyleSampleImage(doc, index); }

void AttachComboItemHint(TCommandBarComboBox& box) {
  if (box.Tag != BarCombo::Style && box.Tag != BarCombo::Font && box.Tag != BarCombo::FontSize) return;
  // The hint window is found as a child of the box, so attaching a second time changes nothing.
  if (box.findChild<TComboBoxHint*>()) return;
  // The callback shares ownership of the painter, which keeps it and its cached image alive as
  // long as the window holds the callback.
  auto painter = std::make_shared<THintPainter>(box);
  auto* hint = new TComboBoxHint(box, ScaleUI(120), ScaleUI(40),
                                 [painter](QPainter& p, const QRect& area, int32_t index) { painter->Paint(p, area, index); });
  painter->Hint = hint;
}

}  // namespace tessarin
