// PasswordLoop.h — opening an encrypted document: the passwords tried, the prompt, the check of
// the whole file, and the deciphered body the reader then reads.
#pragma once
#include <memory>

namespace tessarin {

class IDocLoadHost;
class IFile;
class TLoadContext;

// Tries, in this order, the document's own key, the key the save dialog's preview was given
// for this file, and (with the option to try it on all documents) the last opening password;
// then asks until the user cancels or answers No to the question about an incorrect password.
// A password that opens the content key is proven; the body is then checked chunk by chunk,
// and a body that fails is refused as damaged without a further question. On success the
// document keeps the key, and the result reads the deciphered body from its start. nullptr
// when the load ends; messages have been shown.
std::unique_ptr<IFile> OpenEncryptedBody(TLoadContext& context, IDocLoadHost* host);

}  // namespace tessarin
