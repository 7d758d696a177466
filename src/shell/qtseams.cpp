#include "shell/qtseams.h"

#include "imaging/ui/progresswin.h"
#include "sorting/ui/sortdialogs.h"
#include "shell/app.h"
#include "shell/window1.h"
#include "update/ui/updatewindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <algorithm>

namespace Seams {
namespace {


// The buttons of a type code in their reading order: the default-button bits
// count in this order, whatever order the platform lays them out in.
QList<QMessageBox::StandardButton> buttonsFor(int type) {
  switch (type & 7) {
    case kOkCancel: return {QMessageBox::Ok, QMessageBox::Cancel};
    case kAbortRetryIgnore: return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case kYesNoCancel: return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case kYesNo: return {QMessageBox::Yes, QMessageBox::No};
    case kRetryCancel: return {QMessageBox::Retry, QMessageBox::Cancel};
    default: return {QMessageBox::Ok};
  }
}

int codeFor(QMessageBox::StandardButton b) {
  switch (b) {
    case QMessageBox::Cancel: return kBtnCancel;
    case QMessageBox::Abort: return kBtnAbort;
    case QMessageBox::Retry: return kBtnRetry;
    case QMessageBox::Ignore: return kBtnIgnore;
    case QMessageBox::Yes: return kBtnYes;
    case QMessageBox::No: return kBtnNo;
    default: return kBtnOk;
  }
}

// Puts prompt in a line of its own above everything else of Qt's file dialog.
void addPrompt(QFileDialog& d, const QString& prompt) {
  auto* grid = qobject_cast<QGridLayout*>(d.layout());
  auto* label = new QLabel(&d);
  label->setTextFormat(Qt::PlainText);
  label->setText(prompt);
  label->setObjectName(QStringLiteral("promptLabel"));
  label->setWordWrap(true);
  if (!grid) return;  // shown nowhere rather than in the wrong place
  struct Placed {
    QLayoutItem* item;
    int row, col, rows, cols;
  };
  QList<Placed> placed;
  while (grid->count() > 0) {
    Placed p{};
    grid->getItemPosition(0, &p.row, &p.col, &p.rows, &p.cols);
    p.item = grid->takeAt(0);
    placed.append(p);
  }
  int columns = 1;
  for (const Placed& p : placed) columns = std::max(columns, p.col + p.cols);
  grid->addWidget(label, 0, 0, 1, columns);
  for (const Placed& p : placed) grid->addItem(p.item, p.row + 1, p.col, p.rows, p.cols);
}

// Qt's folder dialog offering a folder name in its name field. Qt would keep
// its accept button off while no folder of that name is there, so the name
// offered could not be taken; here it stays on for it, and accepting makes
// the folder first.
class FolderDialog : public QFileDialog {
public:
  FolderDialog(QWidget* parent, const QString& title, const QString& dir, const QString& suggested)
      : QFileDialog(parent, title, dir), mSuggested(suggested) {
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, true);
    // Qt's own dialog: a desktop's dialog may show neither the prompt nor the
    // title, nor the button's text.
    setOption(QFileDialog::DontUseNativeDialog, true);
    if (mSuggested.isEmpty()) return;
    if (auto* box = findChild<QDialogButtonBox*>()) {
      for (QAbstractButton* b : box->buttons()) {
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) mAccept = b;
      }
    }
    if (mAccept) mAccept->installEventFilter(this);
    selectFile(mSuggested);
  }
  void accept() override {
    if (OffersNewFolder()) {
      const QFileInfo target(selectedFiles().first());
      QDir(target.absolutePath()).mkdir(mSuggested);
    }
    QFileDialog::accept();
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == mAccept && event->type() == QEvent::EnabledChange && !mAccept->isEnabled() && OffersNewFolder())
      mAccept->setEnabled(true);
    return QFileDialog::eventFilter(watched, event);
  }

