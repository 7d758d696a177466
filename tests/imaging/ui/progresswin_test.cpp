// The progress window: its look at opening, and how Cancel, Escape and
// closing reach the owner's job.

#include "imaging/ui/progresswin.h"
#include "controls/centering.h"

#include "base/utilfuncs.h"

#include <QGuiApplication>
#include <QScreen>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

TEST(ProgressWin, OpensVisibleWithItsControlsAndCentred) {
  QWidget main;
  main.setGeometry(100, 80, 900, 700);
  main.show();
  // The anchor is shared state that outlives this test and points at a local widget. It is set
  // before the window is built because the position is checked straight after construction.
  SetCenteringAnchor(&main);

  ProgressWin w;
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Loading Images"));
  EXPECT_EQ(w.size(), QSize(420, 124));
  EXPECT_EQ(w.windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(w.loadPBar()->value(), 0);
  EXPECT_EQ(w.loadPBar()->minimum(), 0);
  EXPECT_EQ(w.loadPBar()->maximum(), 100);
  EXPECT_EQ(w.introLbl()->text(), QStringLiteral("Loading images and creating thumbnails \u2026"));
  EXPECT_EQ(w.cancelBtn()->text(), QStringLiteral("cancel"));
  // The rows start 32 pixels apart, at 20, 52 and 84, and the last one ends at 104, which leaves
  // 20 of the height of 124 below it. The label reaches the right edge (20 + 400 = 420), while the
  // bar stops 20 short of it.
  EXPECT_EQ(w.introLbl()->geometry(), QRect(20, 20, 400, 20));
  EXPECT_EQ(w.loadPBar()->geometry(), QRect(20, 52, 380, 20));
  EXPECT_EQ(w.cancelBtn()->geometry(), QRect(20, 84, 120, 20));
  EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(w.pos(), CenterAboveRect(main.geometry(), w.size(),
                                     QGuiApplication::primaryScreen()->availableGeometry().size()));
  // Cleared before main goes out of scope, so that no later window is centred on a destroyed
  // widget.
  SetCenteringAnchor(nullptr);
}

TEST(ProgressWin, CancelButtonAndEscapeCancelTheOwnerOnce) {
  enum class Via { Button, Escape };
  for (Via via : {Via::Button, Via::Escape}) {
    SCOPED_TRACE(int(via));
    int cancels = 0;
    // A fresh window for each way, since the first cancel leaves the button disabled.
    ProgressWin w;
    w.SetOnCancel([&] { ++cancels; });
    if (via == Via::Button)
      QTest::mouseClick(w.cancelBtn(), Qt::LeftButton);
    else
      QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(w.cancelBtn()->isEnabled());
    EXPECT_TRUE(w.isVisible());  // the owner closes it when the job has ended
    // A second press reaches nothing: the button is disabled.
    QTest::mouseClick(w.cancelBtn(), Qt::LeftButton);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
  }
}

TEST(ProgressWin, AJobOpensItThroughTheViewsMakerAndItsOwnerGoingStopsTheCalls) {
  ProgressWin::InstallAsJobView();
  int cancels = 0;
  std::unique_ptr<JobView> view =
      JobViews::Open(QStringLiteral("Moving Images ..."), QStringLiteral("the line"), [&] { ++cancels; });
  ProgressWin* w = ProgressWin::Of(view.get());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Moving Images ..."));
  EXPECT_EQ(w->introLbl()->text(), QStringLiteral("the line"));
  // Kept as a separate copy so that it can still be called once the view is gone.
  const std::function<void(int)> progress = view->ProgressSink();
  progress(40);
  EXPECT_EQ(w->loadPBar()->value(), 40);
  w->cancelBtn_Action();
  EXPECT_EQ(cancels, 1);
  // Closing a window can itself call the cancel handler, so the handler is cut off before Close
  // and the count stays at 1.
  view->Detach();  // the owner goes first
  view->Close();
  EXPECT_EQ(cancels, 1);
  view.reset();
  // No expectation follows: the test passes here if the call returns without reaching the
  // destroyed bar.
  progress(70);  // a job's last tick after its window is gone reaches nothing
}

TEST(ProgressWin, ClosingCancelsWithoutTouchingTheButton) {
  int cancels = 0;
  ProgressWin w;
  w.SetOnCancel([&] { ++cancels; });
  w.close();
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(w.cancelBtn()->isEnabled());
  EXPECT_FALSE(w.isVisible());
}

TEST(ProgressWin, WithoutOwnerCancelDoesNothing) {
  ProgressWin w;
  // With no handler set the button stays enabled, unlike a cancel that reaches an owner.
  w.cancelBtn_Action();
  EXPECT_TRUE(w.cancelBtn()->isEnabled());
  w.close();
  EXPECT_FALSE(w.isVisible());
}
