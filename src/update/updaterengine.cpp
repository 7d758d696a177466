/*
 * Looks for a newer program version and passes it to the registered window. Init or
 * CheckForUpdates leads to SearchUpdate, which tests the host; HostLookedUp then starts the GET,
 * and the feed socket answers through GotXML, FeedFailed or FeedUnreachable. mChecking admits one
 * check at a time and mOnRequest decides whether quiet outcomes are told; EndCheck clears both, so
 * it has to run on each way out. The feed address must be set before a check, by Init or
 * SetFeedUrl.
 */
#include "update/updaterengine.h"

#include "base/appservices.h"
#include "base/globals.h"
#include "update/updatehttpsocket.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostInfo>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QSettings>

namespace {
// Replaces the built-in version while it is not empty; setting an empty text goes back to
// FENNICK_VERSION.
QString gShortVersionOverride;

// One set of callbacks serves all engines. As a local static it is built on first use, so it can
// be registered at any point of the start.
UpdaterEngine::OfferWindow& Offers() {
  static UpdaterEngine::OfferWindow window;
  return window;
}

// These are the names in the settings file. Renaming one makes the stored value read as missing,
// which falls back to the defaults of the readers below.
const QString kKeyLastVersion = QStringLiteral("LastUpdateVersion");
const QString kKeySecondLaunch = QStringLiteral("SecondLaunchFlag");
const QString kKeyAutoCheck = QStringLiteral("automaticallyChecksForUpdates");

// The two names and the format determine where the file lies, so changing one of them leaves the
// saved values behind.
QSettings Store() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tessmark"),
                   QStringLiteral("Fennick"));
}
}  // namespace

void UpdaterEngine::SetOfferWindow(OfferWindow window) { Offers() = std::move(window); }

UpdaterEngine::UpdaterEngine(QObject* parent) : QObject(parent) {}

UpdaterEngine::~UpdaterEngine() {
  // mLookupId is -1 whenever no lookup is pending.
  if (mLookupId >= 0) QHostInfo::abortHostLookup(mLookupId);
}

// ------------------------------------------------------------------ per-application values

QString UpdaterEngine::PrefStoreFile() { return Store().fileName(); }

