/*
 * Enciphers and deciphers protocol messages and makes the hash that opens a connection. The key
 * schedule in mCtx and the vector in mIv are the shared state: the constructor, Reinit and
 * FirstHash set both, Init the key alone. encrypt and decrypt only read them, so every message
 * starts its chain afresh from mIv and calls don't depend on earlier messages. Failures are thrown
 * as Error.
 */
#include "server/hash_encryption.h"

#include "base/seams.h"
#include "base/utilfuncs.h"

#include <cstring>

namespace {

// Uniform in 0..range-1 from the system's random source (rejection sampling,
// so no value is favoured).
uint32_t UniformBelow(uint64_t range) {
  const uint64_t space = uint64_t(1) << 32;
  // The largest multiple of range that fits in 32 bits. For range 33 it is 4294967292; the four
  // draws from there up are repeated, as they would make 0 to 3 slightly more likely. range must
  // be 1 to 2^32, hence the 64-bit arithmetic.
  const uint64_t limit = space - space % range;
  for (;;) {
    const QByteArray b = Seams::random().bytes(4);
    if (b.size() < 4) throw Hash_encryption::Error("random source gave too few bytes");
    const uint64_t v = (uint64_t(uint8_t(b[0])) << 24) | (uint64_t(uint8_t(b[1])) << 16) |
                       (uint64_t(uint8_t(b[2])) << 8) | uint64_t(uint8_t(b[3]));
    if (v < limit) return uint32_t(v % range);
  }
}

}  // namespace

Hash_encryption::Hash_encryption(const QByteArray& key, const QByteArray& defaultIv)
    : mIv(defaultIv), mDefaultIv(defaultIv) {
  if (mDefaultIv.size() != blocksize) throw Error("initialisation vector must hold 8 bytes");
  Init(key);
}

void Hash_encryption::Reinit(const QByteArray& key, const QByteArray& iv) {
  // Checked before mIv changes, because encrypt and decrypt read eight bytes from it without
  // looking at its size.
  if (iv.size() != blocksize) throw Error("initialisation vector must hold 8 bytes");
  mIv = iv;
  Init(key);
}

void Hash_encryption::Init(const QByteArray& key) {
  if (key.isEmpty()) throw Error("empty key");
  // Weak keys are still standard Blowfish keys; the server accepts them too.
  blowfish_set_key(&mCtx, size_t(key.size()), reinterpret_cast<const uint8_t*>(key.constData()));
}

// One bare block without chaining or padding; block must hold at least eight bytes, since its size
// isn't checked.
QByteArray Hash_encryption::_encrypt(const QByteArray& block) const {
  QByteArray out(blocksize, '\0');
  blowfish_encrypt(&mCtx, blocksize, reinterpret_cast<uint8_t*>(out.data()),
                   reinterpret_cast<const uint8_t*>(block.constData()));
  return out;
}

QByteArray Hash_encryption::_decrypt(const QByteArray& block) const {
  QByteArray out(blocksize, '\0');
  blowfish_decrypt(&mCtx, blocksize, reinterpret_cast<uint8_t*>(out.data()),
                   reinterpret_cast<const uint8_t*>(block.constData()));
  return out;
}

QByteArray Hash_encryption::_StrXOr8(const QByteArray& a, const QByteArray& b) {
  QByteArray out = a;
  for (int i = 0; i < blocksize && i < out.size() && i < b.size(); ++i) out[i] = char(out[i] ^ b[i]);
  return out;
}

