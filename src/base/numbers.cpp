/*
 * Turns the start of a text into a number in two stages. ReadLeadingNumber only splits the text
 * into views of sign, digits and exponent, and the other readers then apply their own rule for
 * range, rounding or refusal. Digits become integers through digitsValue, which stops before an
 * overflow, while Val hands the written form to Qt for a double. The views point into the caller's
 * text, so that text must outlive the LeadingNumber.
 */
#include "base/numbers.h"

#include <cmath>
#include <limits>

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool allZero(QStringView digits) {
  for (QChar c : digits)
    if (c != QLatin1Char('0')) return false;
  return true;
}

// The digits' value, or none beyond max. Written out by hand: customer-number
// lists of thousands of entries read every number through here.
std::optional<quint64> digitsValue(QStringView digits, quint64 max) {
  quint64 v = 0;
  for (QChar c : digits) {
    const unsigned d = unsigned(c.unicode() - u'0');
    // Tested before the multiplication, so v never wraps. With max 2147483647 and v 214748364, a 7
    // passes but an 8 is refused. max must be at least 9, or max - d would itself wrap.
    if (v > (max - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

qsizetype skipDigits(QStringView t, qsizetype i) {
  while (i < t.size() && isDigit(t[i])) ++i;
  return i;
}

}  // namespace

bool LeadingNumber::isZero() const { return allZero(whole) && allZero(fraction); }

std::optional<qint64> LeadingNumber::wholeValue() const {
  // A negative value reaches one further than a positive one.
  const quint64 max = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
  const auto v = digitsValue(whole, max);
  if (!v) return std::nullopt;
  // Negated while unsigned, because 9223372036854775808 has no positive qint64; 0 - v then
  // converts to the lowest qint64.
  return negative ? qint64(0 - *v) : qint64(*v);
}

// limit must not be negative, since the cast would make it a huge bound. Without digits the result
// is 0.
qint64 LeadingNumber::wholeUpTo(qint64 limit) const {
  const auto v = digitsValue(whole, quint64(limit));
  return v ? qint64(*v) : limit;
}

LeadingNumber ReadLeadingNumber(QStringView text, LeadingNumber::Exponent exponent) {
  LeadingNumber n;
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  const qsizetype start = i;
  if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
    n.negative = text[i++] == QLatin1Char('-');
  const qsizetype wholeAt = i;
  i = skipDigits(text, i);
  n.whole = text.sliced(wholeAt, i - wholeAt);
  if (i < text.size() && text[i] == QLatin1Char('.')) {
    const qsizetype fracAt = i + 1;
    const qsizetype fracEnd = skipDigits(text, fracAt);
    // "." alone (or after a sign) is no number and the point is not part of it.
    if (!n.whole.isEmpty() || fracEnd > fracAt) {
      n.fraction = text.sliced(fracAt, fracEnd - fracAt);
      i = fracEnd;
    }
  }
  // A fresh object drops a sign already noted, so "-abc" does not come back as negative.
  if (!n.found()) return LeadingNumber{};
  if (exponent == LeadingNumber::WithExponent && i < text.size() &&
      (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
    qsizetype j = i + 1;
    if (j < text.size() && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-'))) ++j;
    const qsizetype digitsEnd = skipDigits(text, j);
    // Without a digit here i stays put, so "12em" ends after 12.
    if (digitsEnd > j) {
      n.exponent = text.sliced(i + 1, digitsEnd - i - 1);
      i = digitsEnd;
    }
  }
  n.written = text.sliced(start, i - start);
  n.end = i;
  return n;
}

std::optional<LeadingNumber> WholeTextNumber(QStringView text) {
  const QStringView t = text.trimmed();
  LeadingNumber n = ReadLeadingNumber(t);
  // end counts within the trimmed view, so it is compared with t and not with text.
  if (!n.found() || n.end != t.size()) return std::nullopt;
  return n;
}

std::optional<qint64> WholeTextInteger(QStringView text) {
  const auto n = WholeTextNumber(text);
  // "7." has an empty fraction, so only the written form still shows its point.
  if (!n || n->whole.isEmpty() || n->written.contains(QLatin1Char('.'))) return std::nullopt;
  return n->wholeValue();
}

std::optional<int32_t> WholeTextInt32(QStringView text) {
  const auto v = WholeTextInteger(text);
  if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return int32_t(*v);
}

double Val(const QString& s) {
  const LeadingNumber n = ReadLeadingNumber(s, LeadingNumber::WithExponent);
  if (!n.found()) return 0.0;
  bool ok = false;
  const double v = n.written.toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0.0;
}

qint64 ValInt64(const QString& s) {
  const LeadingNumber n = ReadLeadingNumber(s, LeadingNumber::WithExponent);
  if (!n.found()) return 0;
  if (n.exponent.isEmpty()) {
    if (const auto v = n.wholeValue()) return *v;
    return n.negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
  }
  const double v = Val(s);
  // The bounds lie just under 2^63, about 9.22e18, which keeps the cast below within range.
  if (v >= 9.2e18) return std::numeric_limits<qint64>::max();
  if (v <= -9.2e18) return std::numeric_limits<qint64>::min();
  return qint64(std::trunc(v));
}

FormCount ReadFormCount(const QString& text) {
  const LeadingNumber n = ReadLeadingNumber(text);
  const qint64 v = n.wholeUpTo(std::numeric_limits<int32_t>::max());
  // The limit is the positive maximum, so -v fits too. "-0.5" gives value 0 with negative true.
  return {int32_t(n.negative ? -v : v), n.belowZero()};
}

int32_t Whole(double v) {
  // NaN fails both comparisons below and would otherwise reach the cast.
  if (std::isnan(v)) return 0;
  const double t = std::trunc(v);
  if (t >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (t <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return int32_t(t);
}
