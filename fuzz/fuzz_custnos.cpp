// Fuzz target: customer-number lists as the user types them. Whatever the
// text, the expanded list is sorted, without repeats and within the cap; it
// expands to itself again; and the condensed list expands to the same numbers
// and condenses to itself, so that a list kept in the recent values names
// exactly what was asked for.

#include "base/custnolists.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what, const QString& input, const QString& got) {
  std::fprintf(stderr, "%s\ninput: %s\ngot:   %s\n", what, input.toUtf8().constData(), got.toUtf8().constData());
  std::abort();
}

// The numbers of a list in normal form; false when it is not in that form.
bool Numbers(const QString& normal, QList<qint64>& out) {
  out.clear();
  if (normal.isEmpty()) return true;
  for (const QStringView piece : QStringView(normal).tokenize(QLatin1Char(','))) {
    bool ok = false;
    const qint64 n = piece.toLongLong(&ok);
    if (!ok || QString::number(n) != piece) return false;
    out << n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString pruned = PruneCsv(text);
  QList<qint64> numbers;
  if (!Numbers(pruned, numbers)) Fail("the expanded list is not in normal form", text, pruned);
  if (numbers.size() > kMaxCustNos) Fail("the expanded list names more than the cap", text, pruned);
  for (qsizetype i = 1; i < numbers.size(); ++i)
    if (numbers[i - 1] >= numbers[i]) Fail("the expanded list is not sorted and unique", text, pruned);
  if (CsvNamesTooMany(text) && !pruned.isEmpty()) Fail("a list over the cap still expands", text, pruned);
  if (PruneCsv(pruned) != pruned) Fail("the expanded list does not expand to itself", text, PruneCsv(pruned));

  const QString condensed = CondenseCsv(text);
  if (PruneCsv(condensed) != pruned) Fail("the condensed list names other numbers", text, condensed);
  if (CondenseCsv(pruned) != condensed) Fail("the expanded list condenses otherwise", text, CondenseCsv(pruned));
  if (CondenseCsv(condensed) != condensed) Fail("the condensed list does not condense to itself", text, condensed);
  if (condensed.size() > pruned.size()) Fail("the condensed list is longer than the expanded one", text, condensed);
  return 0;
}
