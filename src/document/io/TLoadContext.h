// TLoadContext.h — the working state of one load, which the format readers share (the reader
// contract): the read buffer, the paragraph being built, the story lists, the temporary style
// list and tab table, the open fields and what the readers report back.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "document/io/TDocLoader.h"
#include "document/io/TReadBuffer.h"
#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"
#include "document/model/TPar.h"
#include "foundation/UndefValue.h"
#include "foundation/TStyleList.h"
#include "foundation/TTabManager.h"

namespace tessarin {

class IFile;
class TAutoList;
class TDoc;
class TField;

// A list the file defined, with its identifier there and the override numbers that name it.
struct TFileListDefinition {
  int32_t FileId = 0;
  TAutoList* List = nullptr;
  std::vector<int32_t> Overrides;
};

// Readers read bytes between Buffer.Cursor() and Buffer.FillLevel(), refilling with
// FillReadBuffer when NeedsFill(); append to CurrentPar's streams; start paragraphs with
// StartParagraph; put paragraphs of stories 1 to 3 into StoryPars; and set the caret, the
// former format of a safe copy and the two reader flags when the file gives them.
class TLoadContext {
public:
  TLoadContext(TDoc& doc, TDocOpeningOptions& options);
  TLoadContext(const TLoadContext&) = delete;
  TLoadContext& operator=(const TLoadContext&) = delete;
  // Closes the file and deletes the working copy.
  ~TLoadContext();

  TDoc& Doc;
  TDocOpeningOptions& Options;
  int32_t Format = 0;  // the format being read
  TReadBuffer Buffer;

  // The source: the file or its working copy, as actually opened.
  std::unique_ptr<IFile> File;
  std::filesystem::path OpenedName;
  std::filesystem::path WorkingCopy;  // empty when none was made
  bool ShowProgress = false;
  uint8_t DocProbeState = 0;  // as TFormatProbe::DocProbeState

  // Write and plain text read their template's formats.
  TDoc* TemplateDoc = nullptr;
  std::unique_ptr<TDoc> OwnedTemplate;

  std::unique_ptr<TStyleList> TempStyles;
  TTabTable TempTabs;
  std::vector<TField*> OpenFields;  // opened by the readers and not closed yet
  std::array<std::vector<TParPtr>, 3> StoryPars;  // stories 1 to 3
  // Grows by new entries at the end and by RegisterListOverride, which keep the index below.
  std::vector<TFileListDefinition> FileLists;
  // Positions in FileLists: the last of each identifier and the last naming each override
  // number, for the entries up to Indexed.
  struct TFileListIndex {
    size_t Indexed = 0;
    std::unordered_map<int32_t, size_t> OfId;
    std::unordered_map<int32_t, size_t> OfOverride;
  } FileListIndex;
  TPar* CurrentPar = nullptr;

  // Reported by the readers.
  TDocPos Caret;
  int32_t SafeCopyFormat = UndefValue;
  TParFormat DefaultParFormat;
  TCharFormat DefaultCharFormat;
  bool ListsWithDefinitions = false;
  // Lists of old-style numbered paragraphs whose number shows those of the levels above it;
  // the list repair builds their number text from the level above.
  std::set<const TAutoList*> ListsIncludingPrevious;
  bool StylesHoldDifferences = true;

  bool NeedsFill() const { return Buffer.NeedsFill(); }
  void FillReadBuffer() { Buffer.Fill(); }
  void UpdateLoadingProgress() { Buffer.UpdateProgress(); }
  // A reader that walks its file by another measure than the bytes read (text positions of a
  // container format) gives the progress display that measure's end, then reports positions on
  // it; both do nothing while no progress shows (ShowProgress clear).
  void SetProgressMaximum(int64_t maximum) {
    if (ShowProgress && ProgressMaximumHandler) ProgressMaximumHandler(maximum);
  }
  void SetProgressPosition(int64_t position) {
    if (ShowProgress && ProgressPositionHandler) ProgressPositionHandler(position);
  }
  // Set by the load routine when it shows progress.
  std::function<void(int64_t)> ProgressMaximumHandler;
  std::function<void(int64_t)> ProgressPositionHandler;
  // A new paragraph at the end of the main story, now the current one.
  TPar& StartParagraph();
  // A paragraph of story 1 to 3, kept apart until the main text is complete.
  void AddStoryPar(int32_t story, TParPtr par);
  void SetTablesRead();

  // Closes the file and deletes the working copy now; errors are ignored.
  void ReleaseFiles();
};

}  // namespace tessarin
