// StyleSources.h — the documents and templates styles and page settings can be taken from: the
// templates of the templates folder (with its sub-folders) and the open documents, as the Import
// Styles and Apply Document Template dialogs list them, and the document each one is read into.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/io/IDocLoadHost.h"
#include "document/model/TDoc.h"

namespace tessarin {

// The program's document dispatcher unless a test puts its own here.
struct TStyleSourceServices {
  // The templates and then the open documents' files, without duplicates.
  std::function<std::vector<std::filesystem::path>()> ListTemplatesAndOpenDocs;
  std::function<std::filesystem::path()> TemplatesFolder;
  // An open document of that name (relative to the templates folder, or full) unchanged, else the
  // file loaded for the caller; Doc nullptr when it does not load (the reason was shown).
  std::function<TTemplateDoc(const std::string& name)> GetTemplateDoc;
};
TStyleSourceServices& StyleSourceServices();

struct TStyleSource {
  std::filesystem::path Path;
  std::u16string Label;  // Template "sub/x.rtf" or Document "x.rtf"
  bool IsTemplate = false;
  // The name GetTemplateDoc takes: relative to the templates folder for a template.
  std::string Name;
};
// The sources without the document's own file, sorted by label.
std::vector<TStyleSource> ListStyleSources(const TDoc* own);

// A source document read for a dialog, freed with it unless it is one of the open documents.
struct TSourceDoc {
  TDoc* Doc = nullptr;
  std::unique_ptr<TDoc> Owned;
};
TSourceDoc OpenStyleSource(const TStyleSource& source);

}  // namespace tessarin
