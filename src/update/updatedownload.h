#pragma once
// The download of an offered installer: fetched from its announced address
// (https only, at most four redirects) into the private download folder as it
// arrives, never beyond its announced size, then checked (installercheck.h).
// A download that passed its checks waits under its partial name until
// Finish() gives it the installer's name. Whatever fails or is stopped
// leaves no file behind. What happens is reported by signals; the window that
// started the download decides what to show.

#include <QFile>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>

#include "base/result.h"
#include "update/updatehttpsocket.h"

class UpdateDownload : public QObject {
  Q_OBJECT
public:
  // The largest installer that is downloaded at all.
  static constexpr qint64 kMaxInstallerSize = qint64(1) << 30;

  // Why a download did not end in a checked installer.
  struct Failure {
    enum Kind {
      InsecureAddress,   // the address, or a redirect's, is not a secure one
      TooLarge,          // the announced size is above kMaxInstallerSize
      NotStored,         // no file for it, or writing or reading it failed (detail)
      Network,           // no HTTP reply (code, detail) or an error status (code)
      Length,            // more or fewer bytes than announced
      Checksum,
      NoKey,             // this build has no key to verify installers with
      Signature,
      TooManyRedirects,
      NoLocation,        // a redirect without a new address
    };
    Kind kind = Network;
    int code = 0;
    QString detail;
  };

  explicit UpdateDownload(QObject* parent = nullptr);
  ~UpdateDownload() override;

  // What the feed announced of the installer; signature is base64 Ed25519.
  void SetAnnounced(const QString& url, int32_t length, const QString& md5, const QString& signature);
  QString DownloadURL() const { return mURL; }
  int32_t DownloadLength() const { return mLength; }
  QString DownloadCheckSum() const { return mCheckSum; }
  QString DownloadSignature() const { return mSignature; }
  // Redirect replies received; nothing resets the count while this lives.
  int32_t RedirectCount() const { return mRedirectCount; }

  // Starts the download of the announced installer; a failure to start is
  // reported (Failed) before this returns.
  void Start();
  // Stops a transfer under way and removes what had arrived, checked or not.
  void Discard();
  // The checked download, on disk for good, under the first free installer
  // name; an error when that fails (the file is then kept for Discard). The
  // file is no longer this object's afterwards.
  Result<QString> Finish();

  bool IsVerified() const { return mVerified; }
  // Where the download under way is written; empty when there is none.
  QString PartialPath() const { return mPartialPath; }
  UpdateGetSocket* sock() const { return mSock; }

signals:
  // Data arrives; total is negative when the size is not announced.
  void Progress(qint64 bytesReceived, qint64 totalBytes);
  // The installer arrived whole and passed every check.
  void Verified();
  // The download ended without an installer; what had arrived is gone.
  void Failed(const UpdateDownload::Failure& failure);

private:
  void ReplyArrived(const QUrl& url, int httpStatus, const UpdateHeaders& headers);
  // Checks the file that arrived: length, checksum, signature.
  void SockPageReceived();
  // A file for the download; false (after reporting) when none can be made.
  bool StartPartial();
  void Fail(Failure::Kind kind, int code = 0, const QString& detail = QString());

  UpdateGetSocket* mSock = nullptr;
  QString mURL;
  int32_t mLength = 0;
  QString mCheckSum;
  QString mSignature;
  int32_t mRedirectCount = 0;
  std::unique_ptr<QFile> mPartial;  // the download under way or checked
  QString mPartialPath;
  bool mVerified = false;  // mPartial has passed its checks and waits to be named
};