private:
  // The chosen item is the suggested folder, not there yet, in a folder that is.
  bool OffersNewFolder() const {
    const QStringList chosen = selectedFiles();
    if (chosen.size() != 1) return false;
    const QFileInfo target(chosen.first());
    return target.fileName() == mSuggested && !target.exists() && !target.isSymLink() &&
           QFileInfo(target.absolutePath()).isDir();
  }

  QString mSuggested;
  QPointer<QAbstractButton> mAccept;
};

QString runFolderDialog(QWidget* parent, const QString& title, const QString& prompt, const QString& startDir,
                        const QString& suggestedName, const QString& acceptLabel) {
  // The engines that ask for a folder know no window: it opens over the active one.
  if (!parent) parent = QApplication::activeWindow();
  FolderDialog d(parent, title, startDir, suggestedName);
  if (!prompt.isEmpty()) addPrompt(d, prompt);
  if (!acceptLabel.isEmpty()) d.setLabelText(QFileDialog::Accept, acceptLabel);
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
  return d.selectedFiles().first();
}

// A message of many lines (a move back that lists every file it left) would
// grow the box past the screen: its head is shown, the whole of it in the
// box's scrolling details.
void setLongText(QMessageBox& box, const QString& msg) {
  constexpr int kShownLines = 24;
  const QStringList lines = msg.split(QLatin1Char('\n'));
  if (lines.size() <= kShownLines) return;
  box.setText(lines.mid(0, kShownLines).join(QLatin1Char('\n')) + QStringLiteral("\n\u2026"));
  box.setDetailedText(msg);
}

// The list under a box's text scrolls: the box keeps to the screen, and the
// text and its buttons stay in view however many lines there are.
void addDetailsList(QMessageBox& box, const QString& details) {
  auto* list = new QPlainTextEdit(details, &box);
  list->setReadOnly(true);
  list->setLineWrapMode(QPlainTextEdit::NoWrap);
  list->setMinimumWidth(560);
  list->setFixedHeight(std::min(260, list->fontMetrics().lineSpacing() * (int(details.count(QLatin1Char('\n'))) + 2) + 12));
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    // Under the text, above the buttons.
    auto* buttons = box.findChild<QDialogButtonBox*>();
    if (buttons) grid->removeWidget(buttons);
    grid->addWidget(list, grid->rowCount(), 0, 1, grid->columnCount());
    if (buttons) grid->addWidget(buttons, grid->rowCount(), 0, 1, grid->columnCount());
  }
}

