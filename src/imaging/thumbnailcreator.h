#pragma once
// The loading pipeline of the thumbnail model: chooses and lists the input
// folder, loads every JPEG of it in a background job (reduced, turned
// upright, QR code read, thumbnail made) and hands each finished record to the
// model on the event loop. Also writes inserted QR-card images into the
// input folder.
//
// The images of a load are made on several workers at once, each with an
// image service of its own; the records still reach the model one by one in
// index order, and a load stops at the first failing image in that order. An
// image whose file can't be decoded (damaged or cut short) is no failure: it
// may be a card, so it takes its place in the grid, marked, and the load goes
// on past it.
//
// The load asks its owner for the folder through the chooser it is handed
// (the window side's, imaging/ui/loadchoices.h) and tells how it ended
// through the job's view (imaging/jobview.h); it shows nothing itself.

#include "base/result.h"
#include "imaging/imageprocessing.h"
#include "imaging/jobview.h"
#include "imaging/loadtarget.h"
#include "imaging/timerthreaditerator.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <map>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ThumbCreatorIterator;

// Its job's workers call into it: made as Joined<ThumbnailCreator> (or of a
// class derived from it).
class ThumbnailCreator : public JobHost {
public:
  ThumbnailCreator();
  ~ThumbnailCreator() override;

  // Stops the running load and waits for its workers.
  void StopJobs() override;

  // End of a cancelled load (event loop).
  virtual void UserCancelled();
  // The whole Open command for target; tells its own failures through the
  // job's view.
  virtual void CreateAll(LoadTarget* target);
  // The same for folder, without asking for it (a grid made anew).
  void LoadFolder(LoadTarget* target, const QByteArray& folder);
  // The job's step for image index (worker). False on failure, with the
  // message kept for the image (in mErrorMsg at once when called off a worker).
  virtual bool CreateOne(int index);
  // End of a load that stopped at a failing image (event loop).
  virtual void HandleCreateError();
  // End of a load that did every image (event loop).
  virtual void CreationDone();
  // Cancels the running load; harmless when none runs.
  virtual void CancelCreation();
  // Writes a QR-card image for code into the input folder and appends its
  // record to the model. On failure the message to show (nothing left behind).
  virtual Result<void> AppendNewQRImage(const QString& code);
  // The same for a card that is to stand right before the image named
  // before: its file is named so that the folder's natural order puts it
  // there when the folder is loaded again (the name of that image or of the
  // one before it, with the code). Empty before: named by the code alone.
  virtual Result<void> AppendNewQRImage(const QString& code, const QByteArray& before);
  // Free names for a card of code before the image named before, in the
  // order they are tried: each sorts after every listed name that sorts
  // before that image, and before the image itself. Empty when no such name
  // can be made.
  QList<QByteArray> CardNamesBefore(const QString& code, const QByteArray& before) const;

  // The folder to load, the empty path when the photographer cancelled;
  // handed the folder the choice starts at (the remembered one or nearest).
  // Without a chooser the load chooses nothing.
  using FolderChooser = std::function<QString(const QString& startFolder)>;
  void SetFolderChooser(FolderChooser choose) { mChooseFolder = std::move(choose); }

  // Folder choice and listing into ImageFiles; on failure the message to
  // show. An empty list when the photographer cancelled the choice.
  Result<void> SelNReadInput();
  // True for the type name "image/jpeg" (any letter case).
  bool IsCorrectType(const QString& typeName) const;
  // The thumbnail and code of one image.
  struct Recognized {
    QImage thumbPic;
    QString code;
  };
  // Load, orient, reduce, recognise and make the thumbnail of one file
  // (worker); on failure the service's message. Without an input folder a
  // contract of the program is broken: on the event loop that is a fatal
  // stop, told through the job's view.
  Result<Recognized> CreateNRecognize(const QByteArray& fileName);

  // Hands the finished record of image index to the model (event loop).
  void AppendLoadedThumb(int index);
  // The load stops at image index: its message becomes mErrorMsg, with
  // cause where the image's step threw rather than failed (event loop).
  void TakeFailure(int index, const QString& cause = QString());

  // The type name of a directory entry by its extension: "image/jpeg" or "".
  static QString FileTypeOf(const QString& fileName);
  // A code that can name a file of its own in the input folder.
  static bool IsSafeFileNameCode(const QString& code);
  // The code as the log shows it: its first two characters and "…".
  static QString MaskedCode(const QString& code);

