#pragma once
// A random source that answers from a script of 32-bit values (big-endian,
// four bytes each) and falls back to the system once the script is used up.

#include "base/seams.h"

#include <QRandomGenerator>

#include <cstdint>
#include <deque>

class ScriptedRandom : public Seams::Random {
public:
  std::deque<uint32_t> values;
  int draws = 0;

  QByteArray bytes(int n) override {
    QByteArray out;
    while (out.size() < n) {
      uint32_t v = QRandomGenerator::system()->generate();
      if (!values.empty()) {
        v = values.front();
        values.pop_front();
      }
      ++draws;
      out += char(v >> 24);
      out += char(v >> 16);
      out += char(v >> 8);
      out += char(v);
    }
    return out.left(n);
  }
};

// Installs a ScriptedRandom for the life of the object.
class ScopedScriptedRandom {
public:
  ScopedScriptedRandom() { Seams::setRandom(&random); }
  ~ScopedScriptedRandom() { Seams::setRandom(nullptr); }
  ScriptedRandom random;
};
