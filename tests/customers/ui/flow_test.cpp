#include "cards/pdfwords.h"
#include "customers/cggenstrings.h"
#include "controls/autohidelabel.h"

#include "customers_fixture.h"
#include "support/quiet_wait.h"
#include "support/pdf_readers.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>

namespace {

// The whole way a photographer goes before a school shoot: create the
// classes, name one, switch to the output and write the password list.
TEST_F(CustomersTest, CreateNameAndWriteThePasswordList) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  Open();
  bool spinnerSeen = false;
  QString label;
  testUi().dialogHandler = [&](QDialog* dlg) {
    auto* names = qobject_cast<cgNumNameWin*>(dlg);
    if (!names) return int(QDialog::Rejected);
    names->show();
    label = names->cgAHLabel()->isVisible() ? names->cgAHLabel()->text() : QString();
    CustNameLister* list = names->cgNameListBox();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(1, 2)).center());
    auto* editor = qobject_cast<QLineEdit*>(list->indexWidget(list->model()->index(1, 2)));
    EXPECT_NE(editor, nullptr);
    if (editor) QTest::keyClicks(editor, QStringLiteral("2b"));  // replaces the selected number
    QTest::mouseClick(names->cgCreateStoreBtn(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([names] { return names->isHidden(); }, 15000));
    return int(QDialog::Accepted);
  };
  server.injectFault(FakeFault::delay(150), "create_custgals");
  PressCreate("3", QStringLiteral("Klasse "));
  spinnerSeen = create()->cgCreateSpinWheel()->isVisible() && !create()->isEnabled();
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(spinnerSeen);
  EXPECT_EQ(label, CGGenStrings::CUSTGALS_SUCCESS());
  EXPECT_EQ(server.customers[1].eventname, "Klasse 2b");
  EXPECT_EQ(win->cgPanel()->currentIndex(), 1);
  EXPECT_EQ(out()->custNosCombo()->GetText(), "1-3");

  const QString xls = tmp.filePath("CnG-Overview.xls");
  testUi().saveAnswers = {xls};
  QTest::mouseClick(out()->excelGenBtn(), Qt::LeftButton);
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(testUi().boxes.empty()) << testUi().texts().join("|").toStdString();
  EXPECT_EQ(testUi().lastSaveDialog.value(4),
            QString::fromUtf8("Save Excel file with customers and their galleries as \u2026"));
  QFile f(xls);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray sheet = f.readAll();
  EXPECT_TRUE(sheet.contains("<Cell><Data ss:Type=\"String\">Klasse 2b</Data></Cell>"));
  EXPECT_EQ(sheet.count("<Row>"), 4);
  ASSERT_EQ(testLauncher().opened.size(), 1);
  EXPECT_EQ(testLauncher().opened[0], xls);

  // The same list as PDF: one page per customer, its galleries as rows.
  const QString pdf = tmp.filePath("CnG-Overview.pdf");
  testUi().saveAnswers = {pdf};
  QTest::mouseClick(out()->pdfGenBtn(), Qt::LeftButton);
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(testUi().boxes.empty()) << testUi().texts().join("|").toStdString();
  EXPECT_EQ(testUi().lastSaveDialog.value(2), "CnG-Overview.pdf");
  EXPECT_EQ(testUi().lastSaveDialog.value(4), QString::fromUtf8("Save PDF file with generated passwords as \u2026"));
  ASSERT_TRUE(IsPdfFile(pdf));
  ASSERT_EQ(PdfPageCount(pdf), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const FakeCustomer& c = server.customers[i];
    const QString page = PdfText(pdf, i + 1);
    EXPECT_TRUE(page.contains(c.eventname)) << page.toStdString();
    EXPECT_TRUE(page.contains(c.password));
    EXPECT_TRUE(page.contains(c.eventname + ", " + PdfWords::LABEL_CUST_NO() + " " + QString::number(c.no)));
    int rows = 0;
    for (const FakeGallery& g : server.galleries) {
      if (g.custId != c.id) continue;
      ++rows;
      EXPECT_TRUE(page.contains(QRegularExpression("g" + QString::number(g.no) + "\\s+" + g.password)))
          << page.toStdString();
    }
    EXPECT_EQ(rows, 1);
  }
  ASSERT_EQ(testLauncher().opened.size(), 2);
  EXPECT_EQ(testLauncher().opened[1], pdf);
}

}  // namespace

namespace {

// Names come from the server: no label of the window or of the names dialog
// may read them as markup.
TEST_F(CustomersTest, EveryLabelShowsItsTextAsPlainText) {
  server.nextCustomerNos = {1};
  Open();
  testUi().dialogHandler = [](QDialog*) { return int(QDialog::Accepted); };
  PressCreate("1", QStringLiteral("<b>Klasse</b> "));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(names()->cgNameListBox()->item(0, 2)->text(), "<b>Klasse</b> 1");
  QList<QLabel*> labels = win->findChildren<QLabel*>();
  labels += names()->findChildren<QLabel*>();
  ASSERT_GT(labels.size(), 10);
  for (QLabel* l : labels) {
    // The help icons show a picture and no text.
    if (l->text().isEmpty() && !l->pixmap().isNull()) continue;
    // The recent-values combo's own label shows a date.
    if (qobject_cast<MruCombo*>(l->parentWidget())) continue;
    EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
  }
}

}  // namespace

namespace {

// The callback object of a request holds the window's manager and the client
// holds the callback object: a closed window must not stay alive through the
// client, whether its last request had ended or was still running.
TEST_F(CustomersTest, AClosedWindowIsNotKeptAliveByTheClient) {
  for (const bool running : {false, true}) {
    SCOPED_TRACE(running ? "request running" : "request ended");
    Open();
    if (running) server.injectFault(FakeFault::delay(400), "create_custgals");
    PressCreate("1");
    if (!running) ASSERT_TRUE(WaitIdle());
    if (running) ASSERT_TRUE(engine().IsBusy());
    const std::weak_ptr<CGGenManager> manager = win->Manager()->EnginePtr();
    win.reset();
    EXPECT_TRUE(manager.expired());
    EXPECT_FALSE(client->IsRequestRunning());
    if (running) ExpectNothingMoreWithin(600);  // a late answer reaches nothing
  }
}

}  // namespace
