#include "customers/cggenstrings.h"
#include "server/gvcommwords.h"
#include "controls/autohidelabel.h"

#include "customers_fixture.h"

#include <QApplication>
#include <QJsonObject>

namespace {

// Clicks the group-name cell of row and types text into its editor, replacing
// what was there.
void EditName(CustNameLister* list, int row, const QString& text) {
  const QRect cell = list->visualItemRect(list->item(row, 2));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  auto* editor = qobject_cast<QLineEdit*>(list->indexWidget(list->model()->index(row, 2)));
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  if (text.isEmpty())
    QTest::keyClick(editor, Qt::Key_Backspace);
  else
    QTest::keyClicks(editor, text);
}

class RenameTest : public CustomersTest {
protected:
  // Creates three customers; inside the names dialog runs act (which may
  // press save) and waits until the dialog has been hidden.
  void CreateThreeAndName(const std::function<void(cgNumNameWin*)>& act) {
    testUi().dialogHandler = [this, act](QDialog* dlg) {
      auto* names = qobject_cast<cgNumNameWin*>(dlg);
      if (!names) return int(QDialog::Rejected);
      names->show();
      act(names);
      EXPECT_TRUE(QTest::qWaitFor([names] { return names->isHidden(); }, 15000));
      return int(QDialog::Accepted);
    };
    Open();
    PressCreate("3");
    ASSERT_TRUE(WaitIdle());
    ASSERT_GE(server.customers.size(), 3);
  }
};

TEST_F(RenameTest, OneEditedNameSendsAllThreeNamesOnce) {
  CreateThreeAndName([](cgNumNameWin* dlg) {
    EditName(dlg->cgNameListBox(), 1, QStringLiteral("Klasse 4b"));
    QTest::mouseClick(dlg->cgCreateStoreBtn(), Qt::LeftButton);
    // While the names travel the list and the button are disabled.
    EXPECT_FALSE(dlg->cgCreateStoreBtn()->isEnabled());
    EXPECT_FALSE(dlg->cgNameListBox()->isEnabled());
    EXPECT_FALSE(dlg->cgUpdateSpinWheel()->isHidden());
  });
  ASSERT_EQ(server.countOf("update_name_event"), 1);
  const QJsonObject sent = server.lastRequest("update_name_event").json;
  ASSERT_EQ(sent.keys(), (QStringList{"c0", "c1", "c2"}));
  for (int i = 0; i < 3; ++i) {
    const QJsonObject c = sent.value("c" + QString::number(i)).toObject();
    const FakeCustomer& now = server.customers[i];
    EXPECT_EQ(c.value("id").toString(), QString::number(now.id));
    const QString expected = i == 1 ? QStringLiteral("Klasse 4b") : "Klasse" + QString::number(now.no);
    EXPECT_EQ(c.value("lastname").toString(), expected);
    EXPECT_EQ(c.value("eventname").toString(), expected);
    EXPECT_EQ(now.eventname, expected);
  }
  EXPECT_TRUE(testUi().boxes.empty());
  cgNumNameWin* dlg = names();
  EXPECT_EQ(dlg->cgAHLabel()->text(), "OK");
  EXPECT_TRUE(dlg->cgCreateStoreBtn()->isEnabled());
  EXPECT_TRUE(dlg->cgUpdateSpinWheel()->isHidden());
  EXPECT_EQ(win->cgPanel()->currentIndex(), 1);
}

TEST_F(RenameTest, TabGoesFromNameToNameAndReturnOnlyEndsTheEdit) {
  CreateThreeAndName([](cgNumNameWin* dlg) {
    // Keys go where the focus is: the dialog must be the active window.
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([dlg] { return QApplication::activeWindow() == dlg; }));
    CustNameLister* list = dlg->cgNameListBox();
    const auto editorOf = [list](int row) {
      return qobject_cast<QLineEdit*>(list->indexWidget(list->model()->index(row, 2)));
    };
    // Types over what the focused editor has selected.
    const auto type = [](const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); };
    EditName(list, 0, QStringLiteral("Klasse A"));
    struct Step {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      int row;  // whose name is edited afterwards
    };
    const Step steps[] = {{Qt::Key_Tab, Qt::NoModifier, 1},      {Qt::Key_Tab, Qt::NoModifier, 2},
                          {Qt::Key_Tab, Qt::NoModifier, 0},      {Qt::Key_Backtab, Qt::ShiftModifier, 2},
                          {Qt::Key_Tab, Qt::ShiftModifier, 1}};
    for (const Step& st : steps) {
      SCOPED_TRACE(st.row);
      QTest::keyClick(QApplication::focusWidget(), st.key, st.modifiers);
      ASSERT_NE(editorOf(st.row), nullptr);
      EXPECT_EQ(QApplication::focusWidget(), editorOf(st.row));
      EXPECT_EQ(list->LastEditRow(), st.row);
      EXPECT_EQ(list->LastEditCol(), 2);
      // Every other editor is closed, its text kept in its cell.
      for (int r = 0; r < 3; ++r)
        if (r != st.row) EXPECT_EQ(editorOf(r), nullptr) << r;
    }
    EXPECT_EQ(list->item(0, 2)->text(), "Klasse A");
    type(QStringLiteral("Klasse B"));  // row 1: its whole name was selected
    // Return ends the edit: the name is in its cell and the dialog still open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(editorOf(1), nullptr);
    EXPECT_EQ(list->item(1, 2)->text(), "Klasse B");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), list);
    // With no editor open, Tab starts again at the name after the current row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), editorOf(2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::mouseClick(dlg->cgCreateStoreBtn(), Qt::LeftButton);
  });
  ASSERT_EQ(server.countOf("update_name_event"), 1);
  EXPECT_EQ(server.customers[0].eventname, "Klasse A");
  EXPECT_EQ(server.customers[1].eventname, "Klasse B");
  EXPECT_TRUE(testUi().boxes.empty());
}

