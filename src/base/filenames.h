#pragma once
// File names as the file system gives them. Linux names are bytes, not text:
// a card copied from an old camera may name its files in Latin-1, and a name
// that went through QString and back is no longer the name of any file. The
// loading pipeline, the records, the enlarged view and the sorter therefore
// keep names and the input folder as bytes, and decode them only to show them.

#include "base/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace FileNames {

// The name as shown to the user; bytes that are not UTF-8 show as U+FFFD.
QString Display(const QByteArray& name);
// The bytes of a name typed or made up by the program (UTF-8).
QByteArray FromText(const QString& name);
// folder/name; name alone when folder is empty.
QByteArray Join(const QByteArray& folder, const QByteArray& name);
// The path a chooser gave, as bytes. Qt's choosers decode names with U+FFFD
// in place of bytes that are not UTF-8; such a component is looked up among
// its folder's entries by its shown name and taken when exactly one entry
// shows that way, or as typed when none does. When several entries show that
// way (a name that is not UTF-8 beside one that holds U+FFFD itself), no one
// can tell which was meant: the result is empty and ambiguous, when given, is
// set. Otherwise the path's UTF-8 bytes.
QByteArray FromChosenPath(const QString& path, bool* ambiguous = nullptr);
// folder as an absolute path with "." and ".." steps and doubled slashes
// resolved (symbolic links are kept), by bytes.
QByteArray Absolute(const QByteArray& folder);
// The names of the regular files in folder (links followed) that keep
// accepts, as readdir gives them and in its order. Names beginning with a dot
// are passed over; keep sees a name before anything is asked of its file.
// Fails with the errno of a folder that can't be opened or read.
Result<QList<QByteArray>, int> RegularFiles(const QByteArray& folder,
                                            const std::function<bool(const QByteArray& name)>& keep);

}  // namespace FileNames
