/*
 * Shows an update offer with its release notes, runs the download and hands the finished installer
 * over. The engine reaches the window through the callbacks of RegisterWithEngine; Init fills and
 * shows it and fetches the notes. The install button starts mDownload, whose Verified signal leads
 * to InstallWhenIdle, which waits for background jobs before WriteAndLaunch. Each way out runs
 * StopAll, which sets mClosed; the slots test that flag because a closed window lives on until its
 * deferred deletion.
 */
#include "update/ui/updatewindow.h"

#include "base/globals.h"
#include "base/seams.h"
#include "update/installerlaunch.h"
#include "update/updatehttpsocket.h"
#include "update/updaterengine.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStringDecoder>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// A QPointer, because the window deletes itself on closing: the pointer then becomes null instead
// of dangling.
QPointer<UpdateWindow> gWindow;

UpdateWindow::Surroundings& Around() {
  static UpdateWindow::Surroundings around;
  return around;
}

void PlainMessage(const QString& text) { Seams::ui().messageBox(text, Seams::kOkOnly, QString()); }

// Release notes larger than this are not shown.
constexpr qint64 kNotesLimit = 1024 * 1024;

// Replaces the first occurrence of what in s by with.
QString ReplaceFirst(QString s, const QString& what, const QString& with) {
  const qsizetype at = s.indexOf(what);
  if (at >= 0) s.replace(at, what.size(), with);
  return s;
}

// An empty result means the code is unknown here; SockError then falls back on the socket's own
// description.
QString SocketErrorDescription(int code) {
  switch (code) {
    case 0: return QStringLiteral(": No error.");
    case 100: return QStringLiteral(": There was an error opening and initializing the drivers.");
    case 102: return QStringLiteral(": This code means that you lost your connection.");
    case 103: return QStringLiteral(": Unable to resolve the address that was specified.");
    case 107: return QStringLiteral(": This error means that the port you specified is invalid.");
    case 108: return QStringLiteral(": This error indicates that your application has run out of memory.");
    default: return {};
  }
}

// The text of a page in its declared (or detected) encoding.
QString DecodeNotes(const QByteArray& body, const QByteArray& contentType) {
  // Lowering the case keeps the byte positions, so cs also fits the original header. With
  // text/html; charset="utf-8"; x the part after the equals sign is cut at the semicolon and loses
  // its quotes, which leaves utf-8.
  const qsizetype cs = contentType.toLower().indexOf("charset=");
  if (cs >= 0) {
    QByteArray name = contentType.mid(cs + 8).trimmed();
    if (const qsizetype semi = name.indexOf(';'); semi >= 0) name = name.left(semi);
    QStringDecoder dec(name.replace('"', "").constData());
    if (dec.isValid()) return dec.decode(body);
  }
  // Without a usable charset in the header, the byte order mark or the page's meta tag decides. An
  // encoding that Qt does not support gives an invalid decoder, and the bytes are then read as
  // UTF-8.
  QStringDecoder dec = QStringDecoder::decoderForHtml(body);
  return dec.isValid() ? QString(dec.decode(body)) : QString::fromUtf8(body);
}
}  // namespace

// Supplies nothing for the images and style sheets that the notes refer to, in place of the
// browser's own lookup.
QVariant NotesBrowser::loadResource(int, const QUrl&) { return {}; }

UpdateWindow* UpdateWindow::Instance() {
  // A window that has been closed is on its way out; the next offer gets a fresh one.
  if (!gWindow || gWindow->mClosed) gWindow = new UpdateWindow();
  return gWindow;
}

// Unlike Instance, this makes no window: it returns null when there is none or when the last one
// is closed but not yet deleted.
UpdateWindow* UpdateWindow::Current() { return gWindow && !gWindow->mClosed ? gWindow.data() : nullptr; }

