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
#include <optional>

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
  // malformed. Only held in memory when it cannot be stored, and while a
  // move-back journal lies beside it (see RunSecret).
  static QString InstallationSecret(const QString& folder);

  // The move-back journal beside the secret: its lines are signed with a key
  // of the secret, so the secret is never replaced while it is there.
  static constexpr const char* kJournalFileName = "Tessmark fennick.moveback";

  // The secret one run of the program uses, the same for card codes and the
  // journal, read once from the configuration folder.
  struct RunSecret {
    enum State {
      Kept,      // read from its file, or made and stored there
      Withheld,  // its file could not be read and a journal lies beside it:
                 // this run's own, not stored until nothing signed with the
                 // old one waits any more (StoreRunSecret)
      NotStored, // made, but its file could not be written: this run's own
    };
    State state = Kept;
    QString secret;
    QString file;    // the secret's file
    QString reason;  // why it could not be read or stored, e.g. "(2, No such file or directory)"
    bool told = false;
  };
  static RunSecret ThisRunsSecret();
  // Stores a withheld secret now that no journal signed with the old one
  // waits (taken over, set aside, or replaced by a new sort); what the run
  // uses stays the same. The state afterwards.
  static RunSecret StoreRunSecret();
  // The run's secret when it is not kept in its file, once for each state it
  // comes to: whoever shows things says it in words.
  static std::optional<RunSecret> UntoldTrouble();
  // The next use reads the file again, as a new start of the program would.
  static void ForgetRunSecretForTesting();

protected:
  int64_t mLastQrOffset = 0;
  QString mHwID;
};
