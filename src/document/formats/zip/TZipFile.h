// TZipFile.h — an archive file built from files on disk, one member per file, each under the
// name its caller gives and with the file's own modification time. A name given a second time
// becomes "name (2).ext", then "name (3).ext" and so on. The archive is written beside its
// target and takes the target's place only when every file went in: a failed archive leaves no
// file behind and an older archive of that name untouched.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/formats/zip/TZipWriter.h"

namespace tessarin {

// The status bar's progress while a file is packed; the text names the member.
class IZipProgress {
public:
  virtual ~IZipProgress() = default;
  virtual void BeginProgress(int64_t maximum, const std::u16string& text) = 0;
  virtual void SetProgress(int64_t position) = 0;
  virtual void EndProgress(bool completed) = 0;
};

class TZipFile {
public:
  // Without progress the files are packed silently (documents zipped as part of other work).
  explicit TZipFile(IZipProgress* progress = nullptr);
  ~TZipFile();
  TZipFile(const TZipFile&) = delete;
  TZipFile& operator=(const TZipFile&) = delete;

  // Starts an archive for the file; false when nothing can be created in its folder.
  bool Open(const std::filesystem::path& zipFile);
  // Packs the file deflated under the name (a duplicate is renamed as above); a file that cannot
  // be opened is named in an error box. False, and the archive fails, when it could not be added.
  bool AddFile(const std::filesystem::path& file, std::string_view nameInArchive);
  // Writes the directory and puts the archive in place; false, and nothing kept, when a file
  // failed or the archive could not be written.
  bool Close();
  bool Failed() const { return FFailed; }
  // The names the members got, in order.
  const std::vector<std::string>& Names() const { return FNames; }

private:
  class TFileSink;
  std::string FreeName(std::string_view name) const;
  void Discard();

  IZipProgress* FProgress;
  std::filesystem::path FTarget;
  std::unique_ptr<TFileSink> FSink;
  std::vector<std::string> FNames;
  std::unique_ptr<TZipWriter> FWriter;
  bool FFailed = false;
};

// The name a duplicate member gets: "%s (%d)%s" of the name without its extension, the number
// and the extension, keeping the name's folders.
std::string NumberedZipName(std::string_view name, int32_t number);

}  // namespace tessarin
