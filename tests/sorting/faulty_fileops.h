#pragma once
// The real file operations with failures put in: an operation on a path that
// contains a given part fails with a chosen errno (or throws), optionally only
// after letting a number of matching calls through. A hook sees every call.

#include "sorting/fileops.h"

#include <QByteArray>

#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

class FaultyFileOps : public PosixFileOps {
public:
  enum Op { kLstat, kAccess, kMakeDir, kRename, kCopy, kRemove, kSame, kCanonical };
  struct Fault {
    Op op;
    QByteArray pathPart;  // matched against the operation's path(s)
    int err = 0;          // returned; 0 with throws
    bool throws = false;
    int skip = 0;         // matching calls let through first
  };

  void Add(Op op, const QByteArray& pathPart, int err, int skip = 0) {
    std::lock_guard<std::mutex> lock(mMutex);
    mFaults.push_back({op, pathPart, err, false, skip});
  }
  void AddThrow(Op op, const QByteArray& pathPart) {
    std::lock_guard<std::mutex> lock(mMutex);
    mFaults.push_back({op, pathPart, 0, true, 0});
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mFaults.clear();
  }
  // Called before every operation (from the job's worker during a job).
  std::function<void(Op, const QByteArray&)> before;

  int Lstat(const QByteArray& p, Info& i) override { if (const int e = Check(kLstat, p)) return e;
    return PosixFileOps::Lstat(p, i); }
  int Access(const QByteArray& p, int m) override { if (const int e = Check(kAccess, p)) return e;
    return PosixFileOps::Access(p, m); }
  int MakeDir(const QByteArray& p) override { if (const int e = Check(kMakeDir, p)) return e;
    return PosixFileOps::MakeDir(p); }
  int RenameNoReplace(const QByteArray& a, const QByteArray& b) override {
    if (const int e = Check(kRename, a + '\n' + b)) return e;
    return PosixFileOps::RenameNoReplace(a, b);
  }
  int CopyNoReplace(const QByteArray& a, const QByteArray& b) override {
    if (const int e = Check(kCopy, a + '\n' + b)) return e;
    return PosixFileOps::CopyNoReplace(a, b);
  }
  int RemoveFile(const QByteArray& p) override { if (const int e = Check(kRemove, p)) return e;
    return PosixFileOps::RemoveFile(p); }
  int SameContent(const QByteArray& a, const QByteArray& b, bool& s) override {
    if (const int e = Check(kSame, a + '\n' + b)) return e;
    return PosixFileOps::SameContent(a, b, s);
  }
  int Canonical(const QByteArray& p, QByteArray& o) override {
    if (const int e = Check(kCanonical, p)) return e;
    return PosixFileOps::Canonical(p, o);
  }

private:
  int Check(Op op, const QByteArray& paths) {
    if (before) before(op, paths);
    std::lock_guard<std::mutex> lock(mMutex);
    for (Fault& f : mFaults) {
      if (f.op != op || !paths.contains(f.pathPart)) continue;
      if (f.skip > 0) {
        --f.skip;
        continue;
      }
      if (f.throws) throw std::runtime_error("injected");
      return f.err;
    }
    return 0;
  }
  std::mutex mMutex;
  std::vector<Fault> mFaults;
};
