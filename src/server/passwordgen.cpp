/*
 * Makes card codes by hashing a rising counter joined with a secret, and looks after the file that
 * secret comes from. A generator built without a given identifier asks ThisRunsSecret, which on
 * first use reads the file or makes a new secret, and keeps the result in one process-wide record
 * behind a mutex. A signed journal in the folder holds a new secret back in memory, in state
 * Withheld, until StoreRunSecret writes it. UntoldTrouble reports a secret that is not kept in its
 * file.
 */
#include "server/passwordgen.h"
#include "base/prefkeys.h"

#include "base/appservices.h"
#include "base/fileio.h"
#include "base/globals.h"
#include "base/iohelper.h"
#include "base/seams.h"
#include "base/sysprefshdl.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <mutex>
#include <optional>

namespace {
// Seconds from 1 January 1904 to 1 January 1970.
constexpr int64_t k1904To1970 = 2082844800;

// The local time as whole seconds since 1 January 1904, 00:00.
int64_t LocalSeconds1904() {
  const QDateTime now = Seams::clock().now();
  // Adding the UTC offset turns epoch seconds into wall-clock time: local midnight of 1 January
  // 1970 gives exactly 2082844800.
  return now.toSecsSinceEpoch() + now.offsetFromUtc() + k1904To1970;
}
}  // namespace

PasswordGen::PasswordGen(int64_t offset) : PasswordGen(offset, ThisRunsSecret().secret) {}

PasswordGen::PasswordGen(int64_t offset, const QString& hwId) : mLastQrOffset(offset), mHwID(hwId) {}

const QString& PasswordGen::Alphabet() {
  static const QString kAlphabet = QStringLiteral("abcdefghijkmnopqrstuvwxyz123456789");
  return kAlphabet;
}

QString PasswordGen::CodeFromDigest(const QByteArray& digest) {
  const QString& abc = Alphabet();
  QString code;
  for (int i = 0; i < 9 && i < digest.size(); ++i) {
    // The cast keeps bytes above 127 from becoming negative indexes. Scaling by 34 / 256 then maps
    // 0 to index 0 ('a') and 255 to 8670 / 256 = 33 ('9'), so the index stays inside the 34
    // characters.
    const int b = static_cast<unsigned char>(digest[i]);
    code += abc[(34 * b) / 256];
  }
  return code;
}

QString PasswordGen::Gen(int64_t offset) {
  int64_t counter = offset;
  if (offset == -1) {
    const int64_t now = LocalSeconds1904();
    // A clock that stands still or is set back must not repeat a counter: with 500 last used, a
    // time of 500 or 480 gives 501, and 620 gives 620.
    counter = now <= mLastQrOffset ? mLastQrOffset + 1 : now;
    mLastQrOffset = counter;
  }
  const QByteArray text = (QString::number(counter) + mHwID).toUtf8();
  return CodeFromDigest(QCryptographicHash::hash(text, QCryptographicHash::Md5));
}

void PasswordGen::StoreOffset() const {
  if (!gPrefsDict) return;
  SetSysPref(PrefKey::kPassOffset, QString::number(mLastQrOffset));
  TheApp::WritePreferences();
}

namespace {

struct SecretRead {
  QString secret;  // empty: none usable
  QString reason;  // why not
};

// The secret in folder's file, as 32 hexadecimal digits (an editor that
// changed their letter case did not change the secret they spell).
SecretRead ReadSecretFile(const QString& folder, const QString& name) {
  static const QRegularExpression kForm(QStringLiteral("^[0-9a-fA-F]{32}$"));
  SecretRead r;
  const QString path = QDir(folder).filePath(name);
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) {
    r.reason = QStringLiteral("(%1, %2)").arg(ENOENT).arg(qt_error_string(ENOENT));
    return r;
  }
  // QFileInfo::exists follows links, so false here, with the link itself present, means that its
  // target is gone.
  if (!info.exists()) {
    r.reason = QStringLiteral("(a link to %1, which is missing)").arg(info.symLinkTarget());
    return r;
  }
  ioHelper io;
  const IoResult<QString> text = io.ReadTextFile(folder, name);
  if (!text) {
    r.reason = text.error().detail;
    return r;
  }
  if (!kForm.match(text->trimmed()).hasMatch()) {
    r.reason = QStringLiteral("(not 32 hexadecimal digits)");
    return r;
  }
  // Whoever made the file, only its owner may read it.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  r.secret = text->trimmed().toLower();
  return r;
}