// The window callbacks look up Instance() on every call rather than keep a pointer, since a closed
// window is replaced by a new one. Even the downloading query therefore creates a window, not yet
// shown, when there is none.
void UpdateWindow::RegisterWithEngine() {
  UpdaterEngine::OfferWindow window;
  window.downloading = [] { return Instance()->IsDownloading(); };
  window.bringToFront = [] {
    UpdateWindow* w = Instance();
    w->raise();
    w->activateWindow();
  };
  window.offer = [](const UpdateFeed::Offer& offer, const QString& appname) {
    Instance()->Init(offer.version, offer.notesURL, offer.url, offer.length, offer.md5, appname, offer.signature);
  };
  window.tell = PlainMessage;
  UpdaterEngine::SetOfferWindow(std::move(window));
}

void UpdateWindow::SetSurroundings(Surroundings around) { Around() = std::move(around); }

// The main window is its parent when there is one, so that the offer stays in
// front of it (the main window comes to the front on its own shortly after start).
static QWidget* OwnerOrNull() { return Around().owner ? Around().owner() : nullptr; }

// The owner is asked for once, here, so SetSurroundings has to run before the window is created to
// have an effect on its parent.
UpdateWindow::UpdateWindow()
    : QDialog(OwnerOrNull(), Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowTitle(kUpdateWindowTitle());
  setMinimumSize(64, 64);
  resize(600, 400);

  // The Make steps come first: the layout and the connections use the objects they create.
  MakeControls();
  MakeSockets();
  LayOutControls();
  ConnectControls();
  ConnectSockets();
}

void UpdateWindow::MakeControls() {
  mInfo1 = new QLabel(kNewUpdateAvailable(), this);
  QFont bold = mInfo1->font();
  bold.setBold(true);
  mInfo1->setFont(bold);
  mInfo2 = new QLabel(kXIsAvailable(), this);
  QFont small = mInfo2->font();
  // Point sizes must be above zero, hence the lower bound: 10 becomes 8, while 2.5 becomes 1
  // rather than 0.5.
  small.setPointSizeF(std::max(1.0, small.pointSizeF() - 2));
  mInfo2->setFont(small);
  mInfo2->setWordWrap(true);
  // The name and version put in by Init are shown literally, even if they contain markup.
  mInfo2->setTextFormat(Qt::PlainText);
  mInfo1->setTextFormat(Qt::PlainText);
  mReleaseNotesLabel = new QLabel(kReleaseNotesLabel(), this);
  mReleaseNotesLabel->setFont(small);
  mWeb = new NotesBrowser(this);
  mWeb->setOpenLinks(false);
  mWeb->setOpenExternalLinks(false);
  mWeb->setMinimumSize(0, 0);
  mSkipButton = new QPushButton(kSkipThisVersion(), this);
  mLaterButton = new QPushButton(kRemindMeLater(), this);
  mInstallButton = new QPushButton(kInstallUpdate(), this);
  mInstallButton->setDefault(true);
  mBar = new QProgressBar(this);
  mBar->setRange(0, 100);
  mBar->setValue(0);
  mBar->setTextVisible(false);
  mBar->hide();
  mCancelButton = new QPushButton(kCancel(), this);
  mCancelButton->setAutoDefault(false);
  mCancelButton->hide();
  // An auto-default button takes over Return when it has the focus; without that, Return stays
  // with the install button.
  for (QPushButton* b : {mSkipButton, mLaterButton}) b->setAutoDefault(false);
}

void UpdateWindow::LayOutControls() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(20, 14, 20, 20);
  lay->addWidget(mInfo1);
  lay->addWidget(mInfo2);
  lay->addWidget(mReleaseNotesLabel);
  lay->addWidget(mWeb, 1);
  // The bar and Cancel stand in the row of the three buttons and take their
  // place once those are hidden.
  auto* row = new QHBoxLayout;
  row->addWidget(mSkipButton);
  row->addWidget(mBar, 1);
  // While the bar is hidden this spacer takes the spare width and pushes the later and install
  // buttons to the right. Once the bar shows, its stretch of 1 wins over the 0 here and it fills
  // the row.
  row->addStretch(0);
  row->addWidget(mLaterButton);
  row->addWidget(mInstallButton);
  row->addWidget(mCancelButton);
  lay->addLayout(row);

}

