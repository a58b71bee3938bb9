// TEncryptionManager.h — the secrets of encrypted documents: bytes kept in guarded memory, the
// key a document's password derives, the passwords the program remembers for the run, and the
// prompt through which the user gives them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace tessarin {

// Bytes in memory of their own, locked out of swap, fenced by guard pages and unreadable except
// while a TSecret::TView of it exists; wiped when freed. Throws std::bad_alloc when the system
// refuses such memory.
class TSecret {
public:
  explicit TSecret(size_t size);
  // Copies the text's UTF-8 bytes; the caller wipes its own copy (WipeText).
  static std::unique_ptr<TSecret> FromText(const std::u16string& text);
  TSecret(const TSecret&) = delete;
  TSecret& operator=(const TSecret&) = delete;
  ~TSecret();

  size_t Size() const { return FSize; }
  std::unique_ptr<TSecret> Clone() const;

  // Opens the bytes for as long as it lives; views may nest.
  class TView {
  public:
    TView(const TSecret& secret, bool writable);
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;
    ~TView();
    uint8_t* Data() const { return FSecret.FData; }
    size_t Size() const { return FSecret.FSize; }

  private:
    const TSecret& FSecret;
  };
  TView Read() const { return TView(*this, false); }
  TView Write() { return TView(*this, true); }

private:
  void Protect() const;
  uint8_t* FData = nullptr;
  size_t FSize = 0;
  mutable int32_t FOpenViews = 0;
  mutable bool FWritable = false;
};

// Overwrites the characters of a password that passed through ordinary memory.
void WipeText(std::u16string& text);

// The cost of deriving a key from a password: passes over the memory and the memory in KiB.
// Stored in every file, so that a file keeps opening whatever the program's default becomes.
struct TKdfCost {
  uint32_t Passes = 0;
  uint32_t MemoryKiB = 0;
  bool operator==(const TKdfCost&) const = default;
};
// Three passes over 64 MiB, the cost recommended for Argon2id where memory is limited.
constexpr TKdfCost StandardKdfCost = {3, 64 * 1024};
// What a file may ask before it is refused as damaged: more would let a file stall the program.
constexpr TKdfCost MinKdfCost = {1, 8};
constexpr TKdfCost MaxKdfCost = {32, 1024 * 1024};
// The cost new keys are derived with; tests lower it through SetKdfCost.
TKdfCost KdfCost();
void SetKdfCost(TKdfCost cost);

constexpr size_t KdfSaltSize = 16;
constexpr size_t DocKeySize = 32;

// The key that wraps the content keys of a document's files, derived once from the password and
// a random salt; every file written under it records the salt and the cost.
class TDocPassword {
public:
  // Throws std::invalid_argument for an empty password: an encrypted file is never written
  // under one.
  static std::shared_ptr<const TDocPassword> Derive(const TSecret& password, TKdfCost cost);
  static std::shared_ptr<const TDocPassword> Derive(const TSecret& password, TKdfCost cost,
                                                    const std::array<uint8_t, KdfSaltSize>& salt);
  TDocPassword(const TDocPassword&) = delete;
  TDocPassword& operator=(const TDocPassword&) = delete;

  const std::array<uint8_t, KdfSaltSize>& Salt() const { return FSalt; }
  TKdfCost Cost() const { return FCost; }
  const TSecret& Key() const { return *FKey; }

private:
  TDocPassword(TKdfCost cost, const std::array<uint8_t, KdfSaltSize>& salt);
  TKdfCost FCost;
  std::array<uint8_t, KdfSaltSize> FSalt{};
  std::unique_ptr<TSecret> FKey;
};

// Asks the user; nullptr when he cancelled. The saving prompt answers only passwords the user
// typed twice alike.
class IPasswordPrompt {
public:
  virtual ~IPasswordPrompt() = default;
  virtual std::unique_ptr<TSecret> AskPasswordForOpening() = 0;
  virtual std::unique_ptr<TSecret> AskPasswordForSaving() = 0;
};

// The one manager of the run. Randomness comes from the system, so user input stirs nothing.
class TEncryptionManager {
public:
  TEncryptionManager();
  TEncryptionManager(const TEncryptionManager&) = delete;
  TEncryptionManager& operator=(const TEncryptionManager&) = delete;

  // Kept for the callers that feed user input; the system's randomness needs none.
  void AddRandomness(uint8_t) {}

  // Borrowed; nullptr: no prompt, every question counts as cancelled.
  IPasswordPrompt* Prompt() const { return FPrompt; }
  void SetPrompt(IPasswordPrompt* prompt) { FPrompt = prompt; }

  // The passwords the dialogs remember for the run (never saved): the last one an encrypted
  // document was opened with, and the last one chosen for saving.
  const TSecret* LastOpeningPassword() const { return FLastOpening.get(); }
  void SetLastOpeningPassword(std::unique_ptr<TSecret> password) { FLastOpening = std::move(password); }
  const TSecret* LastSavingPassword() const { return FLastSaving.get(); }
  void SetLastSavingPassword(std::unique_ptr<TSecret> password) { FLastSaving = std::move(password); }

  // The file the save dialog's preview may open without a question, with its document's key.
  void RememberForPreview(const std::filesystem::path& file, std::shared_ptr<const TDocPassword> password);
  void ForgetPreview();
  const std::filesystem::path& PreviewFile() const { return FPreviewFile; }
  const std::shared_ptr<const TDocPassword>& PreviewPassword() const { return FPreviewPassword; }

  // Forgets every remembered secret (tests, shutdown).
  void Clear();

private:
  IPasswordPrompt* FPrompt = nullptr;
  std::unique_ptr<TSecret> FLastOpening;
  std::unique_ptr<TSecret> FLastSaving;
  std::filesystem::path FPreviewFile;
  std::shared_ptr<const TDocPassword> FPreviewPassword;
};

TEncryptionManager& GetEncryptionManager();

// The "ReuseEncPass" bits of the options.
namespace ReuseEncPass {
enum : uint8_t { TryForAll = 0x01, SuggestForSaving = 0x02 };
}  // namespace ReuseEncPass

}  // namespace tessarin
