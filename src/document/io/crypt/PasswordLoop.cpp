/*
 * Turns an encrypted file into a readable body, or returns nullptr when the user gives up or the
 * file cannot be used. OpenEncryptedBody reads the header and reports its errors;
 * AskAndCheckPassword then looks for a key already at hand, asks for a password when none opens
 * the file, and checks every chunk before it hands out the body. That body reads through the
 * context's file, which must therefore outlive it.
 */
#include "document/io/crypt/PasswordLoop.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string_view>

#include "document/io/IDocLoadHost.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TLoadContext.h"
#include "document/io/crypt/EncryptedFormat.h"
#include "document/model/TDoc.h"
#include "foundation/Errors.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  // Folds the letters A to Z alone; other bytes must match exactly.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool FitsHeader(const std::shared_ptr<const TDocPassword>& key, const TEncryptedHeader& header) {
  // A key derived with the same salt and cost can be tried without a new derivation. A match does
  // not prove the password right; that shows when the content key is unwrapped.
  return key && key->Salt() == header.Salt && key->Cost() == header.Cost;
}

void ShowError(const std::u16string& text) {
  RequireMessageBoxes().ShowMessageBox(text, MessageKind::Error, MessageButtons::Ok);
}

// The "CRC check ..." progress over the file, ended on every way out.
class TCheckProgress {
public:
  // Without a host, or with a silent one, FHost stays null and the other methods report nothing.
  TCheckProgress(IDocLoadHost* host, int64_t size) : FHost(host && !host->RunsSilently() ? host : nullptr) {
    if (FHost) FHost->BeginProgress(size, u"CRC check ...");
  }
  TCheckProgress(const TCheckProgress&) = delete;
  TCheckProgress& operator=(const TCheckProgress&) = delete;
  ~TCheckProgress() {
    if (!FHost) return;
    try {
      // FCompleted is still false unless Complete was called, so a failed check or an exception
      // ends the progress as not completed.
      FHost->EndProgress(FCompleted);
    } catch (...) {
      // The status bar is only told; its failure must not decide the check.
    }
  }
  void Step(int64_t position) {
    if (FHost) FHost->SetProgress(position);
  }
  void Complete() { FCompleted = true; }

private:
  IDocLoadHost* FHost;
  bool FCompleted = false;
};

std::unique_ptr<IFile> AskAndCheckPassword(TLoadContext& context, IDocLoadHost* host, const TEncryptedHeader& header);

}  // namespace

std::unique_ptr<IFile> OpenEncryptedBody(TLoadContext& context, IDocLoadHost* host) {
  const std::filesystem::path& name = context.Options.FileName;
  TEncryptedHeader header;
  try {
    header = ReadEncryptedHeader(*context.File, name);
  } catch (const TReaderError& error) {
    ShowError(Utf8ToWide(error.what()));
    return nullptr;
  } catch (const TFileError& error) {
    ShowError(Utf8ToWide(error.what()));
    return nullptr;
  }

  try {
    return AskAndCheckPassword(context, host, header);
  } catch (const std::bad_alloc&) {
    // The memory the file's key derivation asks (up to its bound) was refused.
    ShowError(Say("File \"%s\" cannot be opened: there is not enough memory to check its password.", {name.string()}));
    return nullptr;
  }
}

namespace {

std::unique_ptr<IFile> AskAndCheckPassword(TLoadContext& context, IDocLoadHost* host, const TEncryptedHeader& header) {
  TDoc& doc = context.Doc;
  const std::filesystem::path& name = context.Options.FileName;
  TEncryptionManager& manager = GetEncryptionManager();
  std::shared_ptr<const TDocPassword> key;
  // Stays false while a remembered key is tried. If that key does not fit, the user is simply
  // asked for a password and sees no message about an incorrect one.
  bool typed = false;
  // At most one remembered key is chosen: the document's own, then the preview's for the same file
  // name, then one derived from the last opening password if the options allow it. The first two
  // are already derived and cost nothing more. If the chosen one fails to unwrap, the others are
  // not tried and the prompt follows.
  if (FitsHeader(doc.Password(), header)) {
    key = doc.Password();
  } else if (!manager.PreviewFile().empty() && SameNameIgnoringCase(manager.PreviewFile().string(), name.string()) &&
             FitsHeader(manager.PreviewPassword(), header)) {
    key = manager.PreviewPassword();
  } else if (OptionsExist() && (Options().LoadSave.ReuseEncPass & ReuseEncPass::TryForAll) != 0 &&
             manager.LastOpeningPassword() && manager.LastOpeningPassword()->Size() > 0) {
    key = TDocPassword::Derive(*manager.LastOpeningPassword(), header.Cost, header.Salt);
  }

  for (;;) {
    if (!key) {
      std::unique_ptr<TSecret> password = manager.Prompt() ? manager.Prompt()->AskPasswordForOpening() : nullptr;
      if (!password) return nullptr;
      typed = true;
      // The dialog refuses a blank password; one that comes through anyway simply does not fit.
      if (password->Size() > 0) key = TDocPassword::Derive(*password, header.Cost, header.Salt);
    }
    if (std::unique_ptr<TSecret> contentKey = key ? UnwrapContentKey(header, *key) : nullptr) {
      // Has to come before TCheckProgress, whose constructor begins a progress of its own; placed
      // later, this call would end that one.
      if (host && !host->RunsSilently()) host->EndProgress(false);
      auto body = std::make_unique<TDecryptingFile>(*context.File, context.OpenedName, header, std::move(contentKey));
      TCheckProgress progress(host, header.FileSize);
      if (!body->CheckAll([&progress](int64_t position) { progress.Step(position); })) {
        ShowError(Say("File \"%s\" is damaged: its encrypted contents do not pass their check.", {name.string()}));
        return nullptr;
      }
      progress.Complete();
      // Set after the whole body has passed, so a wrong password or a damaged file leaves the
      // document's password as it was.
      doc.SetPassword(std::move(key));
      return body;
    }
    if (typed && RequireMessageBoxes().ShowMessageBox(
                     u"Incorrect password. Would you like to try opening this encrypted document with another "
                     u"password?",
                     MessageKind::Confirmation, MessageButtons::YesNo) != ModalResult::Yes)
      return nullptr;
    // An empty key sends the next pass to the prompt instead of trying the same one again.
    key.reset();
  }
}

}  // namespace

}  // namespace tessarin
