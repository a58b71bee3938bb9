/*
 * Gathers the files that styles can be taken from and opens the chosen one. ListStyleSources turns
 * the paths from the services into labelled, sorted entries, and OpenStyleSource passes an entry's
 * Name back to the same services. Both go through StyleSourceServices, whose default functions ask
 * the document dispatcher on each call and return empty results while there is none.
 */
#include "ui/dialogs/styles/StyleSources.h"

#include <algorithm>

#include <QString>

#include "document/model/TDoc.h"
#include "foundation/Utf8.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/Templates.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

bool Inside(const fs::path& file, const fs::path& folder) {
  if (folder.empty()) return false;
  const fs::path relative = file.lexically_normal().lexically_relative(folder.lexically_normal());
  return !relative.empty() && *relative.begin() != "..";
}

TStyleSourceServices DispatcherSources() {
  TStyleSourceServices services;
  services.TemplatesFolder = [] { return HasDocDispatcher() ? DocDispatcher().GetTemplatesFolder() : fs::path(); };
  services.ListTemplatesAndOpenDocs = [] {
    std::vector<fs::path> files;
    if (!HasDocDispatcher()) return files;
    TDocDispatcher& dispatcher = DocDispatcher();
    const fs::path folder = dispatcher.GetTemplatesFolder();
    // Relative results are joined to the folder, so they can be compared with the full names of
    // open documents.
    for (const fs::path& file : ListTemplates(folder)) files.push_back(file.is_absolute() ? file : folder / file);
    for (int32_t i = 0; i < dispatcher.DocCount(); ++i) {
      const fs::path& name = dispatcher.Doc(i).FileName();
      // A document not yet saved has no file name and is left out; an open template is already
      // listed.
      if (!name.empty() && std::find(files.begin(), files.end(), name) == files.end()) files.push_back(name);
    }
    return files;
  };
  services.GetTemplateDoc = [](const std::string& name) {
    return HasDocDispatcher() ? DocDispatcher().GetTemplateDoc(name) : TTemplateDoc{};
  };
  return services;
}

}  // namespace

TStyleSourceServices& StyleSourceServices() {
  static TStyleSourceServices services = DispatcherSources();
  return services;
}

std::vector<TStyleSource> ListStyleSources(const TDoc* own) {
  const TStyleSourceServices& services = StyleSourceServices();
  std::vector<TStyleSource> sources;
  if (!services.ListTemplatesAndOpenDocs) return sources;
  const fs::path folder = services.TemplatesFolder ? services.TemplatesFolder() : fs::path();
  for (const fs::path& file : services.ListTemplatesAndOpenDocs()) {
    // Paths are normalized first, so a different spelling such as /d/./x.rtf still matches the
    // document's own file.
    if (own && !own->FileName().empty() && file.lexically_normal() == own->FileName().lexically_normal()) continue;
    TStyleSource source;
    source.Path = file;
    source.IsTemplate = Inside(file, folder);
    if (source.IsTemplate) {
      const std::string relative = file.lexically_normal().lexically_relative(folder.lexically_normal()).generic_string();
      source.Name = relative;
      source.Label = u"Template \"" + Utf8ToWide(relative) + u"\"";
    } else {
      // The label shows just the file name, so two documents may look alike; Name keeps the full
      // path that tells them apart.
      source.Name = file.string();
      source.Label = u"Document \"" + Utf8ToWide(file.filename().string()) + u"\"";
    }
    sources.push_back(std::move(source));
  }
  // Sources whose labels differ at most in case keep the order in which they were listed.
  std::stable_sort(sources.begin(), sources.end(), [](const TStyleSource& a, const TStyleSource& b) {
    return QString::compare(QString::fromStdU16String(a.Label), QString::fromStdU16String(b.Label),
                            Qt::CaseInsensitive) < 0;
  });
  return sources;
}

TSourceDoc OpenStyleSource(const TStyleSource& source) {
  const TStyleSourceServices& services = StyleSourceServices();
  if (!services.GetTemplateDoc) return {};
  TTemplateDoc found = services.GetTemplateDoc(source.Name);
  // Moving Owned does not move the document itself, so the plain pointer stays valid.
  return {found.Doc, std::move(found.Owned)};
}

}  // namespace tessarin
