#include "sorting/movejournal.h"

#include "base/filenames.h"
#include "base/fileio.h"
#include "base/numbers.h"
#include "base/sysprefshdl.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The head of a journal: the form, when the sort started, the input folder
// and the hot folder, in one line, so that each folder can stand only once.
const QByteArray kHead = "Fennick move journal 2";
// Journals of the first form (no checksums; "input" and "hot" lines).
const QByteArray kFirstHead = "Fennick move journal 1";

// CRC-32 (the polynomial of zip and PNG): every flipped bit of a line and
// every burst up to 32 bits is seen.
uint32_t Crc32(const char* data, qsizetype n) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (qsizetype i = 0; i < n; ++i) c = table[(c ^ uint8_t(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

QByteArray CrcText(const char* data, qsizetype n) {
  return QByteArray::number(Crc32(data, n), 16).rightJustified(8, '0');
}

// One field of a record: every byte but letters, digits, "-._~" and "/" as %XX,
// so that blanks, line ends and bytes that are not UTF-8 survive as they are.
QByteArray Enc(const QByteArray& bytes) { return bytes.toPercentEncoding("/"); }
QByteArray Dec(const QByteArray& field) { return QByteArray::fromPercentEncoding(field); }

QByteArray EncPath(const QList<QByteArray>& parts) {
  QByteArray out;
  for (const QByteArray& p : parts) {
    if (!out.isEmpty()) out += '/';
    out += p.toPercentEncoding();
  }
  return out;
}

// A path below the hot folder: each part one plain component.
bool DecPath(const QByteArray& field, QList<QByteArray>& parts) {
  parts.clear();
  for (const QByteArray& p : field.split('/')) {
    const QByteArray part = Dec(p);
    if (!IsSinglePathComponent(part)) return false;
    parts << part;
  }
  return !parts.isEmpty();
}

// A folder the head names: absolute, and free of "." and ".." parts, so that
// the names below it stay inside it.
bool PlainFolder(const QByteArray& path) {
  if (!path.startsWith('/') || path.contains('\0')) return false;
  for (const QByteArray& part : path.split('/'))
    if (part == "." || part == "..") return false;
  return true;
}

// A whole decimal number of the journal: digits only (a "-" for times before 1970).
bool Number(const QByteArray& field, int64_t& out) {
  const auto v = WholeTextInteger(QString::fromLatin1(field));
  if (!v) return false;
  out = *v;
  return true;
}

// The fields of an entry's record: kind, size, time, name, place.
QByteArray EntryFields(const JournalEntry& e) {
  return QByteArray(e.kind == JournalEntry::Copied ? "copied " : "moved ") + QByteArray::number(qint64(e.size)) + ' ' +
         QByteArray::number(qint64(e.mtimeNs)) + ' ' + Enc(e.inputName) + ' ' + EncPath(e.hotPath);
}

// An entry read from those fields; false when they do not make one whose
// names stay inside their folders.
bool EntryFrom(const QList<QByteArray>& f, JournalEntry& e) {
  if (f.size() != 5) return false;
  e.kind = f[0] == "copied" ? JournalEntry::Copied : JournalEntry::Moved;
  e.inputName = Dec(f[3]);
  return Number(f[1], e.size) && e.size >= 0 && Number(f[2], e.mtimeNs) && IsSinglePathComponent(e.inputName) &&
         DecPath(f[4], e.hotPath) && e.hotPath.size() >= 2;
}

}  // namespace

// ---------------------------------------------------------------- lock

JournalLock::~JournalLock() { Release(); }

QString JournalLock::LockFile(const QString& journalFile) { return journalFile + QStringLiteral(".lock"); }

JournalLock::Result JournalLock::Acquire(const QString& journalFile) {
  const QString file = LockFile(journalFile);
  if (mFd >= 0 && file == mFile) return Held;
  Release();
  const QByteArray path = QFile::encodeName(file);
  QDir().mkpath(QFileInfo(file).path());
  // Never removed: a lock file taken away while another process waits on it
  // would let two processes hold two different files.
  int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EROFS || errno == EACCES)) fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Unavailable;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Unavailable;
  }
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno == EINTR) continue;
    const int e = errno;
    ::close(fd);
    return e == EWOULDBLOCK ? Busy : Unavailable;
  }
  mFd = fd;
  mFile = file;
  return Held;
}

void JournalLock::Release() {
  if (mFd >= 0) ::close(mFd);  // closing the only descriptor releases the lock
  mFd = -1;
  mFile.clear();
}

