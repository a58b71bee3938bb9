/*
 * Writes pictures of a document as separate picture files. SavePictures runs SavePictureAs for the
 * selected pictures in turn; SavePictureAs settles name and kind, and SavePictureToFile gets the
 * bytes from PictureFileData and puts them in place through a replacement file. One picture hands
 * nothing directly to the next: folder and kind travel in the host's dialog state, and prefix,
 * counter and width in the options, so both must be stored before the next picture starts.
 */
#include "document/io/PictureExport.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "document/io/IMessageBoxes.h"
#include "document/io/PictureNames.h"
#include "document/io/TDocSaver.h"
#include "document/layout/LineBreakingServices.h"
#include "document/model/PictureBudget.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"
#include "document/pictures/ColorReduction.h"
#include "document/pictures/TiffPictures.h"
#include "foundation/Errors.h"
#include "foundation/Paths.h"
#include "foundation/TOptions.h"
#include "platform/IFileAccess.h"
#include "platform/IPictureDecoder.h"
#include "platform/MetafilePlayer.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

// StoreNaming appends this and LoadNaming cuts it off, so both have to use the same text.
constexpr const char* PatternTail = "%s.%s";

void ExportTell(const std::u16string& text, int32_t kind) {
  RequireMessageBoxes().ShowMessageBox(text, kind, MessageButtons::Ok);
}

TPictureFormat RasterFormat(int32_t kind) {
  switch (kind) {
    case PictureFileKind::Bmp: return TPictureFormat::Bmp;
    case PictureFileKind::Jpeg: return TPictureFormat::Jpeg;
    case PictureFileKind::Gif: return TPictureFormat::Gif;
    case PictureFileKind::Png: return TPictureFormat::Png;
    case PictureFileKind::Tiff: return TPictureFormat::Tiff;
    default: return TPictureFormat::Unknown;
  }
}

const char* KindName(int32_t kind) {
  // The order follows the values of PictureFileKind, which index the table.
  static constexpr const char* names[] = {"BMP", "EMF", "WMF", "JPEG", "GIF", "PNG", "TIFF"};
  return kind >= 0 && kind < WrittenPictureKinds ? names[kind] : "this kind of";
}

[[noreturn]] void RefuseConversion(int32_t kind) {
  throw TPictureError(std::string("Pictures cannot be saved as ") + KindName(kind) + " files in this version.");
}

// Decodes the picture for as long as it lives; afterwards the decoded data goes again when
// picture memory is over its limit.
class TDecodedForWriting {
public:
  explicit TDecodedForWriting(TDocObjectImage& image) : FImage(image) { FImage.SetUnloaded(false); }
  TDecodedForWriting(const TDecodedForWriting&) = delete;
  TDecodedForWriting& operator=(const TDecodedForWriting&) = delete;
  ~TDecodedForWriting() {
    if (PictureBudget().OverLimit()) FImage.SetUnloaded(true);
  }

private:
  TDocObjectImage& FImage;
};

// The picture's pixels: a raster picture as decoded, a metafile drawn on white at its object's size.
TBitmap32 ExportPictureBitmap(TDocObject& picture) {
  TDocObjectImage& image = picture.Image();
  TDecodedForWriting decoded(image);
  // An image still unloaded after the request above is one that could not be decoded.
  if (image.Unloaded()) throw TPictureError("The picture cannot be read: it is damaged or of an unknown kind.");
  // The result is built before decoded is destroyed, so the image is still loaded while its pixels
  // are read.
  if (image.Kind() != ImageKind::Metafile) return image.Bitmap();
  const TPixelSize size = picture.GetPixelSize();
  const std::vector<uint8_t>& metafile = image.MetafileData();
  return MetafileToBitmap(metafile.data(), metafile.size(), std::max(1, size.Width), std::max(1, size.Height),
                          LineBreakingServices().Measurer);
}

bool LiesInFolder(const fs::path& file, const fs::path& folder) {
  if (folder.empty()) return false;
  // The trailing separator keeps "/clips2/a.png" from counting as inside "/clips".
  const std::string prefix = WithTrailingSeparator(folder).string();
  const std::string name = file.string();
  return name.size() > prefix.size() && IsSameText(name.substr(0, prefix.size()), prefix);
}

