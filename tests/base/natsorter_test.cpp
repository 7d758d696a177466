#include "base/natsorter.h"

#include <QRandomGenerator>

#include "support/shell_printers.h"

#include <gtest/gtest.h>

namespace {
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}  // namespace

TEST(Natsorter, ComparesPairsInNaturalOrder) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"IMG_9.jpg", "IMG_10.jpg", -1},
      {"IMG_10.jpg", "IMG_100.jpg", -1},
      {"a10", "a9", 1},
      {"x2y", "x10y", -1},
      {"a01", "a1", -1},     // a run that begins with 0 compares left-aligned
      {"a001", "a01", -1},
      {"a1.05", "a1.5", -1},
      {"a 1", "a1", 0},      // blanks are skipped
      {"  a1", "a1", 0},
      {"IMG_1.JPG", "img_1.jpg", 0},
      {"IMG", "IMG1", -1},   // a beginning sorts first
      {"abc", "abcd", -1},
      {"IMG_a", "IMG_1", -1},  // letters sort before digits
      {"IMG_", "IMG_1", -1},
      {"x_", "x5", -1},
      {"a\t1", "a1", -1},    // only the blank is skipped: the tab meets a digit and sorts first
      {"", "", 0},
      {"", "a", -1},
      {"b", "a", 1},
      {"Bild 2", "bild 12", -1},
  };
  for (const Case& c : cases) {
    natsorter ns;
    EXPECT_EQ(sign(ns.strnatcmp(QString::fromUtf8(c.a), QString::fromUtf8(c.b))), c.expected)
        << c.a << " vs " << c.b;
    EXPECT_EQ(sign(ns.strnatcmp(QString::fromUtf8(c.b), QString::fromUtf8(c.a))), -c.expected)
        << c.b << " vs " << c.a;
  }
}

TEST(Natsorter, SortsFileNamesByTheirNumbers) {
  QStringList names{"IMG_10.jpg", "IMG_9.jpg", "IMG_100.jpg", "IMG_1.jpg", "DSC_2.jpg"};
  natsorter().sort(names);
  EXPECT_EQ(names, (QStringList{"DSC_2.jpg", "IMG_1.jpg", "IMG_9.jpg", "IMG_10.jpg",
                                "IMG_100.jpg"}));
}

TEST(Natsorter, EmptyAndSingleListsComeBackUnchanged) {
  QStringList empty;
  natsorter().sort(empty);
  EXPECT_TRUE(empty.isEmpty());
  QStringList one{"x"};
  natsorter().sort(one);
  EXPECT_EQ(one, QStringList{"x"});
}

TEST(Natsorter, ShuffledShootFolderSortsToNumberedOrder) {
  QStringList expected;
  for (int i = 1; i <= 3000; ++i) expected << QStringLiteral("IMG_%1.jpg").arg(i);
  QStringList names = expected;
  QRandomGenerator rng(42);
  for (qsizetype i = names.size() - 1; i > 0; --i)
    names.swapItemsAt(i, rng.bounded(int(i + 1)));
  natsorter().sort(names);
  EXPECT_EQ(names, expected);
}

// The comparison is not transitive on mixed names; the sort must still keep
// every name and stop, and leave names of one kind in their order.
TEST(Natsorter, SortOfInconsistentlyComparableNamesKeepsEveryName) {
  QStringList names;
  const char* parts[] = {"a", "1", "0", "_", " ", "01", "9", "b", "10", "A", "x", "05"};
  QRandomGenerator rng(7);
  for (int i = 0; i < 2000; ++i) {
    QString n;
    const int len = rng.bounded(1, 5);
    for (int k = 0; k < len; ++k) n += QString::fromLatin1(parts[rng.bounded(12)]);
    names << n;
  }
  QStringList sorted = names;
  natsorter().sort(sorted);
  QStringList a = names, b = sorted;
  a.sort();
  b.sort();
  EXPECT_EQ(a, b);
}

TEST(Natsorter, ManyEqualNamesSortWithoutTrouble) {
  QStringList names(5000, QStringLiteral("IMG.jpg"));
  names << QStringLiteral("A.jpg");
  natsorter().sort(names);
  EXPECT_EQ(names.first(), QStringLiteral("A.jpg"));
  EXPECT_EQ(names.size(), 5001);
}
