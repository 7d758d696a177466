#include "imaging/thumbnailcreator.h"
#include "base/prefkeys.h"

#include "base/filenames.h"
#include "imaging/thumbcreatoriterator.h"
#include "imaging/imgprocwords.h"
#include "imaging/thumbnailcreatorwords.h"
#include "base/fileio.h"
#include "base/generalwords.h"
#include "base/globals.h"
#include "base/natsorter.h"
#include "base/numbers.h"
#include "base/seams.h"
#include "base/utilfuncs.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kJpegType = QStringLiteral("image/jpeg");

bool onEventLoopThread() {
  return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

ThumbnailCreator::ThumbnailCreator() : mIProc(std::make_unique<ImageProcessing>()) {}

ThumbnailCreator::~ThumbnailCreator() {
  StopJobs();  // already done by Joined<>; the job's workers have returned
  mIterator.reset();
  if (mDlg) mDlg->Detach();
}

void ThumbnailCreator::StopJobs() {
  if (mIterator) mIterator->StopJobs();
}

bool ThumbnailCreator::FolderAllows(const QByteArray& folder, int mode) const {
  return ::access(folder.constData(), mode) == 0;
}

void ThumbnailCreator::EnableOpen(bool on) {
  mLoadUnderWay = !on;
  if (mOnLoadChanged) mOnLoadChanged();
}

QString ThumbnailCreator::FileTypeOf(const QString& fileName) {
  for (const char* ext : {".jpe", ".jpeg", ".jpg"})
    if (fileName.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) return kJpegType;
  return {};
}

bool ThumbnailCreator::IsCorrectType(const QString& typeName) const {
  return typeName.compare(kJpegType, Qt::CaseInsensitive) == 0;
}

QString ThumbnailCreator::MaskedCode(const QString& code) {
  if (code.isEmpty()) return {};
  return code.left(2) + QStringLiteral("\u2026");
}

bool ThumbnailCreator::IsSafeFileNameCode(const QString& code) {
  if (code.isEmpty() || code.startsWith(QLatin1Char('.'))) return false;  // also "." and ".."
  for (const QChar c : code) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0) return false;
    if (c.category() == QChar::Other_Control) return false;
  }
  return true;
}

int32_t ThumbnailCreator::ThumbBound() const {
  const QSize cell = CellSize();
  const double w = cell.isValid() ? cell.width() : Val(SysPref(PrefKey::kThumbSize));
  return int32_t(std::trunc(w - 2.0 * Val(SysPref(PrefKey::kThumbImagePadding))));
}

void ThumbnailCreator::CreateAll(LoadTarget* target) {
  mTarget = target;
  mThumbPics.clear();
  mImageFiles.clear();
  const bool listed = SelNReadInput();
  if (!listed) JobViews::Tell(mErrorMsg);
  if (!listed || mImageFiles.isEmpty()) {
    EnableOpen(true);
    return;
  }
  // A job ended before: its worker is idle, the old window closed.
  mIterator.reset();
  if (mDlg) mDlg->Detach();
  mDlg = JobViews::Open(ThumbnailCreatorWords::TITLE_LOADING_IMAGES(), ThumbnailCreatorWords::TXT_LOADING_IMAGES(),
                        [this] { CancelCreation(); });
  QCoreApplication::processEvents();  // let the window appear before the work starts

  mIterator = std::make_unique<Joined<ThumbCreatorIterator>>();
  const int workers = mLoadWorkers > 0 ? mLoadWorkers : TimerThreadIterator::DefaultParallelWorkers();
  mIterator->SetWorkerCount(workers);
  mWorkerIProcs.resize(size_t(workers));
  for (auto& service : mWorkerIProcs)
    if (!service) service = std::make_unique<ImageProcessing>();
  // Taken once per load: neither the worker nor each record reads the preferences.
  mThumbBound = ThumbBound();
  mCellSize = CellSize();
  mErrorMsg.clear();
  {
    std::lock_guard<std::mutex> lock(mFinishedMutex);
    mFatalMsg.clear();
    mFinished.clear();
  }
  mThumbPics.assign(size_t(mImageFiles.size()), QImage());
  mCardsRead = mCardsUnread = mImagesUnreadable = 0;
  mIterator->Start(this);
}

