#include "update/installercheck.h"

#include "update/updatesignature.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QFile>

namespace InstallerCheck {

Result Check(QFile& file, qint64 length, const QString& md5, const QString& signature, QString* why) {
  const qint64 size = file.size();
  if (size != length) return Result::Length;
  uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
  if (size > 0 && !mapped) {
    *why = file.errorString();
    return Result::Unreadable;
  }
  const QByteArrayView bytes(reinterpret_cast<const char*>(mapped), size);
  Result result = Result::Passed;
  if (!md5.isEmpty()) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(bytes);
    if (QString::fromLatin1(hash.result().toHex()).compare(md5.trimmed(), Qt::CaseInsensitive) != 0)
      result = Result::Checksum;
  }
  // Length and checksum only show that the file arrived whole; the signature
  // shows that it is the maker's.
  if (result == Result::Passed) {
    const QByteArray key = UpdateSignature::TrustedKey();
    if (key.isEmpty())
      result = Result::NoKey;
    else if (!UpdateSignature::Verify(bytes, signature, key))
      result = Result::Signature;
  }
  if (mapped) file.unmap(mapped);
  return result;
}

}  // namespace InstallerCheck
