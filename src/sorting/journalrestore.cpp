#include "sorting/journalrestore.h"

#include "base/filenames.h"
#include "base/globals.h"
#include "imaging/thumbnailcreator.h"
#include "sorting/moversteps.h"
#include "sorting/thumbnailmoverwords.h"

#include <QFile>

#include <functional>

#include <cerrno>

namespace W = ThumbnailMoverWords;
using MoverSteps::Walk;

namespace {

// A file at an entry's place is the one the sort put there: its size, and its
// modification time as the sort recorded it (a copy carries its source's).
// File systems that keep coarser times (FAT keeps two seconds, others one
// second or 100 ns) hold it rounded.
bool SameTime(int64_t there, int64_t recorded) {
  if (there == recorded) return true;
  const int64_t diff = there > recorded ? there - recorded : recorded - there;
  return there % 100 == 0 && diff < 2000000000;
}

// The reason of an errno in the summary's words.
QString Reason(int err) { return qt_error_string(err); }

}  // namespace

QByteArray EntryRestorer::AdjustHotfolderSrc(const Dir& dir, const JournalEntry& e, FileOps::Info& info, int& err,
                                              bool& foreign) {
  const QByteArray& file = e.hotPath.last();
  foreign = false;
  FileOps::Info own;
  err = mOps.Stat(dir, file, own);
  if (err == 0) {
    if (own.isFile && own.size == e.size && SameTime(own.mtimeNs, e.mtimeNs)) {
      info = own;
      return file;
    }
    // Taken by its name alone, a file that came there since could be moved or removed.
    if (own.isFile) foreign = true;
    else return file;  // a folder or a link at its place: told as it is
  } else if (err != ENOENT) {
    return file;
  }
  // A place held before the sort: a marked file there is an earlier one's.
  if (e.placeHeld) {
    err = ENOENT;
    return file;
  }
  // The program that works on the hot folder may have marked the file. A
  // marked name is taken only when it is no file of another entry and still
  // this entry's own: "ok_" its bytes as they were (size and time), "mp_" at
  // least its size.
  QByteArray changed;  // a marked file of it that the program changed
  for (const char* prefix : {"ok_", "mp_"}) {
    const QByteArray candidate = prefix + file;
    if (!IsSinglePathComponent(candidate) || mJournalFiles.contains(dir.Child(candidate))) continue;
    FileOps::Info c;
    if (mOps.Stat(dir, candidate, c) != 0 || !c.isFile) continue;
    if (c.size != e.size || (candidate.startsWith("ok_") && !SameTime(c.mtimeNs, e.mtimeNs))) {
      if (changed.isEmpty()) changed = candidate;
      continue;
    }
    info = c;
    err = 0;
    foreign = false;
    return candidate;
  }
  err = ENOENT;
  // Changed under its marked name, it is still there: never said to be taken.
  if (!foreign && !changed.isEmpty()) {
    foreign = true;
    return changed;
  }
  return file;
}

MoveBackResult MoveBackResultOf(const std::vector<JournalEntry>& entries, const std::vector<BackOutcome>& outcomes) {
  MoveBackResult r;
  for (size_t i = 0; i < entries.size(); ++i) {
    const BackOutcome o = i < outcomes.size() ? outcomes[i] : BackOutcome();
    // An entry taken by the hot folder's program is settled without its image.
    if (o.imageBack || (entries[i].restored && o.kind != BackOutcome::Taken)) r.back.insert(entries[i].inputName);
  }
  for (const JournalEntry& e : entries)
    if (!r.back.contains(e.inputName)) r.out.insert(e.inputName);
  return r;
}

std::vector<size_t> ChangedInHot(const std::vector<JournalEntry>& entries, const std::vector<BackOutcome>& outcomes) {
  std::vector<size_t> changed;
  for (size_t i = 0; i < entries.size() && i < outcomes.size(); ++i)
    if (!entries[i].restored && outcomes[i].kind == BackOutcome::Changed) changed.push_back(i);
  return changed;
}