QString Hash_encryption::encrypt(const QByteArray& plain) const {
  const qsizetype n = plain.size();
  // Rounded up to whole blocks: 13 bytes give 16, and the last chunk of 5 is then written behind
  // three zero bytes. Empty input gives no block at all.
  QByteArray out((n + blocksize - 1) / blocksize * blocksize, '\0');
  uint8_t chain[blocksize];
  memcpy(chain, mIv.constData(), blocksize);
  const auto* in = reinterpret_cast<const uint8_t*>(plain.constData());
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  for (qsizetype pos = 0; pos < n; pos += blocksize, dst += blocksize) {
    // A short last chunk gets its zero bytes in front.
    const qsizetype len = qMin<qsizetype>(blocksize, n - pos);
    uint8_t block[blocksize] = {};
    memcpy(block + (blocksize - len), in + pos, size_t(len));
    for (int i = 0; i < blocksize; ++i) block[i] ^= chain[i];
    // chain now holds this block's cipher text, which is both the output and the mask for the next
    // block.
    blowfish_encrypt(&mCtx, blocksize, chain, block);
    memcpy(dst, chain, blocksize);
  }
  return QString::fromLatin1(out.toBase64());
}

QByteArray Hash_encryption::decrypt(const QString& text) const {
  QByteArray ascii;
  ascii.reserve(text.size());
  for (QChar ch : text) {
    if (ch.unicode() > 0x7F) throw Error("cipher text is not Base64");
    // A server may wrap its Base64; the blanks carry nothing.
    if (ch == u' ' || ch == u'\n' || ch == u'\r' || ch == u'\t') continue;
    ascii += char(ch.unicode());
  }
  const auto decoded =
      QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw Error("cipher text is not Base64");
  const QByteArray& data = *decoded;
  // Empty text passes with zero blocks and yields an empty result.
  if (data.size() % blocksize != 0) throw Error("cipher text is not made of whole blocks");
  QByteArray out;
  out.reserve(data.size());
  const auto* src = reinterpret_cast<const uint8_t*>(data.constData());
  const auto* chain = reinterpret_cast<const uint8_t*>(mIv.constData());
  for (qsizetype pos = 0; pos < data.size(); pos += blocksize) {
    uint8_t block[blocksize];
    blowfish_decrypt(&mCtx, blocksize, block, src + pos);
    for (int i = 0; i < blocksize; ++i) block[i] ^= chain[i];
    // The next block is unmasked with this block's cipher text, not its plaintext. chain points
    // into data, which therefore has to stay unchanged during the loop.
    chain = src + pos;
    // Leading zero bytes of every block are padding.
    int lead = 0;
    while (lead < blocksize && block[lead] == 0) ++lead;
    out.append(reinterpret_cast<const char*>(block + lead), blocksize - lead);
  }
  return out;
}

int32_t Hash_encryption::Nonce() { return int32_t(UniformBelow(2000000001ULL)); }

QString Hash_encryption::Salt() {
  static const char kHex[] = "0123456789abcdef";
  // Draws 32 to 64, then makes an even n odd; the loop below adds one digit more. A draw of 32
  // becomes 33 and gives 34 digits, and 64 becomes 65 and gives 66.
  uint32_t n = 32 + UniformBelow(33);
  if (n % 2 == 0) n += 1;
  QString salt;
  salt.reserve(int(n) + 1);
  for (uint32_t i = 0; i < n + 1; ++i) salt += QLatin1Char(kHex[UniformBelow(16)]);
  return salt;
}

Hash_encryption::ConnectHash Hash_encryption::FirstHash(const QString& accountKey) {
  const QByteArray account = accountKey.toUtf8();
  QByteArray key = account;
  key.replace('-', QByteArray());
  // Must come before the doubling, which would never end on an empty key.
  if (key.isEmpty()) throw Error("account key is empty");
  while (key.size() < 16) key += key;
  // "abc-def" becomes "abcdef", doubles to 12 and then 24 bytes, and is cut to "abcdefabcdefabcd".
  // The object keeps this key and the default vector after the call, until it is keyed again.
  Reinit(key.left(16), mDefaultIv);
  const QString salt = Salt();
  ConnectHash result;
  result.nonce = Nonce();
  // The digest takes the account key with its dashes; they are removed only for the cipher key.
  const QByteArray digest = Dm5(QString::number(result.nonce) + accountKey).toLatin1();
  result.hash = encrypt(digest + salt.toLatin1());
  return result;
}
