/*
 * Turns the address of a linked picture into a picture object of the document. LoadLinkedPicture
 * picks the route by the address's scheme: http goes through Download to a temporary file, file or
 * no scheme goes through LocalFile, and both give an empty path on refusal or failure. FDownloaded
 * keeps fetched files, and failures, from one call to the next until EndLoad deletes the files and
 * clears it.
 */
#include "document/io/LinkedPictures.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "document/editing/InsertDocument.h"
#include "document/model/PictureBudget.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "foundation/Paths.h"
#include "foundation/TempFiles.h"
#include "foundation/Urls.h"
#include "foundation/Utf8.h"
#include "platform/IPictureDecoder.h"
#include "platform/IPictureFetcher.h"
#include "platform/MetafilePlayer.h"
#include "platform/PictureFetchPolicy.h"
#include "platform/TBitmap32.h"

namespace tessarin {

namespace {

// The scheme in lower case ("" without one; a drive letter counts as none here, as no drive
// letters exist on this system).
std::string SchemeOf(std::string_view address) {
  const size_t colon = address.find(':');
  // A colon at position 0 or 1 gives no scheme, so "c:/a.png" is treated as a path.
  if (colon == std::string_view::npos || colon < 2) return {};
  std::string scheme;
  for (const char c : address.substr(0, colon)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    scheme += char(std::tolower(static_cast<unsigned char>(c)));
  }
  return scheme;
}

}  // namespace

std::filesystem::path TLinkedPictures::Download(const std::string& host, const std::string& rest) {
  const std::string key = host + rest;
  if (const auto found = FDownloaded.find(key); found != FDownloaded.end()) return found->second;
  // The entry is made, still empty, before anything can fail, so each early return below also
  // records the failure and the same address is not fetched again. The reference stays valid
  // because std::map does not move its elements.
  std::filesystem::path& file = FDownloaded[key];
  // Plain HTTP is never spoken: the same address is asked for over a checked connection, under
  // the download policy's limits.
  const std::string url = "https://" + host + rest;
  if (!FHost.Fetcher || !CheckFetchUrl(url)) return file;
  const bool silent = FHost.Silent && FHost.Silent();
  if (!silent && FHost.ShowStatus) FHost.ShowStatus(u"Retrieving \"" + Utf8ToWide(host + rest) + u"\" ...");
  TFetchResult result = FHost.Fetcher->Fetch(url);
  if (!silent && FHost.ShowStatus) FHost.ShowStatus({});
  if (result.Status != TFetchStatus::Done || int64_t(result.Data.size()) > MaxFetchedPictureBytes) return file;
  const std::filesystem::path made = MakeTempFileName("tmp");
  if (SaveStringToFile(made, std::string_view(reinterpret_cast<const char*>(result.Data.data()), result.Data.size())))
    file = made;
  else {
    // EndLoad deletes only the files recorded in FDownloaded, so one that was not fully written
    // has to go here.
    std::error_code error;
    std::filesystem::remove(made, error);
  }
  return file;
}

std::filesystem::path TLinkedPictures::LocalFile(TDoc& doc, const std::string& address) {
  std::string path = address;
  if (SchemeOf(address) == "file") {
    // Decoding comes before the checks below, so a "%00" is caught there as a NUL. After "file:",
    // the text "//localhost/a%20b.png" becomes "//localhost/a b.png" and then "/a b.png"; the 11
    // characters erased leave the slash that makes the path absolute.
    path = PercentDecoded(std::string_view(address).substr(5));
    // "file://localhost/…" and "file:///…" both name this machine's root.
    if (path.rfind("//localhost/", 0) == 0) path.erase(0, 11);
    while (path.size() > 1 && path[0] == '/' && path[1] == '/') path.erase(0, 1);
  }
  if (path.empty() || path.find('\0') != std::string::npos) return {};
  if (const auto inside = ResolveDocumentPicturePath(doc.FileName().parent_path(), path)) return *inside;
  const std::filesystem::path file(path);
  std::error_code error;
  // Outside the document's folder only an absolute path to an existing regular file gets as far as
  // the question.
  if (!file.is_absolute() || !std::filesystem::is_regular_file(file, error)) return {};
  const bool silent = FHost.Silent && FHost.Silent();
  // Silent runs and a host without ConfirmLocalFile count as a no.
  if (silent || !FHost.ConfirmLocalFile || !FHost.ConfirmLocalFile(file)) return {};
  return file;
}

TDocObject* TLinkedPictures::LoadLinkedPicture(TDoc& doc, const std::u16string& address) {
  const std::string text = WideToUtf8(address);
  const std::string scheme = SchemeOf(text);
  std::filesystem::path file;
  if (scheme == "http") {
    if (!FHost.AllowDownloads || !FHost.AllowDownloads()) return nullptr;
    // 5 is the length of "http:". From "//host/a.png" come the host "host" and the rest "/a.png";
    // without a further slash the rest is "/", so Download can join the two as they are.
    std::string rest = text.substr(5);
    while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    const size_t slash = rest.find('/');
    const std::string host = rest.substr(0, slash);
    if (host.empty()) return nullptr;
    file = Download(host, slash == std::string::npos ? "/" : rest.substr(slash));
  } else if (scheme.empty() || scheme == "file") {
    file = LocalFile(doc, text);
  }
  if (file.empty()) return nullptr;
  return LoadPictureFile(doc, file, PictureFileFlag::Quiet);
}

bool TLinkedPictures::IsBlankPicture(const TDocObject& picture) {
  try {
    const std::vector<uint8_t> data = picture.Image().ReadFileData();
    if (picture.Image().Kind() == ImageKind::Metafile) {
      const TPixelSize size = picture.GetPixelSize();
      return IsBlankRaster(
          MetafileToBitmap(data.data(), data.size(), std::max(size.Width, 1), std::max(size.Height, 1)));
    }
    // Without a decoder nothing can be judged, and false makes the caller keep the placeholder it
    // has.
    IPictureDecoder* decoder = InstalledPictureDecoder();
    return decoder ? IsBlankRaster(decoder->Decode(data.data(), data.size())) : false;
  } catch (const std::exception&) {
    // What cannot be drawn shows nothing: the linked picture takes its place.
    return true;
  }
}

void TLinkedPictures::EndLoad() {
  for (const auto& [address, file] : FDownloaded) {
    std::error_code error;
    if (!file.empty()) std::filesystem::remove(file, error);
  }
  FDownloaded.clear();
}

}  // namespace tessarin
