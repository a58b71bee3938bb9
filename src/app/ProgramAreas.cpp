/*
 * Lists the dispatcher's documents afresh on each call as pointers the caller doesn't own, and
 * builds one date locale on first request, shared from then on by every caller.
 */
#include "app/ProgramAreas.h"

#include "app/QtDateLocale.h"
#include "document/model/TDoc.h"
#include "foundation/LangTags.h"
#include "foundation/CodePages.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/DocDispatcherInstall.h"

namespace tessarin {

std::vector<TDoc*> ProgramOpenDocuments() {
  std::vector<TDoc*> docs;
  if (HasDocDispatcher())
    for (int32_t n = 0; n < DocDispatcher().DocCount(); ++n) docs.push_back(&DocDispatcher().Doc(n));
  return docs;
}

const IDateLocale& ProgramDateLocale() {
  static const TQtDateLocale locale{TLangIdTags{LangIdToTag, LangTagToLangId, GetLocaleCodePage}};
  return locale;
}

}  // namespace tessarin