// A journal (or the new one a write left beside it) signed with the secret:
// a plain file that begins as such a journal does. One of the earlier forms
// was signed with nothing.
bool JournalBeside(const QString& folder) {
  static const QByteArray kSignedHead = "Fennick move journal 3 ";
  const QDir dir(folder);
  for (const QString& n : {QString::fromLatin1(PasswordGen::kJournalFileName),
                           QString::fromLatin1(PasswordGen::kJournalFileName) + QStringLiteral(".new")}) {
    // O_NONBLOCK keeps a FIFO of this name from blocking the open, and O_NOFOLLOW makes a symbolic
    // link fail here; S_ISREG below turns away whatever else is not a plain file.
    const int fd = ::open(QFile::encodeName(dir.filePath(n)).constData(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat st {};
    char head[32] = {};
    size_t got = 0;
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                       ReadFull(fd, head, size_t(kSignedHead.size()), got) == 0;
    ::close(fd);
    // The head is 23 bytes long and must stay within the 32-byte buffer. The view covers only the
    // bytes got, so a shorter file compares unequal.
    if (plain && QByteArrayView(head, qsizetype(got)) == kSignedHead) return true;
  }
  return false;
}

PasswordGen::RunSecret SecretOf(const QString& folder) {
  PasswordGen::RunSecret s;
  const QString name = QString::fromLatin1(PasswordGen::kSecretFileName);
  s.file = folder.isEmpty() ? name : QDir(folder).filePath(name);
  if (!folder.isEmpty()) {
    const SecretRead read = ReadSecretFile(folder, name);
    if (!read.secret.isEmpty()) {
      s.secret = read.secret;
      return s;
    }
    s.reason = read.reason;
  }
  s.secret = QString::fromLatin1(Seams::random().bytes(16).toHex());
  // A new secret would leave every line of a waiting journal unchecked: the
  // photographer decides on that journal first.
  if (!folder.isEmpty() && JournalBeside(folder)) {
    s.state = PasswordGen::RunSecret::Withheld;
    return s;
  }
  // From here the failed read no longer counts: once the new secret is stored, the state stays at
  // its default Kept with no reason.
  s.reason.clear();
  if (folder.isEmpty()) {
    s.state = PasswordGen::RunSecret::NotStored;
    s.reason = QStringLiteral("(no configuration folder)");
    return s;
  }
  ioHelper io;
  if (const IoResult<void> w = io.WriteTextFile(folder, name, s.secret + QLatin1Char('\n')); !w) {
    s.state = PasswordGen::RunSecret::NotStored;
    s.reason = w.error().detail;
  }
  return s;
}

std::mutex& RunSecretMutex() {
  static std::mutex m;
  return m;
}

std::optional<PasswordGen::RunSecret>& TheRunSecret() {
  static std::optional<PasswordGen::RunSecret> s;
  return s;
}

}  // namespace

// Goes past the run's record and its mutex: each call reads the folder again, and while a secret
// cannot be stored each call gives a new one.
QString PasswordGen::InstallationSecret(const QString& folder) { return SecretOf(folder).secret; }

PasswordGen::RunSecret PasswordGen::ThisRunsSecret() {
  std::lock_guard<std::mutex> lock(RunSecretMutex());
  std::optional<RunSecret>& s = TheRunSecret();
  if (!s) s = SecretOf(SysPrefsHdl::PreferencesFolder());
  return *s;
}

PasswordGen::RunSecret PasswordGen::StoreRunSecret() {
  std::lock_guard<std::mutex> lock(RunSecretMutex());
  std::optional<RunSecret>& s = TheRunSecret();
  // Only a withheld secret is written. A second call, or one before the first read, touches no
  // file.
  if (!s || s->state != RunSecret::Withheld) return s ? *s : RunSecret();
  const QFileInfo file(s->file);
  ioHelper io;
  const IoResult<void> w = io.WriteTextFile(file.path(), file.fileName(), s->secret + QLatin1Char('\n'));
  s->state = w ? RunSecret::Kept : RunSecret::NotStored;
  s->reason = w ? QString() : w.error().detail;
  // The state has changed, so UntoldTrouble can report a failed write even if it already told of
  // the withheld secret.
  s->told = false;
  return *s;
}

std::optional<PasswordGen::RunSecret> PasswordGen::UntoldTrouble() {
  (void)ThisRunsSecret();
  // Locked only after ThisRunsSecret has returned, since that takes the same mutex and std::mutex
  // is not recursive.
  std::lock_guard<std::mutex> lock(RunSecretMutex());
  std::optional<RunSecret>& s = TheRunSecret();
  if (!s || s->state == RunSecret::Kept || s->told) return std::nullopt;
  s->told = true;
  return *s;
}

void PasswordGen::ForgetRunSecretForTesting() {
  std::lock_guard<std::mutex> lock(RunSecretMutex());
  TheRunSecret().reset();
}
