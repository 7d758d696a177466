/*
 * Runs one installer download as a chain of socket signals. Start() tests the address and size,
 * opens a partial file and lets the socket write into it; the reply then leads to a redirect, a
 * failure or the installer checks. Each failure goes through Fail(), which cleans up and then
 * reports. mPartial marks whether this object still owns a file, and Finish() gives that ownership
 * up.
 */
#include "update/updatedownload.h"

#include "update/downloadfolder.h"
#include "update/installercheck.h"
#include "update/updaterengine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

UpdateDownload::UpdateDownload(QObject* parent) : QObject(parent) {
  mSock = new UpdateGetSocket(this);
  connect(mSock, &UpdateGetSocket::PageReceived, this,
          [this](const QUrl& url, int status, const UpdateHeaders& headers, const QByteArray&) {
            // The body went into the file as it arrived.
            ReplyArrived(url, status, headers);
          });
  connect(mSock, &UpdateGetSocket::ReceiveProgress, this, &UpdateDownload::Progress);
  connect(mSock, &UpdateGetSocket::Error, this,
          [this](int code, const QString& description) { Fail(Failure::Network, code, description); });
  connect(mSock, &UpdateGetSocket::BodyTooLong, this, [this] { Fail(Failure::Length); });
  connect(mSock, &UpdateGetSocket::WriteFailed, this,
          [this](const QString& reason) { Fail(Failure::NotStored, 0, mPartialPath + QStringLiteral(": ") + reason); });
}

// Must detach the file here: mPartial is destroyed before the QObject base deletes the child
// socket, which would otherwise still point to it.
UpdateDownload::~UpdateDownload() { Discard(); }

void UpdateDownload::SetAnnounced(const QString& url, int32_t length, const QString& md5, const QString& signature) {
  mURL = url;
  mLength = length;
  mCheckSum = md5;
  mSignature = signature;
}

// Discard() clears mPartialPath, so detail must be a string of its own, never a reference to that
// member.
void UpdateDownload::Fail(Failure::Kind kind, int code, const QString& detail) {
  Discard();
  emit Failed(Failure{kind, code, detail});
}

void UpdateDownload::Start() {
  const QUrl url(mURL);
  if (!UpdateGetSocket::IsAllowedAddress(url)) {
    Fail(Failure::InsecureAddress);
    return;
  }
  // Tested before a file is created: 1073741824 bytes pass, one more is refused.
  if (mLength > kMaxInstallerSize) {
    Fail(Failure::TooLarge);
    return;
  }
  if (!StartPartial()) return;
  // Nothing beyond the announced size is ever received.
  mSock->SetBodyLimit(std::max<qint64>(mLength, 0));
  UpdaterEngine::SetSocketProxy(*mSock, url);
  mSock->Get(url);
}

bool UpdateDownload::StartPartial() {
  // Removes what an earlier Start() left, so at most one partial file belongs to this object.
  Discard();
  auto file = std::make_unique<QFile>();
  const Result<QString> path = DownloadFolder::CreatePartial(*file);
  if (!path) {
    Fail(Failure::NotStored, 0, path.error());
    return false;
  }
  mPartial = std::move(file);
  mPartialPath = *path;
  mSock->SetBodyFile(mPartial.get());
  return true;
}

void UpdateDownload::Discard() {
  mVerified = false;
  // The socket is stopped and loses its raw file pointer before the file is destroyed. Without a
  // file the rest is skipped, so repeated calls do no harm.
  mSock->Close();
  mSock->SetBodyFile(nullptr);
  if (!mPartial) return;
  mPartial->close();
  mPartial.reset();
  QFile::remove(mPartialPath);
  mPartialPath.clear();
}

void UpdateDownload::ReplyArrived(const QUrl& url, int httpStatus, const UpdateHeaders& headers) {
  if (httpStatus >= 300 && httpStatus <= 399) {
    // After Followed the partial file stays open, and the next reply comes through here again.
    switch (mSock->FollowRedirect(url, headers, mRedirectCount)) {
      case UpdateGetSocket::RedirectStep::Followed: break;
      case UpdateGetSocket::RedirectStep::TooMany: Fail(Failure::TooManyRedirects); break;
      case UpdateGetSocket::RedirectStep::NoLocation: Fail(Failure::NoLocation); break;
      case UpdateGetSocket::RedirectStep::Refused: Fail(Failure::InsecureAddress); break;
    }
    return;
  }
  // Only a complete answer is an installer; an error page is a failure.
  if (httpStatus != 200) {
    Fail(Failure::Network, httpStatus);
    return;
  }
  SockPageReceived();
}

void UpdateDownload::SockPageReceived() {
  if (!mPartial) return;
  const Result<void, InstallerCheck::Refusal> checked =
      InstallerCheck::Check(*mPartial, mLength, mCheckSum, mSignature);
  if (checked) {
    // Set before the signal, so that a receiver already sees IsVerified() as true and can call
    // Finish().
    mVerified = true;
    emit Verified();
    return;
  }
  using R = InstallerCheck::Refusal;
  switch (checked.error().kind) {
    case R::Length: Fail(Failure::Length); break;
    case R::Checksum: Fail(Failure::Checksum); break;
    case R::NoKey: Fail(Failure::NoKey); break;
    case R::Signature: Fail(Failure::Signature); break;
    case R::Unreadable: Fail(Failure::NotStored, 0, mPartialPath + QStringLiteral(": ") + checked.error().why); break;
  }
}

// Call only while a verified download is held: mPartial is used without a null test.
Result<QString> UpdateDownload::Finish() {
  mVerified = false;
  // On disk for good before anything starts it.
  if (::fsync(mPartial->handle()) != 0) {
    // The text is built before Discard(), which clears the path and may change errno.
    const QString why = mPartialPath + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    Discard();
    return Failing(why);
  }
  const Result<QString> path = DownloadFolder::GiveFinalName(mPartialPath);
  if (!path) {
    Discard();
    return path;
  }
  // The file has its final name now and stays, whatever follows.
  mSock->SetBodyFile(nullptr);
  // With mPartial empty, a later Discard(), the destructor's included, no longer removes the
  // installer.
  mPartial.reset();
  mPartialPath.clear();
  return path;
}
