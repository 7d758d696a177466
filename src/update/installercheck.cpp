#include "update/installercheck.h"

#include "update/updatesignature.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QFile>

namespace InstallerCheck {

namespace {
// The checks of the mapped bytes: checksum, then signature.
Result<void, Refusal> CheckBytes(QByteArrayView bytes, const QString& md5, const QString& signature) {
  if (!md5.isEmpty()) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(bytes);
    if (QString::fromLatin1(hash.result().toHex()).compare(md5.trimmed(), Qt::CaseInsensitive) != 0)
      return Failing(Refusal{Refusal::Checksum, QString()});
  }
  // Length and checksum only show that the file arrived whole; the signature
  // shows that it is the maker's.
  const QByteArray key = UpdateSignature::TrustedKey();
  if (key.isEmpty()) return Failing(Refusal{Refusal::NoKey, QString()});
  if (!UpdateSignature::Verify(bytes, signature, key)) return Failing(Refusal{Refusal::Signature, QString()});
  return {};
}
}  // namespace

Result<void, Refusal> Check(QFile& file, qint64 length, const QString& md5, const QString& signature) {
  const qint64 size = file.size();
  if (size != length) return Failing(Refusal{Refusal::Length, QString()});
  uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
  if (size > 0 && !mapped) return Failing(Refusal{Refusal::Unreadable, file.errorString()});
  Result<void, Refusal> result = CheckBytes(QByteArrayView(reinterpret_cast<const char*>(mapped), size), md5, signature);
  if (mapped) file.unmap(mapped);
  return result;
}

}  // namespace InstallerCheck