BackOutcome EntryRestorer::Restore(JournalEntry& e) {
  BackOutcome out;
  const auto line = [&e](const QByteArray& path, const QString& words) {
    return FileNames::Display(path) + QStringLiteral(": ") + words;
  };
  const auto stay = [&](const QByteArray& path, const QString& words, const QString& reason) {
    out.kind = BackOutcome::Stays;
    out.left = path;
    out.line = line(path, words);
    out.reason = reason;
    return out;
  };
  const auto back = [&out, &e] {
    e.restored = true;
    out.kind = BackOutcome::Back;
    out.imageBack = true;
    return out;
  };
  // The image is back; a file of it stays in the hot folder, said with words.
  const auto backLeaving = [&](const QByteArray& path, const QString& words, const QString& reason) {
    back();
    out.left = path;
    out.line = line(e.original, words);
    out.reason = reason;
    return out;
  };
  const QByteArray inputFolder = mInput.Path();
  const auto failed = [&](const QByteArray& path, int err) {
    return stay(path, W::STAYS_FAILED().arg(Reason(err)), W::WHY_FAILED().arg(Reason(err)));
  };
  const auto nameTaken = [&](const QByteArray& path) {
    return stay(path, W::STAYS_NAME_TAKEN().arg(FileNames::Display(e.original)),
                W::WHY_NAME_TAKEN().arg(FileNames::Display(inputFolder)));
  };
  const auto copyNotRemoved = [&](const QByteArray& path, int err) {
    return backLeaving(path, W::BACK_COPY_NOT_REMOVED().arg(FileNames::Display(path), Reason(err)),
                       W::WHY_COPY_NOT_REMOVED().arg(Reason(err)));
  };
  const auto changedCopy = [&](const QByteArray& path) {
    return backLeaving(path, W::BACK_CHANGED_COPY().arg(FileNames::Display(path)), W::WHY_CHANGED_COPY());
  };
  const auto cannotMoveBack = [&](const QByteArray& path, int err) {
    if (err == EACCES || err == EPERM || err == EROFS)
      return stay(path, W::STAYS_INPUT_NOT_WRITABLE().arg(FileNames::Display(inputFolder), Reason(err)),
                  W::WHY_INPUT_NOT_WRITABLE().arg(FileNames::Display(inputFolder), Reason(err)));
    if (err == ENOSPC || err == EDQUOT)
      return stay(path, W::STAYS_INPUT_FULL().arg(FileNames::Display(inputFolder)),
                  W::WHY_INPUT_FULL().arg(FileNames::Display(inputFolder)));
    if (err == EEXIST) return nameTaken(path);
    return failed(path, err);
  };

  // Its folder, walked from the hot folder; a folder swapped for a link stops the walk.
  Dir walk;
  const Dir* at = nullptr;
  const int w = Walk(mOps, mHot, e.hotPath, e.hotPath.size() - 1, walk, at);
  if (w != 0 && w != ENOENT) return stay(e.destination, W::STAYS_FOLDER().arg(Reason(w)), W::WHY_FOLDER().arg(Reason(w)));
  FileOps::Info hot;
  int s = ENOENT;
  bool foreign = false;
  QByteArray from = e.hotPath.last();
  if (w == 0) from = AdjustHotfolderSrc(*at, e, hot, s, foreign);
  const QByteArray path = w == 0 ? at->Child(from) : e.destination;

  FileOps::Info orig, origTarget;
  const int t = mOps.Stat(mInput, e.inputName, orig);
  if (t == 0) {
    origTarget = orig;
    if (orig.isLink && mOps.Stat(mInput, e.inputName, origTarget, true) != 0) origTarget = FileOps::Info();
  }
  const bool inputHasImage = t == 0 && origTarget.isFile && origTarget.size == e.size;
  if (s == ENOENT) {
    if (foreign) {
      // A changed file at its place: never taken for the image.
      if (inputHasImage) return changedCopy(path);
      out.kind = BackOutcome::Changed;
      out.left = path;
      out.line = line(path, W::STAYS_CHANGED());
      out.reason = W::WHY_CHANGED();
      return out;
    }
    // Nothing of it in the hot folder: never put there (the sort stopped
    // before), or taken by the hot folder's program.
    if (inputHasImage) return back();
    out.kind = BackOutcome::Taken;
    out.line = line(e.destination, W::GONE_TAKEN());
    return out;
  }
  if (s != 0) return failed(path, s);
  if (!hot.isFile) return failed(path, hot.isDir ? EISDIR : ELOOP);

  if (t == ENOENT) {
    // Not back yet: this file goes back under its own name in one step (a copy
    // stands in for an original that the hot folder's program has taken).
    const MoveResult r = MoveNoReplace(mOps, *at, from, mInput, e.inputName);
    if (r.err == 0) return back();
    if (r.copiedOnly)
      return copyNotRemoved(path, r.err);
    return cannotMoveBack(path, r.err);
  }
  if (t != 0) return failed(path, t);
  // The image's own file (the input folder lies in the hot folder, or a link
  // leads here): it is back, and it is never removed.
  if (orig.SameFile(hot) || origTarget.SameFile(hot)) {
    // A second name of the same file in another folder (a move on a file
    // system without the no-replace rename that could not remove its old
    // name): the image keeps its name in the input folder.
    FileOps::Info dirHere, dirInput;
    if (!orig.isLink && mOps.Stat(*at, QByteArray(), dirHere) == 0 &&
        mOps.Stat(mInput, QByteArray(), dirInput) == 0 && !dirHere.SameFile(dirInput)) {
      if (const int r = mOps.Remove(*at, from))
        return copyNotRemoved(path, r);
    }
    return back();
  }
  // Another file holding the same bytes is back: this one is surplus.
  bool same = false;
  if (const int c = mOps.SameContent(mInput, e.inputName, *at, from, same))
    return failed(path, c);
  if (!same) {
    // The input folder holds its image (another file of it came back first)
    // and this one differs from it, or a different file took the name there.
    if (inputHasImage && SameTime(origTarget.mtimeNs, e.mtimeNs))
      return changedCopy(path);
    return nameTaken(path);
  }
  if (const int r = mOps.Remove(*at, from))
    return copyNotRemoved(path, r);
  return back();
}

