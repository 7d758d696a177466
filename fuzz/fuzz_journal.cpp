// Fuzz target: the move-back journal's reader. Whatever the bytes, every name
// it takes stays inside the two folders its head names, those folders are
// plain absolute paths no longer than the file system allows, and a journal
// that checks out reads back the same after it is written again (signed, in
// the current form). Reading is linear: a 30 MB input reads in well under a
// second (run the target on such a file to see).

#include "sorting/fileops.h"
#include "sorting/journalkey.h"
#include "sorting/movejournal.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void CheckPath(const QList<QByteArray>& parts, qsizetype least) {
  if (parts.size() < least) Fail("a path with too few parts");
  for (const QByteArray& p : parts)
    if (!IsSinglePathComponent(p)) Fail("a part of a path that leaves its folder");
}

bool Inside(const QByteArray& path, const QByteArray& folder) {
  return path.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

void CheckFolder(const QByteArray& folder) {
  if (!folder.startsWith('/') || folder.contains('\0')) Fail("a folder that is no absolute path");
  if (folder.size() >= 4096) Fail("a folder longer than a path may be");
  for (const QByteArray& part : folder.split('/'))
    if (part == "." || part == "..") Fail("a folder with a dot part");
}

}  // namespace

// The seeds in fuzz/corpus/journal are signed with this secret.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  JournalKey::SetSecretForTesting("0123456789abcdef0123456789abcdef");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  MoveJournal j;
  const bool clean = j.ReadBytes(bytes);
  if (j.Input().isEmpty() != j.Hot().isEmpty()) Fail("one folder without the other");
  if (j.Input().isEmpty() && (!j.Entries().empty() || !j.Plan().empty() || !j.Folders().empty()))
    Fail("names without folders");
  if (!j.Input().isEmpty()) {
    CheckFolder(j.Input());
    CheckFolder(j.Hot());
  }
  for (const JournalEntry& e : j.Entries()) {
    if (!IsSinglePathComponent(e.inputName)) Fail("an input name that leaves its folder");
    CheckPath(e.hotPath, 2);
    if (e.size < 0) Fail("a negative size");
    if (!Inside(e.destination, j.Hot()) || !Inside(e.original, j.Input())) Fail("an entry outside its folders");
  }
  for (const PlanItem& p : j.Plan()) {
    CheckPath(p.hotPath, 2);
    if (!Inside(p.destination, j.Hot())) Fail("a planned file outside the hot folder");
  }
  for (const QList<QByteArray>& f : j.Folders()) CheckPath(f, 1);
  if (clean && !j.Input().isEmpty()) {
    // What checked out is written and read again unchanged.
    const QByteArray written = j.Bytes();
    MoveJournal again;
    if (!again.ReadBytes(written)) Fail("a written journal does not check out");
    if (again.Bytes() != written) Fail("a written journal reads back otherwise");
    if (again.Entries().size() != j.Entries().size() || again.Plan().size() != j.Plan().size() ||
        again.Folders() != j.Folders() || again.GetState() != j.GetState())
      Fail("a written journal holds something else");
  }
  return 0;
}
