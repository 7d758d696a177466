/*
 * Turns a comma-separated list of numbers and ranges into sorted numbers without duplicates, and
 * writes them back in full or with runs shortened. The public functions all go through expand,
 * which reads the pieces with readNumber and gives no list at all once the limit is passed. Pieces
 * that cannot be read are skipped without stopping the rest.
 */
#include "shell/custnolists.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// A plain decimal number, with its fraction dropped toward zero (trunc) and
// rounded down (floor); none for anything else or a value beyond 64 bits.
struct Number {
  // The two differ only for negative fractions: -2.5 has trunc -2 and floor -3.
  qint64 trunc = 0;
  qint64 floor = 0;
};

std::optional<Number> readNumber(const QString& text) {
  static const QRegularExpression kNumber(
      QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
  const QString t = text.trimmed();
  const QRegularExpressionMatch m = kNumber.match(t);
  if (!m.hasMatch()) return std::nullopt;
  const QString whole = m.captured(2), frac = m.captured(3);
  if (whole.isEmpty() && frac.isEmpty()) return std::nullopt;  // "", "-", "."
  bool ok = true;
  qint64 v = whole.isEmpty() ? 0 : whole.toLongLong(&ok);
  if (!ok) return std::nullopt;
  const bool negative = m.captured(1) == QLatin1String("-");
  const bool hasFraction = frac.contains(QRegularExpression(QStringLiteral("[1-9]")));
  if (negative) v = -v;
  Number n{v, v};
  if (negative && hasFraction) {
    if (v == std::numeric_limits<qint64>::min()) return std::nullopt;
    n.floor = v - 1;
  }
  return n;
}

// The numbers of the list in ascending order; none when it names more than kMaxCustNos.
std::optional<QList<qint64>> expand(const QString& text) {
  QSet<qint64> seen;
  // Counts repeats too, so "5,5" uses up two of kMaxCustNos.
  qint64 expanded = 0;
  const auto add = [&](qint64 n) {
    ++expanded;
    seen.insert(n);
  };
  for (const QString& rawPiece : text.split(QLatin1Char(','))) {
    const QString piece = rawPiece.trimmed();
    const qsizetype dash = piece.indexOf(QLatin1Char('-'));
    // A dash in front is a sign, so "-5" is a single number. Further in it marks a range, from
    // trunc to floor: "2.7-5.9" gives 2, 3, 4, 5.
    if (dash <= 0) {
      if (const auto n = readNumber(piece)) {
        if (expanded >= kMaxCustNos) return std::nullopt;
        add(n->trunc);
      }
      continue;
    }
    const auto lo = readNumber(piece.left(dash));
    const auto hi = readNumber(piece.mid(dash + 1));
    if (!lo || !hi) continue;
    const qint64 first = lo->trunc, last = hi->floor;
    if (first > last) continue;
    // Both bounds are 64-bit and first is never negative here, so last - first cannot overflow.
    if (last - first >= kMaxCustNos - expanded) return std::nullopt;
    // Leaving before ++n keeps a range that ends at the largest 64-bit value from overflowing.
    for (qint64 n = first;; ++n) {
      add(n);
      if (n == last) break;
    }
  }
  QList<qint64> numbers(seen.begin(), seen.end());
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

}  // namespace

QString PruneCsv(const QString& text) {
  if (text.isEmpty()) return QString();
  const auto numbers = expand(text);
  if (!numbers) return QString();
  QStringList parts;
  parts.reserve(numbers->size());
  for (qint64 n : *numbers) parts << QString::number(n);
  return parts.join(QLatin1Char(','));
}

QString CondenseCsv(const QString& text) {
  if (text.isEmpty()) return QString();
  const auto numbers = expand(text);
  if (!numbers || numbers->isEmpty()) return QString();
  const QList<qint64>& ns = *numbers;
  QString out = QString::number(ns.first());
  qint64 start = ns.first(), prev = ns.first();
  std::optional<qint64> end;
  // Ends the current run, with a dash only from three numbers on: 1,2,3,5,6,9 becomes "1-3,5,6,9",
  // as 3 - 1 is 2 but 6 - 5 is 1.
  const auto closeRun = [&]() {
    if (!end) return;
    out += (*end - start >= 2 ? QLatin1Char('-') : QLatin1Char(',')) + QString::number(*end);
    end.reset();
  };
  for (qsizetype i = 1; i < ns.size(); ++i) {
    const qint64 x = ns[i];
    if (x == prev + 1) {
      end = x;
    } else {
      closeRun();
      out += QLatin1Char(',') + QString::number(x);
      start = x;
    }
    prev = x;
  }
  closeRun();
  return out;
}

// Tells a list over the limit from one without readable numbers; PruneCsv and CondenseCsv return
// an empty string for both.
bool CsvNamesTooMany(const QString& text) { return !text.isEmpty() && !expand(text).has_value(); }
