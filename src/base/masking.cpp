/*
 * Builds the written forms of each secret and replaces them one after another, working on its own
 * copies of both arguments.
 */
#include "base/masking.h"

#include <QUrl>

#include <algorithm>

QString SecretMask() { return QStringLiteral("***"); }

QString MaskSecretValues(QString line, QStringList secrets) {
  secrets.removeIf([](const QString& s) { return s.trimmed().isEmpty(); });
  std::stable_sort(secrets.begin(), secrets.end(),
                   [](const QString& a, const QString& b) { return a.size() > b.size(); });
  const QString mask = SecretMask();
  for (const QString& secret : std::as_const(secrets)) {
    QString jsonEscaped = secret;
    // Backslashes go first: the other way round, the backslash put before a quote would itself be
    // doubled.
    jsonEscaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    const QString urlEncoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
    for (const QString& form : {secret, jsonEscaped, urlEncoded}) line.replace(form, mask);
  }
  return line;
}
