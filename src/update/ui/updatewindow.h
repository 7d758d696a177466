#pragma once
// The update window: offers a newer version with its release notes and, when
// the user agrees, has the installer downloaded and checked (updatedownload.h),
// waits for a running job, and has the installer handed over
// (installerlaunch.h); it shows how far that got and what failed. Not modal;
// at most one exists (Instance()). Closing it by any means stops the download
// and removes what had arrived, and nothing that arrives afterwards is acted on.
// It also shows what a check of the update engine has to tell. What it needs
// of the program around it (the window it stays in front of, the start's
// timer) it is given (SetSurroundings); it knows no window of the program.

#include "base/localize.h"
#include "update/updatedownload.h"

#include <QDialog>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class UpdateGetSocket;

// The release-notes viewer: shows a page fetched from the web as text, runs no
// scripts, loads nothing further (no images, no local files) and follows no links.
class NotesBrowser : public QTextBrowser {
  Q_OBJECT
public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int type, const QUrl& name) override;
};

class UpdateWindow : public QDialog {
  Q_OBJECT
public:
  static FENNICK_TEXT("UpdateWindow", kUpdateWindowTitle, "Software Update")
  static FENNICK_TEXT("UpdateWindow", kNewUpdateAvailable, "A new version of % is available!")
  static FENNICK_TEXT("UpdateWindow", kXIsAvailable,
                      "%1 %2 is now available\u2014you have %3. Would you like to download it now?")
  static FENNICK_TEXT("UpdateWindow", kReleaseNotesLabel, "Release notes:")
  static FENNICK_TEXT("UpdateWindow", kInstallUpdate, "Install Update")
  static FENNICK_TEXT("UpdateWindow", kRemindMeLater, "Remind Me Later")
  static FENNICK_TEXT("UpdateWindow", kSkipThisVersion, "Skip This Version")
  static FENNICK_TEXT("UpdateWindow", kCancel, "Cancel")
  static FENNICK_TEXT("UpdateWindow", kNetworkError, "Download failed with a network error: %")
  static FENNICK_TEXT("UpdateWindow", kFailedToDownloadFile,
                      "Failed to download file. We got less bytes than we should.")
  static FENNICK_TEXT("UpdateWindow", kFailedToDownloadFile2,
                      "Failed to download file. The file does not match the checksum.")
  static FENNICK_TEXT("UpdateWindow", kFailedToWriteUpdater,
                      "Failed to write the updater to disc. No update was installed. ")
  static FENNICK_TEXT("UpdateWindow", kFailedToLaunchUpdater, "Failed to launch the updater. Error %")
  static FENNICK_TEXT("UpdateWindow", kBadSignature,
                      "The downloaded file does not carry a valid signature of the maker. "
                      "It was not installed.")
  static FENNICK_TEXT("UpdateWindow", kNoUpdateKey,
                      "This copy of the program has no key to verify updates with, so the update "
                      "cannot be installed. Please download it from the maker's website.")
  static FENNICK_TEXT("UpdateWindow", kInsecureDownload,
                      "The installer's address is not a secure (https) address. Nothing was downloaded.")
  static FENNICK_TEXT("UpdateWindow", kWaitingForJob,
                      "The update will be installed as soon as the running job has finished.")
  static FENNICK_TEXT("UpdateWindow", kInstallerTooLarge,
                      "The announced installer is too large (%1 bytes; at most %2 bytes are accepted). "
                      "Nothing was downloaded.")

  // The open update window, or a new hidden one.
  static UpdateWindow* Instance();
  // The open update window, or null.
  static UpdateWindow* Current();
  // Makes the update window the one the update engine offers newer versions
  // in, and has what a check finds shown in plain message boxes.
  static void RegisterWithEngine();

  // What the window takes from the program around it.
  struct Surroundings {
    // The window an offer stays in front of; null when there is none.
    std::function<QWidget*()> owner;
    // A timer that brings the main window to the front a moment after the
    // start; while it runs, an offer comes to the front again after it. Null
    // when there is none.
    std::function<QTimer*()> frontTimer;
  };
  // Given once by the program, before any offer; empty callbacks stand for none.
  static void SetSurroundings(Surroundings around);

