// The production seams: Qt's message boxes as the program shows them, and the
// fatal stop that ends the program.

#include "base/seams.h"
#include "support/recording_seams.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

namespace {

// What a shown box looked like, and which button a person then pressed.
struct SeenBox {
  // Stays false when show() returned without a box of the expected kind coming up. The tests
  // assert it first, since the other fields then still hold their defaults.
  bool seen = false;
  QString title, text, details;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Runs show() with the production seams; as soon as a modal W is up, act is
// called with it and must close it.
template <class W>
void whenModal(const std::function<void()>& show, const std::function<void(W*)>& act) {
  // Null selects the production seams for the time of show(). The recording UI is put back at the
  // end, so code that runs later meets the recorder again.
  Seams::setUi(nullptr);
  // A modal box blocks show() in its own event loop, so nothing after the call could answer it.
  // The timer ticks inside that loop and reaches the box from there.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
    if (!w || !w->isVisible()) return;
    // Stopped before act, so that a tick arriving while act runs an event loop of its own can't
    // answer the same box twice.
    poll.stop();
    act(w);
  });
  poll.start();
  show();
  Seams::setUi(&testUi());
}

// Runs show() with the production boxes; the box is recorded and answered with press.
SeenBox answerBox(const std::function<void()>& show, QMessageBox::StandardButton press) {
  SeenBox seen;
  whenModal<QMessageBox>(show, [&](QMessageBox* box) {
    seen.seen = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.details = box->detailedText();
    seen.format = box->textFormat();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    seen.defaultButton = box->standardButton(box->defaultButton());
    // A box that doesn't offer press is rejected instead; left open, it would keep show() from
    // ever returning.
    if (QAbstractButton* b = box->button(press))
      b->click();
    else
      box->reject();
  });
  return seen;
}

// Tags, an ampersand and an umlaut in one text: a box left to detect the format could take it for
// rich text and swallow the tags. With two line breaks it also serves as the short message.
const QString kMarkup = QStringLiteral("Ordner <b>Müller</b> & Co.\n\n(<i>17</i>)");

}  // namespace

