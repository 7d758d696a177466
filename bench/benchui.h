#pragma once
// The benchmarks' stand-in for the seams: answers the folder and save
// choosers with what the benchmark set, rejects every modal dialog, and collects every
// box shown, printing it on stderr unless quiet.

#include "base/seams.h"

#include <QString>
#include <QStringList>

#include <cstdio>

class BenchUi : public Seams::Ui {
public:
  QString folder;      // answer of the folder chooser
  QString file;        // answer of the save chooser
  QStringList errors;  // the text of every box shown
  bool quiet = false;

  void errorBox(const QString& msg) override { Shown("error box", msg); }
  int messageBox(const QString& msg, int, const QString&) override {
    Shown("message box", msg);
    return Seams::kBtnOk;
  }
  int execDialog(QDialog*) override { return 0; }
  QString chooseFolder(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
    return folder;
  }
  QString chooseSaveFile(QWidget*, const QString&, const QString&, const QString&, const QString&, const QString&,
                         const QString&) override {
    return file;
  }
  QString chooseOpenFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  void beep() override {}

private:
  void Shown(const char* kind, const QString& msg) {
    errors << msg;
    if (!quiet) std::fprintf(stderr, "%s: %s\n", kind, qPrintable(msg));
  }
};

// Opens nothing: a benchmark's PDFs are measured, not shown.
class BenchLauncher : public Seams::Launcher {
public:
  QStringList opened;
  int openFile(const QString& path) override {
    opened << path;
    return 0;
  }
};
