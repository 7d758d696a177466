#include "sorting/movejournal.h"
#include "sorting/journalkey.h"
#include "server/passwordgen.h"

#include "base/filenames.h"
#include "base/fileio.h"
#include "base/numbers.h"
#include "base/sysprefshdl.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <climits>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The head of a journal: the form, when the sort started, the input folder
// and the hot folder, and which folders they were, in one line, so that each
// folder can stand only once. The line that ends the plan repeats it, so that
// damage to one of the two still places the rest.
const QByteArray kHead = "Fennick move journal 3";
// The earlier forms: CRC-32 per line, and none at all ("input" and "hot" lines).
const QByteArray kSecondHead = "Fennick move journal 2";
const QByteArray kFirstHead = "Fennick move journal 1";

// CRC-32 (the polynomial of zip and PNG), the check of the second form.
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

// The check that ends a line of a form.
QByteArray Check(int form, const char* data, qsizetype n) {
  return form >= 3 ? JournalKey::Sign(data, n) : CrcText(data, n);
}
qsizetype CheckChars(int form) { return form >= 3 ? JournalKey::kSignatureChars : 8; }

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

// A path below the hot folder: each part one plain component, the whole no
// longer than the file system allows.
bool DecPath(const QByteArray& field, QList<QByteArray>& parts) {
  parts.clear();
  if (field.size() > 3 * PATH_MAX) return false;
  qsizetype total = 0;
  for (const QByteArray& p : field.split('/')) {
    const QByteArray part = Dec(p);
    if (!IsSinglePathComponent(part)) return false;
    total += part.size() + 1;
    parts << part;
  }
  return !parts.isEmpty() && total <= PATH_MAX;
}

// A folder the head names: absolute, no longer than the file system allows,
// and free of "." and ".." parts, so that the names below it stay inside it.
bool PlainFolder(const QByteArray& path) {
  if (!path.startsWith('/') || path.contains('\0') || path.size() >= PATH_MAX) return false;
  for (const QByteArray& part : path.split('/'))
    if (part == "." || part == ".." || part.size() > NAME_MAX) return false;
  return true;
}

// A whole decimal number of the journal: digits only (a "-" for times before 1970).
bool Number(const QByteArray& field, int64_t& out) {
  if (field.size() > 20) return false;
  const auto v = WholeTextInteger(QString::fromLatin1(field));
  if (!v) return false;
  out = *v;
  return true;
}

QByteArray IdText(const FolderId& id) {
  if (!id.known) return QByteArrayLiteral("-");
  return QByteArray::number(qulonglong(id.dev)) + ':' + QByteArray::number(qulonglong(id.ino));
}

bool IdFrom(const QByteArray& field, FolderId& id) {
  id = FolderId();
  if (field == "-") return true;
  const qsizetype colon = field.indexOf(':');
  if (colon <= 0 || field.size() > 41) return false;
  bool okDev = false, okIno = false;
  id.dev = field.left(colon).toULongLong(&okDev);
  id.ino = field.mid(colon + 1).toULongLong(&okIno);
  id.known = okDev && okIno;
  return id.known;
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
  if (f[3].size() > 3 * NAME_MAX) return false;
  e.inputName = Dec(f[3]);
  return Number(f[1], e.size) && e.size >= 0 && Number(f[2], e.mtimeNs) && IsSinglePathComponent(e.inputName) &&
         DecPath(f[4], e.hotPath) && e.hotPath.size() >= 2;
}

// The folders and start of a head, or of the line that repeats it.
struct HeadFields {
  qint64 started = 0;
  QByteArray input, hot;
  FolderId inputId, hotId;
};

bool HeadFrom(const QList<QByteArray>& f, qsizetype at, HeadFields& h) {
  if (f.size() != at + 5) return false;
  int64_t started = 0;
  if (!Number(f[at], started) || f[at + 1].size() > 3 * PATH_MAX || f[at + 2].size() > 3 * PATH_MAX) return false;
  h.started = started;
  h.input = Dec(f[at + 1]);
  h.hot = Dec(f[at + 2]);
  return PlainFolder(h.input) && PlainFolder(h.hot) && IdFrom(f[at + 3], h.inputId) && IdFrom(f[at + 4], h.hotId);
}

}  // namespace

