/*
 * Compares two texts with one of two ready-made collators that differ only in case sensitivity,
 * picked by ignoreCase at each call.
 */
#include "app/TextCollator.h"

#include <QString>

namespace tessarin {

TQtTextCollator::TQtTextCollator() {
  FCaseSensitive.setCaseSensitivity(Qt::CaseSensitive);
  FCaseSensitive.setNumericMode(false);
  FIgnoringCase.setCaseSensitivity(Qt::CaseInsensitive);
  FIgnoringCase.setNumericMode(false);
}

int32_t TQtTextCollator::Compare(std::u16string_view a, std::u16string_view b, bool ignoreCase) const {
  const QString left = QString::fromUtf16(a.data(), qsizetype(a.size()));
  const QString right = QString::fromUtf16(b.data(), qsizetype(b.size()));
  const int result = (ignoreCase ? FIgnoringCase : FCaseSensitive).compare(left, right);
  // Callers get exactly -1, 0 or 1, while QCollator promises only the sign.
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

}  // namespace tessarin