// ---------------------------------------------------------------- journal

MoveJournal::~MoveJournal() { Close(); }

MoveJournal& MoveJournal::operator=(MoveJournal&& o) noexcept {
  if (this == &o) return *this;
  Close();
  mFile = std::move(o.mFile);
  mFd = o.mFd;
  o.mFd = -1;
  mInput = std::move(o.mInput);
  mHot = std::move(o.mHot);
  mStarted = o.mStarted;
  mEnded = o.mEnded;
  mMoveBackStarted = o.mMoveBackStarted;
  mDamaged = o.mDamaged;
  mFirstForm = o.mFirstForm;
  mEntries = std::move(o.mEntries);
  mFolders = std::move(o.mFolders);
  mPlan = std::move(o.mPlan);
  return *this;
}

QString MoveJournal::DefaultFile() {
  return QDir(SysPrefsHdl::PreferencesFolder()).filePath(QStringLiteral("Tessmark fennick.moveback"));
}

QByteArray MoveJournal::Line(const QByteArray& fields) {
  return fields + ' ' + CrcText(fields.constData(), fields.size()) + '\n';
}

void MoveJournal::Close() {
  if (mFd >= 0) ::close(mFd);
  mFd = -1;
}

void MoveJournal::Reset() {
  Close();
  mInput.clear();
  mHot.clear();
  mStarted = 0;
  mEnded = mMoveBackStarted = mFirstForm = mDamaged = false;
  mEntries.clear();
  mFolders.clear();
  mPlan.clear();
}

MoveJournal::State MoveJournal::GetState() const {
  if (mMoveBackStarted) return State::PartlyBack;
  if (mEnded || mFirstForm) return State::Complete;
  return State::CutShort;
}

void MoveJournal::Derive(JournalEntry& e) const {
  e.original = FileNames::Join(mInput, e.inputName);
  QByteArray dst = mHot;
  for (const QByteArray& p : e.hotPath) dst = FileNames::Join(dst, p);
  e.destination = dst;
}

int MoveJournal::Replace(FileOps& ops, const QByteArray& bytes, bool keepOpen) {
  const QByteArray path = QFile::encodeName(mFile);
  const QByteArray folder = DirName(path);
  QDir().mkpath(QFile::decodeName(folder));
  // The new journal takes the old one's place only once it is on the disk.
  const QByteArray fresh = path + ".new";
  ::unlink(fresh.constData());
  int fd = -1;
  const int e = CreateNewFile(
      AT_FDCWD, fresh, 0600,
      [&](int newFd) {
        if (const int w = ops.AppendSynced(newFd, bytes); w != 0) return w;
        if (::rename(fresh.constData(), path.constData()) != 0) return errno;
        fd = newFd;
        return 0;
      },
      NewFileFd::FillKeepsFd);
  if (e != 0) return e;
  // Past the rename the new journal is the one; the folder's sync only makes
  // its name last through a power cut.
  (void)SyncFolder(folder);
  Close();
  if (keepOpen)
    mFd = fd;
  else
    ::close(fd);
  return 0;
}

int MoveJournal::Begin(FileOps& ops, const QString& file, const QByteArray& input, const QByteArray& hot,
                       qint64 startedSecs, std::vector<PlanItem> plan) {
  // Only a journal of ours is ever replaced: anything else at its name (a
  // link, a pipe, another user's file, one too large to be a journal) stays
  // as it is, and no sort starts.
  struct stat there {};
  if (::lstat(QFile::encodeName(file).constData(), &there) == 0 &&
      (!S_ISREG(there.st_mode) || there.st_uid != ::geteuid() || there.st_size > kMaxBytes))
    return EPERM;
  MoveJournal fresh;
  fresh.mFile = file;
  fresh.mInput = input;
  fresh.mHot = hot;
  fresh.mStarted = startedSecs;
  fresh.mPlan = std::move(plan);
  for (PlanItem& p : fresh.mPlan) fresh.DerivePlanned(p);
  if (const int e = fresh.Replace(ops, fresh.Serialised(), true)) return e;
  Close();
  *this = std::move(fresh);
  return 0;
}

int MoveJournal::Write(FileOps& ops, const QByteArray& record) {
  if (mFd < 0) return EBADF;
  return ops.AppendSynced(mFd, record);
}

