#pragma once
// The checks a downloaded installer must pass before it is started: its
// length and MD5 checksum show that it arrived whole, its signature that it
// is the maker's (see updatesignature.h).

#include "base/result.h"

#include <QString>

class QFile;

namespace InstallerCheck {

// What a checked download failed on.
struct Refusal {
  enum Kind { Length, Checksum, NoKey, Signature, Unreadable };
  Kind kind = Unreadable;
  QString why;  // the system's text, for Unreadable
};

// Checks file against the announced length, md5 (hex, any letter case; empty
// is not tested) and base64 signature: ok when it is the maker's installer.
// The file is read through a mapping, so that an installer never has to fit
// into memory.
Result<void, Refusal> Check(QFile& file, qint64 length, const QString& md5, const QString& signature);

}  // namespace InstallerCheck
