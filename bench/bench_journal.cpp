// Journal-reading benchmark: the move-back journal read from memory, as at
// start, for inputs of about 30 MB shaped the way a hostile or broken file
// could be (one record with a path of "/a" parts, one line of blanks, only
// line ends) and a real journal of that size (some 500,000 records). Prints
// seconds and MB per second for each; reading must stay linear.
//
// Usage: bench_journal [MB, default 30]

#include "sorting/journalkey.h"
#include "sorting/movejournal.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const qsizetype mb = argc > 1 ? std::atoi(argv[1]) : 30;
  const qsizetype bytes = mb << 20;
  JournalKey::SetSecretForTesting("0123456789abcdef0123456789abcdef");
  const QByteArray head = "1765000000 /shoot/in /shoot/hot 2049:131 2049:262";
  const QByteArray start =
      MoveJournal::Line("Fennick move journal 3 " + head) + MoveJournal::Line("planned 0 " + head);
  QByteArray records;
  const QByteArray record = MoveJournal::Line("moved 1234567 1765000000123456789 IMG_0001.jpg Grosser%20Baer-17/g5-group-ABCDEFGHJ/IMG_0001.jpg");
  records.reserve(bytes);
  while (records.size() + record.size() < bytes) records += record;
  const struct {
    const char* what;
    QByteArray input;
  } inputs[] = {
      {"one path of /a parts", start + MoveJournal::Line("moved 1 1 a.jpg K" + QByteArray("/a").repeated(bytes / 2))},
      {"one line of blanks", start + MoveJournal::Line("moved 1 1 a.jpg K/a.jpg" + QByteArray(bytes, ' '))},
      {"only line ends", start + QByteArray(bytes, '\n')},
      {"real records", start + records},
  };
  for (const auto& in : inputs) {
    MoveJournal j;
    QElapsedTimer t;
    t.start();
    const bool clean = j.ReadBytes(in.input);
    const double s = t.nsecsElapsed() / 1e9;
    std::printf("%-22s %6.1f MB  %7.3f s  %8.1f MB/s  clean=%d entries=%zu\n", in.what, in.input.size() / 1048576.0, s,
                in.input.size() / 1048576.0 / s, int(clean), j.Entries().size());
  }
  return 0;
}