void UpdateWindow::MakeSockets() {
  mDownload = new UpdateDownload(this);
  mEnableCancelButtonTimer = new QTimer(this);
  mEnableCancelButtonTimer->setSingleShot(true);
  mEnableCancelButtonTimer->setInterval(2000);
  mNotesSock = new UpdateGetSocket(this);
  mNotesSock->SetBodyLimit(kNotesLimit);
  mNotesSock->SetAllowPlainHttp(true);
  mIdleTimer = new QTimer(this);
  mIdleTimer->setInterval(200);

}

void UpdateWindow::ConnectControls() {
  connect(mInstallButton, &QPushButton::clicked, this, &UpdateWindow::InstallButton_Action);
  connect(mLaterButton, &QPushButton::clicked, this, &UpdateWindow::LaterButton_Action);
  connect(mSkipButton, &QPushButton::clicked, this, &UpdateWindow::SkipButton_Action);
  connect(mCancelButton, &QPushButton::clicked, this, &UpdateWindow::CancelButton_Action);
  connect(mEnableCancelButtonTimer, &QTimer::timeout, this, &UpdateWindow::EnableCancelButtonTimer_Action);
  connect(mIdleTimer, &QTimer::timeout, this, &UpdateWindow::InstallWhenIdle);
}

void UpdateWindow::ConnectSockets() {
  connect(mDownload, &UpdateDownload::Progress, this, &UpdateWindow::sock_ReceiveProgress);
  connect(mDownload, &UpdateDownload::Failed, this, &UpdateWindow::DownloadFailed);
  connect(mDownload, &UpdateDownload::Verified, this, &UpdateWindow::InstallWhenIdle);
  connect(mNotesSock, &UpdateGetSocket::PageReceived, this, &UpdateWindow::NotesReceived);
}

void UpdateWindow::NotesReceived(const QUrl& url, int status, const UpdateHeaders& headers, const QByteArray& body) {
  // A reply can still arrive between closing and deletion.
  if (mClosed) return;
  // Notes that cannot be had (a refused redirect among them) leave the viewer empty.
  if (status >= 300 && status <= 399) {
    mNotesSock->FollowRedirect(url, headers, mNotesRedirects);
    return;
  }
  if (status != 200) return;
  const QByteArray type = HeaderValue(headers, "Content-Type");
  const QString text = DecodeNotes(body, type);
  // Compares only the start, since parameters may follow, as in "text/plain; charset=utf-8". Plain
  // text must not go through setHtml, which would take its angle brackets for tags.
  if (type.toLower().startsWith("text/plain"))
    mWeb->setPlainText(text);
  else
    mWeb->setHtml(text);
}

// Needed besides closeEvent, because a parent that is destroyed deletes the window without closing
// it.
UpdateWindow::~UpdateWindow() { StopAll(); }

void UpdateWindow::Message(const QString& text) { PlainMessage(text); }

void UpdateWindow::StopAll() {
  // Set before anything is stopped, so that a signal sent meanwhile finds the window closed and is
  // ignored. Running this again does no harm: a button calls it, then close() does so through
  // closeEvent, then the destructor.
  mClosed = true;
  mDownloading = false;
  if (mDownload) mDownload->Discard();
  if (mNotesSock) mNotesSock->Close();
  if (mEnableCancelButtonTimer) mEnableCancelButtonTimer->stop();
  if (mIdleTimer) mIdleTimer->stop();
}

bool UpdateWindow::NotesLoading() const { return mNotesSock && mNotesSock->IsBusy(); }

void UpdateWindow::closeEvent(QCloseEvent* e) {
  // Not the dialog's own handling, which would turn the close into Escape.
  StopAll();
  e->accept();
}

