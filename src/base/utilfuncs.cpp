#include "base/utilfuncs.h"
#include "base/prefkeys.h"

#include "base/globals.h"
#include "base/numbers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QReadWriteLock>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <limits>

int gSFontHeight = -1;
int gSmallSFontHeight = -1;

QString Dm5(const QString& s) {
  return QString::fromLatin1(
      QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex());
}

void SetSystemFontHeights(QPainter& g) {
  if (gSFontHeight != -1) return;
  auto measure = [&g](int size) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(qMax(1, size));
    g.setFont(f);
    const int wrap = qMax(1, 3 * size);
    return g.boundingRect(QRect(0, 0, wrap, 1 << 20), Qt::TextWordWrap, QStringLiteral("H"))
        .height();
  };
  gSFontHeight = measure(int(Val(SysPref(PrefKey::kSfontSize))));
  gSmallSFontHeight = measure(int(Val(SysPref(PrefKey::kSmallSfontSize))));
}

QString OnlyNnoExt(const QString& s, int maxLen, bool keepExt) {
  const int m = qMax(5, maxLen);
  QString t = s;
  if (!keepExt) {
    const qsizetype dot = t.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) t.truncate(dot);
  }
  // Counted in characters: a character outside the basic plane (an emoji in a
  // phone's file name) is one character and is never cut in half.
  const QList<uint> chars = t.toUcs4();
  if (chars.size() <= m) return t;
  const int k = (m - 3) / 2;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), k) +
         QStringLiteral("...") +
         QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData() + chars.size() - k),
                           k);
}

QString PurifyName(const QString& s) {
  // Names from the server may come decomposed (u + combining diaeresis).
  QString t = s.normalized(QString::NormalizationForm_C);
  static const std::pair<const char16_t*, const char*> kReplacements[] = {
      {u"ä", "ae"}, {u"ö", "oe"}, {u"ü", "ue"}, {u"Ä", "Ae"},
      {u"Ö", "Oe"}, {u"Ü", "Ue"}, {u"ß", "ss"},
  };
  for (const auto& [from, to] : kReplacements)
    t.replace(QString::fromUtf16(from), QLatin1String(to), Qt::CaseSensitive);
  static const QRegularExpression kUnsafe(QStringLiteral("[^a-zA-Z0-9._\\- ]+"));
  t.replace(kUnsafe, QStringLiteral("_"));
  return t;
}

QString MyGetFolderItem(const QString& path, const QString& pathType) {
  // On this platform an absolute volume path is a native path.
  const QString type = pathType.toLower();
  if (path.isEmpty() || (type != QLatin1String("pathtypenative") && type != QLatin1String("pathtypeabsolute")))
    return QString();
  return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

QString GetNativePath(const QString& item) {
  return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(item).absoluteFilePath()));
}

void SetMruPath(const QString& key, const QString& item) {
  if (item.isEmpty()) return;
  SetSysPref(key, GetNativePath(item));
}

QString MruStartFolder(const QString& key) { return StartFolderFrom(SysPref(key)); }

QString StartFolderFrom(const QString& stored) {
  QString start;
  if (!stored.isEmpty()) {
    start = MyGetFolderItem(stored, QStringLiteral("PathTypeNative"));
    if (!start.isEmpty() && !QFileInfo(start).isDir()) start = QFileInfo(start).absolutePath();
    if (!start.isEmpty() && !QFileInfo(start).isDir()) start.clear();
  }
  if (start.isEmpty()) start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // Many Linux homes have no Desktop folder: a dialog would offer a name that
  // it then reports as not found.
  if (!QFileInfo(start).isDir()) start = QDir::homePath();
  return start;
}

QString LastHotfolder() {
  // Read where present: a save dialog never ends the program over a folder it only avoids.
  const auto pref = [](const QString& key) {
    QReadLocker lock(&PrefsLock());
    return gPrefsDict && gPrefsDict->hasKey(key) ? gPrefsDict->str(key) : QString();
  };
  const QString hot = pref(PrefKey::kMruHotPath);
  if (!hot.isEmpty()) return hot;
  const QString out = pref(PrefKey::kMruOutPath);
  return !out.isEmpty() && QFileInfo(out).isDir() ? out : QString();
}

namespace {
// path is folder or lies below it, as the disk resolves both.
bool Inside(const QString& path, const QString& folder) {
  if (path.isEmpty() || folder.isEmpty()) return false;
  const auto resolved = [](const QString& p) {
    const QString c = QFileInfo(p).canonicalFilePath();
    return QDir::cleanPath(c.isEmpty() ? QFileInfo(p).absoluteFilePath() : c);
  };
  const QString f = resolved(folder), p = resolved(path);
  return p == f || p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
}
}  // namespace

QString OutsideHotfolder(const QString& start) {
  const QString hot = LastHotfolder();
  if (!Inside(start, hot)) return start;
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  for (const QString& other : {desktop, QDir::homePath()})
    if (QFileInfo(other).isDir() && !Inside(other, hot)) return other;
  return QFileInfo(QDir::cleanPath(hot)).absolutePath();
}
