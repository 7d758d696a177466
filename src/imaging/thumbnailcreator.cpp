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
#include "base/utilfuncs.h"
#include "base/caughtcause.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cmath>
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
  const Result<void> listed = SelNReadInput();
  if (!listed) Tell(listed.error());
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

Result<QByteArray> ThumbnailCreator::ChooseInputFolder() {
  if (!mGivenFolder.isEmpty()) return mGivenFolder;
  const QString chosen = mChooseFolder ? mChooseFolder(MruStartFolder(PrefKey::kMruInPath)) : QString();
  if (chosen.isEmpty()) return QByteArray();  // cancelled
  bool ambiguous = false;
  const QByteArray folder = FileNames::FromChosenPath(chosen, &ambiguous);
  if (!ambiguous) return folder;
  return Failing(GeneralWords::ERR_DIR_NAME_AMBIGUOUS() + DEOL() + QStringLiteral(" (") + chosen +
                 QStringLiteral(")"));
}

Result<void> ThumbnailCreator::InputFolderAccessible(const QByteArray& folder) {
  if (!FolderAllows(folder, R_OK | X_OK)) return Failing(GeneralWords::ERR_DIR_NOT_READABLE());
  if (!FolderAllows(folder, W_OK | X_OK)) return Failing(GeneralWords::ERR_DIR_BE_WRITABLE());
  return {};
}

Result<QList<QByteArray>> ThumbnailCreator::ListImageFiles(const QByteArray& folder) {
  // "(code=…)" or "(name, code=…)" after the message, from the system's error number.
  auto notAccessible = [](const QByteArray& name, int err) {
    return Failing(ThumbnailCreatorWords::ERR_FILE_NOT_ACCESSIBLE() + DEOL() + QStringLiteral(" (") +
                   (name.isEmpty() ? QString() : FileNames::Display(name) + QStringLiteral(", ")) +
                   QStringLiteral("code=") + QString::number(err) + QStringLiteral(")"));
  };
  // The names stay the bytes readdir gives: decoded and encoded again, a name
  // that is not UTF-8 would name no file.
  const auto listed = FileNames::RegularFiles(
      folder, [this](const QByteArray& name) { return IsCorrectType(FileTypeOf(FileNames::Display(name))); });
  if (!listed) return notAccessible({}, listed.error());
  for (const QByteArray& name : *listed)
    if (::access(FileNames::Join(folder, name).constData(), R_OK) != 0) return notAccessible(name, errno);
  return QList<QByteArray>(*listed);
}

Result<void> ThumbnailCreator::SelNReadInput() {
  mImageFiles.clear();
  mInputFolderItem.clear();
  mErrorMsg.clear();
  EnableOpen(false);

  const Result<QByteArray> chosen = ChooseInputFolder();
  if (!chosen) return Failing(chosen.error());
  const QByteArray& folder = *chosen;
  if (folder.isEmpty()) return {};  // cancelled
  if (const Result<void> accessible = InputFolderAccessible(folder); !accessible) return accessible;
  if (mBeforeLoad && !mBeforeLoad(FileNames::Absolute(folder))) return {};
  Result<QList<QByteArray>> listed = ListImageFiles(folder);
  if (!listed) return Failing(listed.error());
  QList<QByteArray> names = std::move(listed).value();
  if (names.isEmpty()) return Failing(ThumbnailCreatorWords::ERR_NO_IMAGES());
  natsorter().sort(names);
  mImageFiles = names;
  mInputFolderItem = FileNames::Absolute(folder);
  SetMruPath(PrefKey::kMruInPath, FileNames::Display(mInputFolderItem));
  return {};
}

namespace {
const QString kNoFolderMsg = QStringLiteral("CreateNRecognize() called without valid FolderItem. Must quit.");
}

