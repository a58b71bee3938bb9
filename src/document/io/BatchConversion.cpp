/*
 * Converts a folder of documents in separate steps: collect the source files, plan a target for
 * each, run the plan, and word the result. The plan is plain data made before anything is written,
 * so the caller can see renamed and existing targets and decide about replacing before the run.
 * The run opens and saves one document at a time and fills a report, which the summary turns into
 * text for the user.
 */
#include "document/io/BatchConversion.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <system_error>

#include "document/io/SaveCommands.h"
#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "foundation/Utf8.h"

namespace fs = std::filesystem;

namespace tessarin {

namespace {

std::u16string Number(int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// The cast to uint8_t matters: tolower is undefined for the negative values that bytes above 127
// have where char is signed.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char ch) { return char(std::tolower(uint8_t(ch))); });
  return text;
}

// Adds the matching files of one folder, calling itself for sub-folders. A folder that cannot be
// listed adds nothing and raises no error.
void CollectInto(const fs::path& folder, const std::vector<std::string>& extensions, bool subfolders,
                 std::vector<fs::path>& files) {
  std::error_code ec;
  std::vector<fs::path> here, below;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    // Kept apart from ec, which the loop tests: an entry whose type cannot be read is passed over
    // instead of ending the listing.
    std::error_code typeError;
    // Links are not followed into other trees: a folder link could loop.
    if (entry.is_symlink(typeError)) continue;
    if (entry.is_directory(typeError)) {
      if (subfolders) below.push_back(entry.path());
      continue;
    }
    if (!entry.is_regular_file(typeError)) continue;
    const std::string ext = Lower(entry.path().extension().string());
    // Extensions are compared without their dot, so "A.TXT" matches "txt"; the size test drops
    // names with no extension or a bare dot.
    if (ext.size() > 1 && std::find(extensions.begin(), extensions.end(), ext.substr(1)) != extensions.end())
      here.push_back(entry.path());
  }
  std::sort(below.begin(), below.end());
  for (const fs::path& sub : below) CollectInto(sub, extensions, true, files);
  files.insert(files.end(), here.begin(), here.end());
}

}  // namespace

std::vector<fs::path> CollectSourceFiles(const fs::path& folder, const std::vector<std::string>& extensions, bool subfolders) {
  std::vector<std::string> lower;
  for (const std::string& ext : extensions) lower.push_back(Lower(ext));
  std::vector<fs::path> files;
  CollectInto(folder, lower, subfolders, files);
  // Sorting by full path makes the order independent of the file system, and with it which of two
  // clashing names gets the number in PlanBatchConversion.
  std::sort(files.begin(), files.end());
  return files;
}

// Keeps each file's place below sourceFolder and gives clashing targets a number. With the
// extension "docx", the sources "a (2).doc", "a.doc" and "a.rtf" become "a (2).docx", "a.docx" and
// "a (3).docx", since 2 is taken already. The extension is passed without its dot.
std::vector<TBatchItem> PlanBatchConversion(const std::vector<fs::path>& sources, const fs::path& sourceFolder,
                                            const fs::path& destFolder, const std::string& extension,
                                            const std::function<bool(const fs::path&)>& exists) {
  std::vector<TBatchItem> items;
  std::map<fs::path, int32_t> taken;
  for (const fs::path& source : sources) {
    TBatchItem item;
    item.Source = source;
    fs::path relative = source.lexically_relative(sourceFolder);
    // A source outside sourceFolder keeps just its file name; a leading ".." would otherwise put
    // the target outside destFolder.
    if (relative.empty() || *relative.begin() == "..") relative = source.filename();
    fs::path target = destFolder / relative;
    target.replace_extension("." + extension);
    // The reference stays valid while renamed targets are added below, as std::map does not move
    // its elements. The count lives on in the map, so the next clash starts from the last number
    // used.
    int32_t& uses = taken[target];
    if (++uses > 1) {
      fs::path renamed;
      do {
        renamed = target.parent_path() / (target.stem().string() + " (" + std::to_string(uses) + ")" + target.extension().string());
      } while (taken.count(renamed) != 0 && ++uses);
      // Registered as well, so that a later source whose own target is this name is numbered in
      // turn.
      taken[renamed] = 1;
      target = renamed;
      item.Renamed = true;
    }
    item.Target = target;
    // Converting a file over itself (same folder, same format) replaces it, which is what the
    // user asked for only if he says so.
    item.TargetExists = exists(target);
    items.push_back(std::move(item));
  }
  return items;
}

