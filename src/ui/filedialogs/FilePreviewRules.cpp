/*
 * Works out the preview's sizes, texts and scroll positions from plain numbers and document
 * properties. The functions keep no state between calls apart from the constant list of mode
 * names, so each can be called alone and in any order. A room of zero or less means that side sets
 * no limit, and no picture is ever enlarged here.
 */
#include "ui/filedialogs/FilePreviewRules.h"

#include <algorithm>
#include <cmath>

#include "document/model/TDoc.h"
#include "foundation/Utf8.h"

namespace tessarin {

// The order must follow the values of TPreviewMode, as the position is the mode.
const std::vector<std::u16string>& PreviewModeNames() {
  static const std::vector<std::u16string> names = {u"No preview", u"Readable preview", u"Page layout preview",
                                                    u"Document properties"};
  return names;
}

TPreviewMode PreviewModeOf(int32_t stored, TPreviewMode fallback) {
  return stored >= 0 && stored < PreviewModeCount ? TPreviewMode(stored) : fallback;
}

TPictureFit FitPicture(int32_t width, int32_t height, int32_t roomWidth, int32_t roomHeight) {
  if (width <= 0 || height <= 0) return {std::max(width, 0), std::max(height, 0), false};
  // The larger ratio wins so that both sides fit: 800x600 in a 200x200 room gives 4 and 3, hence 4
  // and 200x150.
  double factor = 1.0;
  if (roomHeight > 0 && height > roomHeight) factor = std::max(factor, double(height) / roomHeight);
  if (roomWidth > 0 && width > roomWidth) factor = std::max(factor, double(width) / roomWidth);
  if (factor <= 1.0) return {width, height, false};
  // The floor of 2 keeps thin pictures visible: 1000x3 shrunk by 10 would round to a height of 0.
  return {std::max(2, int32_t(std::lround(width / factor))), std::max(2, int32_t(std::lround(height / factor))), true};
}

std::vector<TPropertyLine> PropertyLines(const TDocProps& props, const std::function<std::u16string(double)>& dateText) {
  std::vector<TPropertyLine> lines;
  const auto add = [&lines](std::u16string label, const std::u16string& value) {
    lines.push_back({std::move(label), value.empty() ? u"(None)" : value, value.empty()});
  };
  add(u"Title:", props.Title);
  add(u"Subject:", props.Subject);
  add(u"Author:", props.Author);
  add(u"Keywords:", props.Keywords);
  add(u"Comment:", props.Comments);
  add(u"Created on:", props.Created != 0 ? dateText(props.Created) : std::u16string());
  // A date of 0 counts as not set. The two modification lines are left out when they have nothing
  // to say, where the lines above show "(None)".
  if (props.Modified != 0 && props.Modified != props.Created) {
    add(u"Last modified on:", dateText(props.Modified));
    if (!props.LastAuthor.empty()) add(u"Last modified by:", props.LastAuthor);
  }
  return lines;
}

std::u16string PictureCaption(int32_t width, int32_t height, const std::string& sizeText) {
  return Utf8ToWide(" (" + std::to_string(width) + "x" + std::to_string(height) + "), " + sizeText);
}

double PictureWindowFactor(int32_t width, int32_t height, int32_t roomWidth, int32_t roomHeight) {
  double factor = 1.0;
  if (roomHeight > 0) factor = std::max(factor, double(height) / roomHeight);
  if (roomWidth > 0) factor = std::max(factor, double(width) / roomWidth);
  return factor;
}

std::u16string PictureWindowCaption(int32_t shownWidth, int32_t pictureWidth) {
  // 500 shown of 2000 gives 25; a picture without width reads as 100 instead of dividing by zero.
  const int32_t percent = pictureWidth > 0 ? int32_t(std::lround(shownWidth * 100.0 / pictureWidth)) : 100;
  return Utf8ToWide("Preview (zoom: " + std::to_string(percent) + "%)");
}

int32_t WheelScrollPosition(int32_t position, int32_t delta, int32_t wheelLines, int32_t smallStep, int32_t maximum,
                            int32_t page) {
  // Whole notches only: a delta of 60 moves nothing. With 3 lines and a step of 10, a delta of
  // -120 takes position 100 to 130.
  const int32_t notches = delta / 120;
  const int64_t moved = int64_t(position) - int64_t(notches) * std::max(wheelLines, 1) * smallStep;
  // Never below 0, even when the page is larger than the maximum, because clamp needs its upper
  // bound at or above the lower one.
  const int64_t last = std::max<int64_t>(0, int64_t(maximum) - page);
  return int32_t(std::clamp<int64_t>(moved, 0, last));
}

}  // namespace tessarin