  // The listed names of the load (the file system's bytes, base/filenames.h).
  const QList<QByteArray>& ImageFiles() const { return mImageFiles; }
  const std::vector<QImage>& ThumbPics() const { return mThumbPics; }
  const QString& ErrorMsg() const { return mErrorMsg; }
  void SetErrorMsg(const QString& msg) { mErrorMsg = msg; }
  // The input folder's path as the file system has it; empty = unset.
  const QByteArray& InputFolder() const { return mInputFolderItem; }
  void SetInputFolder(const QByteArray& folder) { mInputFolderItem = folder; }
  // Asked once the folder to load is chosen (its path as the file system
  // has it): false gives the load up without a word.
  void SetBeforeLoad(std::function<bool(const QByteArray& folder)> ask) { mBeforeLoad = std::move(ask); }
  // From the choice of a folder to the end of its load (whatever the end), a
  // load is under way; its owner is told at its start and at its end.
  bool LoadUnderWay() const { return mLoadUnderWay; }
  void SetOnLoadChanged(std::function<void()> f) { mOnLoadChanged = std::move(f); }
  void SetTarget(LoadTarget* target) { mTarget = target; }
  // The running or last load's job and view; null before the first load.
  bool HasJob() const { return mIterator != nullptr; }
  bool Loading() const;
  JobView* View() const { return mDlg.get(); }
  // Takes job as the running load's (its workers call back into this creator).
  void AdoptJob(std::unique_ptr<ThumbCreatorIterator> job);
  // Workers of a load; 0: one per core, at most 8. One worker loads the
  // images strictly one after another.
  void SetLoadWorkers(int workers) { mLoadWorkers = workers; }
  // The reads a picture gets after the read of the reduced picture found
  // nothing. Loads make them All; the others are the reads as loads made
  // them before (for comparisons): none (Single), the larger picture's read
  // (Larger), and every read on every picture, the closer ones as they were
  // before any turn, perspective and hidden middles (AsBefore).
  enum class QrReads { Single, Larger, AsBefore, All };
  void SetQrReads(QrReads reads) { mQrReads = reads; }
  // Whether every read looks for symbols too small for the larger picture
  // to show their finders (for comparisons; on by default).
  void SetSmallSymbolReads(bool on) { mSmallSymbolReads = on; }
  // Cards of the running or last load: read, and seen but not read.
  int CardsRead() const { return mCardsRead; }
  int CardsUnread() const { return mCardsUnread; }
  // Images of the running or last load whose files can't be decoded.
  int ImagesUnreadable() const { return mImagesUnreadable; }
  // The grey picture that stands for an image that can't be decoded, bound
  // pixels wide.
  static QImage UnreadablePicture(int32_t bound);

protected:
  // access(2) on the folder with mode (R_OK, W_OK, X_OK).
  virtual bool FolderAllows(const QByteArray& folder, int mode) const;
  void SetImageFiles(const QList<QByteArray>& names) { mImageFiles = names; }
  ThumbCreatorIterator* Job() const { return mIterator.get(); }

private:
  QList<QByteArray> mImageFiles;
  QString mErrorMsg;
  QByteArray mInputFolderItem;
  std::function<bool(const QByteArray& folder)> mBeforeLoad;
  FolderChooser mChooseFolder;
  std::function<void()> mOnLoadChanged;
  bool mLoadUnderWay = false;
  QByteArray mGivenFolder;  // LoadFolder's, taken by the next choice
  std::vector<QImage> mThumbPics;
  std::unique_ptr<ThumbCreatorIterator> mIterator;
  std::unique_ptr<JobView> mDlg;
  LoadTarget* mTarget = nullptr;  // not owned
  std::unique_ptr<ImageProcessing> mIProc;
  int mLoadWorkers = 0;
  QrReads mQrReads = QrReads::All;
  bool mSmallSymbolReads = true;
  int mCardsRead = 0;
  int mCardsUnread = 0;
  int mImagesUnreadable = 0;

  // The steps of listing the input folder (SelNReadInput): the folder the
  // user chooses (empty when cancelled; a failure when its name is
  // ambiguous), whether it may be read and written, and its JPEG files.
  Result<QByteArray> ChooseInputFolder();
  Result<void> InputFolderAccessible(const QByteArray& folder);
  Result<QList<QByteArray>> ListImageFiles(const QByteArray& folder);
  // The steps of inserting a card (AppendNewQRImage): the input folder is
  // still there and writable (else the message, led by cantCreate); the
  // card's JPEG written under the first free name, that name, or the errno
  // with the name last tried.
  Result<void> InsertFolderUsable(const QString& cantCreate) const;
  struct WriteFailure {
    int err = 0;
    QByteArray fileName;
  };
  Result<QByteArray, WriteFailure> WriteCardFile(const QString& code, const QByteArray& before,
                                                 const QByteArray& jpeg) const;
  // The thumbnail's bound: cell width less twice the image padding.
  int32_t ThumbBound() const;
  // A record's cell as the painter sizes it; empty without a painter.
  QSize CellSize() const;
  void AppendRecord(const QByteArray& fileName, const QImage& pic, const QString& code, QSize cell,
                    LoadMark mark = LoadMark::None);
  // A failure of MakeThumb on fileName (its message, error) says the file is
  // there but its bytes can't be decoded.
  bool Undecodable(const QByteArray& fileName, const QString& error) const;
  // What MakeThumb made; unreadCard: the picture shows a QR symbol that no
  // read could decode.
  struct Made {
    QImage thumbPic;
    QString code;
    bool unreadCard = false;
  };
  // The load, orientation, reduction, code and thumbnail of one file, with a
  // service that only the calling thread uses; on failure the service's
  // message (empty for a cancelled load).
  Result<Made> MakeThumb(ImageProcessing& service, const QByteArray& fileName, int32_t bound);
  // True once the running load was asked to stop.
  bool LoadCancelled() const;
  // A load begins (off) or has ended (on): what LoadUnderWay says, told to the owner.
  void EnableOpen(bool on);
  // After a failed or cancelled load: forget the folder, empty the lists and the grid.
  void ForgetLoad();
  void CloseDialog();

  struct Finished {
    QImage pic;
    QString code;
    QString error;  // why the image failed; empty on success
    bool ok = false;
    bool unreadCard = false;
    bool unreadable = false;  // the file can't be decoded; pic stands in for it
  };
  std::mutex mFinishedMutex;
  std::map<int, Finished> mFinished;  // workers -> event loop
  QString mFatalMsg;                   // a contract violation seen on a worker (under mFinishedMutex)
  // One image service per worker of the running load (a service serves one thread).
  std::vector<std::unique_ptr<ImageProcessing>> mWorkerIProcs;
  int32_t mThumbBound = 0;             // ThumbBound() as the running load uses it
  QSize mCellSize;                     // CellSize() as the running load uses it
};
