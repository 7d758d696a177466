/*
 * Checks four small widgets on their own, without the application around them: a label that hides
 * itself after a delay, a button that changes the pointer, a help window that exists once at a
 * time, and a canvas painted by its subclass. The label's timer action and the button's mouse
 * handlers are mostly called directly, so the results depend neither on elapsed time nor on where
 * the pointer is. One test lets the timer run by itself. The override cursor belongs to the whole
 * process, so the test that sets it also empties its stack.
 */
#include "controls/autohidelabel.h"
#include "base/generalwords.h"
#include "controls/helpbtn.h"
#include "controls/helpwin.h"
#include "controls/mycanvas.h"
#include "support/recording_seams.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

TEST(AutoHideLabelTest, ShowPlacesTheMessageAndArmsASingleHide) {
  QWidget form;
  AutoHideLabel label(&form);
  // Show() takes a position and a width but no height: the 17 set here must survive, while the 10
  // gives way to 150.
  label.resize(10, 17);
  label.hide();
  label.Show(12, 34, QStringLiteral("OK"), 150, QColor(0x00, 0xCC, 0x00));
  // The form is never shown, so isVisible() would be false in any case; isVisibleTo() asks for the
  // label's own state.
  EXPECT_TRUE(label.isVisibleTo(&form));
  EXPECT_EQ(label.geometry(), QRect(12, 34, 150, 17));
  EXPECT_EQ(label.text(), QStringLiteral("OK"));
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0x00, 0xCC, 0x00));
  ASSERT_NE(label.Timer(), nullptr);
  EXPECT_EQ(label.Timer()->interval(), 900);
  EXPECT_TRUE(label.Timer()->isSingleShot());
  EXPECT_TRUE(label.Timer()->isActive());

  // Stands in for the 900 ms running out.
  label.Timer()->Event_Action();
  EXPECT_FALSE(label.isVisibleTo(&form));
  // Text, colour and place stay while hidden.
  EXPECT_EQ(label.text(), QStringLiteral("OK"));
}

TEST(AutoHideLabelTest, ASecondShowStartsTheDelayAnewAndTheFirstTimerNeverFires) {
  QWidget form;
  AutoHideLabel label(&form);
  label.Show(0, 0, QStringLiteral("one"), 100, Qt::blue);
  // The QPointer becomes null when the timer is destroyed. It is checked right after the second
  // Show() with no event processing in between, so the old timer must be gone at once and cannot
  // hide the new text early.
  QPointer<AutoHideTimer> first = label.Timer();
  label.SetPeriod(3000);
  EXPECT_EQ(label.Timer()->interval(), 900);  // the running timer keeps its period
  label.Show(0, 0, QStringLiteral("two"), 100, Qt::blue);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(label.Timer()->interval(), 3000);
  EXPECT_TRUE(label.Timer()->isActive());
  EXPECT_TRUE(label.isVisibleTo(&form));
}

TEST(AutoHideLabelTest, TheDefaultDelayHidesTheLabelOnItsOwn) {
  QWidget form;
  AutoHideLabel label(&form);
  EXPECT_EQ(label.Period(), 900);
  label.Show(0, 0, QStringLiteral("saved"), 100, Qt::black);
  // The timer fires by itself; only that it does is checked, not when.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !label.isVisibleTo(&form); }, 10000));
}

TEST(HelpBtnTest, ThePointerIsAnOpenHandOnlyOverTheButton) {
  helpBtn btn;
  btn.Event_MouseEnter();
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::OpenHandCursor);
  btn.Event_MouseExit();
  // Leaving may either remove the override or set an explicit arrow; both look the same to the
  // user.
  EXPECT_TRUE(QGuiApplication::overrideCursor() == nullptr ||
              QGuiApplication::overrideCursor()->shape() == Qt::ArrowCursor);

  // Whatever cursor there was before, the pointer leaves as the arrow.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  btn.Event_MouseEnter();
  btn.Event_MouseExit();
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

TEST(HelpWinTest, OneWindowAtATimeUntilOkClosesIt) {
  helpWin* w = helpWin::instance();
  EXPECT_EQ(helpWin::instance(), w);
  EXPECT_EQ(w->size(), QSize(400, 300));
  EXPECT_EQ(w->Label1()->text(), GeneralWords::HELPHEAD());
  EXPECT_EQ(w->PushButton1()->text(), QStringLiteral("OK"));
  EXPECT_TRUE(w->PushButton1()->isDefault());
  w->helpWinTxt()->setPlainText(QStringLiteral("How to create customers"));
  w->show();
  QPointer<helpWin> first = w;
  w->PushButton1()->click();
  // Carries out a deletion that the click has posted; no event loop runs here to do it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  helpWin* second = helpWin::instance();
  // The empty text shows that this is a new window. Comparing addresses would not, since the
  // allocator may reuse the old one.
  EXPECT_TRUE(second->helpWinTxt()->toPlainText().isEmpty());
  delete second;
}

// Draws nothing itself, so the pixels of a grab show just the background that the canvas erased.
class PaintCounter : public MyCanvas {
public:
  int paints = 0;
protected:
  void Paint(QPainter&) override { ++paints; }
};

TEST(MyCanvasTest, MyInvalidateRepaintsAndErasesWhenAsked) {
  PaintCounter canvas;
  canvas.resize(20, 20);
  QPalette pal = canvas.palette();
  pal.setColor(canvas.backgroundRole(), Qt::red);
  canvas.setPalette(pal);
  canvas.MyInvalidate(true);
  const QImage img = canvas.grab().toImage();
  EXPECT_EQ(QColor(img.pixel(10, 10)), QColor(Qt::red));
  // grab() paints the canvas too, so the exact number of paints is left open.
  EXPECT_GE(canvas.paints, 1);
}

}  // namespace
