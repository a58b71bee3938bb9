// ToolbarCombo.h — what the combo boxes of the command bars do with the user's choice: reading a
// typed zoom or font size, running the parameter command, the Enter and Escape keys, and the
// previews of the highlighted list item beside the open list.
#pragma once
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace tessarin {

class TCommandBarComboBox;
class TDoc;
struct TBrushFormat;
struct TCharFormat;

// What the boxes read from the main window and ask of it. An empty hook answers as if there were
// no main window: the style list is current, no document window takes the focus, no refresh.
struct TToolbarComboHooks {
  // The main window's flag asking for a reload of the style lists is set.
  std::function<bool()> StyleListStale;
  std::function<void()> FocusActiveDocWindow;
  std::function<void()> RequestRefresh;
  // Set while a drop-down tool window (the colour palette) is being shown, so that the main
  // window does not take its appearing for a change of the active window.
  std::function<void(bool showing)> ToolWindowShowing;
};
void InstallToolbarComboHooks(TToolbarComboHooks hooks);
const TToolbarComboHooks& ToolbarComboHooks();

extern const char16_t* const InvalidNumberText;
extern const char16_t* const NumberRangeText;  // "%s" twice: the lower and upper limit

// A typed value, or the warning that refuses it.
struct TComboEntry {
  std::optional<int32_t> Value;
  std::u16string Warning;
};
// Whole percent 10-500; blanks and "%" signs at the end are ignored.
TComboEntry ReadZoomText(const QString& text);
// Points with at most one decimal counted (further decimals are cut), rounded to half points
// 2-2000.
TComboEntry ReadFontSizeText(const QString& text, char16_t decimalSeparator);

// The box's choice: a list item chosen or Enter pressed. Runs the box's command with the value
// (a refused entry shows its warning instead), then gives the focus back to the document.
void ComboBoxChoose(TCommandBarComboBox& box);
// Enter chooses, Escape gives the focus back to the document; both are swallowed (key becomes
// 0). Qt key codes.
void ComboBoxKeyPress(TCommandBarComboBox& box, int32_t& key);

// The character format a preview is drawn in: the Format Brush's in its mode, else the format
// at the first selected range's end (atEnd) or start, else the caret's; nullopt without a
// document.
std::optional<TCharFormat> PreviewCharFormat(TDoc* doc, const TBrushFormat* brush, bool atEnd);

// The Font box's sample font: its face, 16 points below 17 (or when the size is mixed), and
// the format's bold, italic and single underline.
QFont FontPreviewFont(const QString& face, const TCharFormat& format);
// The Font box's sample text: the selected text of the first range; without a selection the
// word the caret lies strictly inside when wordAtCaret; blanks trimmed. Empty when neither gives
// anything.
QString FontPreviewSampleText(TDoc& doc, bool wordAtCaret);
// The font's name, with its hot key as "%s (%s)" unless the face is a symbol face.
QString FontNameWithHotKey(const QString& face, bool symbolFace);
// Cuts characters from the end until the text (with "..." once cut) plus 20 pixels fits the
// room, then appends "..." when anything was cut.
QString FitPreviewText(const QString& text, const QFont& font, int32_t room);

// The Font size box's sample: min(72, half points / 2) points in the format's face.
QFont FontSizePreviewFont(int32_t halfPoints, const TCharFormat& format);
// "10.5", with the size's hot key as "%s (%s)".
QString FontSizePreviewText(int32_t halfPoints);

// The item hint grown to `needed` and moved onto the monitor: to the left of the box when it
// passes the monitor's right edge and the box stands in the monitor's right half, else never
// over the box.
QRect PlaceItemHint(const QRect& hint, const QSize& needed, const QRect& box, const QRect& monitor);

// A picture that is made again only when what it shows changes.
class TComboPreviewCache {
public:
  using TBuilder = std::function<QImage()>;
  const QImage& Get(const QString& key, const TBuilder& build);
  int32_t Builds() const { return FBuilds; }
  void Clear() { FKey.reset(); }

private:
  std::optional<QString> FKey;
  QImage FImage;
  int32_t FBuilds = 0;
};

// The Style box's sample of the document's style: its name (and hot key) in its font and colour
// at its left indent, behind its list label when it has a list; null for no such style.
QImage StylePreviewImage(TDoc& doc, int32_t index);

// Hooks the box's choice and, for the Style, Font and Font size boxes, the item hint window.
// Called by the box itself when it is filled for its command.
void AttachComboItemHint(TCommandBarComboBox& box);

}  // namespace tessarin
