#pragma once
// Stand-ins for the seams that record what the program showed and answer
// what a person would have answered.

#include "base/seams.h"
#include "support/shell_printers.h"

#include <QDateTime>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

struct ShownBox {
  QString text;
  int type = 0;
  QString title;
  bool error = false;  // shown through errorBox
  QString details;     // the scrolling list of a details box
};

class RecordingUi : public Seams::Ui {
public:
  std::vector<ShownBox> boxes;
  // Called as each box is shown (error or message box), before it is answered.
  std::function<void()> onBox;
  // Answers for messageBox, taken front first; kBtnOk when empty.
  std::deque<int> answers;
  // Called for each modal dialog; default rejects it.
  std::function<int(QDialog*)> dialogHandler;
  std::deque<QString> folderAnswers, saveAnswers, openAnswers;
  // Title, start folder, suggested name, accept label and prompt of the last save dialog.
  QStringList lastSaveDialog;
  QStringList folderPrompts;  // the prompt of each folder chooser, in order
  // Answers for choosePrinter, front first: a PDF file to print into, or an
  // empty text for a cancelled dialog (also when none is left).
  std::deque<QString> printAnswers;
  int printDialogs = 0;
  int beeps = 0;

  void errorBox(const QString& msg) override;
  int messageBox(const QString& msg, int type, const QString& title) override;
  int execDialog(QDialog* dlg) override;
  QString chooseFolder(QWidget*, const QString&, const QString&, const QString&, const QString& prompt) override;
  // What each folder chooser with a suggested name was asked to show;
  // answered from folderAnswers (its prompt also goes to folderPrompts).
  struct FolderRequest {
    QString title, prompt, startDir, suggestedName, acceptLabel;
  };
  std::vector<FolderRequest> folderRequests;
  QString chooseFolderWith(QWidget* parent, const QString& title, const QString& prompt, const QString& startDir,
                           const QString& suggestedName, const QString& acceptLabel) override {
    folderRequests.push_back({title, prompt, startDir, suggestedName, acceptLabel});
    return chooseFolder(parent, title, startDir, acceptLabel, prompt);
  }
  QString chooseSaveFile(QWidget*, const QString& title, const QString& prompt, const QString& startDir,
                         const QString& suggestedName, const QString& filter, const QString& acceptLabel) override;
  QString chooseOpenFile(QWidget*, const QString&, const QString&, const QString&) override;
  // What each open chooser with a prompt was asked to show; answered from openAnswers.
  struct OpenRequest {
    QString title, prompt, startDir, suggestedName, acceptLabel;
  };
  std::vector<OpenRequest> openRequests;
  QString chooseOpenFileWith(QWidget* parent, const QString& title, const QString& prompt,
                             const QString& startDir, const QString& suggestedName,
                             const QString& acceptLabel) override {
    openRequests.push_back({title, prompt, startDir, suggestedName, acceptLabel});
    return chooseOpenFile(parent, title, startDir, QString());
  }
  // A question with buttons of its own: recorded as a box (type kOkCancel,
  // its captions in choiceButtons) and answered from answers like messageBox
  // (kBtnOk presses the accept button); unanswered, the default button.
  std::vector<QStringList> choiceButtons;  // accept caption, cancel caption, default caption
  // Answers such a question by its text before answers is looked at:
  // kBtnOk or kBtnCancel; 0 leaves it to answers.
  std::function<int(const QString& msg)> choiceHandler;
  bool askChoice(const QString& msg, const QString& title, const QString& acceptCaption,
                 const QString& cancelCaption, bool cancelIsDefault) override {
    boxes.push_back({msg, Seams::kOkCancel | Seams::kCautionIcon, title, false});
    choiceButtons.push_back({acceptCaption, cancelCaption, cancelIsDefault ? cancelCaption : acceptCaption});
    if (choiceHandler) {
      if (const int a = choiceHandler(msg)) return a == Seams::kBtnOk;
    }
    if (answers.empty()) return !cancelIsDefault;
    const int a = answers.front();
    answers.pop_front();
    return a == Seams::kBtnOk;
  }
  // Recorded as an error or note box with its details apart.
  void detailsBox(const QString& msg, const QString& details, bool error) override {
    if (onBox) onBox();
    boxes.push_back({msg, error ? int(Seams::kCautionIcon) : int(Seams::kOkOnly | Seams::kNoteIcon),
                     error ? QStringLiteral("Error") : QString(), error, details});
  }
  // Recorded as a question (as askChoice) with its details apart, and
  // answered as askChoice is.
  bool askDetails(const QString& msg, const QString& details, const QString& acceptCaption,
                  const QString& cancelCaption, bool cancelIsDefault) override {
    const bool accepted = askChoice(msg, QString(), acceptCaption, cancelCaption, cancelIsDefault);
    boxes.back().details = details;
    return accepted;
  }
  void beep() override { ++beeps; }
  bool choosePrinter(QPrinter* printer) override;

  // The text of each box, its details (if any) after a line end.
  QStringList texts() const;
  void clear();
};

// Records the message and returns, so FatalQuit throws Seams::FatalStopped.
class RecordingFatal : public Seams::Fatal {
public:
  QStringList messages;
  std::vector<bool> plain;
  void stop(const QString& msg, bool plainBox) override {
    messages << msg;
    plain.push_back(plainBox);
  }
};

class RecordingLog : public Seams::SysLog {
public:
  QStringList lines;
  void write(const QString& line) override { lines << line; }
};

// Records the files handed to the system's handler and answers with code.
class RecordingLauncher : public Seams::Launcher {
public:
  QStringList opened;
  int code = 0;
  int openFile(const QString& path) override {
    opened << path;
    return code;
  }
};

class FixedClock : public Seams::Clock {
public:
  QDateTime at = QDateTime(QDate(2026, 1, 1), QTime(12, 0));
  QDateTime now() override { return at; }
};

// The recording seams installed for every test (reset before each test).
RecordingUi& testUi();
RecordingFatal& testFatal();
RecordingLog& testLog();
RecordingLauncher& testLauncher();
