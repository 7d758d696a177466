#pragma once
// The check that a downloaded installer is genuine: an Ed25519 signature over
// its bytes, made with the maker's private key, checked against the public key
// the program is built with (build setting FENNICK_UPDATE_PUBLIC_KEY).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace UpdateSignature {

// Key and signature sizes of Ed25519.
inline constexpr int kKeySize = 32;
inline constexpr int kSignatureSize = 64;

// The public key that installers must be signed with: the built-in one unless
// another was installed. Empty when the build carries none.
QByteArray TrustedKey();
// Installs another public key (tests make their own key pair); an empty one
// goes back to the built-in key.
void SetTrustedKey(const QByteArray& publicKey);

// True when signatureBase64 is a valid Ed25519 signature of data by publicKey.
// Any malformed input (key or signature of the wrong size, not base64) is false.
bool Verify(QByteArrayView data, const QString& signatureBase64, const QByteArray& publicKey);

}  // namespace UpdateSignature