// A missing source, or an existing target that may not be replaced, is skipped and the run goes
// on; a failed load or save or a missing password ends it. TargetExists comes from the plan and is
// not checked again here.
TBatchReport RunBatchConversion(const std::vector<TBatchItem>& items, int32_t format, bool replaceExisting,
                                const TBatchHooks& hooks) {
  TBatchReport report;
  std::shared_ptr<const TDocPassword> password;
  const auto count = int32_t(items.size());
  for (int32_t i = 0; i < count; ++i) {
    const TBatchItem& item = items[size_t(i)];
    std::error_code ec;
    if (!fs::exists(item.Source, ec) || (item.TargetExists && !replaceExisting)) {
      report.Skipped.push_back(item.Source);
      continue;
    }
    // The number is the place in the plan, so skipped documents leave gaps in it.
    if (hooks.Progress)
      hooks.Progress(u"Converting document " + Number(i + 1) + u" of " + Number(count) + u" (" +
                     Utf8ToWide(item.Source.filename().string()) + u") ...");
    // Only records where the run ended; each caller must break out of the loop itself.
    const auto stop = [&] {
      report.Stopped = true;
      report.StoppedAt = item.Source;
    };
    TDoc doc(true);
    doc.SetState(LoadState::QuietOpen, true);
    TDocOpeningOptions opening;
    opening.FileName = item.Source;
    if (!LoadDocument(doc, opening)) {
      stop();
      break;
    }
    doc.CloseFileHandle();
    // The target may lie in a sub-folder that does not exist yet. The error code is not read; the
    // save below decides the outcome.
    fs::create_directories(item.Target.parent_path(), ec);
    bool saved = false;
    // A negative format stands for an e-book, written by the hook; without that hook the document
    // counts as not saved and the run stops.
    if (format < 0) {
      saved = hooks.SaveEbook && hooks.SaveEbook(doc, item.Target);
    } else {
      if (format == int32_t(TDocFormat::Encrypted)) {
        // Asked for at the first document that needs it, then shared by the rest of the run.
        if (!password) password = hooks.AskPassword ? hooks.AskPassword() : nullptr;
        if (!password) {
          stop();
          break;
        }
        doc.SetPassword(password);
      }
      doc.SetFormat(TDocFormat(format));
      saved = WriteDocToFile(doc, item.Target) == 0;
    }
    if (!saved) {
      stop();
      break;
    }
    ++report.Converted;
  }
  return report;
}

// Gives an empty string when nothing was stopped, skipped or renamed. The number of renamed
// documents is passed in, as it is known from the plan's items.
std::u16string BatchConversionSummary(const TBatchReport& report, int32_t renamed) {
  constexpr size_t ShownSkipped = 10;
  std::u16string summary;
  const auto paragraph = [&] {
    if (!summary.empty()) summary += u"\r\r";
  };
  if (report.Stopped) {
    summary += u"The conversion stopped at \"" + Utf8ToWide(report.StoppedAt.string()) + u"\": " + Number(report.Converted) +
               u" document(s) were converted before it.";
  }
  if (!report.Skipped.empty()) {
    paragraph();
    summary += Number(int32_t(report.Skipped.size())) + u" document(s) were not converted:";
    // Twelve skipped documents show ten paths and then "...", while the line above still gives the
    // full count.
    for (size_t i = 0; i < report.Skipped.size() && i < ShownSkipped; ++i) summary += u"\r" + Utf8ToWide(report.Skipped[i].string());
    if (report.Skipped.size() > ShownSkipped) summary += u"\r...";
  }
  if (renamed > 0) {
    paragraph();
    summary += Number(renamed) +
               u" converted document(s) got a number in their names, because another document of the same name "
               u"was converted to the same folder.";
  }
  return summary;
}

}  // namespace tessarin