  ~UpdateWindow() override;

  // Fills the window for a version and shows it, not modal. signature is the
  // feed's base64 Ed25519 signature of the installer.
  virtual void Init(const QString& version, const QString& notesURL, const QString& url, int32_t length,
                    const QString& md5, const QString& appname, const QString& signature = QString());

  // The buttons.
  virtual void InstallButton_Action();
  virtual void LaterButton_Action();
  virtual void SkipButton_Action();
  virtual void CancelButton_Action();
  virtual void EnableCancelButtonTimer_Action();

  // Install was pressed and the window has not closed.
  bool IsDownloading() const { return mDownloading; }
  // The address the release-notes viewer was last given.
  QString NotesAddress() const { return mNotesAddress; }
  // True while the release notes are being fetched.
  bool NotesLoading() const;
  // The socket that fetches the release notes.
  UpdateGetSocket* NotesSocket() const { return mNotesSock; }
  // The download of the offered installer.
  UpdateDownload* Download() const { return mDownload; }

  // The controls.
  QLabel* Info1() const { return mInfo1; }
  QLabel* Info2() const { return mInfo2; }
  QLabel* ReleaseNotesLabel() const { return mReleaseNotesLabel; }
  NotesBrowser* web() const { return mWeb; }
  QPushButton* SkipButton() const { return mSkipButton; }
  QPushButton* LaterButton() const { return mLaterButton; }
  QPushButton* InstallButton() const { return mInstallButton; }
  QProgressBar* bar() const { return mBar; }
  QPushButton* CancelButton() const { return mCancelButton; }
  // Enables Cancel two seconds after the download started.
  QTimer* EnableCancelButtonTimer() const { return mEnableCancelButtonTimer; }

protected:
  UpdateWindow();
  void closeEvent(QCloseEvent* e) override;
  // Escape: Remind Me Later while offering, Cancel once it can be pressed.
  void reject() override;

private:
  // The steps of building the window: its controls, the download and the
  // notes socket with their timers, the layout, and what each control, the
  // download and the socket call.
  void MakeControls();
  void MakeSockets();
  void LayOutControls();
  void ConnectControls();
  void ConnectSockets();
  // The release notes' reply: shown, or followed when it is a redirect.
  void NotesReceived(const QUrl& url, int status, const QList<QPair<QByteArray, QByteArray>>& headers,
                     const QByteArray& body);
  void sock_ReceiveProgress(qint64 bytesReceived, qint64 totalBytes);
  // What a failed download shows (and forgets of the offered version).
  void DownloadFailed(const UpdateDownload::Failure& failure);
  void SockError(int code, const QString& description = QString());
  // The download could not be stored: forgets the offered version and says
  // so with detail.
  void ShowWriteFailure(const QString& detail);
  // Names, hands over and quits once no background job runs.
  void InstallWhenIdle();
  void WriteAndLaunch();
  void LoadNotes(const QString& address);
  void StopAll();
  void Message(const QString& text);

  QLabel* mInfo1 = nullptr;
  QLabel* mInfo2 = nullptr;
  QLabel* mReleaseNotesLabel = nullptr;
  NotesBrowser* mWeb = nullptr;
  QPushButton* mSkipButton = nullptr;
  QPushButton* mLaterButton = nullptr;
  QPushButton* mInstallButton = nullptr;
  QProgressBar* mBar = nullptr;
  QPushButton* mCancelButton = nullptr;
  QTimer* mEnableCancelButtonTimer = nullptr;
  bool mClosed = false;
  bool mDownloading = false;
  UpdateDownload* mDownload = nullptr;
  QString mNotesAddress;
  UpdateGetSocket* mNotesSock = nullptr;
  int mNotesRedirects = 0;
  QTimer* mIdleTimer = nullptr;
};