// ---------------------------------------------------------------- lock

JournalLock::~JournalLock() { Release(); }

QString JournalLock::LockFile(const QString& journalFile) { return journalFile + QStringLiteral(".lock"); }

JournalLock::Result JournalLock::Acquire(const QString& journalFile, int* err) {
  int ignored = 0;
  int& why = err ? *err : ignored;
  why = 0;
  const QString file = LockFile(journalFile);
  if (mFd >= 0 && file == mFile) return Held;
  Release();
  const QByteArray path = QFile::encodeName(file);
  QDir().mkpath(QFileInfo(file).path());
  // Never removed: a lock file taken away while another process waits on it
  // would let two processes hold two different files. Never through a link,
  // and never waiting on a pipe.
  constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  int fd = ::open(path.constData(), O_RDWR | O_CREAT | kFlags, 0600);
  if (fd < 0 && (errno == EROFS || errno == EACCES)) fd = ::open(path.constData(), O_RDONLY | kFlags);
  if (fd < 0) {
    why = errno == ELOOP || errno == EISDIR ? 0 : errno;
    return Unavailable;
  }
  // Anything but a plain file of the user's would let a second process
  // believe it holds the journal while the first does.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return Unavailable;
  }
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno == EINTR) continue;
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) return Busy;
    why = e;
    return Unavailable;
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
  mInputId = o.mInputId;
  mHotId = o.mHotId;
  mForm = o.mForm;
  mForeign = o.mForeign;
  mEntries = std::move(o.mEntries);
  mFolders = std::move(o.mFolders);
  mPlan = std::move(o.mPlan);
  mHeldPlaces = std::move(o.mHeldPlaces);
  return *this;
}

QString MoveJournal::DefaultFile() {
  // One name with the secret's guard, which must see a journal waiting.
  return QDir(SysPrefsHdl::PreferencesFolder()).filePath(QString::fromLatin1(PasswordGen::kJournalFileName));
}

static std::function<void()>& StepWatch() {
  static std::function<void()> watch;
  return watch;
}

void MoveJournal::SetStepWatchForTesting(std::function<void()> watch) { StepWatch() = std::move(watch); }

void MoveJournal::WatchStep() {
  if (StepWatch()) StepWatch()();
}

void MoveJournal::TakeUpOrRemoveReplacement(const QString& file) {
  const QByteArray path = QFile::encodeName(file);
  const QByteArray fresh = path + ".new";
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0 && errno == ENOENT) {
    // Only a whole journal, every line of it checked: one whose write was
    // cut short never moved a file.
    const int fd = ::open(fresh.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    WholeFile whole;
    if (fd >= 0) {
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0)
        whole = ReadRegularFile(fd, kMaxBytes);
      ::close(fd);
    }
    MoveJournal j;
    if (whole.outcome == WholeFile::Read &&
        j.ReadBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(whole.bytes.get()), qsizetype(whole.size))) &&
        !j.Input().isEmpty() && RenameNoReplace(fresh, path) == 0) {
      (void)SyncFolder(DirName(path));
      return;
    }
  }
  RemoveTornReplacement(file);
}

