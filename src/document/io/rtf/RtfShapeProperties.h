// RtfShapeProperties.h — picture properties read from RTF shape-property text by the RTF reader
// itself, so that the text means what it means in a document.
#pragma once
#include <string_view>

#include "document/model/TDocObjFormatParams.h"

namespace tessarin {

// Loads "{\rtf1\ansi{\pict{\*\picprop<text>}}}" into a hidden document and takes the parameters
// of its first object; false when the text makes no object. Needs the RTF reader registered.
class TRtfShapePropertyParser final : public IShapePropertyParser {
public:
  bool ParseShapeProperties(std::string_view text, TDocObjFormatParams& params) override;
};

}  // namespace tessarin
