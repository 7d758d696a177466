/*
 * Shows the progress of a running job and passes a wish to stop back to its owner through one
 * callback. The button, Escape and closing the window lead to CancelOwner, which does nothing once
 * Detach has cleared that callback. Percentages arrive through ProgressSink, and ShowResult later
 * turns the Cancel button into one that closes the window. InstallAsJobView registers the window
 * with JobViews, so a job can open it without knowing this class.
 */
#include "imaging/ui/progresswin.h"
#include "controls/centering.h"

#include "imaging/thumbnailcreatorwords.h"
#include "base/appservices.h"
#include "base/generalwords.h"
#include "base/globals.h"
#include "base/seams.h"
#include "base/utilfuncs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

namespace {

// Falls back to the active window when there is no centering anchor; the result may be null.
QWidget* mainWindowGuess() {
  if (QWidget* anchor = CenteringAnchor()) return anchor;
  return QApplication::activeWindow();
}

}  // namespace

ProgressWin::ProgressWin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral("Loading Images"));
  setFixedSize(kWidth, kHeight);
  setWindowModality(Qt::ApplicationModal);
  setSizeGripEnabled(false);

  mIntroLbl = new QLabel(ThumbnailCreatorWords::TXT_LOADING_IMAGES(), this);
  mIntroLbl->setObjectName(QStringLiteral("introLbl"));
  mIntroLbl->setGeometry(20, 20, 400, 20);
  mIntroLbl->setWordWrap(true);
  mIntroLbl->setAttribute(Qt::WA_TranslucentBackground);
  QFont f = mIntroLbl->font();
  f.setPointSize(13);
  mIntroLbl->setFont(f);

  mLoadPBar = new QProgressBar(this);
  mLoadPBar->setObjectName(QStringLiteral("loadPBar"));
  mLoadPBar->setGeometry(20, 52, 380, 20);
  mLoadPBar->setRange(0, 100);
  mLoadPBar->setValue(0);

  mCancelBtn = new QPushButton(GeneralWords::CANCEL(), this);
  mCancelBtn->setObjectName(QStringLiteral("cancelBtn"));
  mCancelBtn->setGeometry(20, 84, 120, 20);
  // Buttons in a dialog are auto-default, so Enter could otherwise cancel the job by accident.
  mCancelBtn->setAutoDefault(false);
  mCancelBtn->setDefault(false);
  connect(mCancelBtn, &QPushButton::clicked, this, &ProgressWin::cancelBtn_Action);

  // Kept in front of the main window without being owned by it.
  if (!parent) {
    QWidget* main = mainWindowGuess();
    if (main && main != this && main->windowHandle()) {
      // winId forces the native window into being; until then windowHandle() would return null
      // here.
      winId();
      windowHandle()->setTransientParent(main->windowHandle());
    }
  }
  // Called from a constructor, this runs ProgressWin's own version even if a derived class
  // overrides it.
  Event_Open();
  show();
}

ProgressWin::~ProgressWin() = default;

void ProgressWin::Event_Open() {
  mLoadPBar->setValue(0);
  CenterAboveWindow1(this);
}

bool ProgressWin::CancelOwner() {
  if (!mOnCancel) return false;
  mOnCancel();
  return true;
}

std::function<void(int)> ProgressWin::ProgressSink() {
  // The sink may outlive the window: the QPointer turns null with the bar, and late percentages
  // are dropped.
  return [bar = QPointer<QProgressBar>(mLoadPBar)](int percent) {
    if (bar) bar->setValue(percent);
  };
}

void ProgressWin::InstallAsJobView() {
  JobViews::SetMaker([](const QString& title, const QString& intro, std::function<void()> onCancel) {
    auto win = std::make_unique<ProgressWin>();
    win->setWindowTitle(title);
    win->introLbl()->setText(intro);
    win->SetOnCancel(std::move(onCancel));
    return std::unique_ptr<JobView>(std::move(win));
  });
  JobViews::SetTeller(&TellInBoxes);
}

void ProgressWin::TellInBoxes(const QString& text, JobViews::Box box) {
  switch (box) {
    case JobViews::Box::Error: ErrMsgBox(text); break;
    case JobViews::Box::Plain: MyMsgBox(text, 0); break;
    case JobViews::Box::Note: MyMsgBox(text, Seams::kOkOnly | Seams::kNoteIcon); break;
    case JobViews::Box::Fatal: Seams::FatalQuit(text); break;
  }
}

void ProgressWin::cancelBtn_Action() {
  if (mShowsResult) {
    close();
    return;
  }
  // Disabled only when an owner took the request, which blocks a second one and makes Escape inert
  // too.
  if (CancelOwner()) mCancelBtn->setEnabled(false);
}

void ProgressWin::ShowResult(const QString& text) {
  mShowsResult = true;
  mIntroLbl->setText(text);
  // Two lines of text: the window grows by the second.
  const int extra = mIntroLbl->heightForWidth(mIntroLbl->width()) - mIntroLbl->height();
  // If the 400 wide label needs 36 pixels instead of 20, extra is 16: the bar moves from 52 to 68,
  // the button from 84 to 100, and the height becomes 140.
  if (extra > 0) {
    mIntroLbl->resize(mIntroLbl->width(), mIntroLbl->height() + extra);
    mLoadPBar->move(mLoadPBar->x(), mLoadPBar->y() + extra);
    mCancelBtn->move(mCancelBtn->x(), mCancelBtn->y() + extra);
    setFixedSize(kWidth, kHeight + extra);
  }
  mLoadPBar->setValue(mLoadPBar->maximum());
  mCancelBtn->setText(QStringLiteral("OK"));
  // An earlier Cancel may have disabled the button, which would leave OK and Escape dead.
  mCancelBtn->setEnabled(true);
  mCancelBtn->setDefault(true);
  mCancelBtn->setFocus();
}

void ProgressWin::reject() {
  if (mCancelBtn->isEnabled()) mCancelBtn->click();
}

// Also runs when a finished window closes, so the callback must tolerate a job that has already
// ended.
void ProgressWin::Event_Close() { CancelOwner(); }

void ProgressWin::closeEvent(QCloseEvent* e) {
  Event_Close();
  // Not QDialog's handler: it would route the close through reject(), i.e. Cancel.
  e->accept();
}
