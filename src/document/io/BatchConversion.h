// BatchConversion.h — converting every document of chosen types in a folder (and its
// subfolders) into one format, written into a second folder with the same relative paths. The
// plan is made before anything is written, so that two sources that would write one target and
// targets that already exist are known in advance.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessarin {

class TDoc;
class TDocPassword;

// The target formats in the dialog's order, with the document format written (-1: an eBook).
struct TBatchTarget {
  const char* Name;
  int32_t Format;
};
inline constexpr TBatchTarget BatchTargets[] = {{"RTF", 0}, {"DOC", 1}, {"DOCX", 2}, {"COD", 4}, {"TXT", 6}, {"EPUB", -1}};
// The source types in the dialog's order (tags 1 to 6).
inline constexpr const char* BatchSourceExtensions[] = {"rtf", "doc", "docx", "odt", "cod", "txt"};

// The files of the folder whose extension (ignoring case) is one of the given ones; with
// subfolders, those of every subfolder first (depth first). The result is sorted.
std::vector<std::filesystem::path> CollectSourceFiles(const std::filesystem::path& folder,
                                                      const std::vector<std::string>& extensions, bool subfolders);

struct TBatchItem {
  std::filesystem::path Source;
  std::filesystem::path Target;
  bool TargetExists = false;  // a file (not this source) is already there
  bool Renamed = false;       // another source of the run writes the plain name
};
// Target = destination + the source's path below the source folder, with the target
// extension. When two sources give one target, the later ones get " (2)", " (3)" ... before the
// extension. exists answers whether a file is at a path.
std::vector<TBatchItem> PlanBatchConversion(const std::vector<std::filesystem::path>& sources,
                                            const std::filesystem::path& sourceFolder,
                                            const std::filesystem::path& destFolder, const std::string& extension,
                                            const std::function<bool(const std::filesystem::path&)>& exists);

// What the run asks of the program; each may be left empty in tests.
struct TBatchHooks {
  // "Converting document %d of %d (%s) ..."
  std::function<void(const std::u16string&)> Progress;
  // The password of the whole run, asked at the first encrypted target; nullptr: cancelled.
  std::function<std::shared_ptr<const TDocPassword>()> AskPassword;
  // Writes the eBook of the document (title, author and date from its properties).
  std::function<bool(TDoc&, const std::filesystem::path&)> SaveEbook;
};

struct TBatchReport {
  int32_t Converted = 0;
  std::vector<std::filesystem::path> Skipped;  // existing targets kept, sources gone
  bool Stopped = false;                        // a load or save failed, or the password was refused
  std::filesystem::path StoppedAt;             // the source the run stopped at
};

// Converts the items in order; items whose target exists are skipped unless replace. A source
// that no longer exists is skipped without a message; a failed load or save ends the run (the
// load and save report their own errors).
TBatchReport RunBatchConversion(const std::vector<TBatchItem>& items, int32_t format, bool replaceExisting,
                                const TBatchHooks& hooks);

// What the user is told after the run: the documents left out (the first ten), those that got a
// number in their names, and where a run that stopped ended; empty when there is nothing to tell.
std::u16string BatchConversionSummary(const TBatchReport& report, int32_t renamed);

}  // namespace tessarin
