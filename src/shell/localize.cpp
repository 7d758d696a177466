#include "shell/localize.h"

// Only English texts ship so far; the lookup keeps its contract for translations to come.
QString LocalizedText(const QString& key, const QString& englishDefault, const QString& lang) {
  Q_UNUSED(key);
  Q_UNUSED(lang);
  return englishDefault;
}
