#pragma once
// What sorts took out of their input folders: per folder, the names of the
// images a sort put into a hot folder and no move back has brought home.
//
// A folder is often loaded again after its sort: the cards stay in it when
// their photos go out (the photographer answered "no" to the cards), and so
// do the images of a card that could not be read. In the grid those cards
// then stand one right after the other, though they were not photographed
// so: an image of the earlier sort lay between them. This record tells the
// load where such images lay, so that a card after one never joins the run
// of the card before it. The move-back journal knows it only of the last
// sort; this record outlasts later sorts, of this folder or another, and
// restarts.
//
// It is kept beside the move-back journal, owner-only and always written
// whole. It steers only which cards form a run: a record lost or unreadable
// loses that knowledge and nothing else, and reads as empty.

#include <QByteArray>
#include <QSet>
#include <QString>

#include <vector>

class SortedRecord {
public:
  explicit SortedRecord(QString file) : mFile(std::move(file)) {}
  // The record that belongs beside a move-back journal file.
  static QString FileBeside(const QString& journalFile);
  const QString& File() const { return mFile; }

  // The names taken out of folder (as the file system has it) that are not
  // in it now.
  QSet<QByteArray> OutOf(const QByteArray& folder) const;
  // Adds names a sort took out of folder. Names that lie in the folder again
  // (brought back, or a new shoot's file of the same name) are dropped.
  void Add(const QByteArray& folder, const QSet<QByteArray>& names, qint64 when);
  // The names of folder that a move back brought home.
  void Forget(const QByteArray& folder, const QSet<QByteArray>& back);

  // Two paths name the same folder (the same path, or the folder reached
  // another way).
  static bool SameFolder(const QByteArray& a, const QByteArray& b);
  // An entry called name lies in folder (a link too, wherever it leads).
  static bool InFolder(const QByteArray& folder, const QByteArray& name);

  // The folders kept at most: the ones sorted last.
  static constexpr int kMaxFolders = 100;

private:
  struct Folder {
    QByteArray path;
    qint64 when = 0;
    QSet<QByteArray> names;
  };
  std::vector<Folder> Read() const;
  void Write(std::vector<Folder> folders) const;
  // The folder of the record that is folder (the same path, or the same
  // folder under another path); -1 for none.
  static int Find(const std::vector<Folder>& folders, const QByteArray& folder);

  QString mFile;
};