void EntryRestorer::RemoveMadeFolders(const std::vector<QList<QByteArray>>& folders,
                                      QSet<QList<QByteArray>> galleries) {
  for (const QList<QByteArray>& f : folders) galleries.insert(f);
  // A copy cut short where the file system has no unnamed temporary files
  // leaves its hidden temporary file: this installation's by its name alone
  // (in the galleries for a sort, in the input folder for a move back across
  // two disks).
  if (mInput.IsOpen())
    for (const QByteArray& name : mOps.List(mInput))
      if (IsCopyTempName(name)) (void)mOps.Remove(mInput, name);
  for (const QList<QByteArray>& g : std::as_const(galleries)) {
    Dir walk;
    const Dir* at = nullptr;
    if (Walk(mOps, mHot, g, g.size(), walk, at) != 0) continue;
    for (const QByteArray& name : mOps.List(*at))
      if (IsCopyTempName(name)) (void)mOps.Remove(*at, name);
  }
  // Innermost first; a folder that holds anything stays.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    Dir walk;
    const Dir* at = nullptr;
    if (Walk(mOps, mHot, *it, it->size() - 1, walk, at) == 0) (void)mOps.RemoveDir(*at, it->last());
  }
}

bool EntryRestorer::ImageInInput(const PlanItem& p) {
  FileOps::Info i;
  return !mInput.IsOpen() || mOps.Stat(mInput, p.hotPath.last(), i) != ENOENT;
}

QStringList EntryRestorer::UnnamedLeft(const MoveJournal& journal, const QSet<QByteArray>& named,
                                       QStringList& foreign) {
  QStringList lines;
  QSet<QByteArray> journaled;
  for (const JournalEntry& e : journal.Entries()) journaled.insert(e.destination);
  for (const PlanItem& p : journal.Plan()) {
    if (p.held || journaled.contains(p.destination) || named.contains(p.destination) || !PlannedFileThere(p)) continue;
    if (ImageInInput(p)) {
      foreign << FileNames::Display(p.destination) + QStringLiteral(": ") + W::LEFT_FOREIGN();
      continue;
    }
    lines << FileNames::Display(p.destination) + QStringLiteral(": ") + W::LEFT_UNNAMED();
  }
  return lines;
}

bool EntryRestorer::Settled(const JournalEntry& e) {
  Dir walk;
  const Dir* at = nullptr;
  const int w = Walk(mOps, mHot, e.hotPath, e.hotPath.size() - 1, walk, at);
  if (w != 0 && w != ENOENT) return false;
  if (w == 0) {
    for (const QByteArray& name : {e.hotPath.last(), "ok_" + e.hotPath.last(), "mp_" + e.hotPath.last()}) {
      FileOps::Info i;
      if (IsSinglePathComponent(name) && mOps.Stat(*at, name, i) != ENOENT) return false;
      if (e.placeHeld) break;  // its marked names were an earlier file's before the sort
    }
  }
  FileOps::Info in;
  return mOps.Stat(mInput, e.inputName, in, true) == 0 && in.isFile && in.size == e.size;
}

