// ProgramAreas.h — what the program's area installers (the Program<Area>.cpp files) share, and
// the installers that need nothing of TProgramParts. TProgramParts calls them in start-up order
// and takes them back in the reverse order at shutdown.
#pragma once
#include <memory>
#include <vector>

namespace tessarin {

class ICommandBlockExecutor;
class IDateLocale;
class TClipCommands;
class TDoc;
class TDocDispatcher;
class TMainForm;
class TMainWindowJobs;
struct TAssociationFolders;

// The documents the dispatcher holds, none before it exists.
std::vector<TDoc*> ProgramOpenDocuments();
// The date and time commands and the toolbar's date menus write dates in the user's locale.
const IDateLocale& ProgramDateLocale();
// Where the desktop's associations of the program's document types are written.
TAssociationFolders ProgramAssociationFolders();

// Hyphenation and AutoCorrect: their data, settings writers, dialogs and commands.
void InstallLanguageTools(TMainForm& form, TDocDispatcher& dispatcher);
void UninstallLanguageTools();
// The hyphenation and AutoCorrect commands, behind the spelling commands; null when not installed.
ICommandBlockExecutor* LanguageToolCommands();

// Field results and the idle updating of header and footer fields.
void InstallFieldUpdates(TMainWindowJobs& jobs, TDocDispatcher& dispatcher);
void UninstallFieldUpdates();

// The clip library's commands in front of `others`, and the watcher of typed clip names.
TClipCommands& InstallClipLibrary(TMainForm& form, TDocDispatcher& dispatcher, ICommandBlockExecutor* others);
void UninstallClipLibrary();
// The bank starts from its template and shows its progress and messages in the main window.
void InstallVizariVevaServices(TDocDispatcher& dispatcher);
void UninstallVizariVevaServices();

// The print command's engine, made with the file commands' hooks.
void FreeProgramDocPrinting();
// A document with the default styles and no window, for envelopes to print or preview.
std::unique_ptr<TDoc> MakeHiddenDoc();
// Lays out every page of a document that has no window (envelopes or a selection to print).
void LayOutHiddenDoc(TDoc& doc);

}  // namespace tessarin
