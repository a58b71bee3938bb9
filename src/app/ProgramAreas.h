// ProgramAreas.h — what the program's area installers (the Program<Area>.cpp files) share, and
// the installers that need nothing of TProgramParts. TProgramParts calls them in start-up order
// and takes them back in the reverse order at shutdown.
#pragma once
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

}  // namespace tessarin
