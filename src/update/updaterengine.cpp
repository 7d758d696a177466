#include "update/updaterengine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

void UpdaterEngine::Init(const QString& url, const QString& appname) {
  mFeedUrl = url;
  mHost = QUrl(url).host();
  mAppName = appname;
  if (mAppName.isEmpty()) {
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    for (const char* ext : {".exe", ".app", ".debug"}) {
      if (name.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) name.chop(int(qstrlen(ext)));
    }
    mAppName = name;
  }
  // Reading the feed comes with the updater itself.
}

void UpdaterEngine::CheckNow() {}
