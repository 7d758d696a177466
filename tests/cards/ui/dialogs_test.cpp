// The two card dialogs: starting choices from the preferences, the frames box
// following the card kind, preferences stored on generate only, the count
// entry, and the customer-number list's bound.

#include "cards/cards_fixture.h"

#include "cards/ui/qrpdfwin.h"
#include "cards/ui/qrpdfwin_wo.h"
#include "controls/mrucombo.h"
#include "base/sysprefshdl.h"
#include "support/label_fit.h"
#include "support/locale_scope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

class DialogsTest : public CardsTest {
protected:
  // The three remembered choices in a fixed order (card kind, frames, only codes), so that one
  // list comparison shows whether a dialog changed any of them.
  static QStringList choicePrefs() {
    return {SysPref(QStringLiteral("print_business_cards")), SysPref(QStringLiteral("print_bc_with_frames")),
            SysPref(QStringLiteral("print_only_codes"))};
  }
};

// Both dialogs the same way.
template <class Dlg>
void CheckStartingChoices(const char* label) {
  // Both instantiations fail on the same source lines; the label tells which dialog it was.
  SCOPED_TRACE(label);
  {
    Dlg d;  // the defaults: business cards, frames, not only codes
    EXPECT_TRUE(d.bcardRB()->isChecked());
    EXPECT_FALSE(d.dina4RB()->isChecked());
    EXPECT_TRUE(d.framesCB()->isChecked());
    EXPECT_TRUE(d.framesCB()->isEnabled());
    EXPECT_FALSE(d.onlyCodeCB()->isChecked());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("QR-Code output as PDF"));
  }
  SetSysPref(QStringLiteral("print_business_cards"), QStringLiteral("No"));
  // Upper-case YES must tick the box just as the lower-case yes does that the dialogs store
  // themselves.
  SetSysPref(QStringLiteral("print_bc_with_frames"), QStringLiteral("YES"));
  SetSysPref(QStringLiteral("print_only_codes"), QStringLiteral("yes"));
  // Checked without show(), so the choices must already be in place when the constructor returns.
  Dlg d;
  EXPECT_TRUE(d.dina4RB()->isChecked());
  EXPECT_FALSE(d.framesCB()->isEnabled());
  EXPECT_TRUE(d.framesCB()->isChecked());  // the tick stays while disabled
  EXPECT_TRUE(d.onlyCodeCB()->isChecked());
  // click() takes the path of a real press and emits clicked as well as toggled, so the frames box
  // has to follow whichever of them the dialog listens to.
  d.bcardRB()->click();
  EXPECT_TRUE(d.framesCB()->isEnabled());
  EXPECT_TRUE(d.framesCB()->isChecked());
  d.dina4RB()->click();
  EXPECT_FALSE(d.framesCB()->isEnabled());
  EXPECT_TRUE(d.framesCB()->isChecked());
}

// Both dialogs at their size, with a remembered list whose time is long to write.
TEST_F(DialogsTest, EveryLabelShowsItsWholeText) {
  RememberWithALongTime(QStringLiteral("1-3,7"));
  for (const QLocale& loc : LocaleScope::Several()) {
    SCOPED_TRACE(loc.name().toStdString());
    const LocaleScope scope(loc);
    // Built after the locale scope is set and anew for each locale: the length of the time's text
    // depends on the locale's format, and with it the room left for the combo box.
    QrPdfWin server;
    server.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&server));
    const QLabel* time = server.custNosCombo()->theLabel();
    // An empty label is never cut off, so the check below would prove nothing about the time if
    // the text were missing.
    EXPECT_FALSE(time->text().isEmpty());
    EXPECT_TRUE(CutOffLabels(&server).isEmpty()) << CutOffLabels(&server).join(QStringLiteral("; ")).toStdString();
    // The combo box stops short of the time beside it.
    EXPECT_LT(server.custNosCombo()->theCombo()->geometry().right(), time->geometry().left());
    // The whole introduction, with how to type the numbers.
    EXPECT_TRUE(server.Label1()->text().endsWith(QStringLiteral("1,2,3 or 1-3.")));
    QrPdfWin_WO local;
    EXPECT_TRUE(CutOffLabels(&local).isEmpty()) << CutOffLabels(&local).join(QStringLiteral("; ")).toStdString();
    // Every control lies inside its dialog.
    for (const QDialog* d : {static_cast<const QDialog*>(&server), static_cast<const QDialog*>(&local)})
      for (const QWidget* w : d->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(d->rect().contains(w->geometry())) << w->objectName().toStdString();
  }
}

TEST_F(DialogsTest, StartingChoicesFollowThePreferences) {
  CheckStartingChoices<QrPdfWin_WO>("without server");
  // The first run leaves its own choices in the preferences. Without this reset the second dialog
  // would start with A4 and fail the checks of the defaults.
  SysPrefsHdl().InitSysPrefs();
  CheckStartingChoices<QrPdfWin>("with server");
}