TEST_F(RenameTest, ClickingANameSelectsItsLastWord) {
  CreateThreeAndName([](cgNumNameWin* dlg) {
    CustNameLister* list = dlg->cgNameListBox();
    struct Case {
      QString name;
      QString selected;
    };
    const Case cases[] = {{"Klasse 12", "12"}, {"Klasse 4 b", "b"}, {"Einzel", "Einzel"}, {"Ende ", ""}};
    for (const Case& c : cases) {
      list->item(0, 2)->setText(c.name);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                        list->visualItemRect(list->item(0, 2)).center());
      auto* editor = qobject_cast<QLineEdit*>(list->indexWidget(list->model()->index(0, 2)));
      ASSERT_NE(editor, nullptr);
      // Without a blank the editor keeps what it opened with (all of it).
      EXPECT_EQ(editor->selectedText(), c.selected) << c.name.toStdString();
      EXPECT_EQ(list->LastEditRow(), 0);
      EXPECT_EQ(list->LastEditCol(), 2);
    }
    // A click on a number forgets the cell and selects nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(1, 0)).center());
    EXPECT_EQ(list->LastEditRow(), -1);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    dlg->close();
  });
}

TEST_F(RenameTest, EmptiedNameIsSentAsDashAndCaseOnlyChangesSendNothing) {
  CreateThreeAndName([](cgNumNameWin* dlg) {
    EditName(dlg->cgNameListBox(), 2, QString());
    // The editor is still open when save is pressed: its text counts.
    QTest::mouseClick(dlg->cgCreateStoreBtn(), Qt::LeftButton);
  });
  ASSERT_EQ(server.countOf("update_name_event"), 1);
  EXPECT_EQ(server.lastRequest("update_name_event").json.value("c2").toObject().value("eventname").toString(),
            "-");
  EXPECT_EQ(server.customers[2].lastname, "-");

  // A second window: a change of letter case only is no change.
  server.requests.clear();
  CreateThreeAndName([](cgNumNameWin* dlg) {
    EditName(dlg->cgNameListBox(), 0, dlg->cgNameListBox()->item(0, 2)->text().toUpper());
    QTest::mouseClick(dlg->cgCreateStoreBtn(), Qt::LeftButton);
    EXPECT_TRUE(dlg->isHidden());
  });
  EXPECT_EQ(server.countOf("update_name_event"), 0);
  EXPECT_EQ(names()->cgAHLabel()->text(), "OK");
  EXPECT_FALSE(engine().NamesChanged());
}

