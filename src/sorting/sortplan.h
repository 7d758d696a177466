#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// What a sort needs to know of one image of the grid, in the grid's order.
struct SortRecord {
  QByteArray file;      // its name in the input folder, as the file system's bytes
  QString code;         // empty: a photo
  bool known = false;   // the server knows the code
  QString custNo;
  QString custLastName;
  QString galNo;
  QString galPassword;  // empty for a customer's group gallery
  // A card seen in the picture whose code is missing: no image from it up to
  // the next read card can be told whose it is.
  bool cardUnread = false;
  // An image right after a gap in the folder where an image of a sort that is
  // not moved back still lies in the hot folder: that image may be the card
  // of this one and those after it up to the next card.
  bool cardAway = false;
  // With cardUnread: the image's file can't be decoded, so whether it is a
  // card no one can tell.
  bool unreadable = false;
  // An image of an earlier sort of this folder lay right before this one: a
  // card here was not photographed right after the card before it in the
  // list, and begins a run of its own.
  bool afterSorted = false;
};

// Why an image stays in the input folder on a sort.
enum class StayReason { None, CardUnread, CardAway, Unreadable };

struct GalFoldNam {
  QString parentFolderName;   // customer folder in the hot folder; empty = none
  QString galleryFolderName;
  QStringList fileNames;       // as the user sees them, in list order, each once
  std::vector<QByteArray> fileBytes;  // the same names as the file system has them
};

class GalTable {
public:
  // Stores value under key, replacing an entry of that key in place.
  void Set(const QString& key, GalFoldNam value);
  // Position of key; -1 when absent.
  int IndexOf(const QString& key) const;
  GalFoldNam* Find(const QString& key);
  const GalFoldNam* Find(const QString& key) const;
  int Count() const { return int(mEntries.size()); }
  const QString& KeyAt(int i) const { return mEntries[size_t(i)].first; }
  GalFoldNam& At(int i) { return mEntries[size_t(i)].second; }
  const GalFoldNam& At(int i) const { return mEntries[size_t(i)].second; }

private:
  std::vector<std::pair<QString, GalFoldNam>> mEntries;
  QHash<QString, int> mIndex;  // case-folded key -> position
};

// Where a sort puts what: the customer and gallery folders and their files.
struct SortPlan {
  QHash<QString, QString> customerFolders;  // customer number, written anew -> folder name
  GalTable galleries;                       // by code, plus "unknown"
  // Folder names refused by the naming rules, as they would lie below the
  // hot folder: a plan that has any must not be carried out.
  QStringList badFolderNames;
  // Images that stay in the input folder because no one can tell whose they
  // are, by why.
  int stayUnread = 0;
  int unreadCards = 0;  // of stayUnread, the cards themselves
  int stayAway = 0;
  int stayUnreadable = 0;
};

// For each record, in order: whether it stays in the input folder whatever
// the sort is told, and why. An unread card and every image after it up to
// the next read card stay (an image that can't be decoded, and those after
// it, likewise); so do the images from one marked cardAway up to the next card.
std::vector<StayReason> StayingRecords(const std::vector<SortRecord>& records);

// The plan of a sort of records: folder names from the known codes, and the
// files of each gallery by the run-of-cards rule (qrToo: a card's own image
// goes into its gallery too): cards one right after the other in the list
// form a run, unless an image an earlier sort took away lay between them.
// Touches no file.
SortPlan MakeSortPlan(const std::vector<SortRecord>& records, bool qrToo);
