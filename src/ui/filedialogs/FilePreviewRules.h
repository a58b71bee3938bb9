// FilePreviewRules.h — the decisions of the file preview that need no widget: the preview
// modes, the size a picture is shrunk to, the lines of the document-properties view, the
// picture caption, the zoom of the picture window and the wheel steps of the preview.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessarin {

struct TDocProps;

enum class TPreviewMode : uint8_t { None = 0, Readable = 1, PageLayout = 2, Properties = 3 };
inline constexpr int32_t PreviewModeCount = 4;
// "No preview", "Readable preview", "Page layout preview", "Document properties".
const std::vector<std::u16string>& PreviewModeNames();
// A stored mode outside 0..3 is read as the given default.
TPreviewMode PreviewModeOf(int32_t stored, TPreviewMode fallback);

// A picture that fits the room keeps its size; a larger one is shrunk by the larger of its
// width and height ratios, each side rounded and at least 2 pixels.
struct TPictureFit {
  int32_t Width = 0;
  int32_t Height = 0;
  bool Scaled = false;
};
TPictureFit FitPicture(int32_t width, int32_t height, int32_t roomWidth, int32_t roomHeight);

// One line of the properties view: a label, its value, and whether the value stands for
// nothing ("(None)", drawn in grey).
struct TPropertyLine {
  std::u16string Label;
  std::u16string Value;
  bool Empty = false;
  bool operator==(const TPropertyLine&) const = default;
};
// Title, subject, author, keywords, comment, the creation time, and the modification time and
// its author only when the document was modified after it was made. dateText writes a
// date-time of the program's kind (days since 30 December 1899).
std::vector<TPropertyLine> PropertyLines(const TDocProps& props, const std::function<std::u16string(double)>& dateText);

// " (640x480), 12 KB".
std::u16string PictureCaption(int32_t width, int32_t height, const std::string& sizeText);

// The picture window shows a picture shrunk by factor (at least 1) so that it fits the room,
// and says its zoom in the caption.
double PictureWindowFactor(int32_t width, int32_t height, int32_t roomWidth, int32_t roomHeight);
// "Preview (zoom: 100%)": the shown width as a percentage of the picture's width.
std::u16string PictureWindowCaption(int32_t shownWidth, int32_t pictureWidth);

// The scroll position after a wheel movement of delta (120 a notch, positive away from the
// user): the small step times the wheel lines per notch, within 0..maximum − page.
int32_t WheelScrollPosition(int32_t position, int32_t delta, int32_t wheelLines, int32_t smallStep, int32_t maximum,
                            int32_t page);

}  // namespace tessarin
