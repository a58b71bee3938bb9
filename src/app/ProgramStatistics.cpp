/*
 * Gathers the counts of a document or its selection and the facts about its file, has
 * BuildStatisticsMessage turn both into a caption and a text, then plays a sound and shows the
 * message box. Separately it gives the writing target two callbacks, one that counts a document
 * and one that restarts its background count. The second refers to the main window's jobs, so the
 * uninstall must run before those jobs are destroyed.
 */
#include "app/ProgramStatistics.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "controls/MessageBoxes.h"
#include "document/editing/DocStatistics.h"
#include "document/io/FormatDetection.h"
#include "document/io/TDocLoader.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocState.h"
#include "document/model/TDocView.h"
#include "platform/ISoundEvents.h"
#include "ui/mainwindow/IdleJobs.h"
#include "ui/statusbar/WritingTarget.h"

namespace tessarin {

namespace {

constexpr int32_t StatisticsSound = 2160;

// Dates are days since 30 December 1899; 0 is unset.
std::u16string DateText(double days) {
  if (days == 0) return {};
  const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
  // Rounding to whole milliseconds absorbs the error of a binary day fraction: 2.25 gives
  // 194400000 ms, which is 06:00 on 1 January 1900.
  const QDateTime when = base.addMSecs(qint64(std::llround(days * 86400000.0)));
  return QLocale().toString(when, QLocale::ShortFormat).toStdU16String();
}

std::u16string SizeText(TDoc& doc) {
  // A document restored from a safe copy counts as unsaved even when it has a file name.
  if (doc.HasState(DocState::NewDocument) || doc.HasState(LoadState::RestoredFromSafeCopy) || doc.FileName().empty())
    return u"(unsaved document)";
  std::error_code error;
  auto size = std::filesystem::file_size(doc.FileName(), error);
  // When the file can't be measured, the size kept in the document's properties stands in, or 0 if
  // that isn't positive.
  if (error) size = doc.Props().FileSize > 0 ? uintmax_t(doc.Props().FileSize) : 0;
  return GroupThousands(int64_t(size)) + u" bytes";
}

}  // namespace

void ShowDocumentStatistics(TDoc& doc) {
  const TDocStatistics counts = GetSelectionStatistics(doc, TStatisticsMode::Full, true);
  TStatisticsFacts facts;
  facts.PageLayoutView = doc.View().ViewMode() == 0;
  facts.SelectedFragments = HasSelection(doc) ? doc.Selection().Count() : 0;
  facts.EditingHeaderFooter = doc.EditedHeaderFooter() != nullptr;
  facts.FileSize = SizeText(doc);
  // Each char is widened on its own, which is right only for plain ASCII names.
  const std::string_view format = DocFormatName(int32_t(doc.Format()));
  facts.FormatName = std::u16string(format.begin(), format.end());
  const TDocProps& props = doc.Props();
  facts.Created = DateText(props.Created);
  // Modified stays empty when it equals the creation date.
  if (props.Modified != 0 && props.Modified != props.Created) facts.Modified = DateText(props.Modified);
  if (!doc.HasState(DocState::NewDocument)) facts.LastSavedBy = props.LastAuthor.empty() ? props.Author : props.LastAuthor;
  facts.Printed = DateText(props.Printed);
  const TStatisticsMessage message = BuildStatisticsMessage(counts, facts);
  SoundEvents().PlayEvent(StatisticsSound);
  MessageDlgParams().Caption = message.Caption;
  ShowMessageBox(message.Text, MsgKind::Custom, MsgSet::Ok);
}

void InstallWritingTargetServices(TMainWindowJobs& jobs) {
  TWritingTargetServices services;
  services.Count = [](TDoc& doc, int32_t unit) { return int64_t(WholeDocumentCount(doc, unit)); };
  services.RestartStatistics = [&jobs](TDoc& doc) { jobs.Statistics(doc).Restart(); };
  SetWritingTargetServices(std::move(services));
}

// Empty services replace the callbacks, which drops the reference to jobs.
void UninstallWritingTargetServices() { SetWritingTargetServices({}); }

}  // namespace tessarin
