/*
 * Keeps passwords and the keys derived from them in libsodium's guarded memory, whose pages stay
 * closed except while a view is open. A password's text becomes a secret, the derivation turns
 * that secret into a document key with Argon2id, and the single manager holds what is remembered
 * for the run. Views count themselves in the secret, and that count decides the page protection.
 */
#include "document/io/crypt/TEncryptionManager.h"

#include <sodium.h>

#include <new>
#include <stdexcept>

#include "foundation/Utf8.h"

namespace tessarin {

namespace {

// The static runs sodium_init once; a failure is remembered, so each later call throws again.
void InitSodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("the cryptographic library cannot start");
}

TKdfCost& CurrentKdfCost() {
  static TKdfCost cost = StandardKdfCost;
  return cost;
}

}  // namespace

TSecret::TSecret(size_t size) : FSize(size) {
  InitSodium();
  // An empty secret still gets one byte, so a null pointer can only mean refused memory; FSize
  // stays 0.
  FData = static_cast<uint8_t*>(sodium_malloc(size == 0 ? 1 : size));
  if (!FData) throw std::bad_alloc();
  sodium_memzero(FData, size == 0 ? 1 : size);
  Protect();
}

std::unique_ptr<TSecret> TSecret::FromText(const std::u16string& text) {
  std::string bytes = WideToUtf8(text);
  auto secret = std::make_unique<TSecret>(bytes.size());
  {
    // The inner scope ends the write view, so the secret is closed again before it is handed out.
    TView view = secret->Write();
    if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), view.Data());
  }
  sodium_memzero(bytes.data(), bytes.size());
  return secret;
}

TSecret::~TSecret() {
  if (FData) {
    sodium_mprotect_readwrite(FData);
    sodium_free(FData);  // wipes before it frees
  }
}

std::unique_ptr<TSecret> TSecret::Clone() const {
  auto copy = std::make_unique<TSecret>(FSize);
  TView from = Read();
  TView to = copy->Write();
  if (FSize > 0) std::copy(from.Data(), from.Data() + FSize, to.Data());
  return copy;
}

void TSecret::Protect() const {
  if (FOpenViews == 0) sodium_mprotect_noaccess(FData);
  else if (FWritable) sodium_mprotect_readwrite(FData);
  else sodium_mprotect_readonly(FData);
}

TSecret::TView::TView(const TSecret& secret, bool writable) : FSecret(secret) {
  // The first view sets the mode and a nested one can only widen it: a write view inside a read
  // view makes the pages writable, and they stay so until the last view closes.
  if (FSecret.FOpenViews++ == 0) FSecret.FWritable = writable;
  else FSecret.FWritable = FSecret.FWritable || writable;
  FSecret.Protect();
}

TSecret::TView::~TView() {
  if (--FSecret.FOpenViews == 0) FSecret.FWritable = false;
  FSecret.Protect();
}

void WipeText(std::u16string& text) {
  if (!text.empty()) sodium_memzero(text.data(), text.size() * sizeof(char16_t));
  text.clear();
}

TKdfCost KdfCost() { return CurrentKdfCost(); }

void SetKdfCost(TKdfCost cost) { CurrentKdfCost() = cost; }

TDocPassword::TDocPassword(TKdfCost cost, const std::array<uint8_t, KdfSaltSize>& salt)
    : FCost(cost), FSalt(salt), FKey(std::make_unique<TSecret>(DocKeySize)) {}

std::shared_ptr<const TDocPassword> TDocPassword::Derive(const TSecret& password, TKdfCost cost) {
  InitSodium();
  std::array<uint8_t, KdfSaltSize> salt{};
  randombytes_buf(salt.data(), salt.size());
  return Derive(password, cost, salt);
}

std::shared_ptr<const TDocPassword> TDocPassword::Derive(const TSecret& password, TKdfCost cost,
                                                         const std::array<uint8_t, KdfSaltSize>& salt) {
  static_assert(KdfSaltSize == crypto_pwhash_SALTBYTES);
  InitSodium();
  if (password.Size() == 0) throw std::invalid_argument("an encrypted document needs a non-blank password");
  // Both limits are inclusive and are checked before the derivation asks for memory, since the
  // cost may come from a file.
  if (cost.Passes < MinKdfCost.Passes || cost.Passes > MaxKdfCost.Passes || cost.MemoryKiB < MinKdfCost.MemoryKiB ||
      cost.MemoryKiB > MaxKdfCost.MemoryKiB)
    throw std::invalid_argument("key derivation cost out of range");
  std::shared_ptr<TDocPassword> result(new TDocPassword(cost, salt));
  TSecret::TView key = result->FKey->Write();
  TSecret::TView pass = password.Read();
  // Argon2id takes its memory in bytes: the standard 65536 KiB become 67108864.
  if (crypto_pwhash(key.Data(), key.Size(), reinterpret_cast<const char*>(pass.Data()), pass.Size(), salt.data(),
                    cost.Passes, size_t(cost.MemoryKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::bad_alloc();  // the only failure with valid parameters: the memory was refused
  return result;
}

TEncryptionManager::TEncryptionManager() { InitSodium(); }

void TEncryptionManager::RememberForPreview(const std::filesystem::path& file,
                                            std::shared_ptr<const TDocPassword> password) {
  FPreviewFile = file;
  FPreviewPassword = std::move(password);
}

void TEncryptionManager::ForgetPreview() {
  FPreviewFile.clear();
  FPreviewPassword.reset();
}

// The prompt pointer stays set, as it is no secret.
void TEncryptionManager::Clear() {
  FLastOpening.reset();
  FLastSaving.reset();
  ForgetPreview();
}

TEncryptionManager& GetEncryptionManager() {
  static TEncryptionManager manager;
  return manager;
}

}  // namespace tessarin
