// Prints how long natural-order sorting of a shoot folder's names takes.

#include "base/natsorter.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

// Shuffles 2n generated names for each size n and starts the clock only afterwards, so preparation
// stays out of the printed time.
int main() {
  for (int n : {1000, 10000, 50000}) {
    QStringList names;
    // From i = 977 on the DSC numbers start again at 0, so the sort also meets equal names.
    for (int i = 0; i < n; ++i)
      names << QStringLiteral("IMG_%1.JPG").arg(i) << QStringLiteral("DSC %1-b.jpg").arg(i % 977);
    // The fixed seed repeats the same shuffles on each run, keeping timings comparable.
    QRandomGenerator rng(1);
    for (qsizetype i = names.size() - 1; i > 0; --i) names.swapItemsAt(i, rng.bounded(int(i + 1)));
    QElapsedTimer t;
    t.start();
    natsorter().sort(names);
    std::printf("natsorter: %lld names sorted in %lld ms\n", static_cast<long long>(names.size()),
                static_cast<long long>(t.elapsed()));
  }
  return 0;
}
