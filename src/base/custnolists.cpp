#include "base/custnolists.h"

#include "base/numbers.h"

#include <QByteArray>
#include <QList>
#include <QStringView>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

namespace {

// A plain decimal number, with its fraction dropped toward zero (trunc) and
// rounded down (floor); none for anything else or a value beyond 64 bits.
struct Number {
  qint64 trunc = 0;
  qint64 floor = 0;
};

std::optional<Number> readNumber(QStringView text) {
  const auto n = WholeTextNumber(text);
  if (!n) return std::nullopt;
  const auto v = n->wholeValue();
  if (!v) return std::nullopt;
  Number r{*v, *v};
  const bool hasFraction =
      std::any_of(n->fraction.begin(), n->fraction.end(), [](QChar c) { return c != QLatin1Char('0'); });
  if (n->negative && hasFraction) {
    if (*v == std::numeric_limits<qint64>::min()) return std::nullopt;
    r.floor = *v - 1;
  }
  return r;
}

// The numbers of the list in ascending order; none when it names more than kMaxCustNos.
std::optional<QList<qint64>> expand(const QString& text) {
  QList<qint64> numbers;
  qint64 expanded = 0;
  const auto add = [&](qint64 n) {
    ++expanded;
    numbers.append(n);
  };
  for (const QStringView rawPiece : QStringView(text).split(QLatin1Char(','))) {
    const QStringView piece = rawPiece.trimmed();
    const qsizetype dash = piece.indexOf(QLatin1Char('-'));
    if (dash <= 0) {
      if (const auto n = readNumber(piece)) {
        if (expanded >= kMaxCustNos) return std::nullopt;
        add(n->trunc);
      }
      continue;
    }
    const auto lo = readNumber(piece.first(dash));
    const auto hi = readNumber(piece.sliced(dash + 1));
    if (!lo || !hi) continue;
    const qint64 first = lo->trunc, last = hi->floor;
    if (first > last) continue;
    // Both bounds are 64-bit and first is never negative here, so last - first cannot overflow.
    if (last - first >= kMaxCustNos - expanded) return std::nullopt;
    numbers.reserve(numbers.size() + qsizetype(last - first + 1));
    for (qint64 n = first;; ++n) {
      add(n);
      if (n == last) break;
    }
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

}  // namespace

QString PruneCsv(const QString& text) {
  if (text.isEmpty()) return QString();
  const auto numbers = expand(text);
  if (!numbers) return QString();
  // Lists of thousands of numbers are common: written without a string each.
  QByteArray out;
  out.reserve(numbers->size() * 8);
  char digits[24];
  for (qint64 n : *numbers) {
    if (!out.isEmpty()) out += ',';
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end - digits);
  }
  return QString::fromLatin1(out);
}

QString CondenseCsv(const QString& text) {
  if (text.isEmpty()) return QString();
  const auto numbers = expand(text);
  if (!numbers || numbers->isEmpty()) return QString();
  const QList<qint64>& ns = *numbers;
  QString out = QString::number(ns.first());
  qint64 start = ns.first(), prev = ns.first();
  std::optional<qint64> end;
  const auto closeRun = [&]() {
    if (!end) return;
    out += (*end - start >= 2 ? QLatin1Char('-') : QLatin1Char(',')) + QString::number(*end);
    end.reset();
  };
  for (qsizetype i = 1; i < ns.size(); ++i) {
    const qint64 x = ns[i];
    // A range never begins below 0: "-3--1" would read back as nothing, since
    // a piece that begins with "-" is one number.
    if (x == prev + 1 && start >= 0) {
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

bool CsvNamesTooMany(const QString& text) { return !text.isEmpty() && !expand(text).has_value(); }
