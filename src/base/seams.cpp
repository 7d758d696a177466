#include "base/seams.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <syslog.h>

namespace Seams {
namespace {

class ExitFatal : public Fatal {
public:
  void stop(const QString& msg, bool plainBox) override {
    QCoreApplication* app = QCoreApplication::instance();
    // The message also goes to stderr and the system log, so that a stop is
    // explained where no one sees the box.
    std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
    std::fflush(stderr);
    ::syslog(LOG_ERR, "%s", msg.toUtf8().constData());
    // A box can only be shown on the GUI thread; a worker that must stop the
    // program (an unknown preference key) ends it without one.
    if (qobject_cast<QGuiApplication*>(app) && QThread::currentThread() == app->thread()) {
      if (plainBox)
        ui().messageBox(msg, kOkOnly, QString());
      else
        ui().errorBox(msg);
    }
    std::fflush(nullptr);
    // Nothing else may run: in particular no shutdown path may write the preferences.
    std::_Exit(1);
  }
};

class SyslogSink : public SysLog {
public:
  void write(const QString& line) override {
    ::syslog(LOG_DEBUG, "%s", line.toUtf8().constData());
  }
};

class DesktopLauncher : public Launcher {
public:
  // By URL, never through a shell: a file name cannot turn into a command.
  int openFile(const QString& path) override {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? 0 : 1;
  }
};

class SystemClock : public Clock {
public:
  QDateTime now() override { return QDateTime::currentDateTime(); }
};

class SystemRandom : public Random {
public:
  QByteArray bytes(int n) override {
    QByteArray out(n, '\0');
    for (int i = 0; i < n; ++i) out[i] = char(QRandomGenerator::system()->generate() & 0xFF);
    return out;
  }
};

// Where no window system is installed (a program made of the engines only):
// every box goes to stderr, every question is answered with its cancel.
class StderrUi : public Ui {
public:
  void errorBox(const QString& msg) override { Print("Error", msg); }
  int messageBox(const QString& msg, int type, const QString& title) override {
    Print(title, msg);
    return (type & 0xF) == kOkOnly ? kBtnOk : kBtnCancel;
  }
  int execDialog(QDialog*) override { return 0; }
  QString chooseFolder(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return {}; }
  QString chooseSaveFile(QWidget*, const QString&, const QString&, const QString&, const QString&, const QString&,
                         const QString&) override {
    return {};
  }
  QString chooseOpenFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  bool askChoice(const QString& msg, const QString& title, const QString&, const QString&, bool) override {
    Print(title, msg);
    return false;
  }
  void beep() override {}

private:
  static void Print(const QString& title, const QString& msg) {
    std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(), msg.toLocal8Bit().constData());
  }
};

StderrUi gStderrUi;
Ui* gDefaultUi = nullptr;
ExitFatal gExitFatal;
SyslogSink gSyslog;
DesktopLauncher gLauncher;
SystemClock gClock;
SystemRandom gRandom;

Ui* gUi = nullptr;
Fatal* gFatal = nullptr;
SysLog* gLog = nullptr;
Launcher* gLaunch = nullptr;
Clock* gClk = nullptr;
Random* gRnd = nullptr;

}  // namespace

Ui& ui() { return gUi ? *gUi : gDefaultUi ? *gDefaultUi : gStderrUi; }
Fatal& fatal() { return gFatal ? *gFatal : gExitFatal; }
SysLog& sysLog() { return gLog ? *gLog : gSyslog; }
Launcher& launcher() { return gLaunch ? *gLaunch : gLauncher; }
Clock& clock() { return gClk ? *gClk : gClock; }
Random& random() { return gRnd ? *gRnd : gRandom; }

void setUi(Ui* u) { gUi = u; }
void setDefaultUi(Ui* u) { gDefaultUi = u; }
void setFatal(Fatal* f) { gFatal = f; }
void setSysLog(SysLog* l) { gLog = l; }
void setLauncher(Launcher* l) { gLaunch = l; }
void setClock(Clock* c) { gClk = c; }
void setRandom(Random* r) { gRnd = r; }

void FatalQuit(const QString& msg, bool plainBox) {
  fatal().stop(msg, plainBox);
  throw FatalStopped{msg};
}

}  // namespace Seams