// The naming of the pictures is kept in the options between uses; the stored pattern ends in
// two placeholders, and only its text before them is used, as text.
TPictureNaming LoadNaming() {
  TPictureNaming naming;
  if (!OptionsExist()) return naming;
  const TInternalOptions& o = Options().Internal;
  std::string pattern = o.SavePict_Template;
  const std::string tail = PatternTail;
  // "Photo%s.%s" gives the prefix "Photo"; a pattern without the tail is taken whole.
  if (pattern.size() >= tail.size() && pattern.compare(pattern.size() - tail.size(), tail.size(), tail) == 0)
    pattern.resize(pattern.size() - tail.size());
  naming.Prefix = pattern;
  naming.Counter = uint32_t(std::max(o.SavePict_Index, 1));
  naming.Width = o.SavePict_Digits;
  return naming;
}

void StoreNaming(const TPictureNaming& naming) {
  if (!OptionsExist()) return;
  TInternalOptions& o = Options().Internal;
  o.SavePict_Template = naming.Prefix + PatternTail;
  // The option is a signed 32-bit number, so a counter above 2147483647 starts again at 1.
  o.SavePict_Index = naming.Counter > uint32_t(std::numeric_limits<int32_t>::max()) ? 1 : int32_t(naming.Counter);
  // Ten digits are enough for the largest counter, 4294967295; the default width 0 is stored as 1,
  // which pads nothing either.
  o.SavePict_Digits = std::clamp(naming.Width, 1, 10);
}

// Filter index 1 gives 0 (Bmp); 8 and above, which name kinds that are not written, give 6 (Tiff).
// The extension and the kind written both come from here, so a suggested name fits its contents.
int32_t KindOfFilter(int32_t filterIndex) { return std::clamp(filterIndex - 1, 0, WrittenPictureKinds - 1); }

}  // namespace

std::vector<uint8_t> PictureFileData(TDocObject& picture, int32_t kind) {
  if (kind < 0 || kind >= WrittenPictureKinds) RefuseConversion(kind);
  TDocObjectImage& image = picture.Image();
  const bool metafile = image.Kind() == ImageKind::Metafile;
  const bool windowsMetafile = metafile && image.IsWindowsMetafile();
  // A picture already of the wanted kind goes out as ReadFileData gives it, with no second
  // encoding and no further loss in a JPEG. Bmp, Gif and Tiff are not listed, so they are encoded
  // anew whatever the picture was stored as.
  const bool stored = (kind == PictureFileKind::Emf && metafile && !windowsMetafile) ||
                      (kind == PictureFileKind::Wmf && windowsMetafile) ||
                      (kind == PictureFileKind::Png && image.Kind() == ImageKind::Png) ||
                      (kind == PictureFileKind::Jpeg && image.Kind() == ImageKind::Jpeg);
  if (stored) return image.ReadFileData();
  // No writer of Windows metafiles, nor a converter from them to enhanced ones, exists here.
  if (kind == PictureFileKind::Wmf || (kind == PictureFileKind::Emf && metafile)) RefuseConversion(kind);
  IPictureDecoder* coder = InstalledPictureDecoder();
  // From here on a coder is required for every kind, even for those whose writer does not use it.
  if (coder == nullptr) throw TNotAvailable("Encoding pictures");
  // TIFF, PNG and BMP files are written here; the coder writes the rest.
  const bool ownWriter = kind == PictureFileKind::Tiff || kind == PictureFileKind::Png || kind == PictureFileKind::Bmp;
  // Asked before the picture is decoded, so a refusal costs no decoding. Only Jpeg and Gif get as
  // far as CanEncode.
  if (kind != PictureFileKind::Emf && !ownWriter && !coder->CanEncode(RasterFormat(kind))) RefuseConversion(kind);
  const TBitmap32 bitmap = ExportPictureBitmap(picture);
  switch (kind) {
    case PictureFileKind::Emf: return BitmapToEnhMetafile(bitmap);
    case PictureFileKind::Tiff: return WriteTiff(bitmap);
    case PictureFileKind::Png: return ReducedPng(bitmap, *coder);
    case PictureFileKind::Bmp: {
      // A picture of few colours is written with a palette, as it shows on white.
      TDibBitmap dib = DibFromBitmap32(bitmap);
      ReduceBitmapToPalette(dib);
      return DibToBmpFile(dib);
    }
    default: return coder->Encode(bitmap, RasterFormat(kind));
  }
}

