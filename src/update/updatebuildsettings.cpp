#include "update/updatebuildsettings.h"

// Given by CMake for this file only, so that changing them rebuilds nothing else.
#ifndef FENNICK_UPDATE_SERVER
#define FENNICK_UPDATE_SERVER "https://update.tessmark.de"
#endif
#ifndef FENNICK_UPDATE_PUBLIC_KEY
#define FENNICK_UPDATE_PUBLIC_KEY ""
#endif

namespace UpdateBuildSettings {

QString Server() {
  QString s = QStringLiteral(FENNICK_UPDATE_SERVER);
  while (s.endsWith(QLatin1Char('/'))) s.chop(1);
  return s;
}

QString FeedUrl() { return Server() + QLatin1String(kFeedPath); }

QString PublicKeyBase64() { return QStringLiteral(FENNICK_UPDATE_PUBLIC_KEY); }

}  // namespace UpdateBuildSettings
