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
  enum Op { kLstat, kAccess, kMakeDir, kRename, kCopy, kRemove, kSame, kOpenDir, kRemoveDir, kAppend };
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
  void AddThrow(Op op, const QByteArray& pathPart, int skip = 0) {
    std::lock_guard<std::mutex> lock(mMutex);
    mFaults.push_back({op, pathPart, 0, true, skip});
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mFaults.clear();
  }
  // Called before every operation (from the job's worker during a job).
  std::function<void(Op, const QByteArray&)> before;

  int OpenRoot(const QByteArray& p, Dir& out) override {
    if (const int e = Check(kOpenDir, p)) return e;
    return PosixFileOps::OpenRoot(p, out);
  }
  int OpenChild(const Dir& d, const QByteArray& n, Dir& out) override {
    if (const int e = Check(kOpenDir, d.Child(n))) return e;
    return PosixFileOps::OpenChild(d, n, out);
  }
  int Stat(const Dir& d, const QByteArray& n, Info& i, bool follow = false) override {
    if (const int e = Check(kLstat, n.isEmpty() ? d.Path() : d.Child(n))) return e;
    return PosixFileOps::Stat(d, n, i, follow);
  }
  int Access(const QByteArray& p, int m) override {
    if (const int e = Check(kAccess, p)) return e;
    return PosixFileOps::Access(p, m);
  }
  int MakeDir(const Dir& d, const QByteArray& n) override {
    if (const int e = Check(kMakeDir, d.Child(n))) return e;
    return PosixFileOps::MakeDir(d, n);
  }
  int RemoveDir(const Dir& d, const QByteArray& n) override {
    if (const int e = Check(kRemoveDir, d.Child(n))) return e;
    return PosixFileOps::RemoveDir(d, n);
  }
  int Rename(const Dir& a, const QByteArray& an, const Dir& b, const QByteArray& bn) override {
    if (const int e = Check(kRename, a.Child(an) + '\n' + b.Child(bn))) return e;
    return PosixFileOps::Rename(a, an, b, bn);
  }
  int Copy(const Dir& a, const QByteArray& an, const Dir& b, const QByteArray& bn, bool follow) override {
    if (const int e = Check(kCopy, a.Child(an) + '\n' + b.Child(bn))) return e;
    return PosixFileOps::Copy(a, an, b, bn, follow);
  }
  int Remove(const Dir& d, const QByteArray& n) override {
    if (const int e = Check(kRemove, d.Child(n))) return e;
    return PosixFileOps::Remove(d, n);
  }
  int SameContent(const Dir& a, const QByteArray& an, const Dir& b, const QByteArray& bn, bool& s) override {
    if (const int e = Check(kSame, a.Child(an) + '\n' + b.Child(bn))) return e;
    return PosixFileOps::SameContent(a, an, b, bn, s);
  }
  // The journal's records: the path part is matched against the record itself.
  int AppendSynced(int fd, const QByteArray& record) override {
    if (const int e = Check(kAppend, record)) return e;
    return PosixFileOps::AppendSynced(fd, record);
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