bool ThumbnailCreator::CreateOne(int index) {
  if (index < 0 || index >= mImageFiles.size()) return false;
  const int slot = TimerThreadIterator::CurrentWorker();
  const bool onWorker = slot >= 0 && size_t(slot) < mWorkerIProcs.size() && mWorkerIProcs[size_t(slot)];
  if (mInputFolderItem.isEmpty()) {
    if (!onWorker) return CreateNRecognize(mImageFiles.at(index)).ok();  // the fatal stop
    std::lock_guard<std::mutex> lock(mFinishedMutex);
    mFatalMsg = kNoFolderMsg;  // stopped on the event loop when the job ends
    return false;
  }
  Finished done;
  const int32_t bound = onWorker ? mThumbBound : ThumbBound();
  if (Result<Made> made = MakeThumb(onWorker ? *mWorkerIProcs[size_t(slot)] : *mIProc, mImageFiles.at(index), bound)) {
    done.ok = true;
    done.pic = std::move(made->thumbPic);
    done.code = std::move(made->code);
    done.unreadCard = made->unreadCard;
  } else {
    done.error = made.error();
  }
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

void ThumbnailCreator::TakeFailure(int index, const QString& cause) {
  std::lock_guard<std::mutex> lock(mFinishedMutex);
  auto it = mFinished.find(index);
  // A step that threw left no record: what it threw says why.
  if (it == mFinished.end() && cause.isEmpty()) return;
  if (it != mFinished.end() && it->second.ok) return;
  // Which file, in words, and what to do about it: the service's own text
  // names only the step that failed.
  const QString path = FileNames::Display(FileNames::Join(mInputFolderItem, mImageFiles.value(index)));
  mErrorMsg = ThumbnailCreatorWords::ERR_LOAD_STOPPED().arg(path) + DEOL() +
              (it != mFinished.end() ? it->second.error : cause);
}

QSize ThumbnailCreator::CellSize() const {
  return mTarget ? mTarget->LoadCellSize() : QSize();
}

void ThumbnailCreator::AppendRecord(const QByteArray& fileName, const QImage& pic, const QString& code,
                                    QSize cell, LoadMark mark) {
  if (!mTarget || !mTarget->LoadCellSize().isValid()) return;
  mTarget->AppendLoaded(fileName, pic, code, cell, mark);
}

Result<ThumbnailCreator::Recognized> ThumbnailCreator::CreateNRecognize(const QByteArray& fileName) {
  if (mInputFolderItem.isEmpty()) {
    if (onEventLoopThread()) Tell(kNoFolderMsg, JobViews::Box::Fatal);
    std::lock_guard<std::mutex> lock(mFinishedMutex);
    mFatalMsg = kNoFolderMsg;  // stopped on the event loop when the job ends
    return Failing(kNoFolderMsg);
  }
  Result<Made> made = MakeThumb(*mIProc, fileName, onEventLoopThread() ? ThumbBound() : mThumbBound);
  if (!made) {
    mErrorMsg = made.error();
    return Failing(made.error());
  }
  Log(FileNames::Display(fileName) + QStringLiteral(" qr=") + MaskedCode(made->code));
  return Recognized{std::move(made->thumbPic), std::move(made->code)};
}

bool ThumbnailCreator::Loading() const { return mIterator && mIterator->IsStarted(); }

void ThumbnailCreator::AdoptJob(std::unique_ptr<ThumbCreatorIterator> job) { mIterator = std::move(job); }

bool ThumbnailCreator::LoadCancelled() const { return mIterator && mIterator->CancelRequested(); }

Result<ThumbnailCreator::Made> ThumbnailCreator::MakeThumb(ImageProcessing& service, const QByteArray& fileName,
                                                           int32_t bound) {
  QString code;
  bool unreadCard = false;
  auto failed = [&] { return Failing(service.ErrorMsg()); };
  const auto cancelled = [] { return Failing(QString()); };
  // The decoder's DCT-scaled picture is kept beside the reduced one: a card
  // too small or too skewed to read at the reduced size is read from it.
  // Reducing, turning and fitting work on the 8-bit pictures the decoder
  // gives, so that a load costs little more than decoding its files.
  QSize reducedSize;
  QString orientation;
  QImage large = service.LoadDecodedPic(mInputFolderItem, fileName, reducedSize, orientation);
  // The file the load read serves this picture's reads only, however they end.
  const auto forgetFile = qScopeGuard([&service] { service.ForgetLoadedFile(); });
  if (large.isNull()) return failed();
  if (LoadCancelled()) return cancelled();
  QImage pic = service.ReducePic(large, reducedSize);
  if (pic.isNull()) return failed();
  if (!orientation.isEmpty()) pic = service.ErectPic(orientation, pic);
  if (pic.isNull()) return failed();
  code = service.Recognize(pic);
  // Most pictures of a shoot hold no card: where not even finder patterns
  // are to be seen, the further reads would only cost time.
  const bool further = mQrReads != QrReads::Single && code.isEmpty() && !LoadCancelled() &&
                       (mQrReads != QrReads::All || service.MayHoldSymbol(large));
  // Set for every picture: the reads after the closer ones ask it too.
  service.SetEarlierCloserReads(mQrReads == QrReads::AsBefore);
  if (further) code = service.RecognizeHarder(pic, large, orientation);
  if (further && code.isEmpty() && mQrReads >= QrReads::AsBefore && !LoadCancelled()) {
    code = service.RecognizeCloser(large, orientation, mInputFolderItem, fileName, unreadCard);
  }
  // A symbol too small for the larger picture to show its finders shows
  // there as a busy patch on paper: the file's pixels are read there. A
  // card the reads before saw and could not read is looked for this way
  // too: a faint one shows its finders in the larger picture, yet reads
  // only as such a patch of the file's pixels does, stretched.
  if (mQrReads == QrReads::All && mSmallSymbolReads && code.isEmpty() && !LoadCancelled()) {
    bool small = false;
    code = service.RecognizeSmall(large, orientation, mInputFolderItem, fileName, small);
    unreadCard = unreadCard || small;
  }
  // A card turned far away, two of its finders stretched in the larger picture.
  if (mQrReads == QrReads::All && code.isEmpty() && !unreadCard && !LoadCancelled()) {
    bool steep = false;
    code = service.RecognizeSteep(large, orientation, mInputFolderItem, fileName, steep);
    unreadCard = steep;
  }
  // A card in a glossy sleeve, its streak across two of its finders.
  if (mQrReads == QrReads::All && code.isEmpty() && !unreadCard && !LoadCancelled()) {
    bool alone = false;
    code = service.RecognizeAlone(large, orientation, mInputFolderItem, fileName, alone);
    unreadCard = alone;
  }
  // A faded or banded print, whose finders the print's light lines break.
  if (mQrReads == QrReads::All && code.isEmpty() && !unreadCard && !LoadCancelled())
    code = service.RecognizeBanded(large, orientation, mInputFolderItem, fileName);
  large = QImage();
  if (LoadCancelled()) return cancelled();

  QImage thumbPic = service.Fit2Pic(pic, bound);
  if (thumbPic.isNull()) return failed();
  return Made{std::move(thumbPic), std::move(code), unreadCard};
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
  // The window side stops the program on a fatal text.
  if (!fatal.isEmpty())
    Tell(fatal, JobViews::Box::Fatal);
  else
    Tell(mErrorMsg);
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

Result<void> ThumbnailCreator::AppendNewQRImage(const QString& code) { return AppendNewQRImage(code, QByteArray()); }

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

Result<void> ThumbnailCreator::InsertFolderUsable(const QString& cantCreate) const {
  struct stat folderStat {};
  if (!mInputFolderItem.isEmpty() && ::stat(mInputFolderItem.constData(), &folderStat) == 0 &&
      S_ISDIR(folderStat.st_mode) && FolderAllows(mInputFolderItem, W_OK | X_OK))
    return {};
  // The folder went away or became read-only since the load: say so and keep the session.
  return Failing(cantCreate + GeneralWords::ERR_DIR_BE_WRITABLE() + QStringLiteral(" (") +
                 (mInputFolderItem.isEmpty() ? QStringLiteral("-")
                                             : QDir::toNativeSeparators(FileNames::Display(mInputFolderItem))) +
                 QStringLiteral(")"));
}

Result<QByteArray, ThumbnailCreator::WriteFailure> ThumbnailCreator::WriteCardFile(const QString& code,
                                                                                   const QByteArray& before,
                                                                                   const QByteArray& jpeg) const {
  // The first free name, taken in the same step that creates the file: one
  // that keeps the card's place when it stands before an image, else the
  // code's own.
  const QList<QByteArray> inPlace = CardNamesBefore(code, before);
  QByteArray fileName;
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
    if (err == 0) return fileName;
    if (err != EEXIST) return Failing(WriteFailure{err, fileName});
  }
}

Result<void> ThumbnailCreator::AppendNewQRImage(const QString& code, const QByteArray& before) {
  const QString cantCreate = ThumbnailCreatorWords::ERR_CANT_CREATE_THUMB() + DEOL();
  if (Result<void> usable = InsertFolderUsable(cantCreate); !usable) return usable;
  if (!IsSafeFileNameCode(code)) return Failing(ThumbnailCreatorWords::ERR_CODE_NOT_FILE_NAME());

  QString name = code + QStringLiteral(".jpg");
  const auto failed = [&](int err) {
    return Failing(cantCreate + QStringLiteral(" (error code = ") + QString::number(err) + QStringLiteral(", ") +
                   name + QStringLiteral(")"));
  };
  QByteArray writtenPath;
  try {
    const QImage qr = mIProc->GenQRImage(code);
    if (qr.isNull())
      return Failing(ThumbnailCreatorWords::ERR_CREATE_QR_IMAGE() + DEOL() + QStringLiteral(" (") +
                     mIProc->ErrorMsg() + QStringLiteral(", ") + name + QStringLiteral(")"));
    const QImage card = CardPicture(qr);
    const QByteArray jpeg = JpegBytes(card);

    const Result<QByteArray, WriteFailure> written = WriteCardFile(code, before, jpeg);
    if (!written) {
      name = FileNames::Display(written.error().fileName);
      return failed(written.error().err);
    }
    const QByteArray& fileName = *written;
    name = FileNames::Display(fileName);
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
      return Failing(mIProc->ErrorMsg());
    }
    mThumbPics.push_back(thumb);
    mImageFiles << fileName;
    AppendRecord(fileName, thumb, code, CellSize());
    return {};
  } catch (...) {
    // Not named: the card's file name is its code.
    Log(QStringLiteral("Writing an inserted card failed: ") + CaughtCause());
    if (!writtenPath.isEmpty()) ::unlink(writtenPath.constData());
    return Failing(cantCreate + QStringLiteral(" (out of RAM memory?, ") + name + QStringLiteral(")"));
  }
}
