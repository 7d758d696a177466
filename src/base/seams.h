#pragma once
// Small seams for everything a test must not block on or cannot control:
// message boxes and modal questions, the fatal stop, the system debug log,
// opening a file with the system's handler, the clock and randomness. Production installs the real ones at start;
// tests install recording stand-ins (tests/support).

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

class QDialog;
class QPrinter;
class QWidget;

namespace Seams {

// Message-box type codes (buttons + icon + default button in one number).
enum MsgBoxType : int {
  kOkOnly = 0,
  kOkCancel = 1,
  kAbortRetryIgnore = 2,
  kYesNoCancel = 3,
  kYesNo = 4,
  kRetryCancel = 5,
  kStopIcon = 16,
  kQuestionIcon = 32,
  kCautionIcon = 48,
  kNoteIcon = 64,
  kDefaultSecond = 256,
  kDefaultThird = 512,
};

// Button codes returned by Ui::messageBox.
enum MsgBoxButton : int {
  kBtnOk = 1,
  kBtnCancel = 2,
  kBtnAbort = 3,
  kBtnRetry = 4,
  kBtnIgnore = 5,
  kBtnYes = 6,
  kBtnNo = 7,
};

class Ui {
public:
  virtual ~Ui() = default;
  // Modal error box: caution icon, one OK button, title "Error".
  virtual void errorBox(const QString& msg) = 0;
  // Modal message box with a type code (MsgBoxType); returns a MsgBoxButton.
  virtual int messageBox(const QString& msg, int type, const QString& title) = 0;
  // Shows a dialog modally; returns its result code (QDialog::Accepted/Rejected).
  virtual int execDialog(QDialog* dlg) = 0;
  // Folder chooser; empty when cancelled. A prompt is shown above the folders.
  virtual QString chooseFolder(QWidget* parent, const QString& title, const QString& startDir,
                               const QString& acceptLabel, const QString& prompt = QString()) = 0;
  // Folder chooser with a prompt and a folder name suggested inside startDir;
  // empty when cancelled. The plain folder chooser unless a seam does more.
  virtual QString chooseFolderWith(QWidget* parent, const QString& title, const QString& prompt,
                                   const QString& startDir, const QString& suggestedName,
                                   const QString& acceptLabel) {
    (void)suggestedName;
    return chooseFolder(parent, title, startDir, acceptLabel, prompt);
  }
  // Save chooser with a prompt shown above the folders (none when empty);
  // empty when cancelled.
  virtual QString chooseSaveFile(QWidget* parent, const QString& title, const QString& prompt,
                                 const QString& startDir, const QString& suggestedName, const QString& filter,
                                 const QString& acceptLabel) = 0;
  // Open chooser; empty when cancelled.
  virtual QString chooseOpenFile(QWidget* parent, const QString& title, const QString& startDir,
                                 const QString& filter) = 0;
  // Open chooser of any file, with a prompt, a suggested file in startDir and
  // the accept button's caption; empty when cancelled. The plain open chooser
  // unless a seam does more.
  virtual QString chooseOpenFileWith(QWidget* parent, const QString& title, const QString& prompt,
                                     const QString& startDir, const QString& suggestedName,
                                     const QString& acceptLabel) {
    (void)prompt;
    (void)suggestedName;
    (void)acceptLabel;
    return chooseOpenFile(parent, title, startDir, QString());
  }
  // Modal question with two buttons of their own captions (caution icon);
  // true when the accept button was pressed. Escape and closing the box
  // answer with the cancel button. Through messageBox unless a seam does more.
  virtual bool askChoice(const QString& msg, const QString& title, const QString& acceptCaption,
                         const QString& cancelCaption, bool cancelIsDefault) {
    (void)acceptCaption;
    (void)cancelCaption;
    return messageBox(msg, kOkCancel | kCautionIcon | (cancelIsDefault ? kDefaultSecond : 0), title) == kBtnOk;
  }
  // A message with a long list of details (one item a line) that the box
  // shows in a scrolling area under it: the error box when error, else a
  // note. Through the error or message box, details appended, unless a seam
  // does more.
  virtual void detailsBox(const QString& msg, const QString& details, bool error) {
    const QString all = details.isEmpty() ? msg : msg + QStringLiteral("\n\n") + details;
    if (error)
      errorBox(all);
    else
      messageBox(all, kOkOnly | kNoteIcon, QString());
  }
  // A question under a message with a long list of details (as detailsBox),
  // with two buttons of their own captions (as askChoice); true when the
  // accept button was pressed. Through askChoice, details appended, unless a
  // seam does more.
  virtual bool askDetails(const QString& msg, const QString& details, const QString& acceptCaption,
                          const QString& cancelCaption, bool cancelIsDefault) {
    const QString all = details.isEmpty() ? msg : msg + QStringLiteral("\n\n") + details;
    return askChoice(all, QString(), acceptCaption, cancelCaption, cancelIsDefault);
  }
  virtual void beep() = 0;
  // The system print dialog for printer (no parent window); false when
  // cancelled. A stand-in that does not answer it cancels.
  virtual bool choosePrinter(QPrinter* printer) {
    (void)printer;
    return false;
  }
};

class Fatal {
public:
  virtual ~Fatal() = default;
  // Shows msg (plain box when plainBox, else the error box) and ends the
  // program with a non-zero status. A stand-in may return; FatalQuit then
  // throws FatalStopped so that the failing step goes no further.
  virtual void stop(const QString& msg, bool plainBox) = 0;
};

struct FatalStopped {
  QString message;
};

class SysLog {
public:
  virtual ~SysLog() = default;
  virtual void write(const QString& line) = 0;
};

// Opening a file with the system's handler for its kind (the desktop's
// default application), which comes to the front.
class Launcher {
public:
  virtual ~Launcher() = default;
  // 0 when a handler took the file; otherwise a non-zero error code.
  virtual int openFile(const QString& path) = 0;
};

class Clock {
public:
  virtual ~Clock() = default;
  virtual QDateTime now() = 0;
};

class Random {
public:
  virtual ~Random() = default;
  // n bytes from the system's random source.
  virtual QByteArray bytes(int n) = 0;
};

Ui& ui();
Fatal& fatal();
SysLog& sysLog();
Launcher& launcher();
Clock& clock();
Random& random();

// Install a replacement; nullptr restores the production one (for the user
// interface: the one the program installed with setDefaultUi, else boxes on
// stderr and questions answered with their cancel). The caller keeps ownership.
void setUi(Ui* ui);
void setDefaultUi(Ui* ui);
void setFatal(Fatal* f);
void setSysLog(SysLog* l);
void setLauncher(Launcher* l);
void setClock(Clock* c);
void setRandom(Random* r);

// The fatal stop: shows msg through the Fatal seam and never returns.
[[noreturn]] void FatalQuit(const QString& msg, bool plainBox = true);

}  // namespace Seams
