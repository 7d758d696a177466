/*
 * Holds the preferences dictionary with its lock, the logging switch, and thin wrappers over Seams
 * for message boxes and the log. SysPref, SetSysPref and Log take the lock themselves. A
 * preference must already exist to be read or changed; a missing one leads to Seams::FatalQuit.
 */
#include "shell/globals.h"

#include "shell/seams.h"

#include <QReadWriteLock>
#include <QUrl>

#include <atomic>

DictPtr gPrefsDict;

namespace {
std::atomic<bool> gLogging{false};
// Background jobs read preferences from their worker; the UI thread writes them.
QReadWriteLock gPrefsLock(QReadWriteLock::Recursive);
}  // namespace

// Recursive within one mode only: a thread that holds it for reading may call SysPref or Log, but
// SetSysPref would then wait forever.
QReadWriteLock& PrefsLock() { return gPrefsLock; }

void ErrMsgBox(const QString& msg) { Seams::ui().errorBox(msg); }

int MyMsgBox(const QString& msg, int type) {
  // The caution type has no answer to return, so it gives 0.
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
  // The account key and the kelt code never reach the log, whatever the caller
  // passed: neither as typed nor in the escaped forms a request may carry them in.
  {
    QReadLocker lock(&gPrefsLock);
    if (gPrefsDict) {
      for (const char* secretKey : {"license", "keltcode"}) {
        const QString secret = gPrefsDict->str(QString::fromLatin1(secretKey));
        // An empty search text would match everywhere and fill the line with "***".
        if (secret.trimmed().isEmpty()) continue;
        QString jsonEscaped = secret;
        // Backslashes go first; otherwise those added before the quotes would be doubled as well.
        jsonEscaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('"'), QLatin1String("\\\""));
        const QString urlEncoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
        for (const QString& form : {secret, jsonEscaped, urlEncoded})
          line.replace(form, QStringLiteral("***"));
      }
    }
  }
  Seams::sysLog().write(line);
}
