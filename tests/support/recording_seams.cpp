/*
 * Answers the program's boxes and choosers from queues that a test fills beforehand, so that no
 * window has to open. Boxes are recorded in the order they come, and an answer is taken from the
 * front of its queue. An empty queue gives OK for a message box and an empty string for a chooser.
 * Dialogs go to dialogHandler instead.
 */
#include "support/recording_seams.h"

#include <QDialog>
#include <QPrinter>

void RecordingUi::errorBox(const QString& msg) {
  // The hook runs before the box is recorded, so it still sees boxes without this one.
  if (onBox) onBox();
  boxes.push_back({msg, Seams::kCautionIcon, QStringLiteral("Error"), true});
}

int RecordingUi::messageBox(const QString& msg, int type, const QString& title) {
  if (onBox) onBox();
  boxes.push_back({msg, type, title, false});
  if (answers.empty()) return Seams::kBtnOk;
  int a = answers.front();
  answers.pop_front();
  return a;
}

int RecordingUi::execDialog(QDialog* dlg) {
  // Without a handler the dialog counts as cancelled and is not run.
  if (dialogHandler) return dialogHandler(dlg);
  return QDialog::Rejected;
}

static QString takeFront(std::deque<QString>& q) {
  if (q.empty()) return {};
  QString s = q.front();
  q.pop_front();
  return s;
}

QString RecordingUi::chooseFolder(QWidget*, const QString&, const QString&, const QString&,
                                  const QString& prompt) {
  folderPrompts << prompt;
  return takeFront(folderAnswers);
}
QString RecordingUi::chooseSaveFile(QWidget*, const QString& title, const QString& prompt, const QString& startDir,
                                    const QString& suggestedName, const QString&, const QString& acceptLabel) {
  lastSaveDialog = {title, startDir, suggestedName, acceptLabel, prompt};
  return takeFront(saveAnswers);
}
QString RecordingUi::chooseOpenFile(QWidget*, const QString&, const QString&, const QString&) {
  return takeFront(openAnswers);
}

bool RecordingUi::choosePrinter(QPrinter* printer) {
  ++printDialogs;
  const QString file = takeFront(printAnswers);
  // An empty answer means cancelled, whether queued or for want of one; the dialog has been
  // counted by then.
  if (file.isEmpty()) return false;
  // Sends the print job to the answered file as a PDF instead of to a device.
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(file);
  return true;
}

QStringList RecordingUi::texts() const {
  QStringList out;
  // Text A with details B becomes one entry, A and B on separate lines.
  for (const auto& b : boxes) out << (b.details.isEmpty() ? b.text : b.text + QLatin1Char('\n') + b.details);
  return out;
}

void RecordingUi::clear() {
  // Hooks and handlers go along with the records and queues, so a test must set them again
  // afterwards.
  boxes.clear();
  onBox = nullptr;
  choiceHandler = nullptr;
  answers.clear();
  dialogHandler = nullptr;
  folderAnswers.clear();
  folderPrompts.clear();
  folderRequests.clear();
  saveAnswers.clear();
  openAnswers.clear();
  printAnswers.clear();
  printDialogs = 0;
  openRequests.clear();
  beeps = 0;
  choiceButtons.clear();
  lastSaveDialog.clear();
}