TEST_F(RenameTest, AnEmptyNameLeftEmptySendsNothing) {
  // The server gave the customer no name; the user opens the cell and leaves it empty.
  server.injectFault(FakeFault::plainReply(
                         R"({"c0":{"id":"41","no":"41","password":"P41","lastname":"","eventname":""}})"),
                     "create_custgals");
  testUi().dialogHandler = [](QDialog* dlg) {
    auto* names = qobject_cast<cgNumNameWin*>(dlg);
    if (!names) return int(QDialog::Rejected);
    names->show();
    EditName(names->cgNameListBox(), 0, QString());
    QTest::mouseClick(names->cgCreateStoreBtn(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([names] { return names->isHidden(); }, 15000));
    return int(QDialog::Accepted);
  };
  Open();
  PressCreate("1");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(server.countOf("update_name_event"), 0);
  EXPECT_FALSE(engine().NamesChanged());
  ASSERT_EQ(engine().CustRecs().size(), 1u);
  EXPECT_EQ(engine().CustRecs()[0]->eventname, QString());
  EXPECT_EQ(names()->cgAHLabel()->text(), "OK");
  EXPECT_TRUE(testUi().boxes.empty());
}

TEST_F(RenameTest, AFailedRenameShowsBothMessagesAndKeepsTheEdits) {
  server.injectFault(FakeFault::serverError(40, QStringLiteral("read only")), "update_name_event");
  CreateThreeAndName([](cgNumNameWin* dlg) {
    EditName(dlg->cgNameListBox(), 0, QStringLiteral("Rot"));
    QTest::mouseClick(dlg->cgCreateStoreBtn(), Qt::LeftButton);
  });
  EXPECT_EQ(testUi().texts(),
            (QStringList{GvCommWords::ERR_FROM_GV() + "\n\n(40) read only", CGGenStrings::ERR_CANT_RENAME()}));
  EXPECT_EQ(engine().CustRecs()[0]->eventname, "Rot");
  EXPECT_NE(server.customers[0].eventname, "Rot");
  EXPECT_TRUE(names()->cgNameListBox()->isEnabled());
  EXPECT_TRUE(names()->cgUpdateSpinWheel()->isHidden());
}

TEST_F(RenameTest, TheNextCreationRefillsTheListAndForgetsTheRememberedCell) {
  CreateThreeAndName([](cgNumNameWin* dlg) {
    EditName(dlg->cgNameListBox(), 2, QStringLiteral("Blau"));
    QTest::mouseClick(dlg->cgCreateStoreBtn(), Qt::LeftButton);
  });
  // One more customer: the list has one row, and nothing reads row 2 any more.
  int shown = 0;
  testUi().dialogHandler = [&shown](QDialog* dlg) {
    auto* names = qobject_cast<cgNumNameWin*>(dlg);
    if (!names) return int(QDialog::Rejected);
    ++shown;
    EXPECT_EQ(names->cgNameListBox()->rowCount(), 1);
    EXPECT_EQ(names->cgNameListBox()->LastEditRow(), -1);
    QTest::mouseClick(names->cgCreateStoreBtn(), Qt::LeftButton);
    return int(QDialog::Accepted);
  };
  win->cgPanel()->setCurrentIndex(0);
  PressCreate("1");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(server.countOf("update_name_event"), 1);
  EXPECT_TRUE(testUi().boxes.empty());
  // Row numbers from elsewhere are checked.
  engine().UpdateCustRects(5, QStringLiteral("x"));
  engine().UpdateCustRects(-1, QStringLiteral("x"));
  EXPECT_FALSE(engine().NamesChanged());
}

}  // namespace
