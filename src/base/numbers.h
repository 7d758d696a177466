#pragma once
// Reading the number a typed or stored text begins with. Every place that
// takes a number from text (preference values, server replies, counts typed
// into a form, customer-number lists) reads it with ReadLeadingNumber; what
// a caller then makes of it (a double, a whole number, a refusal) is its own
// rule, written beside it here or at the caller.
//
// Blanks are what QString::trimmed() removes; digits are the ASCII digits
// only (a text of other scripts' digits reads as no number).

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// The decimal number at the start of a text, as written: blanks before it
// skipped, then an optional sign, the whole digits, an optional "." with the
// fraction digits and, where asked for, an exponent ("e" or "E", an optional
// sign and digits; taken only when a digit follows). Without any digit (""
// "abc", a lone sign or ".") there is no number: found() is false.
struct LeadingNumber {
  enum Exponent { NoExponent, WithExponent };

  QStringView written;   // the number as written, sign included; empty for none
  bool negative = false; // written with "-"
  QStringView whole;     // the digits before the point (may be empty: ".5")
  QStringView fraction;  // the digits after the point
  QStringView exponent;  // the exponent's sign and digits; empty without one
  qsizetype end = 0;     // where the number ends in the text (0 for none)

  bool found() const { return !whole.isEmpty() || !fraction.isEmpty(); }
  // Every digit is 0 (also with no number at all).
  bool isZero() const;
  // Stands for a value below 0: "-0.5" does, "-0" and "-0.0" do not.
  bool belowZero() const { return negative && !isZero(); }
  // The whole digits with the sign, the fraction dropped (toward zero); none
  // when they do not fit 64 bits.
  std::optional<qint64> wholeValue() const;
  // The size of the whole digits, held at limit; no length of digits overflows.
  qint64 wholeUpTo(qint64 limit) const;
};

LeadingNumber ReadLeadingNumber(QStringView text, LeadingNumber::Exponent exponent = LeadingNumber::NoExponent);

// The whole text, blanks around it aside, is one number without an exponent:
// "12", " -3.5 ", ".5", "7." are; "", "-", "1e3", "12px" are not.
std::optional<LeadingNumber> WholeTextNumber(QStringView text);
// The whole text, blanks around it aside, is a whole number of 64 bits: an
// optional sign and digits, nothing else ("+7", " -0 "; not "7.", "1e3",
// "99999999999999999999"). Its value, or none.
std::optional<qint64> WholeTextInteger(QStringView text);
// The same held to 32 bits: none for a value beyond them.
std::optional<int32_t> WholeTextInt32(QStringView text);

// A stored or received value: the number its text begins with, exponent
// included ("12px" -> 12, "-3.5" -> -3.5, "1e3" -> 1000, "abc" or "" -> 0, a
// value beyond double -> 0). Any thread.
double Val(const QString& s);
// The same as a whole number, truncated toward zero, exact for 64-bit values
// written without an exponent and held at the 64-bit limits beyond them.
qint64 ValInt64(const QString& s);

// A count typed into a form: the number the text begins with, no exponent
// ("1e3" is 1), the fraction dropped, the size held at the 32-bit limit.
// negative tells whether it stands for a value below 0 ("-0.5" does, "-0"
// does not); value then carries the sign.
struct FormCount {
  int32_t value = 0;
  bool negative = false;
};
FormCount ReadFormCount(const QString& text);

// A fractional value stored as a whole number (a pixel position or size, an
// index, a percentage): truncated toward zero, held at the 32-bit limits (NaN
// is 0).
int32_t Whole(double v);
