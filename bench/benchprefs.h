#pragma once
// The preferences the grid benchmarks run with: the grid's own defaults, no
// server, no log, so that nothing but the work measured touches the disk.

#include "shell/globals.h"

#include <QString>

inline void SetBenchGridPrefs() {
  gPrefsDict = Dict::create();
  const char* kv[][2] = {{"thumb_size", "128"},      {"thumb_image_padding", "4"}, {"sfont_size", "12"},
                         {"small_sfont_size", "10"}, {"fname_max_letters", "20"},  {"headline_height", "32"},
                         {"col_space", "6"},         {"row_space", "6"},           {"galvora_url", ""},
                         {"mruInPath", ""},          {"logging", "no"}};
  for (auto& p : kv) gPrefsDict->set(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
}
