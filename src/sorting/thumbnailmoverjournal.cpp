// The mover's hold on the journal: taking it up at start, and what a journal
// read from the disk still has out.
#include "sorting/thumbnailmover.h"

#include "base/filenames.h"
#include "base/globals.h"
#include "sorting/movejournal.h"
#include "sorting/moversteps.h"
#include "sorting/thumbnailmoverwords.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace W = ThumbnailMoverWords;
using MoverSteps::Walk;

void ThumbnailMover::TellLoad(const MoveJournal::LoadResult& r) {
  const QString file = FileNames::Display(QFile::encodeName(mJournalFile));
  switch (r.outcome) {
    case MoveJournal::LoadResult::None:
    case MoveJournal::LoadResult::Read:
      return;
    case MoveJournal::LoadResult::Refused:
      ErrMsgBox(W::ERR_JOURNAL_REFUSED().arg(MoveJournal::kMaxBytes >> 20) + DEOL() + QStringLiteral(" (") + file +
                (r.err != 0 ? QStringLiteral(", ") + qt_error_string(r.err) : QString()) + QStringLiteral(")"));
      return;
    case MoveJournal::LoadResult::Damaged:
      if (r.keptAs.isEmpty())
        ErrMsgBox(W::ERR_JOURNAL_DAMAGED_IN_PLACE().arg(file, QString::number(r.readable)));
      else
        ErrMsgBox(W::ERR_JOURNAL_DAMAGED().arg(FileNames::Display(QFile::encodeName(r.keptAs)),
                                               QString::number(r.readable)));
      return;
  }
}

bool ThumbnailMover::TakeJournal() {
  if (mLock.Acquire(mJournalFile) == JournalLock::Busy) {
    ErrMsgBox(W::ERR_JOURNAL_BUSY() + DEOL() + QStringLiteral(" (") +
              FileNames::Display(QFile::encodeName(mJournalFile)) + QStringLiteral(")"));
    return false;
  }
  // Unavailable (a read-only configuration folder): nobody can write a
  // journal there, and reading one is safe.
  if (mJournalTaken) return true;
  mJournalTaken = true;
  MoveJournal::LoadResult r;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    r = mJournal.Load(mJournalFile);
  }
  TellLoad(r);
  mRefused = r.outcome == MoveJournal::LoadResult::Refused;
  ExamineLoaded();
  return true;
}

void ThumbnailMover::ReleaseJournal() {
  if (IsRunning()) return;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mJournal = MoveJournal();
  }
  mJournalTaken = false;
  mLock.Release();
}

bool ThumbnailMover::LoadJournal() {
  if (IsRunning()) return false;
  if (!mJournalTaken && !QFileInfo::exists(mJournalFile) && !QFileInfo(mJournalFile).isSymLink()) return false;
  if (mLock.Acquire(mJournalFile) == JournalLock::Busy) {
    // Another running Fennick holds it: it is that one's to move back.
    Log(QStringLiteral("The move-back journal is held by another running Fennick."));
    return false;
  }
  if (!TakeJournal()) return false;
  if (ImagesOut() > 0) return true;
  // Nothing of a sort to bring back (a kill before its first file moved, or
  // a move back that ended where its journal could not be removed).
  QByteArray hot;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    hot = mJournal.Hot();
  }
  if (!hot.isEmpty() && mOps->OpenRoot(hot, mHotDir) == 0) RemoveMadeFolders();
  {
    // Where it cannot be removed (a read-only configuration folder) that was
    // said when its move back ended; it is looked at again at the next start.
    std::lock_guard<std::mutex> lock(mMutex);
    (void)mJournal.Discard();
  }
  ReleaseJournal();
  return false;
}

bool ThumbnailMover::Settled(const JournalEntry& e) {
  Dir walk;
  const Dir* at = nullptr;
  const int w = Walk(*mOps, mHotDir, e.hotPath, e.hotPath.size() - 1, walk, at);
  if (w != 0 && w != ENOENT) return false;
  if (w == 0) {
    for (const QByteArray& name : {e.hotPath.last(), "ok_" + e.hotPath.last(), "mp_" + e.hotPath.last()}) {
      FileOps::Info i;
      if (IsSinglePathComponent(name) && mOps->Stat(*at, name, i) != ENOENT) return false;
    }
  }
  FileOps::Info in;
  return mOps->Stat(mInputDir, e.inputName, in, true) == 0 && in.isFile && in.size == e.size;
}

bool ThumbnailMover::PlannedFileThere(const PlanItem& p) {
  Dir walk;
  const Dir* at = nullptr;
  if (Walk(*mOps, mHotDir, p.hotPath, p.hotPath.size() - 1, walk, at) != 0) return false;
  JournalEntry e;
  e.hotPath = p.hotPath;
  e.size = p.size;
  e.mtimeNs = p.mtimeNs;
  FileOps::Info info;
  int err = ENOENT;
  bool foreign = false;
  (void)AdjustHotfolderSrc(*at, e, info, err, foreign);
  return err == 0;
}

void ThumbnailMover::ExamineLoaded() {
  QByteArray input, hot;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    input = mJournal.Input();
    hot = mJournal.Hot();
    if (mJournal.IsEmpty() && mJournal.Plan().empty()) return;
  }
  // Where a folder cannot be opened nothing is known: everything counts as out.
  if (mOps->OpenRoot(input, mInputDir) != 0 || mOps->OpenRoot(hot, mHotDir) != 0) return;
  std::vector<JournalEntry> entries = Journal();
  std::vector<PlanItem> plan;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    plan = mJournal.Plan();
    mJournalFiles.clear();
    for (const JournalEntry& e : entries) mJournalFiles.insert(e.destination);
  }
  // A planned file that lies at its place without a record: the journal lost
  // it (records are written before their files move). It is the sort's all the same.
  std::vector<size_t> unrecorded;
  for (size_t i = 0; i < plan.size(); ++i)
    if (!mJournalFiles.contains(plan[i].destination) && PlannedFileThere(plan[i])) unrecorded.push_back(i);
  std::vector<bool> settled(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) settled[i] = !entries[i].restored && Settled(entries[i]);
  std::lock_guard<std::mutex> lock(mMutex);
  std::vector<JournalEntry>& now = mJournal.Entries();
  for (size_t i = 0; i < now.size() && i < settled.size(); ++i)
    if (settled[i]) now[i].restored = true;
  mJournal.AddUnrecorded(unrecorded);
}

