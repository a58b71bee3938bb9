/*
 * Stores the selection as a clip file under the clip library folder. AddToClipLibrary makes the
 * folders, normalizes the selection and then chooses between two paths: exactly one selected
 * picture goes to AddPictureClip, everything else to AddDocumentClip. Both run a dialog in a loop
 * until the chosen name passes the checks, write the file, and then record the clip and its
 * subfolder in the options, so a cancelled or failed run leaves RecentClip as it was. Small guard
 * objects put back the document's key and the picture dialog's name and title on each way out. The
 * result codes 0, 1 and 2 pass unchanged to the caller.
 */
#include "document/io/ClipLibrarySave.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "document/io/IMessageBoxes.h"
#include "document/io/PictureExport.h"
#include "document/io/PictureNames.h"
#include "document/io/SaveCommands.h"
#include "document/io/TDocSaver.h"
#include "document/io/crypt/TEncryptionManager.h"
#include "document/layout/CharClasses.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"
#include "foundation/Paths.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "platform/ISoundEvents.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

constexpr size_t MaxClipTitle = 50;
constexpr const char16_t* ClipDialogTitle = u"Add To Clip Library";

int32_t Tell(const std::u16string& text, int32_t kind) {
  return RequireMessageBoxes().ShowMessageBox(text, kind, MessageButtons::Ok);
}

// Inside the folder tree: the folder itself with its separator is a prefix of the name, letter
// case ignored.
bool InClipLibrary(const fs::path& file, const fs::path& root) {
  // The separator at the end of the prefix keeps a sibling such as "ClipsOld" from passing for
  // "Clips", and the strict size comparison refuses the folder itself as a file name.
  const std::string prefix = WithTrailingSeparator(root).string();
  const std::string name = file.string();
  return name.size() > prefix.size() && IsSameText(name.substr(0, prefix.size()), prefix);
}

std::u16string OutsideMessage(const fs::path& root) {
  return Say("Clips must be saved to the \"%s\" folder, or any of its subfolders.", {root.string()});
}

// The file's folder relative to the library's; empty for the library's own.
std::string SubfolderOf(const fs::path& file, const fs::path& root) {
  // Worked out from the path text alone, without touching the disk: for the root "Clips",
  // "Clips/Images/a.rtf" gives "Images", while "Clips/a.rtf" gives ".", which is returned as
  // empty.
  const fs::path relative = file.parent_path().lexically_normal().lexically_relative(root.lexically_normal());
  return relative.empty() || relative == "." ? std::string() : relative.string();
}

void RefreshMainWindow() {
  if (IDocSaveHost* host = DocSaveServices().Host) host->RequestRefresh();
}

// The document's key as it was, whatever the clip's password was.
class TKeptPassword {
public:
  // Holds a reference to the document and shares ownership of the old key, so the document must
  // outlive this object.
  explicit TKeptPassword(TDoc& doc) : FDoc(doc), FKey(doc.Password()) {}
  TKeptPassword(const TKeptPassword&) = delete;
  TKeptPassword& operator=(const TKeptPassword&) = delete;
  ~TKeptPassword() { FDoc.SetPassword(FKey); }

private:
  TDoc& FDoc;
  std::shared_ptr<const TDocPassword> FKey;
};