void ThumbnailCreator::LoadFolder(LoadTarget* target, const QByteArray& folder) {
  mGivenFolder = folder;
  CreateAll(target);
  mGivenFolder.clear();
}

bool ThumbnailCreator::ChooseInputFolder(QByteArray& folder, bool& cancelled) {
  folder.clear();
  cancelled = false;
  if (!mGivenFolder.isEmpty()) {
    folder = mGivenFolder;
    return true;
  }
  const QString chosen = Seams::ui().chooseFolder(
      nullptr, GeneralWords::TITLE_SELECT_DIR(), MruStartFolder(PrefKey::kMruInPath),
      GeneralWords::SELECT_BTN(), ThumbnailCreatorWords::TXT_SELECT_DIR_WITH_IMAGES());
  cancelled = chosen.isEmpty();
  if (cancelled) return true;
  bool ambiguous = false;
  folder = FileNames::FromChosenPath(chosen, &ambiguous);
  if (!ambiguous) return true;
  mErrorMsg = GeneralWords::ERR_DIR_NAME_AMBIGUOUS() + DEOL() + QStringLiteral(" (") + chosen + QStringLiteral(")");
  return false;
}

bool ThumbnailCreator::InputFolderAccessible(const QByteArray& folder) {
  if (!FolderAllows(folder, R_OK | X_OK)) {
    mErrorMsg = GeneralWords::ERR_DIR_NOT_READABLE();
    return false;
  }
  if (!FolderAllows(folder, W_OK | X_OK)) {
    mErrorMsg = GeneralWords::ERR_DIR_BE_WRITABLE();
    return false;
  }
  return true;
}

bool ThumbnailCreator::ListImageFiles(const QByteArray& folder, QList<QByteArray>& names) {
  // "(code=…)" or "(name, code=…)" after the message, from errno.
  auto notAccessible = [this](const QByteArray& name) {
    const int err = errno;
    mErrorMsg = ThumbnailCreatorWords::ERR_FILE_NOT_ACCESSIBLE() + DEOL() + QStringLiteral(" (") +
                (name.isEmpty() ? QString() : FileNames::Display(name) + QStringLiteral(", ")) + QStringLiteral("code=") +
                QString::number(err) + QStringLiteral(")");
    return false;
  };
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.constData()), &::closedir);
  if (!dir) return notAccessible({});
  // The names stay the bytes readdir gives: decoded and encoded again, a name
  // that is not UTF-8 would name no file.
  for (;;) {
    errno = 0;
    dirent* e = ::readdir(dir.get());
    if (!e) {
      if (errno != 0) return notAccessible({});
      return true;
    }
    const QByteArray name(e->d_name);
    if (name.startsWith('.')) continue;  // also "." and ".."
    if (!IsCorrectType(FileTypeOf(FileNames::Display(name)))) continue;
    // Regular files only: a FIFO or a device would block the loading job.
    const QByteArray path = FileNames::Join(folder, name);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::access(path.constData(), R_OK) != 0) return notAccessible(name);
    names << name;
  }
}

bool ThumbnailCreator::SelNReadInput() {
  mImageFiles.clear();
  mInputFolderItem.clear();
  mErrorMsg.clear();
  EnableOpen(false);

  QByteArray folder;
  bool cancelled = false;
  if (!ChooseInputFolder(folder, cancelled)) return false;
  if (cancelled) return true;
  QList<QByteArray> names;
  if (!InputFolderAccessible(folder)) return false;
  if (mBeforeLoad && !mBeforeLoad(FileNames::Absolute(folder))) return true;
  if (!ListImageFiles(folder, names)) return false;
  if (names.isEmpty()) {
    mErrorMsg = ThumbnailCreatorWords::ERR_NO_IMAGES();
    return false;
  }
  natsorter().sort(names);
  mImageFiles = names;
  mInputFolderItem = FileNames::Absolute(folder);
  SetMruPath(PrefKey::kMruInPath, FileNames::Display(mInputFolderItem));
  return true;
}

namespace {
const QString kNoFolderMsg = QStringLiteral("CreateNRecognize() called without valid FolderItem. Must quit.");
}