int MoveJournal::Add(FileOps& ops, std::vector<JournalEntry> run) {
  QByteArray records;
  for (JournalEntry& e : run) {
    Derive(e);
    records += Line(EntryFields(e));
  }
  if (records.isEmpty()) return 0;
  if (const int err = Write(ops, records)) return err;
  for (JournalEntry& e : run) mEntries.push_back(std::move(e));
  return 0;
}

void MoveJournal::DropLast(FileOps& ops, int count) {
  count = std::min(count, int(mEntries.size()));
  if (count <= 0) return;
  mEntries.resize(mEntries.size() - size_t(count));
  // Not written, the entries would only be looked at again by a move back,
  // which finds nothing of theirs there.
  (void)Write(ops, Line("drop " + QByteArray::number(count)));
}

int MoveJournal::AddFolder(FileOps& ops, const QList<QByteArray>& relPath) {
  if (const int err = Write(ops, Line("folder " + EncPath(relPath)))) return err;
  mFolders.push_back(relPath);
  return 0;
}

int MoveJournal::MarkEnded(FileOps& ops) {
  if (const int err = Write(ops, Line("end"))) return err;
  mEnded = true;
  return 0;
}

int MoveJournal::MarkMoveBack(FileOps& ops) {
  if (mMoveBackStarted) return 0;
  mMoveBackStarted = true;
  // A journal read from the disk is written anew (in the current form, with
  // what is settled already left out); one still open takes a record.
  const int err = mFd >= 0 && !mFirstForm ? Write(ops, Line("back")) : Rewrite(ops);
  if (err != 0) mMoveBackStarted = false;
  return err;
}

QByteArray MoveJournal::Serialised() const {
  QByteArray out = Line(kHead + ' ' + QByteArray::number(mStarted) + ' ' + Enc(mInput) + ' ' + Enc(mHot));
  for (const PlanItem& p : mPlan)
    out += Line("plan " + QByteArray::number(qint64(p.size)) + ' ' + QByteArray::number(qint64(p.mtimeNs)) + ' ' +
                EncPath(p.hotPath));
  // The plan is whole only with this line: the three go to the disk in one piece.
  out += Line("planned " + QByteArray::number(qsizetype(mPlan.size())));
  for (const QList<QByteArray>& f : mFolders) out += Line("folder " + EncPath(f));
  for (const JournalEntry& e : mEntries) {
    if (e.restored) continue;
    out += Line(EntryFields(e));
  }
  // A journal of the first form knows no end: it was taken as complete.
  if (mEnded || mFirstForm) out += Line("end");
  if (mMoveBackStarted) out += Line("back");
  if (mDamaged) out += Line("damaged");
  return out;
}

int MoveJournal::Rewrite(FileOps& ops) {
  if (mFile.isEmpty()) return EINVAL;
  if (const int e = Replace(ops, Serialised(), true)) return e;
  mFirstForm = false;
  return 0;
}

void MoveJournal::ForgetSettled() {
  QSet<QByteArray> gone;
  for (const JournalEntry& e : mEntries)
    if (e.restored) gone.insert(e.destination);
  std::erase_if(mEntries, [](const JournalEntry& e) { return e.restored; });
  // What was said of a file once is not said again: its planned place goes too.
  for (const JournalEntry& e : mEntries) gone.remove(e.destination);
  std::erase_if(mPlan, [&gone](const PlanItem& p) { return gone.contains(p.destination); });
}

void MoveJournal::AddUnrecorded(const std::vector<size_t>& planIndices) {
  QSet<QByteArray> names;
  for (const JournalEntry& e : mEntries) names.insert(e.inputName);
  for (size_t i : planIndices) {
    if (i >= mPlan.size()) continue;
    const PlanItem& p = mPlan[i];
    JournalEntry e;
    e.inputName = p.hotPath.last();
    e.kind = names.contains(e.inputName) ? JournalEntry::Copied : JournalEntry::Moved;
    names.insert(e.inputName);
    e.hotPath = p.hotPath;
    e.size = p.size;
    e.mtimeNs = p.mtimeNs;
    Derive(e);
    mEntries.push_back(std::move(e));
  }
}

void MoveJournal::DerivePlanned(PlanItem& p) const {
  QByteArray dst = mHot;
  for (const QByteArray& part : p.hotPath) dst = FileNames::Join(dst, part);
  p.destination = dst;
}

