/*
 * Checks both directions between a typed list of numbers and ranges and its tidy forms: PruneCsv
 * writes out each number once in ascending order, CondenseCsv joins runs into ranges. Tables pair
 * inputs with expected results, and further tests feed one function's output to the other. A list
 * of more than ten thousand numbers gives an empty text as a whole.
 */
#include "base/custnolists.h"

#include "support/shell_printers.h"

#include <gtest/gtest.h>

TEST(CustNoLists, ExpandsAndCondensesTheDocumentedRows) {
  // A run needs three numbers to become a range: 1,2 stays, 1,2,3 becomes 1-3. An unreadable piece
  // drops out alone, so "abc, 2" still gives 2, and a backward range such as 5-3 adds nothing.
  // Fractions are cut off, so 1.5-3 counts from 1.
  const struct {
    const char* input;
    const char* pruned;
    const char* condensed;
  } rows[] = {
      {"", "", ""},
      {"7, 3 ,3, 1 - 2", "1,2,3,7", "1-3,7"},
      {"1,2,3,5,6,8,10-12", "1,2,3,5,6,8,10,11,12", "1-3,5,6,8,10-12"},
      {"5-3", "", ""},
      {"4", "4", "4"},
      {"1,2", "1,2", "1,2"},
      {"-4", "-4", "-4"},
      {"5-", "", ""},
      {"1-3-5", "", ""},
      {"abc, 2", "2", "2"},
      {"abc", "", ""},
      {"1;2", "", ""},
      {"1.9", "1", "1"},
      {"1-2.5", "1,2", "1,2"},
      {"1.5-3", "1,2,3", "1-3"},
      {"2,2,2", "2", "2"},
      {" 10 , 9,8 ", "8,9,10", "8-10"},
      {"1-3,2-5", "1,2,3,4,5", "1-5"},
      {"0-1,3", "0,1,3", "0,1,3"},
      {"1,,2,", "1,2", "1,2"},
      {"1 2", "", ""},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(PruneCsv(QString::fromUtf8(r.input)), QString::fromUtf8(r.pruned)) << r.input;
    EXPECT_EQ(CondenseCsv(QString::fromUtf8(r.input)), QString::fromUtf8(r.condensed)) << r.input;
  }
}

TEST(CustNoLists, CondensedFormReadsBackToTheSameNumbers) {
  const QString list = QStringLiteral("1-3,5,6,8,10-12,100-250,300");
  EXPECT_EQ(PruneCsv(CondenseCsv(list)), PruneCsv(list));
  // Holds only because list is already condensed: ascending, with the pair 5,6 left as two
  // numbers.
  EXPECT_EQ(CondenseCsv(PruneCsv(list)), list);
}

TEST(CustNoLists, NegativeNumbersNeverBeginARangeSoTheyReadBack) {
  // "-3--1" would expand to nothing: a piece that begins with "-" is one number.
  const std::pair<const char*, const char*> rows[] = {
      {"-3,-2,-1", "-3,-2,-1"},
      {"-2,-1,0,1,2", "-2,-1,0-2"},
      {"-1,0,1", "-1,0,1"},
      {"-5,-4,-3,7-9", "-5,-4,-3,7-9"},
  };
  for (const auto& [list, condensed] : rows) {
    EXPECT_EQ(CondenseCsv(QString::fromUtf8(list)), QString::fromUtf8(condensed)) << list;
    EXPECT_EQ(PruneCsv(CondenseCsv(QString::fromUtf8(list))), PruneCsv(QString::fromUtf8(list))) << list;
  }
}

TEST(CustNoLists, HugeRangesGiveEmptyResultInsteadOfHanging) {
  // The limit counts the whole list: in the last input the ranges hold 808 and 9300 numbers, each
  // few enough alone but 10108 together. That first range also ends at the largest signed 64-bit
  // value, where a loop counting one step further would overflow.
  for (const char* input : {"1-2000000000", "1-9223372036854775807", "5,1-10001", "0-10000",
                            "9223372036854775000-9223372036854775807,1-9300"}) {
    EXPECT_EQ(PruneCsv(QString::fromUtf8(input)), QString()) << input;
    EXPECT_EQ(CondenseCsv(QString::fromUtf8(input)), QString()) << input;
  }
}

TEST(CustNoLists, LimitAllowsTenThousandNumbersAndBigValues) {
  const QString all = PruneCsv(QStringLiteral("1-10000"));
  EXPECT_EQ(all.count(QLatin1Char(',')), 9999);
  EXPECT_EQ(CondenseCsv(QStringLiteral("1-10000")), QStringLiteral("1-10000"));
  // 9999 numbers and one more make exactly ten thousand, so the limit concerns how many there are
  // and not how large they are.
  EXPECT_EQ(PruneCsv(QStringLiteral("1-9999,20000")).count(QLatin1Char(',')), 9999);
  // Numbers beyond 32 bits are counted in 64 bits, not wrapped.
  EXPECT_EQ(CondenseCsv(QStringLiteral("4294967295-4294967297")),
            QStringLiteral("4294967295-4294967297"));
  EXPECT_EQ(PruneCsv(QStringLiteral("2147483647-2147483648")),
            QStringLiteral("2147483647,2147483648"));
  EXPECT_EQ(PruneCsv(QStringLiteral("99999999999999999999")), QString());
}
