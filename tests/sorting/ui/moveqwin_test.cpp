#include "sorting/ui/moveqwin.h"

#include "sorting/thumbnailmoverwords.h"
#include "support/label_fit.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(MoveQWin, AsksItsQuestionWholeWithNoButtonChosenAndNoCloseButton) {
  namespace W = ThumbnailMoverWords;
  MoveQWin q;
  EXPECT_EQ(q.Label1()->text(), W::TXT_MOVE_QR_IMAGES_TOO());
  EXPECT_EQ(q.noBtn()->text(), W::NO());
  EXPECT_EQ(q.yesBtn()->text(), W::YES());
  EXPECT_TRUE(CutOffLabels(&q).isEmpty()) << CutOffLabels(&q).join(QStringLiteral("; ")).toStdString();
  // "no" on the left, "yes" on the right, both below the question and inside the window.
  EXPECT_LT(q.noBtn()->geometry().right(), q.yesBtn()->geometry().left());
  for (const QPushButton* b : {q.noBtn(), q.yesBtn()}) {
    EXPECT_TRUE(q.rect().contains(b->geometry())) << b->objectName().toStdString();
    EXPECT_GT(b->geometry().top(), q.Label1()->geometry().bottom()) << b->objectName().toStdString();
    EXPECT_FALSE(b->isDefault());
    EXPECT_FALSE(b->autoDefault());
  }
  EXPECT_EQ(q.minimumSize(), q.maximumSize());
  EXPECT_TRUE(q.windowTitle().isEmpty());
  EXPECT_FALSE(q.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(q.QrToo());
}

TEST(MoveQWin, OnlyTheButtonsAnswerReturnEscapeAndClosingDoNothing) {
  for (bool yes : {false, true}) {
    MoveQWin q;
    q.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&q));
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      QTest::keyClick(&q, k);
      QTest::keyClick(q.yesBtn(), k);
    }
    q.close();
    EXPECT_TRUE(q.isVisible());
    EXPECT_FALSE(q.QrToo());
    QTest::mouseClick(yes ? q.yesBtn() : q.noBtn(), Qt::LeftButton);
    EXPECT_FALSE(q.isVisible());
    EXPECT_EQ(q.QrToo(), yes);
  }
}

}  // namespace
