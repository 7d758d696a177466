#pragma once
// The local generator of card codes, with a counter that persists between runs.

#include <cstdint>

class PasswordGen {
public:
  explicit PasswordGen(int64_t offset) : mLastQrOffset(offset) {}
  virtual ~PasswordGen() = default;

  // The counter: the start value, or the value used for the last code made.
  virtual int64_t GetLastOffset() const { return mLastQrOffset; }

protected:
  int64_t mLastQrOffset = 0;
};
