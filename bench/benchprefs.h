#pragma once
// The preferences the grid benchmarks run with: the defaults of a first start
// (no server, no log), so that nothing but the work measured touches the disk.

#include "base/globals.h"
#include "base/sysprefshdl.h"

#include <QString>

inline void SetBenchGridPrefs() {
  gPrefsDict = Dict::create();
  for (const auto& [k, v] : SysPrefsHdl::DefaultPrefs()) gPrefsDict->set(QString::fromLatin1(k), QString::fromUtf8(v));
}
