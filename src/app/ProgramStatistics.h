// ProgramStatistics.h — the Word Count command's message: the counts of the selection or of the
// document, with the file's size, format and dates; and the writing target's link to the
// background count.
#pragma once

namespace tessarin {

class TDoc;
class TMainWindowJobs;

void ShowDocumentStatistics(TDoc& doc);

// A target's baseline is counted as the background pass counts its progress, and setting one
// starts the document's pass again; jobs is borrowed until the uninstall.
void InstallWritingTargetServices(TMainWindowJobs& jobs);
void UninstallWritingTargetServices();

}  // namespace tessarin
