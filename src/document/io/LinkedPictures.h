// LinkedPictures.h — the pictures that INCLUDEPICTURE fields of an opened document name, read
// under the program's picture policy: a web address only when the user allows downloads, over
// a checked connection; a local file inside the document's own folder, or elsewhere only after
// the user said yes.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "document/io/PostLoadFixups.h"

namespace tessarin {

class IPictureFetcher;

struct TLinkedPictureHost {
  IPictureFetcher* Fetcher = nullptr;
  // The option "Download images from the Web".
  std::function<bool()> AllowDownloads;
  // True when nobody is there to be asked or shown anything (batch work, shutdown).
  std::function<bool()> Silent;
  // Yes to reading a picture file outside the document's folder.
  std::function<bool(const std::filesystem::path&)> ConfirmLocalFile;
  // The status text while a download runs; empty text when it is over.
  std::function<void(const std::u16string&)> ShowStatus;
};

class TLinkedPictures final : public ILinkedPictures {
public:
  explicit TLinkedPictures(TLinkedPictureHost host) : FHost(std::move(host)) {}
  ~TLinkedPictures() override { EndLoad(); }

  TDocObject* LoadLinkedPicture(TDoc& doc, const std::u16string& address) override;
  bool IsBlankPicture(const TDocObject& picture) override;
  // Deletes the downloaded files: an address is fetched once per load.
  void EndLoad() override;

private:
  std::filesystem::path Download(const std::string& host, const std::string& rest);
  std::filesystem::path LocalFile(TDoc& doc, const std::string& address);

  TLinkedPictureHost FHost;
  // Address → downloaded file; an empty path for a download that failed.
  std::map<std::string, std::filesystem::path> FDownloaded;
};

}  // namespace tessarin