class QtUi : public Ui {
public:
  void errorBox(const QString& msg) override {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"), msg, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    setLongText(box, msg);
    box.exec();
  }
  int messageBox(const QString& msg, int type, const QString& title) override {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type & 0x70) {
      case kStopIcon: icon = QMessageBox::Critical; break;
      case kQuestionIcon: icon = QMessageBox::Question; break;
      case kCautionIcon: icon = QMessageBox::Warning; break;
      case kNoteIcon: icon = QMessageBox::Information; break;
      default: break;
    }
    const QList<QMessageBox::StandardButton> buttons = buttonsFor(type);
    QMessageBox::StandardButtons all;
    for (QMessageBox::StandardButton b : buttons) all |= b;
    QMessageBox box(icon, title, msg, all, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    setLongText(box, msg);
    const int def = (type & kDefaultThird) ? 2 : (type & kDefaultSecond) ? 1 : 0;
    box.setDefaultButton(buttons.value(def, buttons.first()));
    box.exec();
    return codeFor(box.standardButton(box.clickedButton()));
  }
  void detailsBox(const QString& msg, const QString& details, bool error) override {
    QMessageBox box(error ? QMessageBox::Warning : QMessageBox::Information,
                    error ? QStringLiteral("Error") : QString(), msg, QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    setLongText(box, msg);
    addDetailsList(box, details);
    box.exec();
  }
  bool askDetails(const QString& msg, const QString& details, const QString& acceptCaption,
                  const QString& cancelCaption, bool cancelIsDefault) override {
    QMessageBox box(QMessageBox::Warning, QString(), msg, QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    setLongText(box, msg);
    QPushButton* accept = box.addButton(acceptCaption, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(cancelCaption, QMessageBox::RejectRole);
    box.setDefaultButton(cancelIsDefault ? cancel : accept);
    box.setEscapeButton(cancel);
    if (!details.isEmpty()) addDetailsList(box, details);
    box.exec();
    return box.clickedButton() == accept;
  }
  bool askChoice(const QString& msg, const QString& title, const QString& acceptCaption,
                 const QString& cancelCaption, bool cancelIsDefault) override {
    QMessageBox box(QMessageBox::Warning, title, msg, QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    QPushButton* accept = box.addButton(acceptCaption, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(cancelCaption, QMessageBox::RejectRole);
    box.setDefaultButton(cancelIsDefault ? cancel : accept);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == accept;
  }
  int execDialog(QDialog* dlg) override { return dlg->exec(); }
  QString chooseFolder(QWidget* parent, const QString& title, const QString& startDir,
                       const QString& acceptLabel, const QString& prompt) override {
    return runFolderDialog(parent, title, prompt, startDir, QString(), acceptLabel);
  }
  QString chooseFolderWith(QWidget* parent, const QString& title, const QString& prompt,
                           const QString& startDir, const QString& suggestedName,
                           const QString& acceptLabel) override {
    return runFolderDialog(parent, title, prompt, startDir, suggestedName, acceptLabel);
  }
  QString chooseSaveFile(QWidget* parent, const QString& title, const QString& prompt, const QString& startDir,
                         const QString& suggestedName, const QString& filter,
                         const QString& acceptLabel) override {
    QFileDialog d(parent, title, startDir, filter);
    d.setAcceptMode(QFileDialog::AcceptSave);
    if (!prompt.isEmpty()) {
      // Qt's own dialog, which has room for the prompt.
      d.setOption(QFileDialog::DontUseNativeDialog, true);
      addPrompt(d, prompt);
    }
    d.selectFile(suggestedName);
    if (!acceptLabel.isEmpty()) d.setLabelText(QFileDialog::Accept, acceptLabel);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return d.selectedFiles().first();
  }
  QString chooseOpenFile(QWidget* parent, const QString& title, const QString& startDir,
                         const QString& filter) override {
    return QFileDialog::getOpenFileName(parent, title, startDir, filter);
  }
  QString chooseOpenFileWith(QWidget* parent, const QString& title, const QString& prompt,
                             const QString& startDir, const QString& suggestedName,
                             const QString& acceptLabel) override {
    QFileDialog d(parent, title, startDir);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    // Qt's own dialog, which has room for the prompt.
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!suggestedName.isEmpty()) d.selectFile(suggestedName);
    if (!acceptLabel.isEmpty()) d.setLabelText(QFileDialog::Accept, acceptLabel);
    if (!prompt.isEmpty()) addPrompt(d, prompt);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return d.selectedFiles().first();
  }
  void beep() override { QApplication::beep(); }
  bool choosePrinter(QPrinter* printer) override {
    QPrintDialog d(printer, nullptr);
    return d.exec() == QDialog::Accepted;
  }
};


QtUi gQtUi;

}  // namespace

void InstallQtUi() {
  setDefaultUi(&gQtUi);
  // The engines know these windows only by their faces.
  ProgressWin::InstallAsJobView();
  SortDialogs::InstallAsSortSide();
  UpdateWindow::RegisterWithEngine();
  UpdateWindow::SetSurroundings({[]() -> QWidget* { return TheApp::MainWindow(); },
                                 []() -> QTimer* {
                                   App* app = App::instance();
                                   return app ? app->FrontTimer() : nullptr;
                                 }});
}

}  // namespace Seams
