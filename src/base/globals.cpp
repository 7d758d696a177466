/*
 * Hands message boxes and log lines to the Seams interface, and reads and writes preferences under
 * one process-wide lock. SysPref and SetSysPref look for an existing entry while holding it and
 * let go of it before a missing key ends the program. Log tests its flag first, then masks two
 * preference values under the same lock before writing.
 */
#include "base/globals.h"
#include "base/prefkeys.h"

#include "base/masking.h"
#include "base/seams.h"

#include <QReadWriteLock>

#include <atomic>

DictPtr gPrefsDict;

namespace {
// Atomic, so a worker can test it without taking the preferences lock.
std::atomic<bool> gLogging{false};
// Background jobs read preferences from their worker; the UI thread writes them.
QReadWriteLock gPrefsLock(QReadWriteLock::Recursive);
}  // namespace

QReadWriteLock& PrefsLock() { return gPrefsLock; }

void ErrMsgBox(const QString& msg) { Seams::ui().errorBox(msg); }

int MyMsgBox(const QString& msg, int type) {
  if (type == Seams::kCautionIcon) {
    ErrMsgBox(msg);
    return 0;
  }
  return Seams::ui().messageBox(msg, type, QString());
}

QString DEOL() { return QStringLiteral("\n\n"); }

bool LoggingEnabled() { return gLogging.load(); }
void SetLoggingEnabled(bool on) { gLogging.store(on); }

QString SysPref(const QString& key) {
  {
    QReadLocker lock(&gPrefsLock);
    // An entry holding empty text is returned as such; only a missing one falls through to the
    // quit.
    if (gPrefsDict && gPrefsDict->hasKey(key)) return gPrefsDict->value(key).toString();
  }
  if (!gPrefsDict)
    Seams::FatalQuit(QStringLiteral("Trying to access a non-existing system preferences, must Quit."));
  Seams::FatalQuit(QStringLiteral("Trying to access a non-existing system preference: ") + key +
                   QStringLiteral(", must Quit."));
}

void SetSysPref(const QString& key, const QString& value) {
  {
    QWriteLocker lock(&gPrefsLock);
    if (gPrefsDict && gPrefsDict->hasKey(key)) {
      gPrefsDict->set(key, value);
      return;
    }
  }
  Seams::FatalQuit(QStringLiteral("Trying to access a non-existing system preference: ") + key);
}

void Log(const QString& msg) {
  if (!LoggingEnabled()) return;
  QString line = msg.trimmed();
  // The account key and the kelt code never reach the log, whatever the caller passed.
  {
    QReadLocker lock(&gPrefsLock);
    if (gPrefsDict)
      line = MaskSecretValues(line, {gPrefsDict->str(PrefKey::kLicense),
                                     gPrefsDict->str(PrefKey::kKeltcode)});
  }
  // Log's own hold on the lock has ended here, so a slow write doesn't prolong it.
  Seams::sysLog().write(line);
}