// Escape acts as whichever button is on show: later before the download, cancel during it. While
// cancel is still disabled, Escape does nothing.
void UpdateWindow::reject() {
  if (mLaterButton->isVisible())
    LaterButton_Action();
  else if (mCancelButton->isVisible() && mCancelButton->isEnabled())
    CancelButton_Action();
}

// ------------------------------------------------------------------ offering

void UpdateWindow::Init(const QString& version, const QString& notesURL, const QString& url, int32_t length,
                        const QString& md5, const QString& appname, const QString& signature) {
  setWindowTitle(kUpdateWindowTitle());
  mDownload->SetAnnounced(url, length, md5, signature);
  mInfo1->setText(ReplaceFirst(kNewUpdateAvailable(), QStringLiteral("%"), appname));
  QString info = kXIsAvailable();
  // The app name goes in last, so that a "%2" or "%3" within it is not taken for a placeholder.
  info = ReplaceFirst(info, QStringLiteral("%3"), UpdaterEngine::ShortVersion());
  info = ReplaceFirst(info, QStringLiteral("%2"), version);
  info = ReplaceFirst(info, QStringLiteral("%1"), appname);
  mInfo2->setText(info);
  LoadNotes(notesURL);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // On an available area of 1920 x 1040 at the origin the centre is (959, 519), so a 600 x 400
    // window goes to (659, 319).
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  show();
  raise();
  activateWindow();
  // At start the main window is brought to the front a moment later; the
  // offer comes to the front again after it.
  QTimer* front = Around().frontTimer ? Around().frontTimer() : nullptr;
  // The queued connection lets the timer's direct handlers finish first, so the offer is raised
  // after what they raise. With this window as the context object, the connection ends when the
  // window is deleted.
  if (front && front->isActive())
    connect(front, &QTimer::timeout, this, [this] {
      if (mClosed) return;
      raise();
      activateWindow();
    }, Qt::QueuedConnection);
}

void UpdateWindow::LoadNotes(const QString& address) {
  mNotesAddress = address;
  mNotesRedirects = 0;
  mWeb->clear();
  // Drops a request still under way for an earlier offer, so that its notes do not land in this
  // one.
  mNotesSock->Close();
  // Only a web page is shown; any other address (a file, an empty one) shows nothing.
  const QUrl u(address);
  const QString scheme = u.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return;
  UpdaterEngine::SetSocketProxy(*mNotesSock, u);
  // A server that stops answering must not keep the request open for the run.
  mNotesSock->SetIdleLimit(UpdateGetSocket::IdleLimitMs());
  mNotesSock->Get(u);
}

void UpdateWindow::LaterButton_Action() {
  // Clears the stored version, which SkipButton_Action leaves as it is; otherwise the two do the
  // same.
  UpdaterEngine::SetLastUpdateVersion(QString());
  StopAll();
  close();
}

void UpdateWindow::SkipButton_Action() {
  StopAll();
  close();
}

void UpdateWindow::CancelButton_Action() {
  StopAll();
  close();
}

void UpdateWindow::EnableCancelButtonTimer_Action() {
  if (!mClosed) mCancelButton->setEnabled(true);
}

// ------------------------------------------------------------------ downloading

void UpdateWindow::InstallButton_Action() {
  // mDownloading stays set until StopAll, so a second call cannot start the download again.
  if (mClosed || mDownloading) return;
  mDownloading = true;
  mInstallButton->hide();
  mLaterButton->hide();
  mSkipButton->hide();
  mBar->setRange(0, 100);
  mBar->setValue(0);
  mBar->show();
  // Cancel becomes usable when the single-shot timer fires after two seconds. Controls and timer
  // are set up before Start, so even a signal sent from within Start finds them ready.
  mCancelButton->setEnabled(false);
  mCancelButton->show();
  mEnableCancelButtonTimer->start();
  mDownload->Start();
}

