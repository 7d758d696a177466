#pragma once
// The software updater's engine: decides at start whether to look for a newer
// version, keeps the updater's three values in the per-application settings,
// requests the update feed and hands a newer version to whoever offers it:
// the update window registers itself for that (SetOfferWindow), the engine
// knows no window and shows nothing itself: what a check has to tell the user
// goes to the registered window as text.
//
// There is no system update framework on this platform, so every check is the
// program's own: at start from the second start on while automatic checks are
// on, and on request from the check-for-updates dialog. The host test and the
// feed request are asynchronous and never hold up the start.

#include "base/localize.h"
#include "base/result.h"
#include "update/updatefeed.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class UpdateGetSocket;
class UpdateHTTPSocket;

class UpdaterEngine : public QObject {
  Q_OBJECT
public:
  static FENNICK_TEXT("UpdaterEngine", kFailedToFindUpdate,
                      "An error occurred in retrieving update information. Please try again later.")
  // The language code a release-notes link's "xml:lang" must have to be chosen.
  static FENNICK_TEXT("UpdaterEngine", kLanguage, "?")
  // Texts of a check on request, which reports what it found.
  static FENNICK_TEXT("UpdaterEngine", kNoInternetConnection, "The update server cannot be reached.")
  static FENNICK_TEXT("UpdaterEngine", kNoNewerVersion, "You have the newest version of %1 (%2).")
  static FENNICK_TEXT("UpdaterEngine", kFeedTooLarge, "The update information is too large.")
  static FENNICK_TEXT("UpdaterEngine", kNoAnswer, "The update server did not answer in time.")
  static FENNICK_TEXT("UpdaterEngine", kInsecureAddress,
                      "The update address is not a secure (https) address, so nothing was read from it.")

  // What the engine needs of the window that offers a newer version and
  // tells what a check found.
  struct OfferWindow {
    // True while a download is under way: a later offer does not interrupt it.
    std::function<bool()> downloading;
    // Brings the window with the download under way to the front.
    std::function<void()> bringToFront;
    // Offers the version (fills the window and shows it, not modal).
    std::function<void(const UpdateFeed::Offer& offer, const QString& appname)> offer;
    // Tells the user what a check found, when it has something to say: a
    // plain message with an OK button.
    std::function<void(const QString& text)> tell;
  };
  // Registers the window for every engine; empty callbacks offer and tell nothing.
  static void SetOfferWindow(OfferWindow window);

  explicit UpdaterEngine(QObject* parent = nullptr);
  ~UpdaterEngine() override;

  // Starts the engine: keeps the feed address and the program name (an empty
  // name takes the executable's), checks when it is due, then marks the start.
  virtual void Init(const QString& url, const QString& appname);
  // A check on request: the feed is read now, and the result is reported also
  // when there is no newer version or the server cannot be reached.
  virtual void CheckForUpdates();
  // The own feed request: the host test, then an asynchronous GET.
  virtual void SearchUpdate();

  // Parses and walks a feed text; offers the first newer version.
  void GotXML(const QByteArray& content);
  // What a feed text holds for the running version: the first newer version,
  // none, or (when the text is no feed) the failure text to show.
  static Result<std::optional<UpdateFeed::Offer>> ReadFeed(const QByteArray& content);
  // The feed could not be read (redirect refused, body too large): the text
  // follows the general failure message.
  void FeedFailed(const QString& detail);
  // The feed request failed in transport or the server stopped answering:
  // silent at start, reported on request.
  void FeedUnreachable(const QString& detail);

  // True while a check started here has not come to an end.
  bool IsChecking() const { return mChecking; }

  // --- the shared part of the updater
  // The per-application values, read and written through at once.
  static QString LastUpdateVersion();
  static void SetLastUpdateVersion(const QString& v);
  static bool SecondLaunchFlag();
  static void SetSecondLaunchFlag(bool on);
  static bool automaticallyCheckForUpdates();
  static void SetAutomaticallyCheckForUpdates(bool on);
  static QString LoadPrefValue(const QString& key);
  static void SavePrefValue(const QString& key, const QString& value);
  // The file that holds them.
  static QString PrefStoreFile();

  // Gives socket the system's HTTP proxy for url (before the GET), when one is
  // switched on and url is not on this machine.
  static void SetSocketProxy(UpdateGetSocket& socket, const QUrl& url);
  // The text of a failure to find an update: kFailedToFindUpdate, two line
  // ends, detail.
  static QString FailureText(const QString& detail);
  // The host part of an address: between the first "//" and the next "/";
  // empty without "//". A port or user information stays in it.
  static QString findDomainName(const QString& url);

  // The running program's short version text (tests may set another).
  static QString ShortVersion();
  static void SetShortVersionForTesting(const QString& v);

  // True while a background job (loading or sorting) runs: installing waits.
  static bool BackgroundJobRunning();

  // The feed address and its host, as Init (or SetFeedUrl) was given them.
  const QString& FeedUrl() const { return URL; }
  const QString& DomainName() const { return domainName; }
  // Points the next check at another feed (a running program's own test server).
  void SetFeedUrl(const QString& url);
  // The program's name as offers and reports show it.
  QString appname() const { return mAppname; }
  // The socket of the latest own feed request; null before the first.
  UpdateHTTPSocket* updatesocket() const { return mUpdateSocket.get(); }

private:
  // After the host test: the GET, or the end of the check.
  void HostLookedUp(bool found);
  // What the feed socket reports comes here.
  void ConnectFeedSocket(UpdateHTTPSocket& socket);
  void EndCheck();
  // Hands text to the registered window to show.
  static void Tell(const QString& text);

  QString URL;
  QString domainName;
  QString mAppname;
  std::unique_ptr<UpdateHTTPSocket> mUpdateSocket;
  bool mChecking = false;
  bool mOnRequest = false;  // the running check was asked for; it reports its result
  int mLookupId = -1;
};