bool MoveJournal::Parse(const QByteArray& bytes) {
  bool clean = true;
  bool headSeen = false;
  bool planned = false;
  qsizetype pos = 0;
  // The fields of a line whose checksum checks out; none when it does not.
  const auto checked = [&](const QByteArray& line, QList<QByteArray>& fields) {
    const qsizetype blank = line.lastIndexOf(' ');
    if (blank < 0 || line.size() - blank - 1 != 8) return false;
    if (CrcText(line.constData(), blank) != line.mid(blank + 1)) return false;
    fields = line.left(blank).split(' ');
    return true;
  };
  while (pos < bytes.size()) {
    const qsizetype end = bytes.indexOf('\n', pos);
    if (end < 0) {
      // The piece after the last line end is a record whose write was cut
      // off, and whose file operation therefore never started; a byte no
      // record holds is damage instead.
      for (qsizetype i = pos; i < bytes.size(); ++i)
        if (uchar(bytes[i]) < 0x20 || uchar(bytes[i]) > 0x7E) clean = false;
      // Nor does a cut write go on past a line's checksum.
      const qsizetype blank = bytes.lastIndexOf(' ');
      if (blank >= pos && bytes.size() - blank - 1 > 8) clean = false;
      break;
    }
    const QByteArray line = bytes.mid(pos, end - pos);
    pos = end + 1;

    if (mFirstForm) {
      // The first form: no checksums; the folders in lines of their own, each once.
      const QList<QByteArray> f = line.split(' ');
      const QByteArray& kind = f.first();
      if (kind == "input" && f.size() == 2 && mInput.isEmpty()) {
        mInput = Dec(f[1]);
      } else if (kind == "hot" && f.size() == 2 && mHot.isEmpty()) {
        mHot = Dec(f[1]);
      } else if (kind == "folder" && f.size() == 2) {
        QList<QByteArray> rel;
        if (DecPath(f[1], rel))
          mFolders.push_back(rel);
        else
          clean = false;
      } else if (kind == "moved" || kind == "copied") {
        JournalEntry e;
        if (!EntryFrom(f, e)) {
          clean = false;
          continue;
        }
        mEntries.push_back(std::move(e));
      } else if (kind == "drop" && f.size() <= 2) {
        int64_t count = 1;
        if ((f.size() == 2 && !Number(f[1], count)) || count <= 0 || count > int64_t(mEntries.size())) {
          // Dropping too much would strand a file that did move; an entry
          // kept for a file that never moved is harmless.
          clean = false;
          continue;
        }
        mEntries.resize(mEntries.size() - size_t(count));
      } else {
        clean = false;
      }
      continue;
    }

    QList<QByteArray> f;
    if (!checked(line, f)) {
      clean = false;
      continue;
    }
    if (!headSeen) {
      // The head is the first line, or nothing of the file can be placed.
      if (f.size() != 7 || f.mid(0, 4).join(' ') != kHead) return false;
      int64_t started = 0;
      const QByteArray input = Dec(f[5]), hot = Dec(f[6]);
      if (!Number(f[4], started) || !PlainFolder(input) || !PlainFolder(hot)) return false;
      mStarted = started;
      mInput = input;
      mHot = hot;
      headSeen = true;
      continue;
    }
    const QByteArray& kind = f.first();
    if (!planned) {
      // The plan, then its count: written in one piece with the head, so
      // anything else before the count means the file does not check out.
      if (kind == "plan" && f.size() == 4) {
        PlanItem p;
        if (!Number(f[1], p.size) || p.size < 0 || !Number(f[2], p.mtimeNs) || !DecPath(f[3], p.hotPath) ||
            p.hotPath.size() < 2)
          return false;
        mPlan.push_back(std::move(p));
        continue;
      }
      int64_t count = -1;
      if (kind != "planned" || f.size() != 2 || !Number(f[1], count) || count != int64_t(mPlan.size())) return false;
      planned = true;
      continue;
    }
    if (kind == "moved" || kind == "copied") {
      JournalEntry e;
      if (!EntryFrom(f, e)) {
        clean = false;
        continue;
      }
      mEntries.push_back(std::move(e));
    } else if (kind == "folder" && f.size() == 2) {
      QList<QByteArray> rel;
      if (DecPath(f[1], rel))
        mFolders.push_back(rel);
      else
        clean = false;
    } else if (kind == "drop" && f.size() == 2) {
      int64_t count = 0;
      if (!Number(f[1], count) || count <= 0 || count > int64_t(mEntries.size())) {
        clean = false;
        continue;
      }
      mEntries.resize(mEntries.size() - size_t(count));
    } else if (kind == "end" && f.size() == 1) {
      mEnded = true;
    } else if (kind == "back" && f.size() == 1) {
      mMoveBackStarted = true;
    } else if (kind == "damaged" && f.size() == 1) {
      mDamaged = true;
    } else {
      // A second head, or a record of no known kind.
      clean = false;
    }
  }
  if (mFirstForm) {
    // A folder that is not a plain absolute path places nothing.
    if (PlainFolder(mInput) && PlainFolder(mHot)) return clean;
    mInput.clear();
    mHot.clear();
    return false;
  }
  return headSeen && planned && clean;
}

