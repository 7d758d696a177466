// The production seams: Qt's message boxes as the program shows them, and the
// fatal stop that ends the program.

#include "shell/seams.h"
#include "support/recording_seams.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

namespace {

// What a shown box looked like, and which button a person then pressed.
struct SeenBox {
  bool seen = false;
  QString title, text;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Runs show() with the production boxes; as soon as the modal box is up it is
// recorded and answered with press.
SeenBox answerBox(const std::function<void()>& show, QMessageBox::StandardButton press) {
  Seams::setUi(nullptr);
  SeenBox seen;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll.stop();
    seen.seen = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.format = box->textFormat();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    seen.defaultButton = box->standardButton(box->defaultButton());
    if (QAbstractButton* b = box->button(press))
      b->click();
    else
      box->reject();
  });
  poll.start();
  show();
  Seams::setUi(&testUi());
  return seen;
}

const QString kMarkup = QStringLiteral("Ordner <b>Müller</b> & Co.\n\n(<i>17</i>)");

}  // namespace

TEST(QtUiBoxes, MessageBoxesShowPlainTextWithTheirButtonsDefaultsAndAnswers) {
  using B = QMessageBox;
  const struct {
    int type;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton press;
    int answer;
  } cases[] = {
      {Seams::kOkOnly, B::NoIcon, B::Ok, B::Ok, B::Ok, Seams::kBtnOk},
      {Seams::kOkCancel | Seams::kNoteIcon, B::Information, B::Ok | B::Cancel, B::Ok, B::Cancel,
       Seams::kBtnCancel},
      {Seams::kYesNoCancel, B::NoIcon, B::Yes | B::No | B::Cancel, B::Yes, B::No, Seams::kBtnNo},
      {Seams::kYesNoCancel | Seams::kDefaultSecond, B::NoIcon, B::Yes | B::No | B::Cancel, B::No,
       B::Cancel, Seams::kBtnCancel},
      {Seams::kYesNo | Seams::kQuestionIcon | Seams::kDefaultSecond, B::Question, B::Yes | B::No,
       B::No, B::Yes, Seams::kBtnYes},
      {Seams::kAbortRetryIgnore | Seams::kStopIcon | Seams::kDefaultThird, B::Critical,
       B::Abort | B::Retry | B::Ignore, B::Ignore, B::Retry, Seams::kBtnRetry},
      {Seams::kRetryCancel | Seams::kCautionIcon, B::Warning, B::Retry | B::Cancel, B::Retry,
       B::Retry, Seams::kBtnRetry},
  };
  for (const auto& c : cases) {
    int answer = -1;
    const SeenBox seen = answerBox(
        [&] { answer = Seams::ui().messageBox(kMarkup, c.type, QStringLiteral("Frage")); },
        c.press);
    ASSERT_TRUE(seen.seen) << c.type;
    EXPECT_EQ(seen.format, Qt::PlainText) << c.type;
    EXPECT_EQ(seen.text, kMarkup) << c.type;
    EXPECT_EQ(seen.title, QStringLiteral("Frage")) << c.type;
    EXPECT_EQ(seen.icon, c.icon) << c.type;
    EXPECT_EQ(seen.buttons, c.buttons) << c.type;
    EXPECT_EQ(seen.defaultButton, c.defaultButton) << c.type;
    EXPECT_EQ(answer, c.answer) << c.type;
  }
}

TEST(QtUiBoxes, ErrorBoxIsACautionBoxTitledErrorWithPlainText) {
  const SeenBox seen = answerBox([] { Seams::ui().errorBox(kMarkup); }, QMessageBox::Ok);
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.title, QStringLiteral("Error"));
  EXPECT_EQ(seen.text, kMarkup);
  EXPECT_EQ(seen.format, Qt::PlainText);
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
  EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

namespace {
// Stands in for the person at the screen inside a dying child: says on stderr
// which box the stop showed.
class StderrUi : public RecordingUi {
public:
  void errorBox(const QString& msg) override {
    std::fprintf(stderr, "[error box] %s\n", qPrintable(msg));
  }
  int messageBox(const QString& msg, int type, const QString& title) override {
    std::fprintf(stderr, "[plain box %d '%s'] %s\n", type, qPrintable(title), qPrintable(msg));
    return Seams::kBtnOk;
  }
};
}  // namespace

TEST(FatalStopDeathTest, ProductionStopShowsItsMessageAndExitsNonZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    bool plain;
    const char* shown;
  } cases[] = {
      {true, "\\[plain box 0 ''\\] Fatal Error: cannot go on"},
      {false, "\\[error box\\] Fatal Error: cannot go on"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          static StderrUi ui;
          Seams::setUi(&ui);
          Seams::setFatal(nullptr);
          Seams::FatalQuit(QStringLiteral("Fatal Error: cannot go on"), c.plain);
        },
        ::testing::ExitedWithCode(1), c.shown)
        << c.plain;
  }
}
