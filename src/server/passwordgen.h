#pragma once
// The local generator of 9-character card codes. A code is made from a
// counter (the clock's seconds, rising by at least one per code) and a secret
// of this installation, so the same counter gives other codes elsewhere and
// codes cannot be foretold from the time alone. The counter persists between
// runs as "pass_offset".
//
// Card codes are gallery passwords: neither they nor the secret are ever logged.

#include <QByteArray>
#include <QString>

#include <cstdint>

class PasswordGen {
public:
  // The secret's file in the configuration folder (owner-only).
  static constexpr const char* kSecretFileName = "Tessmark fennick.secret";

  // offset: the stored counter. Reads the installation secret, making it on first use.
  explicit PasswordGen(int64_t offset);
  // With a given machine identifier instead of the installation secret.
  PasswordGen(int64_t offset, const QString& hwId);
  virtual ~PasswordGen() = default;

  // offset -1: the next code, the counter moves on; any other value: the code
  // of that counter value, the counter stays.
  virtual QString Gen(int64_t offset);
  // The counter: the start value, or the value used for the last code made.
  virtual int64_t GetLastOffset() const { return mLastQrOffset; }
  // Stores the counter under "pass_offset" and writes the preferences file,
  // so that a crash cannot bring an issued counter value back. Callers run it
  // once a run that made codes has ended.
  virtual void StoreOffset() const;

  // The 9 characters that the first nine bytes of an MD5 digest give.
  static QString CodeFromDigest(const QByteArray& digest);
  // The 34 characters of a code: a to z without l, and 1 to 9.
  static const QString& Alphabet();
  // The installation secret kept in folder as kSecretFileName: 32 hexadecimal
  // digits from the system's random source, made and stored when missing or
  // malformed. Only held in memory when it cannot be stored.
  static QString InstallationSecret(const QString& folder);

protected:
  int64_t mLastQrOffset = 0;
  QString mHwID;
};