bool MoveJournal::ReadBytes(const QByteArray& bytes) {
  Reset();
  mFile.clear();
  mFirstForm = bytes.startsWith(kFirstHead + '\n');
  const bool clean = Parse(mFirstForm ? bytes.mid(kFirstHead.size() + 1) : bytes);
  // Without both folders no name of it can be placed.
  if (mInput.isEmpty() || mHot.isEmpty()) {
    mInput.clear();
    mHot.clear();
    mEntries.clear();
    mFolders.clear();
    mPlan.clear();
    return false;
  }
  for (JournalEntry& e : mEntries) Derive(e);
  for (PlanItem& p : mPlan) DerivePlanned(p);
  return clean;
}

QByteArray MoveJournal::Bytes() const { return Serialised(); }

MoveJournal::LoadResult MoveJournal::Load(const QString& file) {
  Reset();
  mFile = file;
  LoadResult r;
  const QByteArray path = QFile::encodeName(file);
  // Never through a link: the journal is a file of ours, and a link could
  // lead to a device or a pipe.
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) {
    const int e = errno;
    mFile.clear();  // nothing here ever touches it
    if (e == ENOENT) return r;
    r.outcome = LoadResult::Refused;
    r.err = e == ELOOP ? 0 : e;
    return r;
  }
  struct stat st {};
  WholeFile whole;
  if (::fstat(fd, &st) != 0) {
    whole.outcome = WholeFile::Failed;
    whole.err = errno;
  } else if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    whole.outcome = WholeFile::NotRegular;
  } else {
    whole = ReadRegularFile(fd, kMaxBytes);
  }
  ::close(fd);
  if (whole.outcome != WholeFile::Read) {
    mFile.clear();  // nothing here ever touches it
    r.outcome = LoadResult::Refused;
    r.err = whole.outcome == WholeFile::Failed ? whole.err : 0;
    return r;
  }
  const bool read = ReadBytes(
      QByteArray::fromRawData(reinterpret_cast<const char*>(whole.bytes.get()), qsizetype(whole.size)));
  mFile = file;
  if (mFirstForm && mStarted == 0) mStarted = qint64(st.st_mtim.tv_sec);
  const bool placed = !mInput.isEmpty() && !mHot.isEmpty();
  if (read) {
    r.outcome = LoadResult::Read;
    return r;
  }

  // Kept aside, never deleted: the photographer (or whoever looks into it)
  // can still read what it says.
  r.outcome = LoadResult::Damaged;
  mDamaged = true;
  r.readable = int(mEntries.size());
  for (int n = 1; n < 100 && r.keptAs.isEmpty(); ++n) {
    const QString aside = file + QStringLiteral(".damaged") + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
    const int e = RenameNoReplace(path, QFile::encodeName(aside));
    if (e == 0)
      r.keptAs = aside;
    else if (e != EEXIST)
      break;
  }
  if (r.keptAs.isEmpty()) {
    // It stays where it is, untouched; what checked out is held in memory only.
    mFile.clear();
    return r;
  }
  (void)SyncFolder(DirName(path));
  // What checked out goes on in a journal of its own, so that an
  // interruption of its move back loses nothing either.
  if (placed && !mEntries.empty() && Replace(SystemFileOps(), Serialised(), false) != 0) mFile.clear();
  mFirstForm = false;
  return r;
}

int MoveJournal::Discard() {
  Close();
  int e = 0;
  if (!mFile.isEmpty() && ::unlink(QFile::encodeName(mFile).constData()) != 0 && errno != ENOENT) e = errno;
  Reset();
  if (e == 0) mFile.clear();
  return e;
}

int MoveJournal::ImagesOut() const {
  QSet<QByteArray> images;
  for (const JournalEntry& e : mEntries)
    if (!e.restored) images.insert(e.inputName);
  return int(images.size());
}
