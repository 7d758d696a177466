#include "server/passwordgen.h"
#include "base/prefkeys.h"

#include "base/appservices.h"
#include "base/globals.h"
#include "base/iohelper.h"
#include "base/seams.h"
#include "base/sysprefshdl.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
// Seconds from 1 January 1904 to 1 January 1970.
constexpr int64_t k1904To1970 = 2082844800;

// The local time as whole seconds since 1 January 1904, 00:00.
int64_t LocalSeconds1904() {
  const QDateTime now = Seams::clock().now();
  return now.toSecsSinceEpoch() + now.offsetFromUtc() + k1904To1970;
}
}  // namespace

PasswordGen::PasswordGen(int64_t offset)
    : PasswordGen(offset, InstallationSecret(SysPrefsHdl::PreferencesFolder())) {}

PasswordGen::PasswordGen(int64_t offset, const QString& hwId) : mLastQrOffset(offset), mHwID(hwId) {}

const QString& PasswordGen::Alphabet() {
  static const QString kAlphabet = QStringLiteral("abcdefghijkmnopqrstuvwxyz123456789");
  return kAlphabet;
}

QString PasswordGen::CodeFromDigest(const QByteArray& digest) {
  const QString& abc = Alphabet();
  QString code;
  for (int i = 0; i < 9 && i < digest.size(); ++i) {
    const int b = static_cast<unsigned char>(digest[i]);
    code += abc[(34 * b) / 256];
  }
  return code;
}

QString PasswordGen::Gen(int64_t offset) {
  int64_t counter = offset;
  if (offset == -1) {
    const int64_t now = LocalSeconds1904();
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

QString PasswordGen::InstallationSecret(const QString& folder) {
  static const QRegularExpression kForm(QStringLiteral("^[0-9a-f]{32}$"));
  const QString name = QString::fromLatin1(kSecretFileName);
  ioHelper io;
  if (!folder.isEmpty()) {
    const IoResult<QString> text = io.ReadTextFile(folder, name);
    if (text && kForm.match(text->trimmed()).hasMatch()) {
      // Whoever made the file, only its owner may read it.
      QFile::setPermissions(QDir(folder).filePath(name), QFile::ReadOwner | QFile::WriteOwner);
      return text->trimmed();
    }
  }
  const QString secret = QString::fromLatin1(Seams::random().bytes(16).toHex());
  if (!folder.isEmpty()) (void)io.WriteTextFile(folder, name, secret + QLatin1Char('\n'));
  return secret;
}
