// The progress window: its look at opening, and how Cancel, Escape and
// closing reach the owner's job.

#include "imaging/progresswin.h"
#include "shell/centering.h"

#include "imaging/thumbnailcreator.h"
#include "base/utilfuncs.h"
#include "sorting/thumbnailmover.h"

#include <QGuiApplication>
#include <QScreen>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Stands in for the real job and counts the cancel calls, so the tests can tell one call from two.
class CountingCreator : public ThumbnailCreator {
public:
  int cancels = 0;
  void CancelCreation() override { ++cancels; }
};

class CountingMover : public ThumbnailMover {
public:
  int cancels = 0;
  void CancelCreation() override { ++cancels; }
};

}  // namespace

TEST(ProgressWin, OpensVisibleWithItsControlsAndCentred) {
  QWidget main;
  main.setGeometry(100, 80, 900, 700);
  main.show();
  // Has to be set before the window is constructed, because the window is already shown and placed
  // once its constructor returns.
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
  EXPECT_EQ(w.introLbl()->geometry(), QRect(20, 20, 400, 20));
  EXPECT_EQ(w.loadPBar()->geometry(), QRect(20, 52, 380, 20));
  EXPECT_EQ(w.cancelBtn()->geometry(), QRect(20, 84, 120, 20));
  // No close button in the title bar; cancelling goes through the button or Escape.
  EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(w.pos(), CenterAboveRect(main.geometry(), w.size(),
                                     QGuiApplication::primaryScreen()->availableGeometry().size()));
  // The anchor points to a local widget and must be cleared before that widget is destroyed, or
  // later windows would be centred on a dangling pointer.
  SetCenteringAnchor(nullptr);
  EXPECT_EQ(w.mCreator, nullptr);
  EXPECT_EQ(w.mMover, nullptr);
}

TEST(ProgressWin, CancelButtonAndEscapeCancelTheOwnerOnce) {
  enum class Via { Button, Escape };
  // Each way gets a fresh window and counter, since the first press disables the button for good
  // within a window.
  for (Via via : {Via::Button, Via::Escape}) {
    SCOPED_TRACE(int(via));
    Joined<CountingCreator> creator;
    ProgressWin w;
    w.mCreator = &creator;
    if (via == Via::Button)
      QTest::mouseClick(w.cancelBtn(), Qt::LeftButton);
    else
      QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(creator.cancels, 1);
    EXPECT_FALSE(w.cancelBtn()->isEnabled());
    EXPECT_TRUE(w.isVisible());  // the owner closes it when the job has ended
    // A second press reaches nothing: the button is disabled.
    QTest::mouseClick(w.cancelBtn(), Qt::LeftButton);
    // Escape must respect the disabled button too, otherwise the count would reach 2.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(creator.cancels, 1);
  }
}

TEST(ProgressWin, MoverOwnerIsCancelledLikeTheCreator) {
  Joined<CountingMover> mover;
  ProgressWin w;
  w.mMover = &mover;
  w.cancelBtn_Action();
  EXPECT_EQ(mover.cancels, 1);
  EXPECT_FALSE(w.cancelBtn()->isEnabled());
  w.close();
  // Closing cancels again although the button is already disabled, so an owner's CancelCreation
  // must tolerate being called twice.
  EXPECT_EQ(mover.cancels, 2);
  EXPECT_FALSE(w.isVisible());
}

TEST(ProgressWin, ClosingCancelsWithoutTouchingTheButton) {
  Joined<CountingCreator> creator;
  ProgressWin w;
  w.mCreator = &creator;
  w.close();
  EXPECT_EQ(creator.cancels, 1);
  // Only the cancel action disables the button; closing goes straight to the owner.
  EXPECT_TRUE(w.cancelBtn()->isEnabled());
  EXPECT_FALSE(w.isVisible());
}

TEST(ProgressWin, WithoutOwnerCancelDoesNothing) {
  ProgressWin w;
  w.cancelBtn_Action();
  // With neither owner set there is nothing to cancel, so the button stays usable, and closing
  // must cope with both pointers being null.
  EXPECT_TRUE(w.cancelBtn()->isEnabled());
  w.close();
  EXPECT_FALSE(w.isVisible());
}