bool EntryRestorer::PlannedFileThere(const PlanItem& p) {
  Dir walk;
  const Dir* at = nullptr;
  if (Walk(mOps, mHot, p.hotPath, p.hotPath.size() - 1, walk, at) != 0) return false;
  JournalEntry e;
  e.hotPath = p.hotPath;
  e.size = p.size;
  e.mtimeNs = p.mtimeNs;
  e.placeHeld = p.held;
  FileOps::Info info;
  int err = ENOENT;
  bool foreign = false;
  (void)AdjustHotfolderSrc(*at, e, info, err, foreign);
  return err == 0;
}

LoadedExamination EntryRestorer::Examine(const std::vector<JournalEntry>& entries, const std::vector<PlanItem>& plan,
                                         const std::vector<bool>& mayBeUnrecorded) {
  LoadedExamination found;
  for (size_t i = 0; i < plan.size(); ++i)
    if (i < mayBeUnrecorded.size() && mayBeUnrecorded[i] && !mJournalFiles.contains(plan[i].destination) &&
        PlannedFileThere(plan[i]) && !ImageInInput(plan[i]))
      found.unrecorded.push_back(i);
  found.settled.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) found.settled[i] = !entries[i].restored && Settled(entries[i]);
  return found;
}

BackSummary EntryRestorer::Summarise(MoveJournal& journal, std::vector<BackOutcome>& outcomes) {
  BackSummary s;
  std::vector<JournalEntry>& entries = journal.Entries();
  outcomes.resize(entries.size());
  QSet<QByteArray> backImages;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].restored || outcomes[i].imageBack) backImages.insert(entries[i].inputName);
  QSet<QByteArray> named;  // files of the journal that stay in the hot folder
  // One headline per reason, with the images it holds (an image with three
  // files is one), in the order the reasons first came up.
  struct Group {
    BackSummary::Headline kind;
    QString reason;
    QSet<QByteArray> images;
  };
  std::vector<Group> groups;
  const auto count = [&groups](BackSummary::Headline kind, const QString& reason, const QByteArray& image) {
    for (Group& g : groups)
      if (g.kind == kind && g.reason == reason) return void(g.images.insert(image));
    groups.push_back({kind, reason, {image}});
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    JournalEntry& e = entries[i];
    BackOutcome& o = outcomes[i];
    const bool imageBack = backImages.contains(e.inputName);
    if (o.kind == BackOutcome::Taken && imageBack) {
      // It came back from another of its files: nothing is missing.
      e.restored = true;
      continue;
    }
    if (o.kind == BackOutcome::Changed && imageBack) {
      // Its image came back from another of its files; this one was changed there.
      e.restored = true;
      o.line = FileNames::Display(e.original) + QStringLiteral(": ") +
               W::BACK_CHANGED_COPY().arg(FileNames::Display(o.left));
      o.reason = W::WHY_CHANGED_COPY();
    }
    if (o.kind == BackOutcome::Stays && imageBack) {
      // Another file of it came back: this one is a copy now, and the image is safe.
      e.restored = true;
      o.line = FileNames::Display(e.original) + QStringLiteral(": ") +
               W::BACK_COPY_STAYED().arg(FileNames::Display(o.left));
      o.reason = W::WHY_COPY_STAYED();
    }
    if (o.kind == BackOutcome::Taken) e.restored = true;  // said once, then it leaves the journal
    if (!o.left.isEmpty()) named.insert(o.left);
    if (o.line.isEmpty()) continue;
    s.lines << o.line;
    if (o.kind == BackOutcome::Taken)
      count(BackSummary::Gone, QString(), e.inputName);
    else if (o.kind == BackOutcome::Changed && !imageBack)
      count(BackSummary::ChangedThere, FileNames::Display(journal.Hot()), e.inputName);
    else
      count(imageBack ? BackSummary::BackWithNote : BackSummary::Stay, o.reason, e.inputName);
  }
  for (const Group& g : groups) {
    s.headlines << Headline(g.kind, int(g.images.size()), g.reason);
    if (g.kind == BackSummary::ChangedThere) s.changed += int(g.images.size());
  }
  s.back = int(backImages.size());
  s.out = journal.ImagesOut();
  s.hot = journal.Hot();
  s.input = journal.Input();
  // Files in folders the sort made that the journal does not name (a journal
  // that lost records): a summary never says all is back while they are there.
  const QStringList unnamed = UnnamedLeft(journal, named, s.foreign);
  if (!unnamed.isEmpty()) {
    s.lines << unnamed;
    s.headlines << Headline(BackSummary::Unnamed, int(unnamed.size()), QString());
  }
  if (journal.WasDamaged()) {
    const QString damaged = FileNames::Display(journal.Hot()) + QStringLiteral(": ") + W::LEFT_DAMAGED();
    s.lines << damaged;
    s.headlines << damaged;
  }
  return s;
}