bool SavePictureToFile(TDocObject& picture, const fs::path& file, int32_t kind) {
  std::vector<uint8_t> data;
  try {
    // Runs before CreateReplacement, so the bytes are complete in memory before the target is
    // touched and a refused conversion leaves an existing file as it was.
    data = PictureFileData(picture, kind);
  } catch (const TPictureError& error) {
    ExportTell(Say("The picture was not saved to \"%s\". %s", {file.string(), error.what()}), MessageKind::Error);
    return false;
  } catch (const TFileError&) {
    ExportTell(Say("The picture was not saved to \"%s\". Its data cannot be read.", {file.string()}), MessageKind::Error);
    return false;
  }
  IFileAccess& files = DocSaveServices().Files ? *DocSaveServices().Files : SystemFileAccess();
  TFileOpenResult opened = TFileOpenResult::Failed;
  std::unique_ptr<IReplacementFile> out = files.CreateReplacement(file, opened);
  if (!out) {
    ExportTell(Say("Cannot create file \"%s\".", {file.string()}), MessageKind::Error);
    return false;
  }
  // Commit is reached only after the whole write succeeded, so incomplete data does not replace
  // the target.
  if (!out->Write(data.data(), int64_t(data.size())) || !out->Commit()) {
    // Let go before the message box, which waits for the user, so the unfinished replacement is
    // not held meanwhile.
    out.reset();
    ExportTell(Say("Cannot write file \"%s\".", {file.string()}), MessageKind::Error);
    return false;
  }
  IDocSaveHost* host = DocSaveServices().Host;
  if (host && OptionsExist() && LiesInFolder(file, Options().ClipLib.ClipLibraryFolder)) host->ClipLibraryChanged();
  return true;
}

bool SavePictureAs(TDoc& doc, TDocObject& picture, bool ask, IPictureSaveHost& host) {
  TPictureDialogState dialog = host.PictureDialog();
  fs::path folder = dialog.FileName.parent_path();
  if (folder.empty()) folder = host.PicturesFolder();
  if (folder.empty()) folder = GetCurrentFolder();
  TPictureNaming naming = LoadNaming();
  const std::string extension = PictureKindExtensions[KindOfFilter(dialog.FilterIndex)];
  if (ask) {
    // NameFor does not move the counter and nothing is stored yet, so after Cancel the same number
    // is suggested next time.
    dialog.FileName = folder / naming.NameFor(extension);
    host.SetPictureDialog(dialog);
    if (!host.RunPictureDialog()) return false;
    // Read again because the user may have changed both name and type; the kind written below
    // comes from this state.
    dialog = host.PictureDialog();
    naming.TakeChosenName(dialog.FileName, true, IsObjectSelected(doc));
  } else {
    const fs::path name =
        naming.NextFreeName(folder, extension, [](const fs::path& file) { return fs::exists(file); });
    if (name.empty()) return false;
    dialog.FileName = name;
    // The next picture saved without the dialog takes its folder from this state.
    host.SetPictureDialog(dialog);
  }
  // Stored before the write, so the counter moves on even when the file cannot be written.
  StoreNaming(naming);
  return SavePictureToFile(picture, dialog.FileName, KindOfFilter(dialog.FilterIndex));
}

void SavePictures(TDoc& doc, IPictureSaveHost& host) {
  std::vector<IObjectCharacter*> selected;
  GetSelectedObjects(doc, &selected, nullptr, SelectedObjects::Objects);
  std::vector<TDocObject*> pictures;
  for (IObjectCharacter* object : selected)
    if (auto* picture = dynamic_cast<TDocObject*>(object)) pictures.push_back(picture);
  if (pictures.empty()) return;
  // The progress ends however the saving ends, complete only when every picture was saved.
  struct TProgress {
    IDocSaveHost* Host;
    bool Saved = false;
    ~TProgress() {
      if (Host) Host->EndProgress(Saved);
    }
  } progress{pictures.size() > 1 ? DocSaveServices().Host : nullptr};
  // For a single picture Host is null and no progress is shown.
  if (progress.Host) progress.Host->BeginProgress(int64_t(pictures.size()), u"Saving pictures...");
  bool saved = SavePictureAs(doc, *pictures.front(), true, host);
  for (size_t i = 1; saved && i < pictures.size(); ++i) {
    // At this point i pictures are done, counting the one saved with the dialog.
    if (progress.Host) progress.Host->SetProgress(int64_t(i));
    saved = SavePictureAs(doc, *pictures[i], false, host);
  }
  progress.Saved = saved;
}

}  // namespace tessarin
