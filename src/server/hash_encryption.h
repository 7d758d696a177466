#pragma once
// The protocol cipher: Blowfish (block function from nettle) in cipher-block
// chaining from an 8-byte initialisation vector. A short last block gets zero
// bytes in front; deciphering drops the leading zero bytes of every block.
// The message travels as one line of Base64.

#include <QByteArray>
#include <QString>

#include <nettle/blowfish.h>

#include <cstdint>
#include <stdexcept>

class Hash_encryption {
public:
  // Every failure of the cipher: undecodable text, a bad length, an unusable key.
  class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
  };

  struct ConnectHash {
    QString hash;
    int32_t nonce = 0;
  };

  // key: at least one byte. defaultIv: the 8-byte vector shared with the server,
  // used now and by FirstHash.
  Hash_encryption(const QByteArray& key, const QByteArray& defaultIv);

  void Reinit(const QByteArray& key, const QByteArray& iv);
  void Init(const QByteArray& key);

  // Base64 of the chained blocks; empty for an empty plaintext.
  QString encrypt(const QByteArray& plain) const;
  // Throws Error when text is not Base64 or does not decode to whole blocks.
  QByteArray decrypt(const QString& text) const;

  // Uniform in 0..2000000000, drawn from the system's random source.
  static int32_t Nonce();
  // 34 to 66 lower-case hexadecimal digits, even length.
  static QString Salt();
  // Keys the cipher from the account key (dashes removed), draws a nonce and a
  // salt, and enciphers MD5(nonce text + account key) followed by the salt.
  // Throws Error for an account key with nothing but dashes.
  ConnectHash FirstHash(const QString& accountKey);

  QByteArray _encrypt(const QByteArray& block) const;
  QByteArray _decrypt(const QByteArray& block) const;
  // a with its first 8 bytes XORed with the first 8 bytes of b.
  static QByteArray _StrXOr8(const QByteArray& a, const QByteArray& b);

  const QByteArray& iv() const { return mIv; }
  static constexpr int blocksize = 8;

private:
  blowfish_ctx mCtx{};
  QByteArray mIv;
  QByteArray mDefaultIv;
};