QString EntryRestorer::Headline(BackSummary::Headline kind, int n, const QString& reason) {
  const bool one = n == 1;
  switch (kind) {
    case BackSummary::Stay:
      return one ? W::STAY_ONE().arg(reason) : W::STAY_MANY().arg(QString::number(n), reason);
    case BackSummary::BackWithNote:
      return one ? W::BACK_ONE().arg(reason) : W::BACK_MANY().arg(QString::number(n), reason);
    case BackSummary::Gone:
      return one ? W::GONE_ONE() : W::GONE_MANY().arg(n);
    case BackSummary::Unnamed:
      return one ? W::UNNAMED_ONE() : W::UNNAMED_MANY().arg(n);
    case BackSummary::ChangedThere:  // the reason is the hot folder
      return one ? W::CHANGED_ONE().arg(reason) : W::CHANGED_MANY().arg(QString::number(n), reason);
  }
  return reason;
}

QString ImagesText(int images, int files) {
  const QString n = images == 1 ? W::IMAGES_ONE() : W::IMAGES_MANY().arg(images);
  return files > images ? W::IMAGES_WITH_COPIES().arg(n, QString::number(files)) : n;
}

QString ImagesAndOthersText(const std::vector<JournalEntry>& entries) {
  QSet<QByteArray> images, others;
  int imageFiles = 0;
  for (const JournalEntry& e : entries) {
    if (e.restored) continue;
    // An image as loading takes one: by the end of its name.
    const bool image = !ThumbnailCreator::FileTypeOf(QFile::decodeName(e.inputName)).isEmpty();
    (image ? images : others).insert(e.inputName);
    if (image) ++imageFiles;
  }
  const int n = int(others.size());
  const QString rest = n == 1 ? W::OTHERS_ONE() : W::OTHERS_MANY().arg(n);
  if (images.isEmpty() && n > 0) return rest;
  const QString shown = ImagesText(int(images.size()), imageFiles);
  return n > 0 ? W::IMAGES_AND_OTHERS().arg(shown, rest) : shown;
}

