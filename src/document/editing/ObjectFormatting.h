// ObjectFormatting.h — new format parameters (size, scales, picture properties) for embedded
// objects, as one undoable step named "format picture".
#pragma once
#include <cstdint>
#include <vector>

#include "document/model/TDocObjFormatParams.h"

namespace tessarin {

class TDoc;
class TDocObject;

struct TObjectFormatChange {
  TDocObject* Object = nullptr;
  int32_t Par = 0;  // the paragraph holding the object's character
  TDocObjFormatParams Params;
};

// The post actions put the caret and the selection back where they are: formatting objects
// moves neither.
void PostActionsKeepPlace(TDoc& doc);

// Inside an open operation: each object takes its parameters; unchanged ones record nothing.
void FormatObjects(TDoc& doc, const std::vector<TObjectFormatChange>& changes);

// Installs the body of otFormatObjects; slot 0: std::vector<TObjectFormatChange>.
void RegisterObjectFormattingBody();

}  // namespace tessarin
