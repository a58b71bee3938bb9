/*
 * Shows a section's settings at work on the document's own text: the main story is written as RTF
 * to memory, saved to a temporary file and opened by a previewer as a second document. The last
 * section of that copy is assigned the settings of the chosen section, and the copy is then
 * paginated and its pages are shown. A step that fails returns early with nothing shown.
 */
#include "ui/controlboard/SectionPreview.h"

#include <QDir>
#include <QTemporaryFile>

#include <memory>

#include "document/io/DocWriters.h"
#include "document/layout/Pagination.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "platform/TBitmap32.h"
#include "ui/docwindow/TDocPreviewer.h"
#include "ui/filedialogs/PreviewForms.h"
#include "ui/filedialogs/TFilePreviewPanel.h"

namespace tessarin {

void PreviewSectionPages(TDoc& doc, int32_t section, QWidget* parent) {
  doc.UpdateSections();
  if (section < 0 || section >= doc.SectionCount()) return;
  const int32_t last = doc.StoryLastPar(Story::Main);
  TDocSavingOptions saving;
  saving.ToMemory = 1;
  saving.Range = TDocRange{TDocPos{0, 0, 0, 0}, TDocPos{last, doc.Par(last).Length(), 0, 0}};
  saving.Format = int32_t(TDocFormat::Rtf);
  saving.Flags = SaveFlag::Copy;
  if (doc.Write(saving) != 0) return;
  // The previewer reads files: the copy goes through a private temporary one.
  QTemporaryFile file(QDir::temp().filePath(QStringLiteral("tessarin-preview-XXXXXX.rtf")));
  if (!file.open()) return;
  const auto size = qint64(saving.Output.Count());
  if (file.write(reinterpret_cast<const char*>(saving.Output.Data()), size) != size) return;
  // Closing flushes the written bytes, so the previewer can read them by file name; the file
  // itself stays until the object goes out of scope.
  file.close();
  TDocPreviewer previewer;
  if (!previewer.OpenFile(file.fileName().toStdString(), int32_t(TDocFormat::Rtf))) return;
  TDoc& copy = *previewer.Document();
  copy.CloseFileHandle();
  copy.UpdateSections();
  if (copy.SectionCount() == 0) return;
  copy.Section(copy.SectionCount() - 1).Assign(doc.Section(section));
  TBitmap32 first;
  previewer.PaintToBitmap(first, false);
  PaginateAll(copy);
  copy.ArrangePages();
  if (copy.PageCount() == 0) return;
  const std::unique_ptr<IPreviewPages> pages = DocPreviewPages(copy);
  ShowDocPreview(*pages, parent);
}

}  // namespace tessarin