bool ThumbnailCreator::CreateOne(int index) {
  if (index < 0 || index >= mImageFiles.size()) return false;
  const int slot = TimerThreadIterator::CurrentWorker();
  const bool onWorker = slot >= 0 && size_t(slot) < mWorkerIProcs.size() && mWorkerIProcs[size_t(slot)];
  if (mInputFolderItem.isEmpty()) {
    if (!onWorker) {
      QImage pic;
      QString code;
      return CreateNRecognize(mImageFiles.at(index), pic, code);  // the fatal stop
    }
    std::lock_guard<std::mutex> lock(mFinishedMutex);
    mFatalMsg = kNoFolderMsg;  // stopped on the event loop when the job ends
    return false;
  }
  Finished done;
  const int32_t bound = onWorker ? mThumbBound : ThumbBound();
  done.ok = MakeThumb(onWorker ? *mWorkerIProcs[size_t(slot)] : *mIProc, mImageFiles.at(index), bound, done.pic,
                      done.code, done.unreadCard, done.error);
  if (!done.ok && !LoadCancelled() && Undecodable(mImageFiles.at(index), done.error)) {
    // Whether it was a card no one can tell: stopping here would drop the
    // rest of the folder, and loaded without it its photos would join the
    // card before. It stands in the grid, marked, in its place.
    done = Finished();
    done.ok = true;
    done.unreadable = true;
    done.pic = UnreadablePicture(bound);
  }
  if (!onWorker && !done.ok) mErrorMsg = done.error;
  const bool ok = done.ok;
  std::lock_guard<std::mutex> lock(mFinishedMutex);
  mFinished[index] = std::move(done);
  return ok;
}

void ThumbnailCreator::AppendLoadedThumb(int index) {
  Finished done;
  {
    std::lock_guard<std::mutex> lock(mFinishedMutex);
    auto it = mFinished.find(index);
    if (it == mFinished.end()) return;
    done = std::move(it->second);
    mFinished.erase(it);
  }
  if (!done.ok || index < 0 || size_t(index) >= mThumbPics.size()) return;
  // Logged as handed over, so that the log lists the images in folder order.
  Log(FileNames::Display(mImageFiles.at(index)) + QStringLiteral(" qr=") + MaskedCode(done.code) +
      (done.unreadCard ? QStringLiteral(" (card not read)") : QString()) +
      (done.unreadable ? QStringLiteral(" (can't be decoded)") : QString()));
  mThumbPics[size_t(index)] = done.pic;
  if (!done.code.isEmpty()) ++mCardsRead;
  const LoadMark mark = done.unreadable                        ? LoadMark::Unreadable
                        : done.unreadCard && done.code.isEmpty() ? LoadMark::CardUnread
                                                                 : LoadMark::None;
  if (mark == LoadMark::CardUnread) ++mCardsUnread;
  if (mark == LoadMark::Unreadable) ++mImagesUnreadable;
  AppendRecord(mImageFiles.at(index), done.pic, done.code, mCellSize, mark);
}

