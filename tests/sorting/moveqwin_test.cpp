/*
 * Builds the question window directly, without a mover or a fixture. The first test holds its
 * fixed size, texts and button places, along with some messages of the sort. The second shows that
 * a click on one of the two buttons ends the question and leaves the answer in mQrToo.
 */
#include "sorting/moveqwin.h"

#include "sorting/thumbnailmoverwords.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(MoveQWin, AsksWithItsTextsAndTypographicCharacters) {
  namespace W = ThumbnailMoverWords;
  MoveQWin q;
  EXPECT_EQ(q.size(), QSize(363, 112));
  EXPECT_TRUE(q.windowTitle().isEmpty());
  EXPECT_EQ(q.Label1->text(), QStringLiteral("Should images with QR codes be moved to the hotfolder too?"));
  EXPECT_EQ(q.Label1->geometry(), QRect(20, 20, 323, 40));
  EXPECT_EQ(q.noBtn->text(), QStringLiteral("no"));
  EXPECT_EQ(q.noBtn->geometry(), QRect(20, 72, 80, 20));
  EXPECT_EQ(q.yesBtn->text(), QStringLiteral("yes"));
  EXPECT_EQ(q.yesBtn->geometry(), QRect(263, 72, 80, 20));
  EXPECT_FALSE(q.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(q.mQrToo);

  EXPECT_TRUE(W::ERR_CANT_MOVE_IMAGE().contains(QChar(0x2019)));
  EXPECT_TRUE(W::ERR_CANT_CREATE_FOLDER().contains(QChar(0x2019)));
  EXPECT_EQ(W::TXT_SELECT_OUT_DIR(), QString::fromUtf8("Select a folder (\u201EHotfolder\u201C) to move the sorted images to."));
  EXPECT_TRUE(W::TXT_SORTING_IMAGES().endsWith(QStringLiteral(" \u2026")));
  EXPECT_TRUE(W::TXT_MOVE_BACK().endsWith(QStringLiteral(" \u2026")));
  EXPECT_EQ(W::ERR_NOTHING_TO_MOVE_BACK(), QStringLiteral("There are no files to be moved back."));
}

TEST(MoveQWin, OnlyTheButtonsAnswerReturnEscapeAndClosingDoNothing) {
  for (bool yes : {false, true}) {
    MoveQWin q;
    q.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&q));
    // Keys go to the window and to the yes button as well, since a button with the focus could
    // take them by itself.
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      QTest::keyClick(&q, k);
      QTest::keyClick(q.yesBtn, k);
    }
    q.close();
    EXPECT_TRUE(q.isVisible());
    // Still at its starting value, so the keys and the close have left no answer.
    EXPECT_FALSE(q.mQrToo);
    QTest::mouseClick(yes ? q.yesBtn : q.noBtn, Qt::LeftButton);
    EXPECT_FALSE(q.isVisible());
    EXPECT_EQ(q.mQrToo, yes);
  }
}

}  // namespace