TEST_F(DialogsTest, GenerateStoresTheChoicesCancelDoesNot) {
  const QStringList defaults = choicePrefs();
  {
    QrPdfWin_WO d;
    d.dina4RB()->click();
    d.onlyCodeCB()->setChecked(true);
    d.cancelBtn()->click();
    // The count field starts with 1, yet a cancelled dialog reports 0, so the caller gets no cards
    // to generate.
    EXPECT_EQ(d.Count(), 0);
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
  }
  {
    QrPdfWin d;
    d.dina4RB()->click();
    d.reject();  // Escape
    EXPECT_TRUE(d.Cancelled());
  }
  // Both dialogs had their card kind changed before they were left, one by its cancel button and
  // one by reject(). Equal lists therefore mean that a click on a choice alone writes nothing.
  EXPECT_EQ(choicePrefs(), defaults);

  QrPdfWin_WO d;
  d.dina4RB()->click();  // A4 with the (disabled) frames box still ticked
  d.onlyCodeCB()->setChecked(true);
  d.countTxt()->setText(QStringLiteral("2"));
  d.genBtn()->click();
  EXPECT_EQ(d.result(), int(QDialog::Accepted));
  EXPECT_EQ(d.Count(), 2);
  EXPECT_FALSE(d.GenBCards());
  // WithFrames() reports the tick even where it has no effect: here it is true while GenBCards()
  // is false.
  EXPECT_TRUE(d.WithFrames());
  EXPECT_TRUE(d.PrintOnlyCodes());
  EXPECT_EQ(choicePrefs(), (QStringList{QStringLiteral("no"), QStringLiteral("yes"), QStringLiteral("yes")}));
  // The next dialog, of the other kind, starts from them.
  QrPdfWin next;
  EXPECT_TRUE(next.dina4RB()->isChecked());
  EXPECT_TRUE(next.onlyCodeCB()->isChecked());
}

TEST_F(DialogsTest, CountEntries) {
  // A refused entry leaves the dialog open with Count() at 0 and either beeps or shows the box,
  // not both. The number at the start of the text counts and its fraction is dropped: "3.9" gives
  // 3, "7 cards" gives 7, "abc" gives 0. "-0.5" is refused although dropping its fraction would
  // give 0, so the sign matters before the cut. The bound itself, 10000, is still accepted.
  const struct {
    const char* text;
    bool closes;
    int count;
    int beeps;
    bool tooMany;
  } cases[] = {
      {" 12 ", true, 12, 0, false}, {"3.9", true, 3, 0, false},    {"-1", false, 0, 1, false},
      {"-0.5", false, 0, 1, false}, {"", false, 0, 1, false},      {"   ", false, 0, 1, false},
      {"0", true, 0, 0, false},     {"abc", true, 0, 0, false},    {"7 cards", true, 7, 0, false},
      {"10000", true, 10000, 0, false}, {"10001", false, 0, 0, true},
      {"99999999999999999999999", false, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Recorded beeps and boxes and the stored choices outlive a dialog. If they were not reset,
    // the "no" stored by one case would look like a choice stored by the next.
    testUi().clear();
    SysPrefsHdl().InitSysPrefs();
    QrPdfWin_WO d;
    EXPECT_EQ(d.countTxt()->text(), QStringLiteral("1"));
    // Needed for the check after the click: a dialog that was never shown is invisible whether or
    // not it closed.
    d.show();
    d.countTxt()->setText(QString::fromUtf8(c.text));
    // A4 differs from the default, so the preference read at the end tells whether this dialog
    // stored its choices.
    d.dina4RB()->click();
    d.genBtn()->click();
    EXPECT_EQ(d.isVisible(), !c.closes);
    EXPECT_EQ(d.Count(), c.count);
    EXPECT_EQ(testUi().beeps, c.beeps);
    EXPECT_EQ(testUi().texts(), c.tooMany ? QStringList{QStringLiteral("At most 10000 QR codes can be generated in one run.")}
                                          : QStringList());
    // Choices are stored only when the dialog closes with generate.
    EXPECT_EQ(SysPref(QStringLiteral("print_business_cards")), c.closes ? QStringLiteral("no") : QStringLiteral("yes"));
    d.hide();
  }
}

TEST_F(DialogsTest, CustomerNumbersBeyondTheBoundAreRefusedWithAMessage) {
  QrPdfWin d;
  d.show();
  // A range counts by the numbers it names: 1-20000 is a short text but twice the bound. The
  // dialog stays open so that the entry can be changed.
  d.custNosCombo()->SetText(QStringLiteral("1-20000"));
  d.genBtn()->click();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(testUi().texts(),
            QStringList{QStringLiteral("The customer numbers name more than 10000 customers. Please choose a smaller range.")});
  d.hide();
}

// Nothing typed, words without numbers, and a range running backwards all name no customer; 5-3 is
// not turned round into 3-5. The dialog closes as accepted with empty results and shows no box
// itself. The print command is what then reports that there are no galleries.
TEST_F(DialogsTest, AnEntryWithoutNumbersClosesWithoutAsking) {
  for (const char* entry : {"", " x, y ", "5-3"}) {
    QrPdfWin d;
    d.show();
    d.custNosCombo()->SetText(QString::fromUtf8(entry));
    d.genBtn()->click();
    EXPECT_FALSE(d.isVisible()) << entry;
    EXPECT_FALSE(d.Cancelled());
    EXPECT_FALSE(d.GenFailed());
    EXPECT_TRUE(d.BadNosCSV().isEmpty());
    EXPECT_TRUE(d.GalRecs().empty());
    EXPECT_TRUE(testUi().boxes.empty());
  }
}

}  // namespace
