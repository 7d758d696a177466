/*
 * Orders names so that digit runs compare by value unless one starts with zero, ignoring ASCII
 * case. compareBytes walks both names in step, trying compare_right or compare_left at each
 * position and then nat_cmp on the single character. The helpers index a_str and b_str, which it
 * sets, so one object can do only one comparison at a time.
 */
#include "base/natsorter.h"

namespace {
inline unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
}  // namespace

bool natsorter::nat_isdigit(const QByteArray& s, qsizetype pos) const {
  return pos < s.size() && s[pos] >= '0' && s[pos] <= '9';
}

int natsorter::nat_cmp(qsizetype i, qsizetype j) const {
  const bool aEnd = i >= a_str.size(), bEnd = j >= b_str.size();
  if (aEnd && bEnd) return 0;
  if (aEnd) return -1;
  if (bEnd) return 1;
  const unsigned char ca = fold(static_cast<unsigned char>(a_str[i]));
  const unsigned char cb = fold(static_cast<unsigned char>(b_str[j]));
  return ca < cb ? -1 : (ca > cb ? 1 : 0);
}

qsizetype natsorter::next_nonspace(const QByteArray& s, qsizetype pos) const {
  while (pos < s.size() && s[pos] == ' ') ++pos;
  return pos;
}

bool natsorter::is_fraction(qsizetype i, qsizetype j) const {
  return (i < a_str.size() && a_str[i] == '0') || (j < b_str.size() && b_str[j] == '0');
}

// The longer run wins; for equal lengths the first differing digit, kept in bias, decides. With 12
// against 9, bias becomes -1 at the first digit, but the next step finds 9 used up and returns 1.
int natsorter::compare_right(qsizetype i, qsizetype j) const {
  int bias = 0;
  for (;; ++i, ++j) {
    const bool da = nat_isdigit(a_str, i), db = nat_isdigit(b_str, j);
    if (!da && !db) return bias;
    if (!da) return -1;
    if (!db) return 1;
    if (bias == 0) bias = nat_cmp(i, j);
  }
}

// The first difference decides, as after a decimal point: 05 against 5 gives -1 at once, though
// its run is longer.
int natsorter::compare_left(qsizetype i, qsizetype j) const {
  for (;; ++i, ++j) {
    const bool da = nat_isdigit(a_str, i), db = nat_isdigit(b_str, j);
    if (!da && !db) return 0;
    if (!da) return -1;
    if (!db) return 1;
    const int c = nat_cmp(i, j);
    if (c != 0) return c;
  }
}

int natsorter::compareBytes(const QByteArray& a, const QByteArray& b) {
  a_str = a;
  b_str = b;
  qsizetype i = 0, j = 0;
  for (;;) {
    i = next_nonspace(a_str, i);
    j = next_nonspace(b_str, j);
    const int r = is_fraction(i, j) ? compare_left(i, j) : compare_right(i, j);
    if (r != 0) return r;
    if (i >= a_str.size() && j >= b_str.size()) return 0;
    // A result of 0 means equal runs or no digit on either side, so one character is compared and
    // stepped over; what is left of an equal run is compared again.
    const int c = nat_cmp(i, j);
    if (c != 0) return c;
    ++i;
    ++j;
  }
}

int natsorter::strnatcmp(const QString& a, const QString& b) {
  return compareBytes(a.toUtf8(), b.toUtf8());
}

void natsorter::sort(QStringList& names) {
  if (names.size() < 2) return;
  // Each name is turned into its bytes once, not at every comparison.
  QList<QByteArray> keys;
  keys.reserve(names.size());
  for (const QString& n : names) keys.append(n.toUtf8());
  quick_sort(names, keys, 0, names.size() - 1);
}

void natsorter::sort(QList<QByteArray>& names) {
  if (names.size() < 2) return;
  // quick_sort swaps in both lists, so names can't serve as its own keys: each swap would be
  // undone.
  QList<QByteArray> keys = names;
  quick_sort(names, keys, 0, names.size() - 1);
}

template <typename List>
void natsorter::quick_sort(List& names, QList<QByteArray>& keys, qsizetype first, qsizetype last) {
  // The larger part is handled by the loop, the smaller by recursion, so the
  // depth stays logarithmic whatever the input.
  while (first < last) {
    // A copy, since the swaps below may move the pivot's entry.
    const QByteArray pivot = keys[(first + last) / 2];
    qsizetype i = first, j = last;
    while (i <= j) {
      // The bounds only matter if a comparison contradicted itself; the
      // pivot's own place stops both scans otherwise.
      while (i < last && compareBytes(keys[i], pivot) < 0) ++i;
      while (j > first && compareBytes(keys[j], pivot) > 0) --j;
      if (i <= j) {
        if (i != j) {
          names.swapItemsAt(i, j);
          keys.swapItemsAt(i, j);
        }
        ++i;
        --j;
      }
    }
    // With first 0, last 9, i 3 and j 2, the recursive call takes 0 to 2 and the loop goes on with
    // 3 to 9.
    if (j - first < last - i) {
      if (first < j) quick_sort(names, keys, first, j);
      first = i;
    } else {
      if (i < last) quick_sort(names, keys, i, last);
      last = j;
    }
  }
}