// A missing key also reads as empty. An unquoted "a, b" in the INI file is read by QSettings as a
// list, not a text, and so gives an empty value too.
QString UpdaterEngine::LoadPrefValue(const QString& key) {
  const QVariant v = Store().value(key);
  // Only a text counts; a value of another kind reads as empty.
  return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

void UpdaterEngine::SavePrefValue(const QString& key, const QString& value) {
  QSettings s = Store();
  s.setValue(key, value);
  s.sync();
}

QString UpdaterEngine::LastUpdateVersion() { return LoadPrefValue(kKeyLastVersion); }
void UpdaterEngine::SetLastUpdateVersion(const QString& v) { SavePrefValue(kKeyLastVersion, v); }

// Only "true" switches this on, so a missing value means that the program has not been started
// before.
bool UpdaterEngine::SecondLaunchFlag() {
  return LoadPrefValue(kKeySecondLaunch).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}
void UpdaterEngine::SetSecondLaunchFlag(bool on) {
  SavePrefValue(kKeySecondLaunch, on ? QStringLiteral("true") : QStringLiteral("false"));
}

// The default is the other way round from SecondLaunchFlag: only "false" switches checks off, and
// a missing or unknown value leaves them on.
bool UpdaterEngine::automaticallyCheckForUpdates() {
  return LoadPrefValue(kKeyAutoCheck).compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}
void UpdaterEngine::SetAutomaticallyCheckForUpdates(bool on) {
  SavePrefValue(kKeyAutoCheck, on ? QStringLiteral("true") : QStringLiteral("false"));
}

// ------------------------------------------------------------------ shared helpers

QString UpdaterEngine::ShortVersion() {
  return gShortVersionOverride.isEmpty() ? QStringLiteral(FENNICK_VERSION) : gShortVersionOverride;
}
void UpdaterEngine::SetShortVersionForTesting(const QString& v) { gShortVersionOverride = v; }

// The first HTTP entry in the system's list is used, and entries of other types are passed over.
// Without one, the socket keeps the proxy it had.
void UpdaterEngine::SetSocketProxy(UpdateGetSocket& socket, const QUrl& url) {
  // A server on this machine is never reached through a proxy.
  if (UpdateGetSocket::IsLoopback(url)) {
    socket.SetProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    return;
  }
  const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
  for (const QNetworkProxy& p : proxies) {
    if (p.type() != QNetworkProxy::HttpProxy) continue;
    // Starting from the socket's own proxy keeps what the system leaves open: an empty host name
    // or a port of 0 does not overwrite the value already there.
    QNetworkProxy use = socket.Proxy();
    use.setType(QNetworkProxy::HttpProxy);
    if (!p.hostName().isEmpty()) use.setHostName(p.hostName());
    if (p.port() > 0) use.setPort(p.port());
    socket.SetProxy(use);
    return;
  }
}

QString UpdaterEngine::FailureText(const QString& detail) { return kFailedToFindUpdate() + DEOL() + detail; }

void UpdaterEngine::Tell(const QString& text) {
  const OfferWindow& window = Offers();
  // Without a registered callback the text still reaches the log.
  if (window.tell)
    window.tell(text);
  else
    Log(QStringLiteral("Updater: ") + text);
}

// For "x//host:80/a" start is 1, from is 3 and slash is 10, so the 7 characters "host:80" are
// returned. Without a later slash the rest of the text is taken.
QString UpdaterEngine::findDomainName(const QString& url) {
  const qsizetype start = url.indexOf(QLatin1String("//"));
  if (start < 0) return {};
  const qsizetype from = start + 2;
  const qsizetype slash = url.indexOf(QLatin1Char('/'), from);
  return slash < 0 ? url.mid(from) : url.mid(from, slash - from);
}

bool UpdaterEngine::BackgroundJobRunning() { return TheApp::JobRunning(); }

// ------------------------------------------------------------------ checks

void UpdaterEngine::SetFeedUrl(const QString& url) {
  URL = url;
  domainName = findDomainName(url);
}

void UpdaterEngine::Init(const QString& url, const QString& name) {
  // Must come before SearchUpdate below, which reads URL.
  SetFeedUrl(url);
  mAppname = name;
  if (mAppname.isEmpty()) {
    mAppname = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Each part is removed once, wherever it first occurs: "Tool.debug.exe" becomes "Tool.debug"
    // and then "Tool".
    for (const char* part : {".exe", ".app", ".debug"}) {
      const qsizetype at = mAppname.indexOf(QLatin1String(part));
      if (at >= 0) mAppname.remove(at, qsizetype(qstrlen(part)));
    }
  }
  // There is no update framework here: every check is the program's own.
  if (SecondLaunchFlag() && automaticallyCheckForUpdates()) SearchUpdate();
  // Set only after the test above, so the very first start finds no flag and makes no check. Set
  // earlier, it would make the first start count as the second.
  SetSecondLaunchFlag(true);
}

// The flag has to be set before SearchUpdate, because with an empty host the check fails and ends
// before that call returns.
void UpdaterEngine::CheckForUpdates() {
  // A check under way reports to the asker when it ends.
  mOnRequest = true;
  if (mChecking) return;
  SearchUpdate();
}

void UpdaterEngine::SearchUpdate() {
  if (mChecking) return;
  mChecking = true;
  // The host is taken from QUrl and not from domainName, which may still hold a port that a lookup
  // cannot use.
  const QString host = QUrl(URL).host();
  if (host.isEmpty()) {
    HostLookedUp(false);
    return;
  }
  // The lookup runs beside the event loop, so the start never waits for it.
  mLookupId = QHostInfo::lookupHost(host, this, [this](const QHostInfo& info) {
    // The lookup is over, so the destructor must not abort it any more.
    mLookupId = -1;
    HostLookedUp(info.error() == QHostInfo::NoError && !info.addresses().isEmpty());
  });
}

void UpdaterEngine::HostLookedUp(bool found) {
  if (!found) {
    if (mOnRequest) Tell(FailureText(kNoInternetConnection()));
    EndCheck();
    return;
  }
  // A new socket for each check starts its redirect count at 0 and drops the previous socket with
  // its connections. The addresses found by the lookup are not passed on; the lookup only tells
  // whether the host can be found.
  mUpdateSocket = std::make_unique<UpdateHTTPSocket>();
  ConnectFeedSocket(*mUpdateSocket);
  SetSocketProxy(*mUpdateSocket, QUrl(URL));
  if (!mUpdateSocket->Get(QUrl(URL))) {
    // The feed address is not a secure one: nothing is read from it.
    if (mOnRequest) Tell(FailureText(kInsecureAddress()));
    EndCheck();
  }
}

// Refused redirects and oversized feeds are told after any check, while silence and transport
// failures are told only on request. WriteFailed needs no connection, since this socket has no
// body file.
void UpdaterEngine::ConnectFeedSocket(UpdateHTTPSocket& socket) {
  connect(&socket, &UpdateHTTPSocket::FeedReceived, this, &UpdaterEngine::GotXML);
  connect(&socket, &UpdateHTTPSocket::FeedRedirectRefused, this, [this](UpdateGetSocket::RedirectStep step) {
    FeedFailed(step == UpdateGetSocket::RedirectStep::TooMany ? QStringLiteral("Too many redirects.")
                                                               : kInsecureAddress());
  });
  connect(&socket, &UpdateGetSocket::IdleTimeout, this, [this] { FeedUnreachable(kNoAnswer()); });
  connect(&socket, &UpdateGetSocket::BodyTooLong, this, [this] { FeedFailed(kFeedTooLarge()); });
  connect(&socket, &UpdateGetSocket::Error, this,
          [this](int, const QString& description) { FeedUnreachable(description); });
}

void UpdaterEngine::EndCheck() {
  mChecking = false;
  mOnRequest = false;
}

void UpdaterEngine::FeedFailed(const QString& detail) {
  // Ending the check before the message lets a new one start while the text is still showing.
  EndCheck();
  Tell(FailureText(detail));
}

void UpdaterEngine::FeedUnreachable(const QString& detail) {
  // Copied first, because EndCheck clears mOnRequest.
  const bool report = mOnRequest;
  EndCheck();
  if (report) Tell(FailureText(detail));
}

// The outer result fails only when the text cannot be parsed. A feed without a newer version is a
// success holding an empty optional, so callers must test both layers.
Result<std::optional<UpdateFeed::Offer>> UpdaterEngine::ReadFeed(const QByteArray& content) {
  const std::unique_ptr<UpdateFeed::Node> doc = UpdateFeed::Parse(content);
  if (!doc) return Failing(kFailedToFindUpdate());
  return UpdateFeed::Walk(doc.get(), ShortVersion(), kLanguage());
}

void UpdaterEngine::GotXML(const QByteArray& content) {
  const bool report = mOnRequest;
  EndCheck();
  // Text that is no feed is told also after a check at start.
  const Result<std::optional<UpdateFeed::Offer>> found = ReadFeed(content);
  if (!found) {
    Tell(found.error());
    return;
  }
  const std::optional<UpdateFeed::Offer>& offer = *found;
  if (!offer) {
    // Both values go into one arg call, so a "%2" inside the program name is not taken for a
    // placeholder.
    if (report) Tell(kNoNewerVersion().arg(mAppname, ShortVersion()));
    return;
  }
  const OfferWindow& window = Offers();
  // A download under way is not interrupted by a later offer.
  if (window.downloading && window.downloading()) {
    if (window.bringToFront) window.bringToFront();
    return;
  }
  // Stored only when the offer goes ahead; a version found during a download is not recorded.
  SetLastUpdateVersion(offer->version);
  if (window.offer) window.offer(*offer, mAppname);
}
