/*
 * Feeds tables of short texts to the number readers and compares their results row by row. The
 * main table runs each text through several readers at once, which shows where they part: whether
 * an exponent counts, what happens to text after the number, and whether a value too large is held
 * at a limit or refused. The other tables pin the edges of 32 and 64 bits. Texts are UTF-16
 * literals, so unusual blanks and digits can be written as escapes.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The two ends at which ValInt64 holds larger numbers, and the last values that the whole-text
// readers still accept.
constexpr qint64 kI64Max = std::numeric_limits<qint64>::max();
constexpr qint64 kI64Min = std::numeric_limits<qint64>::min();

// One table for every reader built on ReadLeadingNumber, so that a rule that
// drifts in one of them shows beside the others.
struct Case {
  const char16_t* text;
  const char16_t* written;  // ReadLeadingNumber, no exponent
  // Val takes an exponent, so "1.5E2x" is 150 although the written part above is just 1.5. A
  // number beyond double gives 0, not infinity.
  double val;
  // Cut toward zero, so -3.5 gives -3, and held at the qint64 limits: twenty nines give kI64Max.
  qint64 valInt64;
  // Held at plus or minus the int32_t maximum, so the int32_t minimum does not occur even for very
  // small numbers.
  int32_t formValue;
  // Goes by the number before it is cut: "-.5" is negative although its count is 0, while "-0" is
  // not.
  bool formNegative;
  // Blanks around the number are allowed, other leftovers are not; "1e3" fails because the
  // exponent is such a leftover.
  bool wholeText;  // WholeTextNumber accepts it
};

const Case kCases[] = {
    {u"12", u"12", 12, 12, 12, false, true},
    {u" 12px", u"12", 12, 12, 12, false, false},
    {u"\t\u00a012 ", u"12", 12, 12, 12, false, true},  // blanks as trimmed() knows them
    {u"-3.5", u"-3.5", -3.5, -3, -3, true, true},
    {u"+7", u"+7", 7, 7, 7, false, true},
    {u".5", u".5", 0.5, 0, 0, false, true},
    {u"-.5", u"-.5", -0.5, 0, 0, true, true},
    {u"7.", u"7.", 7, 7, 7, false, true},
    {u"-0", u"-0", 0, 0, 0, false, true},
    {u"-0.0", u"-0.0", 0, 0, 0, false, true},
    {u"1e3", u"1", 1000, 1000, 1, false, false},  // counts and lists take no exponent
    {u"1.5E2x", u"1.5", 150, 150, 1, false, false},
    {u"2e", u"2", 2, 2, 2, false, false},  // no digit after "e": no exponent
    {u"2e+", u"2", 2, 2, 2, false, false},
    {u"", u"", 0, 0, 0, false, false},
    {u"   ", u"", 0, 0, 0, false, false},
    {u"abc", u"", 0, 0, 0, false, false},
    {u".", u"", 0, 0, 0, false, false},
    {u"-", u"", 0, 0, 0, false, false},
    {u"-.", u"", 0, 0, 0, false, false},
    {u"+-1", u"", 0, 0, 0, false, false},
    {u"x1", u"", 0, 0, 0, false, false},
    {u"\u0661\u0662", u"", 0, 0, 0, false, false},  // Arabic-Indic digits are no digits here
    {u"007", u"007", 7, 7, 7, false, true},
    {u"9007199254740993", u"9007199254740993", 9007199254740993.0, Q_INT64_C(9007199254740993),
     std::numeric_limits<int32_t>::max(), false, true},
    {u"99999999999999999999", u"99999999999999999999", 1e20, kI64Max, std::numeric_limits<int32_t>::max(), false,
     true},
    {u"-99999999999999999999", u"-99999999999999999999", -1e20, kI64Min, -std::numeric_limits<int32_t>::max(),
     true, true},
    {u"-9223372036854775808", u"-9223372036854775808", -9223372036854775808.0, kI64Min,
     -std::numeric_limits<int32_t>::max(), true, true},
    {u"1e400", u"1", 0, 0, 1, false, false},  // beyond double: no value
    {u"-7.9", u"-7.9", -7.9, -7, -7, true, true},
    {u"1,5", u"1", 1, 1, 1, false, false},
};

}  // namespace

TEST(Numbers, EveryReaderOverOneTable) {
  for (const Case& c : kCases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString());
    const LeadingNumber n = ReadLeadingNumber(text);
    EXPECT_EQ(n.written.toString(), QString::fromUtf16(c.written));
    // Even a lone sign or point leaves the written part empty, so found() and an empty part must
    // not contradict each other.
    EXPECT_EQ(n.found(), !n.written.isEmpty());
    EXPECT_EQ(Val(text), c.val);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold. Getting it back exactly shows that
    // the integer is not taken from a rounded double.
    EXPECT_EQ(ValInt64(text), c.valInt64);
    EXPECT_EQ(ReadFormCount(text).value, c.formValue);
    EXPECT_EQ(ReadFormCount(text).negative, c.formNegative);
    EXPECT_EQ(WholeTextNumber(text).has_value(), c.wholeText);
  }
}

// Stricter than WholeTextNumber: "7." passes there and is refused here. A number beyond 64 bits
// gives no value instead of the nearest limit.
TEST(Numbers, AWholeTextIntegerIsSignAndDigitsOnly) {
  const struct {
    const char16_t* text;
    std::optional<qint64> value;
  } cases[] = {
      {u"42", 42},
      {u" +7 ", 7},
      {u"-0", 0},
      {u"007", 7},
      {u"-9223372036854775808", kI64Min},
      {u"9223372036854775807", kI64Max},
      {u"9223372036854775808", std::nullopt},
      {u"7.", std::nullopt},
      {u"7.0", std::nullopt},
      {u".5", std::nullopt},
      {u"1e3", std::nullopt},
      {u"12px", std::nullopt},
      {u"-", std::nullopt},
      {u"+", std::nullopt},
      {u"", std::nullopt},
      {u"1 2", std::nullopt},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(WholeTextInteger(text), c.value);
  }
}

// 2147483648 would fit a qint64 but is refused here, whereas ReadFormCount would return the
// maximum for it.
TEST(Numbers, AWholeTextInt32IsRefusedBeyondThirtyTwoBits) {
  const struct {
    const char16_t* text;
    std::optional<int32_t> value;
  } cases[] = {
      {u"2147483647", std::numeric_limits<int32_t>::max()},
      {u"-2147483648", std::numeric_limits<int32_t>::min()},
      {u"2147483648", std::nullopt},
      {u"-2147483649", std::nullopt},
      {u"99999999999999999999", std::nullopt},
      {u" +07 ", 7},
      {u"5.0", std::nullopt},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(WholeTextInt32(text), c.value);
  }
}

TEST(Numbers, PartsAndWhereTheNumberEnds) {
  const QString text = QStringLiteral("  -012.50e-3 cards");
  const LeadingNumber plain = ReadLeadingNumber(text);
  EXPECT_TRUE(plain.negative);
  EXPECT_EQ(plain.whole.toString(), QStringLiteral("012"));
  EXPECT_EQ(plain.fraction.toString(), QStringLiteral("50"));
  EXPECT_TRUE(plain.exponent.isEmpty());
  // Counted from the start of the text, blanks included: two blanks, the sign, 012, the point and
  // 50 make 9, the position of the "e".
  EXPECT_EQ(plain.end, 9);
  EXPECT_EQ(plain.wholeValue(), std::optional<qint64>(-12));
  EXPECT_TRUE(plain.belowZero());

  const LeadingNumber withExp = ReadLeadingNumber(text, LeadingNumber::WithExponent);
  EXPECT_EQ(withExp.exponent.toString(), QStringLiteral("-3"));
  EXPECT_EQ(withExp.written.toString(), QStringLiteral("-012.50e-3"));
  // The exponent "e-3" adds three characters to the 9 from before.
  EXPECT_EQ(withExp.end, 12);
}

// The size of the value decides, not the number of digits. The fraction is dropped before the
// check, with the sign kept.
TEST(Numbers, WholeValueFitsSixtyFourBitsOrIsNone) {
  const struct {
    const char16_t* text;
    std::optional<qint64> value;
  } cases[] = {
      {u"9223372036854775807", kI64Max},
      {u"9223372036854775808", std::nullopt},
      {u"-9223372036854775808", kI64Min},
      {u"-9223372036854775809", std::nullopt},
      {u"00000000000000000000000001", 1},  // leading zeros are no size
      {u"3.99", 3},
      {u"-3.99", -3},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(ReadLeadingNumber(text).wholeValue(), c.value);
  }
  // Thirty digits are far beyond 64 bits, yet the answer is the cap and not "none", so a caller
  // with an upper bound needs no separate check for overflow.
  EXPECT_EQ(ReadLeadingNumber(u"123456789012345678901234567890").wholeUpTo(10000), 10000);
  EXPECT_EQ(ReadLeadingNumber(u"10000").wholeUpTo(10000), 10000);
  EXPECT_EQ(ReadLeadingNumber(u"9999").wholeUpTo(10000), 9999);
}