uint8_t AddDocumentClip(TDoc& doc, ISaveCommandHost& host, const fs::path& root) {
  // A reference into the options: each assignment to subfolder below changes the remembered folder
  // itself.
  std::string& subfolder = Options().ClipLib.AddTextClip_RecentFolder;
  // A remembered folder that has since disappeared falls back to the library's own folder.
  if (!subfolder.empty() && !DirectoryExists(root / subfolder)) subfolder.clear();
  const std::string title = ClipTitle(doc);
  ISaveCommandHost::TSaveDialog dialog;
  dialog.Title = ClipDialogTitle;
  dialog.Format = host.DefaultSaveFormat();
  for (;;) {
    // Folder, extension and proposed name are worked out anew on each pass, because a refused
    // format changes both the remembered subfolder and the format.
    const fs::path folder = subfolder.empty() ? root : root / subfolder;
    const std::string extension = SaveFormatExtension(dialog.Format);
    dialog.FileName = title.empty() ? FirstFreeClipName(folder, extension) : folder / (title + "." + extension);
    if (!host.RunSaveDialog(dialog)) return 1;
    if (!InClipLibrary(dialog.FileName, root)) {
      Tell(OutsideMessage(root), MessageKind::Information);
      continue;
    }
    // Checked before anything is written, since the target may be this document's own file or one
    // open elsewhere.
    if (host.IsOtherDocOpen(doc, dialog.FileName) || dialog.FileName == doc.FileName()) {
      Tell(Say("You cannot overwrite open documents. A document with same name (\"%s\") is already open from the same "
               "folder. You can either save the present document to a different name, or retain the same name for "
               "this second document by saving it to a different folder.",
               {dialog.FileName.filename().string()}),
           MessageKind::Warning);
      continue;
    }
    // The range is copied to a local so that its address stays valid during the call; without a
    // selection a null pointer is passed instead.
    const TDocRange first = doc.Selection().Count() > 0 ? doc.Selection().GetRange(0) : TDocRange{};
    if (CheckFormatLoss(doc, doc.Selection().Count() > 0 ? &first : nullptr, dialog.Format)) {
      // Back to the dialog with the default format, but in the folder just chosen; the confirmed
      // state is cleared before the next pass.
      dialog.Format = host.DefaultSaveFormat();
      subfolder = SubfolderOf(dialog.FileName, root);
      doc.SetState(FormatLossConfirmedState, false);
      continue;
    }
    break;
  }
  // Must be created before SetPassword and live past WriteSelection: the clip is written with its
  // own key, and the old one returns on every exit from here on.
  TKeptPassword keptKey(doc);
  if (dialog.Format == int32_t(TDocFormat::Encrypted)) {
    IPasswordPrompt* prompt = GetEncryptionManager().Prompt();
    std::unique_ptr<TSecret> password = prompt ? prompt->AskPasswordForSaving() : nullptr;
    // No prompt, a cancelled prompt and an empty password all count as cancelled, and nothing is
    // written.
    if (!password || password->Size() == 0) return 1;
    doc.SetPassword(TDocPassword::Derive(*password, KdfCost()));
  }
  if (!WriteSelection(doc, dialog.FileName, dialog.Format)) return 2;
  SoundEvents().PlayEvent(SavingDocumentSound);
  Options().ClipLib.RecentClip = dialog.FileName;
  subfolder = SubfolderOf(dialog.FileName, root);
  RefreshMainWindow();
  return 0;
}

// The save-picture dialog's name and title as they were before the clip.
class TKeptPictureDialog {
public:
  explicit TKeptPictureDialog(IPictureSaveHost& host) : FHost(host), FKept(host.PictureDialog()) {}
  TKeptPictureDialog(const TKeptPictureDialog&) = delete;
  TKeptPictureDialog& operator=(const TKeptPictureDialog&) = delete;
  ~TKeptPictureDialog() {
    // Starts from the present state and replaces just these two members, so the file type the user
    // picked in the dialog remains for the next time.
    TPictureDialogState state = FHost.PictureDialog();
    state.FileName = FKept.FileName;
    state.Title = FKept.Title;
    FHost.SetPictureDialog(state);
  }

private:
  IPictureSaveHost& FHost;
  TPictureDialogState FKept;
};