SortsFolders CheckSortsFolders(FileOps& ops, const Dir& input, const Dir& hot, const MoveJournal& journal) {
  const QSet<QByteArray> none;
  EntryRestorer look(ops, input, hot, none);
  // A file the sort placed, found at its place as it placed it.
  const auto placedFilesThere = [&] {
    for (const JournalEntry& e : journal.Entries()) {
      if (!e.restored && look.PlannedFileThere(PlaceOf(e))) return true;
    }
    return false;
  };
  // An image the sort recorded, in the input folder as it was (one it did
  // not reach, or one already back).
  const auto imagesThere = [&] {
    const auto there = [&](const QByteArray& name, int64_t size, int64_t mtimeNs) {
      FileOps::Info i;
      return ops.Stat(input, name, i, true) == 0 && i.isFile && i.size == size && SameTime(i.mtimeNs, mtimeNs);
    };
    for (const JournalEntry& e : journal.Entries())
      if (there(e.inputName, e.size, e.mtimeNs)) return true;
    for (const PlanItem& p : journal.Plan())
      if (there(p.hotPath.last(), p.size, p.mtimeNs)) return true;
    return false;
  };
  const auto verdict = [&ops](const Dir& d, const FolderId& id, const std::function<bool()>& knownByFiles) {
    if (!id.known || !d.IsOpen()) return SortsFolders::Same;
    FileOps::Info i;
    if (ops.Stat(d, QByteArray(), i) != 0) return SortsFolders::NotMounted;
    if (i.dev == id.dev && i.ino == id.ino) return SortsFolders::Same;
    // Another folder on the sort's own file system.
    if (i.dev == id.dev) return SortsFolders::Replaced;
    // The same file system mounted again under another device number: its
    // own numbers stay (NFS, a share with server inodes, a disk on another
    // port); or, where it makes them up at each mount, the sort's files
    // still lie where the sort left them.
    if (i.ino == id.ino || knownByFiles()) return SortsFolders::Same;
    if (ops.List(d).isEmpty()) return SortsFolders::NotMounted;
    return SortsFolders::Doubtful;
  };
  const SortsFolders::Verdict in = verdict(input, journal.InputId(), imagesThere);
  const SortsFolders::Verdict out = verdict(hot, journal.HotId(), placedFilesThere);
  for (const SortsFolders::Verdict refused : {SortsFolders::NotMounted, SortsFolders::Replaced}) {
    if (in == refused || out == refused) return {in == refused ? in : out, in == refused ? journal.Input() : journal.Hot()};
  }
  if (in == SortsFolders::Doubtful) return {in, journal.Input()};
  if (out == SortsFolders::Doubtful) return {out, journal.Hot()};
  if (journal.HotId().known || !hot.IsOpen()) return {};
  // A journal that does not say which folder it was (an earlier form): every
  // image out missing at once from the hot folder, with every folder it lay
  // in, is a hot folder that is not there.
  bool any = false;
  for (const JournalEntry& e : journal.Entries()) {
    if (e.restored) continue;
    Dir walk;
    const Dir* at = nullptr;
    if (Walk(ops, hot, e.hotPath, e.hotPath.size() - 1, walk, at) != ENOENT) return {};
    FileOps::Info back;
    if (input.IsOpen() && ops.Stat(input, e.inputName, back, true) == 0 && back.isFile && back.size == e.size)
      continue;  // its image is home: nothing of it to miss
    any = true;
  }
  return any ? SortsFolders{SortsFolders::NotMounted, journal.Hot()} : SortsFolders();
}

bool PlaceHeld(FileOps& ops, const Dir& dir, const QByteArray& name) {
  for (const QByteArray& n : {name, "ok_" + name, "mp_" + name}) {
    FileOps::Info i;
    if (IsSinglePathComponent(n) && ops.Stat(dir, n, i) != ENOENT) return true;
  }
  return false;
}

FolderId IdOf(FileOps& ops, const Dir& dir) {
  FolderId id;
  FileOps::Info i;
  if (!dir.IsOpen() || ops.Stat(dir, QByteArray(), i) != 0) return id;
  id.dev = i.dev;
  id.ino = i.ino;
  id.known = true;
  return id;
}

QString JournalLockMessage(const QString& journalFile, int err) {
  return W::ERR_JOURNAL_LOCK() + DEOL() + QStringLiteral(" (") +
         FileNames::Display(QFile::encodeName(JournalLock::LockFile(journalFile))) +
         (err != 0 ? QStringLiteral(", ") + qt_error_string(err) : QString()) + QStringLiteral(")");
}

QString JournalLoadMessage(const MoveJournal::LoadResult& r, const QString& journalFile) {
  const QString file = FileNames::Display(QFile::encodeName(journalFile));
  switch (r.outcome) {
    case MoveJournal::LoadResult::None:
    case MoveJournal::LoadResult::Read:
      return {};
    case MoveJournal::LoadResult::Refused:
      return W::ERR_JOURNAL_REFUSED().arg(MoveJournal::kMaxBytes >> 20) + DEOL() + QStringLiteral(" (") + file +
                (r.err != 0 ? QStringLiteral(", ") + qt_error_string(r.err) : QString()) + QStringLiteral(")");
    case MoveJournal::LoadResult::Damaged:
      if (r.keptAs.isEmpty()) return W::ERR_JOURNAL_DAMAGED_IN_PLACE().arg(file, QString::number(r.readable));
      return W::ERR_JOURNAL_DAMAGED().arg(FileNames::Display(QFile::encodeName(r.keptAs)), QString::number(r.readable));
  }
  return {};
}

