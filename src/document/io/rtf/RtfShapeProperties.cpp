/*
 * Wraps the property text in a one-picture RTF document, loads that from memory into a local TDoc
 * and copies out the first object's parameters. options.Data points into the local string, which
 * therefore has to outlive the load; params stays untouched when the result is false.
 */
#include "document/io/rtf/RtfShapeProperties.h"

#include <string>

#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TObjectRegistry.h"

namespace tessarin {

bool TRtfShapePropertyParser::ParseShapeProperties(std::string_view text, TDocObjFormatParams& params) {
  const std::string rtf = "{\\rtf1\\ansi{\\pict{\\*\\picprop" + std::string(text) + "}}}";
  TDoc doc(true);
  doc.SetState(LoadState::QuietOpen, true);
  doc.SetState(LoadState::FailOnWrongFormat, true);
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = int32_t(TDocFormat::Rtf);
  options.Data = reinterpret_cast<const uint8_t*>(rtf.data());
  options.DataSize = int32_t(rtf.size());
  if (!LoadDocument(doc, options) || doc.ObjectRegistry().Count() == 0) return false;
  params = doc.ObjectRegistry().Object(0).FormatParams();
  return true;
}

}  // namespace tessarin
