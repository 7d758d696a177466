// Prints how long expanding and condensing customer-number lists takes: a
// typed range, the same numbers written out one by one (as the output panel
// hands a fetched list around) and a short typed list.

#include "base/custnolists.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

template <typename F>
double MsPerCall(F f, const QString& list) {
  constexpr int kCalls = 50;
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < kCalls; ++i) f(list);
  return double(t.nsecsElapsed()) / kCalls / 1e6;
}

}  // namespace

int main() {
  const QString range = QStringLiteral("1-9999,20000");
  const struct {
    const char* what;
    QString list;
  } lists[] = {
      {"range of 10000", range},
      {"10000 written out", PruneCsv(range)},
      {"short typed list", QStringLiteral("7, 3 ,3, 1 - 2,10-12")},
  };
  for (const auto& l : lists)
    std::printf("custnos: %-18s PruneCsv %.3f ms, CondenseCsv %.3f ms\n", l.what,
                MsPerCall(PruneCsv, l.list), MsPerCall(CondenseCsv, l.list));
  return 0;
}
