#pragma once
// Natural-order comparison and sort of names: digit runs compare by value
// (IMG_9 before IMG_10), runs that begin with "0" compare left-aligned as
// fractions, blanks are skipped and letter case is ignored. Wherever exactly
// one of the two names holds a digit, the other sorts first.
//
// The comparison is not a strict weak ordering (it is not transitive across
// mixed digit/non-digit positions), so it must never drive std::sort or
// similar: sort() uses its own quicksort, which only ever compares an element
// with the pivot and stays within the range whatever the comparison answers.
//
// One object runs one comparison at a time: create one per sort, per thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

class natsorter {
public:
  virtual ~natsorter() = default;

  // -1 when a sorts before b, 0 when they compare equal, +1 when after.
  virtual int strnatcmp(const QString& a, const QString& b);
  // Sorts in place, ascending. Not stable: equal names may come back in either order.
  virtual void sort(QStringList& names);
  // The same order for names given as bytes (file names as the file system has them).
  void sort(QList<QByteArray>& names);

protected:
  // The comparison on the UTF-8 bytes of the two names.
  int compareBytes(const QByteArray& a, const QByteArray& b);

private:
  // Positions are 0-based indexes here; a position at or past the end holds no byte.
  bool nat_isdigit(const QByteArray& s, qsizetype pos) const;
  int nat_cmp(qsizetype i, qsizetype j) const;
  qsizetype next_nonspace(const QByteArray& s, qsizetype pos) const;
  bool is_fraction(qsizetype i, qsizetype j) const;
  int compare_right(qsizetype i, qsizetype j) const;
  int compare_left(qsizetype i, qsizetype j) const;
  // Sorts keys and makes the same swaps in names.
  template <typename List>
  void quick_sort(List& names, QList<QByteArray>& keys, qsizetype first, qsizetype last);

  QByteArray a_str;
  QByteArray b_str;
};
