/*
 * Signs data with HMAC-SHA256 and supplies the tag for temporary copy names, both derived from one
 * secret. ReadyKeys derives them on first use and keeps them in a static Keys, which Sign and
 * CopyTag read under KeyMutex. The testing calls clear ready, so the next use derives them again.
 */
#include "sorting/journalkey.h"

#include "server/passwordgen.h"

#include <nettle/hmac.h>

#include <mutex>

namespace {

struct Keys {
  bool ready = false;
  hmac_sha256_ctx journal{};  // keyed once; each line works on a copy
  QByteArray tag;
};

std::mutex& KeyMutex() {
  static std::mutex m;
  return m;
}

Keys& TheKeys() {
  static Keys keys;
  return keys;
}

QByteArray& TestSecret() {
  static QByteArray secret;
  return secret;
}

QByteArray Hmac(const QByteArray& key, const QByteArray& text) {
  hmac_sha256_ctx ctx;
  hmac_sha256_set_key(&ctx, size_t(key.size()), reinterpret_cast<const uint8_t*>(key.constData()));
  hmac_sha256_update(&ctx, size_t(text.size()), reinterpret_cast<const uint8_t*>(text.constData()));
  QByteArray out(SHA256_DIGEST_SIZE, '\0');
  hmac_sha256_digest(&ctx, SHA256_DIGEST_SIZE, reinterpret_cast<uint8_t*>(out.data()));
  return out;
}

// Under KeyMutex. The secret is read (or made) once per run; each use has a
// key of its own derived from it, so the secret itself signs nothing.
Keys& ReadyKeys() {
  Keys& k = TheKeys();
  if (k.ready) return k;
  QByteArray secret = TestSecret();
  if (secret.isEmpty()) secret = PasswordGen::ThisRunsSecret().secret.toLatin1();
  // Changing either label changes what is derived, so earlier signatures or temporary names would
  // no longer match.
  const QByteArray journalKey = Hmac(secret, QByteArrayLiteral("Fennick move-back journal"));
  hmac_sha256_set_key(&k.journal, size_t(journalKey.size()), reinterpret_cast<const uint8_t*>(journalKey.constData()));
  // Four bytes give a tag of eight hex characters.
  k.tag = Hmac(secret, QByteArrayLiteral("Fennick temporary copies")).left(4).toHex();
  k.ready = true;
  return k;
}

}  // namespace

QByteArray JournalKey::Sign(const char* data, qsizetype n) {
  hmac_sha256_ctx ctx;
  {
    std::lock_guard<std::mutex> lock(KeyMutex());
    // Copying the keyed context leaves the shared one unused by any text, and lets the hashing run
    // outside the lock.
    ctx = ReadyKeys().journal;
  }
  hmac_sha256_update(&ctx, size_t(n), reinterpret_cast<const uint8_t*>(data));
  uint8_t digest[SHA256_DIGEST_SIZE];
  hmac_sha256_digest(&ctx, SHA256_DIGEST_SIZE, digest);
  // Each byte becomes two hex characters, hence the half; the digest's 32 bytes allow at most 64.
  return QByteArray(reinterpret_cast<const char*>(digest), kSignatureChars / 2).toHex();
}

QByteArray JournalKey::CopyTag() {
  std::lock_guard<std::mutex> lock(KeyMutex());
  return ReadyKeys().tag;
}

void JournalKey::SetSecretForTesting(const QByteArray& secret) {
  std::lock_guard<std::mutex> lock(KeyMutex());
  TestSecret() = secret;
  TheKeys().ready = false;
}

void JournalKey::NewRunForTesting() {
  std::lock_guard<std::mutex> lock(KeyMutex());
  PasswordGen::ForgetRunSecretForTesting();
  // A secret set by SetSecretForTesting stays in force.
  TheKeys().ready = false;
}