TEST(QtUiBoxes, MessageBoxesShowPlainTextWithTheirButtonsDefaultsAndAnswers) {
  using B = QMessageBox;
  // Each type joins a button set with an optional icon and default flag. With kYesNoCancel |
  // kDefaultSecond the box must offer Yes, No and Cancel with No as default, and pressing Cancel
  // must return kBtnCancel. In five of the seven rows the pressed button isn't the default, so an
  // answer that just echoed the default would fail.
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
    // Reset for each row, so an answer left over from the row before can't satisfy the check.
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

TEST(QtUiBoxes, AMessageOfManyLinesShowsItsHeadAndTheWholeInTheDetails) {
  QStringList lines{QStringLiteral("Not every image could be moved back.")};
  for (int i = 0; i < 300; ++i) lines << QStringLiteral(" (missing, /hot/K/IMG_%1.jpg)").arg(i);
  const QString msg = lines.join(QLatin1Char('\n'));
  for (const bool error : {true, false}) {
    const SeenBox seen = answerBox(
        [&] {
          if (error)
            Seams::ui().errorBox(msg);
          else
            Seams::ui().messageBox(msg, Seams::kNoteIcon, QString());
        },
        QMessageBox::Ok);
    ASSERT_TRUE(seen.seen);
    // The first 20 lines, which are the heading and entries 0 to 18, must stand unchanged at the
    // start. The whole message has 300 line breaks; fewer than 30 in the text leave room for some
    // closing words after the cut.
    EXPECT_TRUE(seen.text.startsWith(lines.mid(0, 20).join(QLatin1Char('\n')))) << error;
    EXPECT_LT(seen.text.count(QLatin1Char('\n')), 30) << error;
    EXPECT_EQ(seen.details, msg) << error;
  }
  // A short one is shown whole, without details.
  const SeenBox shortBox = answerBox([] { Seams::ui().errorBox(kMarkup); }, QMessageBox::Ok);
  EXPECT_TRUE(shortBox.details.isEmpty());
}

namespace {
// Stands in for the person at the screen inside a dying child: says on stderr
// which box the stop showed.
class StderrUi : public RecordingUi {
public:
  // The child process has its own memory, so a recorded call would be lost to the parent. Its
  // stderr is what EXPECT_EXIT matches against.
  void errorBox(const QString& msg) override {
    std::fprintf(stderr, "[error box] %s\n", qPrintable(msg));
  }
  // Type and title are printed too, so the pattern can require type 0 and an empty title. It
  // answers OK at once, as nobody is there to press a button.
  int messageBox(const QString& msg, int type, const QString& title) override {
    std::fprintf(stderr, "[plain box %d '%s'] %s\n", type, qPrintable(title), qPrintable(msg));
    return Seams::kBtnOk;
  }
};
}  // namespace

TEST(FatalStopDeathTest, ProductionStopShowsItsMessageAndExitsNonZero) {
  // The threadsafe style starts the test program anew for the child instead of going on in a bare
  // fork, which matters once Qt has threads running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    bool plain;
    const char* shown;
  } cases[] = {
      {true, "\\[plain box 0 ''\\] Fatal Error: cannot go on"},
      {false, "\\[error box\\] Fatal Error: cannot go on"},
  };
  for (const auto& c : cases) {
    // The block runs in the child, so the seams of the parent stay as they are. ExitedWithCode(1)
    // asks for a normal exit with status 1; a crash or an abort signal would fail.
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

namespace {
// What the production folder chooser showed; answered by accepting or cancelling.
struct SeenFolderDialog {
  bool seen = false;
  QString title, prompt, directory, nameField, acceptLabel;
  bool acceptOn = false;  // the accept button could be pressed
};

// With typed set, the name field is typed over first.
SeenFolderDialog answerFolderDialog(const std::function<QString()>& show, bool accept, QString& chosen,
                                    const QString& typed = QString()) {
  SeenFolderDialog seen;
  // chosen is set from what show() returns once the dialog has closed, so a cancelled call
  // overwrites the folder of the call before.
  whenModal<QFileDialog>([&] { chosen = show(); }, [&](QFileDialog* d) {
    seen.seen = true;
    // The name field of Qt's own widget dialog goes by this object name. Typing comes first, so
    // that the recorded name and the state of the accept button belong to the typed text.
    auto* field = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (field && !typed.isEmpty()) field->setText(typed);
    seen.title = d->windowTitle();
    if (auto* l = d->findChild<QLabel*>(QStringLiteral("promptLabel"))) seen.prompt = l->text();
    seen.directory = d->directory().absolutePath();
    if (field) seen.nameField = field->text();
    seen.acceptLabel = d->labelText(QFileDialog::Accept);
    QAbstractButton* acceptButton = nullptr;
    if (auto* box = d->findChild<QDialogButtonBox*>()) {
      // Found by its role, as the caller can change its label.
      for (QAbstractButton* b : box->buttons()) {
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) acceptButton = b;
      }
    }
    seen.acceptOn = acceptButton && acceptButton->isEnabled();
    // click() on a disabled button does nothing and would leave the dialog open, so a disabled
    // accept ends in reject() even when accept was asked for.
    if (accept && seen.acceptOn)
      acceptButton->click();
    else
      d->reject();
  });
  return seen;
}
}  // namespace

TEST(QtUiFolderChooser, ShowsPromptAndStartFolderAndMakesTheSuggestedFolderOnlyWhenAcceptedWithIt) {
  // The steps share one temporary folder and depend on their order: the first finds no Hotfolder,
  // the third makes it and the fourth meets it again.
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString start = QDir(tmp.path()).absolutePath();
  const QString prompt = QStringLiteral("Select a folder (\u201EHotfolder\u201C) <b>to</b> move the sorted images to.");
  auto show = [&] {
    return Seams::ui().chooseFolderWith(nullptr, QStringLiteral("Select Directory"), prompt, start,
                                        QStringLiteral("Hotfolder"), QStringLiteral("select"));
  };
  QString chosen;

  // Cancelled: nothing chosen, nothing made.
  SeenFolderDialog seen = answerFolderDialog(show, false, chosen);
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.title, "Select Directory");
  EXPECT_EQ(seen.prompt, prompt);
  EXPECT_EQ(seen.directory, start);
  EXPECT_EQ(seen.nameField, "Hotfolder");
  EXPECT_EQ(seen.acceptLabel, "select");
  EXPECT_TRUE(seen.acceptOn);
  EXPECT_TRUE(chosen.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(QDir(start).filePath(QStringLiteral("Hotfolder"))));

  // Another name that is not there: Qt keeps the button off, nothing is made.
  seen = answerFolderDialog(show, true, chosen, QStringLiteral("Other"));
  EXPECT_EQ(seen.nameField, "Other");
  EXPECT_FALSE(seen.acceptOn);
  EXPECT_TRUE(chosen.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(QDir(start).filePath(QStringLiteral("Other"))));

  // Accepted as offered: the new folder is made and chosen.
  seen = answerFolderDialog(show, true, chosen);
  ASSERT_TRUE(seen.acceptOn);
  const QString hot = QDir(start).filePath(QStringLiteral("Hotfolder"));
  EXPECT_EQ(chosen, hot);
  EXPECT_TRUE(QFileInfo(hot).isDir());

  // Offered again with the folder there: it is chosen as it is, its files untouched.
  ASSERT_TRUE(QDir(hot).mkdir(QStringLiteral("Klasse 1a-1")));
  seen = answerFolderDialog(show, true, chosen);
  EXPECT_EQ(seen.nameField, "Hotfolder");
  EXPECT_TRUE(seen.acceptOn);
  EXPECT_EQ(chosen, hot);
  EXPECT_TRUE(QFileInfo(QDir(hot).filePath(QStringLiteral("Klasse 1a-1"))).isDir());

  // The plain chooser suggests nothing and makes nothing.
  seen = answerFolderDialog(
      [&] { return Seams::ui().chooseFolder(nullptr, QStringLiteral("Select Directory"), start, QString(), QString()); },
      true, chosen);
  EXPECT_TRUE(seen.nameField.isEmpty());
  EXPECT_TRUE(seen.prompt.isEmpty());
  // With an empty name field, accepting gives the folder the dialog stands in, here the start
  // folder.
  EXPECT_EQ(QDir(chosen).absolutePath(), start);
}
