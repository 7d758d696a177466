/*
 * Keeps translations by language and key behind one mutex and falls back to the English text when
 * either is missing. Storing and looking up both pass the language through languageOf, so their
 * spellings meet.
 */
#include "base/localize.h"

#include <QHash>
#include <QLocale>
#include <QMutex>

namespace {
QMutex gMutex;
// language -> key -> text
QHash<QString, QHash<QString, QString>> gTranslations;

QString languageOf(const QString& lang) {
  QString l = lang.isEmpty() ? QLocale().name() : lang;
  // "de_DE" and "de" both find the German texts.
  return l.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
}
}  // namespace

QString LocalizedText(const QString& key, const QString& englishDefault, const QString& lang) {
  QMutexLocker lock(&gMutex);
  if (gTranslations.isEmpty()) return englishDefault;
  auto lt = gTranslations.constFind(languageOf(lang));
  if (lt == gTranslations.constEnd()) return englishDefault;
  auto t = lt->constFind(key);
  return t == lt->constEnd() ? englishDefault : t.value();
}

void SetTranslation(const QString& lang, const QString& key, const QString& text) {
  QMutexLocker lock(&gMutex);
  const QString l = languageOf(lang);
  // A null text removes the entry; an empty one that isn't null is stored and shown.
  if (text.isNull()) {
    auto it = gTranslations.find(l);
    if (it != gTranslations.end()) {
      it->remove(key);
      // Without this, an emptied language would keep LocalizedText from taking its quick way out.
      if (it->isEmpty()) gTranslations.erase(it);
    }
    return;
  }
  gTranslations[l].insert(key, text);
}

void ClearTranslations() {
  QMutexLocker lock(&gMutex);
  gTranslations.clear();
}