void MoveJournal::RemoveTornReplacement(const QString& file) {
  const QByteArray fresh = QFile::encodeName(file) + ".new";
  struct stat st {};
  if (::lstat(fresh.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
    (void)::unlink(fresh.constData());
}

QByteArray MoveJournal::Line(const QByteArray& fields) {
  return fields + ' ' + Check(3, fields.constData(), fields.size()) + '\n';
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
  mEnded = mMoveBackStarted = mDamaged = false;
  mInputId = mHotId = FolderId();
  mForm = 3;
  mForeign = false;
  mLinesChecked = 0;
  mEntries.clear();
  mFolders.clear();
  mPlan.clear();
  mHeldPlaces.clear();
}

MoveJournal::State MoveJournal::GetState() const {
  if (mMoveBackStarted) return State::PartlyBack;
  if (mEnded || mForm == 1) return State::Complete;
  return State::CutShort;
}

void MoveJournal::Derive(JournalEntry& e) const {
  e.original = FileNames::Join(mInput, e.inputName);
  e.destination = JoinedBelow(mHot, e.hotPath);
  e.placeHeld = mHeldPlaces.contains(e.destination);
}

void MoveJournal::DerivePlanned(PlanItem& p) const { p.destination = JoinedBelow(mHot, p.hotPath); }

void MoveJournal::MarkHeldPlaces() {
  mHeldPlaces.clear();
  for (const PlanItem& p : mPlan)
    if (p.held) mHeldPlaces.insert(p.destination);
  for (JournalEntry& e : mEntries) e.placeHeld = mHeldPlaces.contains(e.destination);
}

QByteArray MoveJournal::JoinedBelow(const QByteArray& folder, const QList<QByteArray>& parts) {
  // In one piece: joined part by part, a long path would be copied once per part.
  QByteArray dst = folder;
  qsizetype size = folder.size();
  for (const QByteArray& p : parts) size += p.size() + 1;
  dst.reserve(size);
  for (const QByteArray& p : parts) {
    if (!dst.endsWith('/')) dst += '/';
    dst += p;
  }
  return dst;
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
        WatchStep();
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
                       qint64 startedSecs, std::vector<PlanItem> plan, FolderId inputId, FolderId hotId) {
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
  fresh.mInputId = inputId;
  fresh.mHotId = hotId;
  fresh.mPlan = std::move(plan);
  for (PlanItem& p : fresh.mPlan) fresh.DerivePlanned(p);
  fresh.MarkHeldPlaces();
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
  const int err = mFd >= 0 && mForm == 3 ? Write(ops, Line("back")) : Rewrite(ops);
  if (err != 0) mMoveBackStarted = false;
  return err;
}

QByteArray MoveJournal::Serialised() const {
  const QByteArray head = QByteArray::number(mStarted) + ' ' + Enc(mInput) + ' ' + Enc(mHot) + ' ' + IdText(mInputId) +
                          ' ' + IdText(mHotId);
  QByteArray out = Line(kHead + ' ' + head);
  for (const PlanItem& p : mPlan)
    out += Line("plan " + QByteArray::number(qint64(p.size)) + ' ' + QByteArray::number(qint64(p.mtimeNs)) +
                (p.held ? " held " : " free ") + EncPath(p.hotPath));
  // The plan is whole only with this line: the three go to the disk in one piece.
  out += Line("planned " + QByteArray::number(qsizetype(mPlan.size())) + ' ' + head);
  for (const QList<QByteArray>& f : mFolders) out += Line("folder " + EncPath(f));
  for (const JournalEntry& e : mEntries) {
    if (e.restored) continue;
    out += Line(EntryFields(e));
  }
  // A journal of the first form knows no end: it was taken as complete.
  if (mEnded || mForm == 1) out += Line("end");
  if (mMoveBackStarted) out += Line("back");
  if (mDamaged) out += Line("damaged");
  return out;
}

int MoveJournal::Rewrite(FileOps& ops) {
  if (mFile.isEmpty()) return EINVAL;
  const bool firstForm = mForm == 1;
  if (const int e = Replace(ops, Serialised(), true)) return e;
  // Written anew it is of the current form (a first-form one keeps its end).
  if (firstForm) mEnded = true;
  mForm = 3;
  mForeign = false;
  return 0;
}

int MoveJournal::Renumber(FileOps& ops, const FolderId& inputId, const FolderId& hotId) {
  if (!inputId.known || !hotId.known || (inputId == mInputId && hotId == mHotId)) return 0;
  const FolderId inputWas = mInputId, hotWas = mHotId;
  mInputId = inputId;
  mHotId = hotId;
  // A journal read from the disk is written anew when its move back starts;
  // one still open is written anew now.
  if (mFd < 0) return 0;
  const int e = Rewrite(ops);
  if (e != 0) {
    mInputId = inputWas;
    mHotId = hotWas;
  }
  return e;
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

std::vector<bool> MoveJournal::MayBeUnrecorded() const {
  std::vector<bool> may(mPlan.size(), false);
  QHash<QByteArray, size_t> index;
  for (size_t i = 0; i < mPlan.size(); ++i) index.insert(mPlan[i].destination, i);
  // Records go to the disk before their files move and in the order of the
  // plan: past the last record read, a torn write may have lost the records
  // of files that did move; before it, none was lost unless lines were.
  qsizetype last = -1;
  for (const JournalEntry& e : mEntries)
    if (const auto it = index.constFind(e.destination); it != index.constEnd()) last = std::max(last, qsizetype(*it));
  for (size_t i = 0; i < mPlan.size(); ++i) may[i] = !mPlan[i].held && (mDamaged || qsizetype(i) > last);
  return may;
}

void MoveJournal::AddUnrecorded(const std::vector<size_t>& planIndices) {
  QSet<QByteArray> names;
  for (const JournalEntry& e : mEntries) names.insert(e.inputName);
  for (size_t i : planIndices) {
    if (i >= mPlan.size() || mPlan[i].held) continue;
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

bool MoveJournal::IsFileOrFolder(const QList<QByteArray>& f) {
  return f.first() == "moved" || f.first() == "copied" || (f.first() == "folder" && f.size() == 2);
}

bool MoveJournal::TakeFileOrFolder(const QList<QByteArray>& f) {
  if (f.first() == "folder") {
    QList<QByteArray> rel;
    if (!DecPath(f[1], rel)) return false;
    mFolders.push_back(rel);
    return true;
  }
  JournalEntry e;
  if (!EntryFrom(f, e)) return false;
  mEntries.push_back(std::move(e));
  return true;
}

bool MoveJournal::ParseFirstForm(const QByteArray& bytes) {
  bool clean = true;
  qsizetype pos = 0;
  while (pos < bytes.size()) {
    qsizetype end = bytes.indexOf('\n', pos);
    if (end < 0) end = bytes.size();
    const QByteArray line = bytes.mid(pos, end - pos);
    pos = end + 1;
    if (line.size() > kMaxLine) {
      clean = false;
      continue;
    }
    // No checksums; the folders in lines of their own, each once.
    const QList<QByteArray> f = line.split(' ');
    const QByteArray& kind = f.first();
    if (kind == "input" && f.size() == 2 && mInput.isEmpty()) {
      mInput = Dec(f[1]);
    } else if (kind == "hot" && f.size() == 2 && mHot.isEmpty()) {
      mHot = Dec(f[1]);
    } else if (IsFileOrFolder(f)) {
      if (!TakeFileOrFolder(f)) clean = false;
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
  }
  // A folder that is not a plain absolute path places nothing.
  if (PlainFolder(mInput) && PlainFolder(mHot)) return clean;
  mInput.clear();
  mHot.clear();
  return false;
}

bool MoveJournal::Parse(const QByteArray& bytes) {
  bool clean = true;
  bool headSeen = false;   // the first line checked out as the head
  bool planned = false;    // the line that ends the plan checked out
  bool recordSeen = false;
  qint64 plannedCount = -1;
  const qsizetype checkChars = CheckChars(mForm);
  // The fields of a line whose check holds; none when it does not.
  const auto checked = [&](QByteArrayView line, QList<QByteArray>& fields) {
    if (line.size() > kMaxLine) return false;
    const qsizetype blank = line.lastIndexOf(' ');
    if (blank < 0 || line.size() - blank - 1 != checkChars) return false;
    if (!CheckHolds(line.first(blank), line.sliced(blank + 1))) return false;
    fields = line.first(blank).toByteArray().split(' ');
    return true;
  };
  const auto takeHead = [&](const HeadFields& h) {
    mStarted = h.started;
    mInput = h.input;
    mHot = h.hot;
    mInputId = h.inputId;
    mHotId = h.hotId;
  };
  qsizetype pos = 0;
  bool first = true;
  while (pos < bytes.size()) {
    const qsizetype end = bytes.indexOf('\n', pos);
    if (end < 0) {
      // The piece after the last line end is a write that was torn off (a
      // kill or a power cut), and whose file operations therefore never
      // started: dropped without a word. Torn, it is a beginning of lines
      // as they are written (printable bytes, perhaps zeros where the disk
      // never got the rest); what no torn write leaves is damage: other
      // bytes, or a whole line that checks out with more after it (a line
      // end that was flipped).
      const QByteArrayView tail = QByteArrayView(bytes).sliced(pos);
      qsizetype text = tail.size();
      while (text > 0 && tail[text - 1] == '\0') --text;
      for (qsizetype i = 0; i < text && clean; ++i)
        if (uchar(tail[i]) < 0x20 || uchar(tail[i]) > 0x7E) clean = false;
      const qsizetype blank = tail.first(text).lastIndexOf(' ');
      QList<QByteArray> ignored;
      if (clean && blank >= 0 && text - blank - 1 > checkChars && checked(tail.first(blank + 1 + checkChars), ignored))
        clean = false;
      break;
    }
    const QByteArrayView line = QByteArrayView(bytes).sliced(pos, end - pos);
    pos = end + 1;
    const bool firstLine = first;
    first = false;

    QList<QByteArray> f;
    if (!checked(line, f)) {
      clean = false;
      continue;
    }
    const QByteArray& kind = f.first();
    const QByteArray& head = mForm >= 3 ? kHead : kSecondHead;
    if (f.size() >= 4 && f[0] == "Fennick") {
      // The head, the first line and only there.
      HeadFields h;
      const bool ok = firstLine && f.mid(0, 4).join(' ') == head &&
                      (mForm >= 3 ? HeadFrom(f, 4, h) : f.size() == 7 && HeadFrom(f + QList<QByteArray>{"-", "-"}, 4, h));
      if (!ok) {
        clean = false;
        continue;
      }
      takeHead(h);
      headSeen = true;
      continue;
    }
    if (kind == "plan") {
      // The plan comes with the head, in one piece, before any record.
      PlanItem p;
      const bool third = mForm >= 3;
      const bool ok = !planned && !recordSeen && f.size() == (third ? 5 : 4) && Number(f[1], p.size) && p.size >= 0 &&
                      Number(f[2], p.mtimeNs) && (!third || f[3] == "held" || f[3] == "free") &&
                      DecPath(f.last(), p.hotPath) && p.hotPath.size() >= 2;
      if (!ok) {
        clean = false;
        continue;
      }
      p.held = third && f[3] == "held";
      mPlan.push_back(std::move(p));
      continue;
    }
    if (kind == "planned") {
      int64_t count = -1;
      HeadFields h;
      const bool ok = !planned && !recordSeen && f.size() >= 2 && Number(f[1], count) && count >= 0 &&
                      (mForm >= 3 ? HeadFrom(f, 2, h) : f.size() == 2);
      if (!ok) {
        clean = false;
        continue;
      }
      planned = true;
      plannedCount = count;
      // The copy of the head places the rest when the head itself was damaged.
      if (mForm >= 3 && !headSeen) takeHead(h);
      continue;
    }
    recordSeen = true;
    if (IsFileOrFolder(f)) {
      if (!TakeFileOrFolder(f)) clean = false;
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
      // A record of no known kind.
      clean = false;
    }
  }
  // Plan lines lost to damage: the count says so. Without a whole line and
  // without a line that failed, the journal holds nothing (its first write
  // was torn): nothing of it ever moved a file.
  // The head and the plan go to the disk in one piece: a head without the
  // end of its plan is damage, never a torn write.
  if (planned && plannedCount != qint64(mPlan.size())) clean = false;
  if (!planned && (recordSeen || headSeen)) clean = false;
  return clean;
}

bool MoveJournal::CheckHolds(QByteArrayView fields, QByteArrayView check) {
  if (mForeign)
    return check.size() == JournalKey::kSignatureChars &&
           std::all_of(check.begin(), check.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  if (QByteArrayView(Check(mForm, fields.data(), fields.size())) != check) return false;
  ++mLinesChecked;
  return true;
}

bool MoveJournal::ReadBytes(const QByteArray& bytes) {
  Reset();
  mFile.clear();
  bool clean = false;
  if (bytes.startsWith(kFirstHead + '\n')) {
    mForm = 1;
    clean = ParseFirstForm(bytes.mid(kFirstHead.size() + 1));
  } else {
    // The second form only where its head checks out as one: a damaged head
    // of the current form must not make the rest be read as another.
    const qsizetype eol = bytes.indexOf('\n');
    const QByteArrayView firstLine = QByteArrayView(bytes).first(eol < 0 ? 0 : eol);
    const qsizetype blank = firstLine.lastIndexOf(' ');
    mForm = firstLine.startsWith(kSecondHead + ' ') && blank > 0 && firstLine.size() - blank - 1 == 8 &&
                    QByteArrayView(CrcText(firstLine.data(), blank)) == firstLine.sliced(blank + 1)
                ? 2
                : 3;
    clean = Parse(bytes);
    if (!clean && mForm == 3 && mLinesChecked == 0) {
      // Not one line holds with this installation's key (its secret was
      // changed, or the journal comes from another computer): where every
      // line is of the form a signed journal has, it is read as another
      // key's, and the photographer decides on it as on an unsigned one.
      MoveJournal foreign;
      foreign.mForeign = true;
      if (foreign.Parse(bytes) && !foreign.mInput.isEmpty() && !foreign.mHot.isEmpty()) {
        *this = std::move(foreign);
        clean = true;
      }
    }
  }
  // Without both folders no name of it can be placed. A journal torn before
  // its head was whole holds nothing, and is no damage.
  if (mInput.isEmpty() || mHot.isEmpty()) {
    const bool nothing = clean && mEntries.empty() && mFolders.empty();
    mInput.clear();
    mHot.clear();
    mEntries.clear();
    mFolders.clear();
    mPlan.clear();
    return nothing;
  }
  for (JournalEntry& e : mEntries) Derive(e);
  for (PlanItem& p : mPlan) DerivePlanned(p);
  MarkHeldPlaces();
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
  } else if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    // Only the user's own file, which no one else may read or write: one
    // that others could change could say anything.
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
  if (mForm == 1 && mStarted == 0) mStarted = qint64(st.st_mtim.tv_sec);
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
  if (placed && (!mEntries.empty() || !mPlan.empty() || !mFolders.empty()))
    return SetAside(r, path, QByteArrayView(reinterpret_cast<const char*>(whole.bytes.get()), qsizetype(whole.size)));
  // It names nothing that could still be out: it only leaves its name.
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
  return r;
}

MoveJournal::LoadResult MoveJournal::SetAside(LoadResult r, const QByteArray& path, QByteArrayView bytes) {
  // What checked out goes on in a journal of its own, so that a "Later" or
  // an interruption of its move back loses nothing either. The journal's
  // name holds the damaged journal or its replacement at every step, so a
  // kill anywhere leaves a way back: first a copy of it aside, on the disk,
  // then the replacement written whole and renamed over it in one step.
  r.keptAs = KeepCopyAside(path, bytes);
  if (r.keptAs.isEmpty()) {
    // It stays where it is, untouched; what checked out is held in memory only.
    mFile.clear();
    return r;
  }
  WatchStep();
  // One of an earlier form is written anew only once the photographer has
  // taken it as theirs (a file of ours would sign what no one checked): till
  // then it keeps its name as it is.
  if (mForm == 3 && Replace(SystemFileOps(), Serialised(), false) != 0) mFile.clear();
  WatchStep();
  return r;
}

QString MoveJournal::KeepCopyAside(const QByteArray& path, QByteArrayView bytes) {
  for (int n = 1; n < 100; ++n) {
    const QByteArray aside = path + ".damaged" + (n == 1 ? QByteArray() : "-" + QByteArray::number(n));
    const int e = CreateNewFile(AT_FDCWD, aside, 0600, [&bytes](int fd) {
      if (const int w = WriteAll(fd, bytes.data(), size_t(bytes.size()))) return w;
      return ::fsync(fd) == 0 ? 0 : errno;
    });
    if (e == 0) {
      (void)SyncFolder(DirName(path));
      return QFile::decodeName(aside);
    }
    if (e != EEXIST) return {};
    // Kept before, by a start that ended before its replacement was in place.
    const int fd = ::open(aside.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat st {};
    WholeFile there;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size == bytes.size())
      there = ReadRegularFile(fd, kMaxBytes);
    ::close(fd);
    if (there.outcome == WholeFile::Read &&
        QByteArrayView(reinterpret_cast<const char*>(there.bytes.get()), qsizetype(there.size)) == bytes)
      return QFile::decodeName(aside);
  }
  return {};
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

int MoveJournal::FilesOut() const {
  int n = 0;
  for (const JournalEntry& e : mEntries) n += e.restored ? 0 : 1;
  return n;
}
