/*
 * Converts file names between bytes and text, and finds the bytes again where a chosen path's text
 * has lost them. FromChosenPath tries the plain encoding first; only if that names nothing and the
 * text holds replacement characters does it search folder by folder for the entry that Display
 * shows alike.
 */
#include "imaging/filenames.h"

#include <QFile>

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

// lstat doesn't follow a final link, so a link whose target is gone still exists.
bool exists(const QByteArray& path) {
  struct stat st {};
  return ::lstat(path.constData(), &st) == 0;
}

// The one entry of folder that shows as shown; empty when none or several do.
QByteArray entryShownAs(const QByteArray& folder, const QString& shown) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.isEmpty() ? "." : folder.constData()),
                                                &::closedir);
  if (!dir) return {};
  QByteArray found;
  int matches = 0;
  while (dirent* e = ::readdir(dir.get())) {
    const QByteArray name(e->d_name);
    if (Display(name) != shown) continue;
    found = name;
    // Different bytes can show as the same text; with two matches, choosing one might name the
    // wrong file.
    if (++matches > 1) return {};
  }
  return found;
}

}  // namespace

QByteArray FromChosenPath(const QString& path) {
  const QByteArray direct = FromText(path);
  if (direct.isEmpty() || exists(direct) || !path.contains(QChar(QChar::ReplacementCharacter))) return direct;
  const QStringList parts = path.split(QLatin1Char('/'));
  QByteArray out;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString& part = parts.at(i);
    if (i > 0) out += '/';
    // A leading or doubled slash gives an empty part; its slash is already added.
    if (part.isEmpty()) continue;
    QByteArray bytes = FromText(part);
    // out ends in a slash here or is empty, so this tests the path resolved so far.
    if (part.contains(QChar(QChar::ReplacementCharacter)) && !exists(out + bytes)) {
      const QByteArray entry = entryShownAs(out.isEmpty() ? QByteArray(".") : out, part);
      if (entry.isEmpty()) return direct;
      bytes = entry;
    }
    out += bytes;
  }
  return out;
}

}  // namespace FileNames