uint8_t AddPictureClip(TDocObject& picture, IPictureSaveHost& pictures, const fs::path& root) {
  std::string& subfolder = Options().ClipLib.AddGraphicClip_RecentFolder;
  // An empty value means "Images" here, unlike in AddDocumentClip, so after a clip saved directly
  // in the library's folder the next one starts in "Images" again.
  if (subfolder.empty() || !DirectoryExists(root / subfolder)) subfolder = "Images";
  TKeptPictureDialog kept(pictures);
  TPictureDialogState dialog = pictures.PictureDialog();
  dialog.Title = ClipDialogTitle;
  for (;;) {
    // FilterIndex counts from 1 and kinds from 0: index 1 gives kind 0, and an index outside the
    // list is clamped to the nearest kind.
    const int32_t kind = std::clamp(dialog.FilterIndex - 1, 0, WrittenPictureKinds - 1);
    dialog.FileName = FirstFreeClipName(root / subfolder, PictureKindExtensions[kind]);
    pictures.SetPictureDialog(dialog);
    if (!pictures.RunPictureDialog()) return 1;
    // Read back as a whole, so that after a refused folder the next proposal uses the extension of
    // the filter just chosen.
    dialog = pictures.PictureDialog();
    if (InClipLibrary(dialog.FileName, root)) break;
    Tell(OutsideMessage(root), MessageKind::Information);
  }
  if (!SavePictureToFile(picture, dialog.FileName, std::clamp(dialog.FilterIndex - 1, 0, WrittenPictureKinds - 1)))
    return 2;
  Options().ClipLib.RecentClip = dialog.FileName;
  subfolder = SubfolderOf(dialog.FileName, root);
  RefreshMainWindow();
  return 0;
}

}  // namespace

std::string ClipTitle(TDoc& doc) {
  if (doc.Selection().Count() == 0) return {};
  const TDocRange first = doc.Selection().GetRange(0);
  const TDocRange sentence = GetSentenceAt(doc, first.Start);
  TDocRange range = first;
  // The earlier of the two ends wins, so a sentence running past the selection is cut at the
  // selection's end.
  if (CompareDocPos(sentence.Finish, range.Finish) < 0) range.Finish = sentence.Finish;
  // GetRangeTextW stops at the end of the first paragraph.
  std::u16string text = GetRangeTextW(doc, range, 0);
  while (!text.empty() && text.back() < 256 && InClass(WordSeparators(), uint8_t(text.back()))) text.pop_back();
  if (text.size() > MaxClipTitle) {
    // A surrogate pair is never split.
    size_t cut = MaxClipTitle;
    // The limit counts UTF-16 units: when unit 49, the last one kept, is a high surrogate, the cut
    // moves from 50 to 49.
    if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;
    text.resize(cut);
  }
  static constexpr std::u16string_view notInNames = u"\"*/:<>?\\|";
  for (char16_t& c : text)
    if (c < 32 || c == 127 || notInNames.find(c) != std::u16string_view::npos) c = u' ';
  // Trimmed after the replacement, since that can leave new blanks at the ends; a title of nothing
  // but blanks becomes empty, and the clip gets a numbered name.
  const size_t begin = text.find_first_not_of(u' ');
  if (begin == std::u16string::npos) return {};
  const size_t end = text.find_last_not_of(u' ');
  return WideToUtf8(std::u16string_view(text).substr(begin, end - begin + 1));
}

fs::path FirstFreeClipName(const fs::path& folder, const std::string& extension) {
  for (int64_t n = 1;; ++n) {
    const fs::path name = folder / ("Clip " + std::to_string(n) + "." + extension);
    // With the error code form a failed query does not throw but counts as "not there", so the
    // search ends with that name.
    std::error_code ec;
    if (!fs::exists(name, ec)) return name;
  }
}

uint8_t AddToClipLibrary(TDoc& doc, ISaveCommandHost& host, IPictureSaveHost& pictures) {
  const fs::path root = Options().ClipLib.ClipLibraryFolder;
  for (const fs::path& folder : {root, root / "Images", root / "Tables"}) {
    // The root comes first in the list, so an empty library path stops the command before any
    // folder is made.
    if (root.empty() || !ForceDirectories(folder)) {
      Tell(Say("Cannot create folder \"%s\".", {folder.string()}), MessageKind::Error);
      return 2;
    }
  }
  NormalizeFragment(doc, doc.Selection());
  if (IsObjectSelected(doc)) {
    std::vector<IObjectCharacter*> selected;
    GetSelectedObjects(doc, &selected, nullptr, SelectedObjects::Objects);
    // Several objects, or a single one that is not a TDocObject, fall through and are saved as a
    // document clip.
    if (selected.size() == 1)
      if (auto* picture = dynamic_cast<TDocObject*>(selected.front())) return AddPictureClip(*picture, pictures, root);
  }
  return AddDocumentClip(doc, host, root);
}

}  // namespace tessarin
