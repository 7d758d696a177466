#pragma once
// Memory and load figures the benchmarks print, read from /proc (Linux).

#include <QByteArray>
#include <QFile>

// A line of /proc/self/status in MB ("VmRSS", "VmHWM"); -1 where there is none.
inline double statusMb(const char* key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return -1;
}

// Starts a new peak of the resident memory (Linux: writing 5 to clear_refs).
inline void resetPeakMemory() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// The machine's one-minute load average, so figures can be read against it.
inline double loadAverage() {
  QFile f(QStringLiteral("/proc/loadavg"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  return f.readAll().split(' ').value(0).toDouble();
}