void UpdateWindow::ShowWriteFailure(const QString& detail) {
  UpdaterEngine::SetLastUpdateVersion(QString());
  Message(kFailedToWriteUpdater() + DEOL() + QStringLiteral("(") + detail + QStringLiteral(")"));
}

void UpdateWindow::sock_ReceiveProgress(qint64 bytesReceived, qint64 totalBytes) {
  if (mClosed) return;
  if (totalBytes <= 0) {
    // Size not announced: a busy bar.
    mBar->setRange(0, 0);
    return;
  }
  // Rounding down keeps the bar below 100 until everything is in: 1999 of 2000 bytes give 99.95,
  // shown as 99. The clamp covers a server that sends more than it announced.
  const double share = double(bytesReceived) * 100.0 / double(totalBytes);
  // Also brings the bar back from the busy state once a total is known.
  mBar->setRange(0, 100);
  mBar->setValue(int(std::clamp(std::floor(share), 0.0, 100.0)));
}

// Gives one message per failure kind and leaves the window open. Storage and network failures also
// clear the last update version, through ShowWriteFailure and SockError.
void UpdateWindow::DownloadFailed(const UpdateDownload::Failure& failure) {
  if (mClosed) return;
  using F = UpdateDownload::Failure;
  switch (failure.kind) {
    case F::InsecureAddress: Message(kInsecureDownload()); break;
    case F::TooLarge:
      Message(kInstallerTooLarge().arg(mDownload->DownloadLength()).arg(UpdateDownload::kMaxInstallerSize));
      break;
    case F::NotStored: ShowWriteFailure(failure.detail); break;
    case F::Network: SockError(failure.code, failure.detail); break;
    case F::Length: Message(kFailedToDownloadFile()); break;
    case F::Checksum: Message(kFailedToDownloadFile2()); break;
    case F::NoKey: Message(kNoUpdateKey()); break;
    case F::Signature: Message(kBadSignature()); break;
    case F::TooManyRedirects:
      Message(UpdaterEngine::FailureText(QStringLiteral("Too many redirects on download.")));
      break;
    case F::NoLocation: Message(UpdaterEngine::FailureText(QStringLiteral("No new location in redirect."))); break;
  }
}

void UpdateWindow::SockError(int code, const QString& description) {
  if (mClosed) return;
  UpdaterEngine::SetLastUpdateVersion(QString());
  QString detail = SocketErrorDescription(code);
  // Code 103 ends in the fixed text for 103, code 1002 with the description "x" ends in "1002: x",
  // and code 105 shows the bare number.
  if (detail.isEmpty() && code >= 1000 && !description.isEmpty()) detail = QStringLiteral(": ") + description;
  Message(ReplaceFirst(kNetworkError(), QStringLiteral("%"), QString::number(code)) + DEOL() +
          QString::number(code) + detail);
}

// Runs first on the Verified signal and then, if a job is in the way, on each tick of mIdleTimer,
// every 200 ms, until no job is running.
void UpdateWindow::InstallWhenIdle() {
  if (mClosed || !mDownload->IsVerified()) return;
  // Quitting while images are loaded or sorted would abandon the job halfway.
  if (UpdaterEngine::BackgroundJobRunning()) {
    // Only the first refusal sets the text and starts the timer; later ticks find it active and
    // just return.
    if (!mIdleTimer->isActive()) {
      mInfo2->setText(kWaitingForJob());
      mIdleTimer->start();
    }
    return;
  }
  // Stopped before launching: a failure there shows a message box, and a tick arriving while that
  // is open would launch a second time.
  mIdleTimer->stop();
  WriteAndLaunch();
}

void UpdateWindow::WriteAndLaunch() {
  const Result<QString> path = mDownload->Finish();
  if (!path) {
    ShowWriteFailure(path.error());
    return;
  }
  // On 0 the program is already quitting, so only a failure is left to report.
  const int code = InstallerLaunch::HandOver(*path);
  if (code != 0) Message(ReplaceFirst(kFailedToLaunchUpdater(), QStringLiteral("%"), QString::number(code)));
}