bool ThumbnailCreator::Undecodable(const QByteArray& fileName, const QString& error) const {
  if (!error.startsWith(ImgProcWords::ERR_FILE_CANT_READ())) return false;
  // A file gone since the listing is no image of the folder any more.
  struct stat st {};
  const QByteArray file = FileNames::Join(mInputFolderItem, fileName);
  return ::stat(file.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QImage ThumbnailCreator::UnreadablePicture(int32_t bound) {
  const int w = std::max(8, int(bound));
  QImage pic(w, w * 3 / 4, QImage::Format_RGB32);
  if (pic.isNull()) return pic;
  pic.fill(QColor(0xC8, 0xC8, 0xC8));
  QPainter p(&pic);
  p.setPen(QPen(QColor(0x90, 0x90, 0x90), 2));
  p.drawLine(0, 0, pic.width() - 1, pic.height() - 1);
  p.drawLine(0, pic.height() - 1, pic.width() - 1, 0);
  return pic;
}

void ThumbnailCreator::TakeFailure(int index) {
  std::lock_guard<std::mutex> lock(mFinishedMutex);
  auto it = mFinished.find(index);
  if (it == mFinished.end() || it->second.ok) return;
  // Which file, in words, and what to do about it: the service's own text
  // names only the step that failed.
  const QString path = FileNames::Display(FileNames::Join(mInputFolderItem, mImageFiles.value(index)));
  mErrorMsg = ThumbnailCreatorWords::ERR_LOAD_STOPPED().arg(path) + DEOL() + it->second.error;
}

QSize ThumbnailCreator::CellSize() const {
  return mTarget ? mTarget->LoadCellSize() : QSize();
}

void ThumbnailCreator::AppendRecord(const QByteArray& fileName, const QImage& pic, const QString& code,
                                    QSize cell, LoadMark mark) {
  if (!mTarget || !mTarget->LoadCellSize().isValid()) return;
  mTarget->AppendLoaded(fileName, pic, code, cell, mark);
}

bool ThumbnailCreator::CreateNRecognize(const QByteArray& fileName, QImage& thumbPic, QString& code) {
  thumbPic = QImage();
  code.clear();
  if (mInputFolderItem.isEmpty()) {
    if (onEventLoopThread()) Seams::FatalQuit(kNoFolderMsg);
    std::lock_guard<std::mutex> lock(mFinishedMutex);
    mFatalMsg = kNoFolderMsg;  // stopped on the event loop when the job ends
    return false;
  }
  QString error;
  bool unreadCard = false;
  const bool ok = MakeThumb(*mIProc, fileName, onEventLoopThread() ? ThumbBound() : mThumbBound, thumbPic,
                            code, unreadCard, error);
  if (!ok) {
    mErrorMsg = error;
    return false;
  }
  Log(FileNames::Display(fileName) + QStringLiteral(" qr=") + MaskedCode(code));
  return true;
}

bool ThumbnailCreator::Loading() const { return mIterator && mIterator->IsStarted(); }

void ThumbnailCreator::AdoptJob(std::unique_ptr<ThumbCreatorIterator> job) { mIterator = std::move(job); }

bool ThumbnailCreator::LoadCancelled() const { return mIterator && mIterator->CancelRequested(); }

bool ThumbnailCreator::MakeThumb(ImageProcessing& service, const QByteArray& fileName, int32_t bound,
                                 QImage& thumbPic, QString& code, bool& unreadCard, QString& error) {
  thumbPic = QImage();
  code.clear();
  unreadCard = false;
  auto failed = [&] {
    error = service.ErrorMsg();
    return false;
  };
  // The decoder's DCT-scaled picture is kept beside the reduced one: a card
  // too small or too skewed to read at the reduced size is read from it.
  // Reducing, turning and fitting work on the 8-bit pictures the decoder
  // gives, so that a load costs little more than decoding its files.
  QSize reducedSize;
  QString orientation;
  QImage large = service.LoadDecodedPic(mInputFolderItem, fileName, reducedSize, orientation);
  if (large.isNull()) return failed();
  if (LoadCancelled()) return false;
  QImage pic = service.ReducePic(large, reducedSize);
  if (pic.isNull()) return failed();
  if (!orientation.isEmpty()) pic = service.ErectPic(orientation, pic);
  if (pic.isNull()) return failed();
  code = service.Recognize(pic);
  // Most pictures of a shoot hold no card: where not even finder patterns
  // are to be seen, the further reads would only cost time.
  const bool further = mQrReads != QrReads::Single && code.isEmpty() && !LoadCancelled() &&
                       (mQrReads != QrReads::All || service.MayHoldSymbol(large));
  if (further) code = service.RecognizeHarder(pic, large, orientation);
  if (further && code.isEmpty() && mQrReads >= QrReads::AsBefore && !LoadCancelled()) {
    service.SetEarlierCloserReads(mQrReads == QrReads::AsBefore);
    code = service.RecognizeCloser(large, orientation, mInputFolderItem, fileName, unreadCard);
  }
  // A symbol too small for the larger picture to show its finders shows
  // there as a busy patch on paper: the file's pixels are read there.
  if (mQrReads == QrReads::All && mSmallSymbolReads && code.isEmpty() && !unreadCard && !LoadCancelled()) {
    bool small = false;
    code = service.RecognizeSmall(large, orientation, mInputFolderItem, fileName, small);
    unreadCard = small;
  }
  large = QImage();
  if (LoadCancelled()) return false;

  thumbPic = service.Fit2Pic(pic, bound);
  if (thumbPic.isNull()) return failed();
  return true;
}

void ThumbnailCreator::CloseDialog() {
  if (mDlg) mDlg->Close();
}

void ThumbnailCreator::ForgetLoad() {
  mInputFolderItem.clear();
  mImageFiles.clear();
  mThumbPics.clear();
  {
    std::lock_guard<std::mutex> lock(mFinishedMutex);
    mFinished.clear();
  }
  // Records of an unfinished load have no folder behind them any more: the
  // grid must not offer them to sorting or the enlarged view.
  if (mTarget) mTarget->ForgetLoaded();
}

void ThumbnailCreator::HandleCreateError() {
  QString fatal;
  {
    std::lock_guard<std::mutex> lock(mFinishedMutex);
    fatal = mFatalMsg;
  }
  if (!fatal.isEmpty()) Seams::FatalQuit(fatal);
  JobViews::Tell(mErrorMsg);
  CloseDialog();
  ForgetLoad();
  EnableOpen(true);
}

void ThumbnailCreator::UserCancelled() {
  CloseDialog();
  ForgetLoad();
  EnableOpen(true);
}

void ThumbnailCreator::CreationDone() {
  // A card seen but not read is worth a moment of the photographer's
  // attention: the window stays with the counts until OK.
  QString counts = ThumbnailCreatorWords::TXT_CARDS_READ().arg(mCardsRead);
  if (mCardsUnread > 0 || mImagesUnreadable == 0)
    counts += QLatin1Char('\n') + ThumbnailCreatorWords::CardsNotRead(mCardsUnread);
  if (mImagesUnreadable > 0) counts += QLatin1Char('\n') + ThumbnailCreatorWords::ImagesUnreadable(mImagesUnreadable);
  Log(QString(counts).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  if (mDlg && (mCardsUnread > 0 || mImagesUnreadable > 0))
    mDlg->ShowResult(counts);
  else
    CloseDialog();
  EnableOpen(true);
  if (mTarget) mTarget->LoadEnded();
}

void ThumbnailCreator::CancelCreation() {
  if (mIterator) mIterator->Cancel();
}

namespace {
// The natural order of the listing, on the names' own bytes.
struct ByteOrder : natsorter {
  int operator()(const QByteArray& a, const QByteArray& b) { return compareBytes(a, b); }
};

QByteArray Stem(const QByteArray& name) {
  const qsizetype dot = name.lastIndexOf('.');
  return dot > 0 ? name.left(dot) : name;
}
}  // namespace

QList<QByteArray> ThumbnailCreator::CardNamesBefore(const QString& code, const QByteArray& before) const {
  QList<QByteArray> out;
  if (before.isEmpty()) return out;
  ByteOrder order;
  // The listed name right before `before`: the card must sort after it too.
  QByteArray previous;
  for (const QByteArray& n : mImageFiles)
    if (n != before && order(n, before) < 0 && (previous.isEmpty() || order(n, previous) > 0)) previous = n;
  const QByteArray c = FileNames::FromText(code);
  // "IMG_0815-code.jpg" sorts right before IMG_0815.jpg ("-" before ".");
  // "IMG_0814_code.jpg" right after IMG_0814.jpg ("_" after ".").
  QList<QByteArray> stems{Stem(before) + '-' + c};
  if (!previous.isEmpty()) stems << Stem(previous) + '_' + c;
  for (const QByteArray& stem : stems)
    for (int n = 0; n < 100; ++n) {
      const QByteArray name = stem + (n ? '(' + QByteArray::number(n) + ')' : QByteArray()) + ".jpg";
      if (order(name, before) >= 0 || (!previous.isEmpty() && order(previous, name) >= 0)) continue;
      if (mImageFiles.contains(name)) continue;
      out << name;
    }
  return out;
}

bool ThumbnailCreator::AppendNewQRImage(const QString& code) { return AppendNewQRImage(code, QByteArray()); }

namespace {

// The inserted card: white, 600 x 600, the QR picture in its middle.
QImage CardPicture(const QImage& qr) {
  QImage card(600, 600, QImage::Format_RGB32);
  if (card.isNull()) throw std::bad_alloc();
  card.fill(QColor(255, 255, 255));
  QPainter p(&card);
  p.drawImage(QPoint(int((600.0 - qr.width()) / 2.0), int((600.0 - qr.height()) / 2.0)), qr);
  return card;
}

QByteArray JpegBytes(const QImage& card) {
  QByteArray jpeg;
  QBuffer buf(&jpeg);
  buf.open(QIODevice::WriteOnly);
  if (!card.save(&buf, "JPG")) throw std::runtime_error("JPEG encoding failed");
  return jpeg;
}

}  // namespace

bool ThumbnailCreator::InsertFolderUsable(const QString& cantCreate) {
  struct stat folderStat {};
  if (!mInputFolderItem.isEmpty() && ::stat(mInputFolderItem.constData(), &folderStat) == 0 &&
      S_ISDIR(folderStat.st_mode) && FolderAllows(mInputFolderItem, W_OK | X_OK))
    return true;
  // The folder went away or became read-only since the load: say so and keep the session.
  mErrorMsg = cantCreate + GeneralWords::ERR_DIR_BE_WRITABLE() + QStringLiteral(" (") +
              (mInputFolderItem.isEmpty() ? QStringLiteral("-")
                                          : QDir::toNativeSeparators(FileNames::Display(mInputFolderItem))) +
              QStringLiteral(")");
  return false;
}

int ThumbnailCreator::WriteCardFile(const QString& code, const QByteArray& before, const QByteArray& jpeg,
                                    QByteArray& fileName) {
  // The first free name, taken in the same step that creates the file: one
  // that keeps the card's place when it stands before an image, else the
  // code's own.
  const QList<QByteArray> inPlace = CardNamesBefore(code, before);
  for (int n = 0;; ++n) {
    if (n < inPlace.size()) {
      fileName = inPlace[n];
    } else {
      const int k = n - int(inPlace.size());
      fileName = FileNames::FromText(k == 0 ? code + QStringLiteral(".jpg")
                                            : code + QStringLiteral("(") + QString::number(k) + QStringLiteral(").jpg"));
    }
    const int err = CreateNewFile(AT_FDCWD, FileNames::Join(mInputFolderItem, fileName), 0644, [&](int fd) {
      return WriteAll(fd, jpeg.constData(), size_t(jpeg.size()));
    });
    if (err != EEXIST) return err;
  }
}

bool ThumbnailCreator::AppendNewQRImage(const QString& code, const QByteArray& before) {
  const QString cantCreate = ThumbnailCreatorWords::ERR_CANT_CREATE_THUMB() + DEOL();
  if (!InsertFolderUsable(cantCreate)) return false;
  if (!IsSafeFileNameCode(code)) {
    mErrorMsg = ThumbnailCreatorWords::ERR_CODE_NOT_FILE_NAME();
    return false;
  }

  QString name = code + QStringLiteral(".jpg");
  const auto failed = [&](int err) {
    mErrorMsg = cantCreate + QStringLiteral(" (error code = ") + QString::number(err) + QStringLiteral(", ") +
                name + QStringLiteral(")");
    return false;
  };
  QByteArray writtenPath;
  try {
    const QImage qr = mIProc->GenQRImage(code);
    if (qr.isNull()) {
      mErrorMsg = ThumbnailCreatorWords::ERR_CREATE_QR_IMAGE() + DEOL() + QStringLiteral(" (") +
                  mIProc->ErrorMsg() + QStringLiteral(", ") + name + QStringLiteral(")");
      return false;
    }
    const QImage card = CardPicture(qr);
    const QByteArray jpeg = JpegBytes(card);

    QByteArray fileName;
    const int written = WriteCardFile(code, before, jpeg, fileName);
    name = FileNames::Display(fileName);
    if (written != 0) return failed(written);
    writtenPath = FileNames::Join(mInputFolderItem, fileName);

    // A file cut short (a full disk that still gave the name) is no card.
    struct stat st {};
    if (::stat(writtenPath.constData(), &st) != 0 || st.st_size < 128) {
      const int err = errno;
      ::unlink(writtenPath.constData());
      return failed(err);
    }

    const QImage thumb = mIProc->Fit2Pic(card, ThumbBound());
    if (thumb.isNull()) {
      ::unlink(writtenPath.constData());  // an orphan card would regroup the next load
      mErrorMsg = mIProc->ErrorMsg();
      return false;
    }
    mThumbPics.push_back(thumb);
    mImageFiles << fileName;
    AppendRecord(fileName, thumb, code, CellSize());
    return true;
  } catch (...) {
    if (!writtenPath.isEmpty()) ::unlink(writtenPath.constData());
    mErrorMsg = cantCreate + QStringLiteral(" (out of RAM memory?, ") + name + QStringLiteral(")");
    return false;
  }
}
