/*
 * Loads pictures from the linked resources by file name and keeps them in a cache, which the named
 * accessors go through.
 */
#include "controls/pictures.h"

#include <QHash>

// Stands outside the namespace because Q_INIT_RESOURCE does not work inside one.
static void InitPictureResources() {
  // The resources live in a static library: referencing them keeps the linker
  // from dropping them.
  Q_INIT_RESOURCE(resources);
}

namespace Pictures {

QPixmap Load(const QString& fileName) {
  static bool initialised = false;
  if (!initialised) {
    InitPictureResources();
    initialised = true;
  }
  // Neither the cache nor the flag above has a lock, so calls belong on the GUI thread, as is
  // usual for QPixmap.
  static QHash<QString, QPixmap> cache;
  auto it = cache.constFind(fileName);
  if (it != cache.constEnd()) return it.value();
  QPixmap pic(QStringLiteral(":/pictures/") + fileName);
  if (!pic.isNull()) cache.insert(fileName, pic);
  return pic;
}

QPixmap checkqr() { return Load(QStringLiteral("checkqr.png")); }
QPixmap intofolders() { return Load(QStringLiteral("intofolders.png")); }
QPixmap openfolder() { return Load(QStringLiteral("openfolder.png")); }
QPixmap printerqr() { return Load(QStringLiteral("printerqr.png")); }
QPixmap trashbin() { return Load(QStringLiteral("trashbin.png")); }
QPixmap untrash() { return Load(QStringLiteral("untrash.png")); }
QPixmap cng() { return Load(QStringLiteral("cng.png")); }
QPixmap helpicon() { return Load(QStringLiteral("help-icon.png")); }

}  // namespace Pictures
