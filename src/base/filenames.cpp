#include "base/filenames.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace FileNames {

QString Display(const QByteArray& name) { return QFile::decodeName(name); }

QByteArray FromText(const QString& name) { return QFile::encodeName(name); }

QByteArray Join(const QByteArray& folder, const QByteArray& name) {
  if (folder.isEmpty()) return name;
  if (folder.endsWith('/')) return folder + name;
  return folder + '/' + name;
}

namespace {

// The entries of folder that show as shown.
QList<QByteArray> entriesShownAs(const QByteArray& folder, const QString& shown) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.isEmpty() ? "." : folder.constData()),
                                                &::closedir);
  QList<QByteArray> found;
  if (!dir) return found;
  while (dirent* e = ::readdir(dir.get())) {
    const QByteArray name(e->d_name);
    if (Display(name) == shown) found << name;
  }
  return found;
}

}  // namespace

QByteArray FromChosenPath(const QString& path, bool* ambiguous) {
  if (ambiguous) *ambiguous = false;
  const QByteArray direct = FromText(path);
  if (direct.isEmpty() || !path.contains(QChar(QChar::ReplacementCharacter))) return direct;
  const QStringList parts = path.split(QLatin1Char('/'));
  QByteArray out;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString& part = parts.at(i);
    if (i > 0) out += '/';
    if (part.isEmpty()) continue;
    QByteArray bytes = FromText(part);
    if (part.contains(QChar(QChar::ReplacementCharacter))) {
      // A name holding U+FFFD itself shows the same as one that is not UTF-8:
      // every entry that shows so counts, never the first one found.
      const QList<QByteArray> found = entriesShownAs(out.isEmpty() ? QByteArray(".") : out, part);
      if (found.size() > 1) {
        if (ambiguous) *ambiguous = true;
        return {};
      }
      if (found.size() == 1) bytes = found.first();
    }
    out += bytes;
  }
  return out;
}

QByteArray Absolute(const QByteArray& folder) {
  QByteArray path = folder;
  if (!path.startsWith('/')) path = Join(FromText(QDir::currentPath()), path);
  QList<QByteArray> kept;
  for (const QByteArray& part : path.split('/')) {
    if (part.isEmpty() || part == ".") continue;
    if (part == "..") {
      if (!kept.isEmpty()) kept.removeLast();
      continue;
    }
    kept << part;
  }
  QByteArray out;
  for (const QByteArray& part : kept) out += '/' + part;
  return out.isEmpty() ? QByteArray("/") : out;
}

Result<QList<QByteArray>, int> RegularFiles(const QByteArray& folder,
                                            const std::function<bool(const QByteArray& name)>& keep) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.constData()), &::closedir);
  if (!dir) return Failing(errno);
  QList<QByteArray> names;
  for (;;) {
    // Only readdir's own failure may count: a stat before it may have set errno.
    errno = 0;
    const dirent* e = ::readdir(dir.get());
    if (!e) {
      if (errno != 0) return Failing(errno);
      return names;
    }
    const QByteArray name(e->d_name);
    if (name.startsWith('.') || !keep(name)) continue;  // also "." and ".."
    // Regular files only: a FIFO or a device would block whoever reads it.
    struct stat st {};
    if (::stat(Join(folder, name).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names << name;
  }
}

}  // namespace FileNames
