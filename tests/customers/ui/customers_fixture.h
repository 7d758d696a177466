#pragma once
// The customers-and-galleries window against the fake gallery server on
// 127.0.0.1: a fresh preferences folder for the recent values, the window
// shown offscreen with its own client, and helpers to fill the creation form,
// wait for an exchange and read the recent-values file.

#include "customers/ui/cngwinmanager.h"
#include "customers/ui/cgcreatecontainer.h"
#include "customers/ui/cgnumnamewin.h"
#include "customers/ui/cngwin.h"
#include "customers/ui/pdfoutcontainer.h"
#include "controls/spinwheel.h"
#include "server/gvasynccomm.h"
#include "server/httprequest.h"
#include "base/globals.h"
#include "controls/mrucombo.h"
#include "base/sysprefshdl.h"
#include "support/fakegalleryserver.h"
#include "support/recording_seams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class CustomersTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.start());
    gPrefsDict = Dict::create();
    server.fillPrefs(gPrefsDict);
    client = std::make_shared<GvAsyncComm>();
    client->request().SetPollInterval(10);
    QDir().mkpath(SysPrefsHdl::PreferencesFolder());
    QDir(SysPrefsHdl::PreferencesFolder()).remove(MruCombo::FileName());
  }
  void TearDown() override { win.reset(); }

  CnGWin* Open() {
    win = std::make_unique<CnGWin>(nullptr, client);
    win->show();
    return win.get();
  }

  CnGWinManager* mgr() const { return win->Manager().get(); }
  CGGenManager& engine() const { return win->Manager()->Engine(); }
  CGCreateContainer* create() const { return win->cgCreate(); }
  PdfOutContainer* out() const { return win->cgPdfOut(); }
  cgNumNameWin* names() const { return mgr()->NamesDialog(); }

  // Fills the creation form's count and prefix and presses create.
  void PressCreate(const QString& count, const QString& prefix = QStringLiteral("Klasse")) {
    create()->cgNumCustsTxt()->setText(count);
    create()->cgNamePrefixTxt()->setText(prefix);
    QTest::mouseClick(create()->cgCreateBtn(), Qt::LeftButton);
  }

  // Runs the event loop until no exchange runs.
  bool WaitIdle(int ms = 15000) {
    return QTest::qWaitFor([this] { return !engine().IsBusy(); }, ms);
  }

  // Asks for five customers in a new window; the third request ends with fault.
  void FailTheThirdOfFive(const FakeFault& fault) {
    server.injectFault(FakeFault::delay(0), "create_custgals");
    server.injectFault(FakeFault::delay(0), "create_custgals");
    server.injectFault(fault, "create_custgals");
    Open();
    PressCreate("5");
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(server.countOf("create_custgals"), 3);
  }

  // The recent-values file, oldest line first, each "value|seconds".
  static QStringList MruLines() {
    QFile f(QDir(SysPrefsHdl::PreferencesFolder()).filePath(MruCombo::FileName()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  static QString NewestMruValue() {
    const QStringList lines = MruLines();
    return lines.isEmpty() ? QString() : lines.last().section(QLatin1Char('|'), 0, 0);
  }

  // The JSON members of a request as text, for comparisons.
  static QVariantMap Members(const FakeRequest& r) { return r.json.toVariantMap(); }

  FakeGalleryServer server;
  std::shared_ptr<GvAsyncComm> client;
  std::unique_ptr<CnGWin> win;
};
