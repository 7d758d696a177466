/*
 * Verifies a detached Ed25519 signature through Nettle. TrustedKey yields the key set at run time
 * or, while none is set, the one decoded from the build setting. Verify does not look that key up
 * itself: the caller passes it in.
 */
#include "update/updatesignature.h"

#include "update/updatebuildsettings.h"

#include <nettle/eddsa.h>

namespace UpdateSignature {
namespace {
QByteArray gInstalledKey;
}

QByteArray TrustedKey() {
  if (!gInstalledKey.isEmpty()) return gInstalledKey;
  const QByteArray key = QByteArray::fromBase64(UpdateBuildSettings::PublicKeyBase64().toLatin1());
  // A build key that does not decode to exactly 32 bytes comes out empty, and Verify refuses an
  // empty key.
  return key.size() == kKeySize ? key : QByteArray();
}

void SetTrustedKey(const QByteArray& publicKey) { gInstalledKey = publicKey; }

bool Verify(QByteArrayView data, const QString& signatureBase64, const QByteArray& publicKey) {
  // Nettle receives bare pointers without lengths for key and signature, so both sizes must be
  // proved before the call.
  if (publicKey.size() != kKeySize) return false;
  const auto decoded = QByteArray::fromBase64Encoding(signatureBase64.trimmed().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != kSignatureSize) return false;
  // An empty view may carry no address at all.
  static const uint8_t kNothing = 0;
  const uint8_t* bytes = data.isEmpty() ? &kNothing : reinterpret_cast<const uint8_t*>(data.constData());
  return ed25519_sha512_verify(reinterpret_cast<const uint8_t*>(publicKey.constData()), size_t(data.size()), bytes,
                               reinterpret_cast<const uint8_t*>(decoded.decoded.constData())) == 1;
}

}  // namespace UpdateSignature
