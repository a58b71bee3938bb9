// TDocLoader.h — the one road by which files and memory blocks become documents: the opening
// options, the document flags the load reads and sets, the registry of format readers, and
// LoadDocument itself.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "document/io/FormatDetection.h"

namespace tessarin {

class IDocLoadHost;
class IFileAccess;
class TDoc;
class TLoadContext;
enum class TDocFormat : uint8_t;

namespace DocSource {
enum : uint8_t { File = 0, Memory = 1 };
}  // namespace DocSource

struct TDocOpeningOptions {
  uint8_t Source = DocSource::File;  // any value but File reads Data
  // In: the format expected, or any value above 6 to detect it. Out: the format read, -1
  // when nothing was loaded.
  int32_t Format = DetectDocFormat;
  std::filesystem::path FileName;  // also the name messages show
  const uint8_t* Data = nullptr;
  int32_t DataSize = 0;
  // Out: the paragraphs read, less one when the last paragraph mark is missing or removed.
  int32_t ParCount = 0;
};

// Document state flags that callers set before a load and the load sets on the document.
// Loading and RestoredFromSafeCopy are the program's own numbers; the others are the numbers
// this routine gives its flags.
namespace LoadState {
enum : uint8_t {
  Loading = 53,
  RestoredFromSafeCopy = 72,
  // A missing final paragraph mark is added, and table paragraphs outside complete rows lose
  // their table mark. Documents created with a window always count as having it.
  RepairTrailingStructure = 200,
  QuietOpen = 201,          // a file in use is read through a working copy without a question
  FailOnWrongFormat = 202,  // a file not in the expected format fails without a question
  NoPlausibilityCheck = 203,
  KeepView = 204,           // zoom and caret are left alone (previews)
  FragmentDocument = 205,   // the text may end with a cell end
  VizariVeva = 206,
  SkipTextContent = 207,    // for the plain-text reader
  Utf16Text = 208,          // for the plain-text reader
  OpenedReadOnly = 209,
  OpenedThroughWorkingCopy = 210,
  TablesRead = 211,         // a reader read tables: the table fix-ups run
  HeaderFooterContent = 212,  // content to be pasted into a header or footer
  NoTables = 213,             // content for a place that holds no tables: cells read as paragraphs
  // Only the document's properties are wanted (a preview of them): the readers stop before the
  // text, so a damaged or huge body costs nothing.
  PropertiesOnly = 214,
};
}  // namespace LoadState

// A reader fills the document from the load's working state and returns true on success; on
// failure it shows its own message. Registered per format; the encrypted format is read by
// the RTF reader.
using TDocReader = std::function<bool(TLoadContext&)>;
// An empty function takes the reader away.
void SetDocReader(TDocFormat format, TDocReader reader);
bool HasDocReader(TDocFormat format);

// The name a reader's messages give the document it loads: its file, or "(memory)".
std::string LoadedDocumentName(const TLoadContext& context);
// For a package reader's catch block: what went wrong becomes the message of a failed open of
// the named document (a read error keeps its position, anything else says only that the open
// failed); a cancelled load and a file error go on as they are.
[[noreturn]] void RethrowAsOpenError(const std::string& name);

// The fix-ups after the readers that normalise what they built; what is not installed is
// skipped. The load's own finishing (lists, page parameters, pages, zoom and caret) is not
// among them: the load does it itself.
class IPostLoadSteps {
public:
  virtual ~IPostLoadSteps() = default;
  // Picture bullets, caret and writing target from bookmarks, styles and lists, linked
  // pictures, a safe copy's former format, note reference styles.
  virtual void RunFixUps(TLoadContext& context) = 0;
  virtual void RunTableFixUps(TLoadContext& context) = 0;
};

// Borrowed services of the load. Files nullptr reads the system's files; Host nullptr is a
// program without dispatcher: no flag is set, no progress is shown and there are no templates.
struct TDocLoadServices {
  IFileAccess* Files = nullptr;
  IDocLoadHost* Host = nullptr;
  IPostLoadSteps* PostLoad = nullptr;
};
TDocLoadServices& DocLoadServices();

// Fills an empty document from the file or memory block the options name. True when a reader
// succeeded; read errors, refusals and cancelled questions give false with the document left
// for the caller to free, and nothing the load made left behind.
bool LoadDocument(TDoc& doc, TDocOpeningOptions& options);

}  // namespace tessarin
