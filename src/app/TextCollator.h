// The locale's comparison of texts for sorting paragraphs and index entries, on QCollator.
#pragma once
#include <cstdint>
#include <string_view>

#include <QCollator>

#include "document/model/ModelHelpers.h"

namespace tessarin {

class TQtTextCollator final : public ITextCollator {
public:
  TQtTextCollator();
  int32_t Compare(std::u16string_view a, std::u16string_view b, bool ignoreCase) const override;

private:
  // Digits compare as characters ("10" before "9"), as sorting in documents always has.
  QCollator FCaseSensitive;
  QCollator FIgnoringCase;
};

}  // namespace tessarin
