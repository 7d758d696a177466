/*
 * Prepares the preferences before each card test and clears the PDF document maker after it, so
 * that a maker set in one test cannot reach the next, and builds the customer and gallery records
 * that the tests hand to the writers.
 */
#include "cards_fixture.h"

#include "base/globals.h"
#include "base/sysprefshdl.h"


void CardsTest::SetUp() {
  ASSERT_TRUE(dir.isValid());
  SysPrefsHdl prefs;
  prefs.InitSysPrefs();
}

void CardsTest::TearDown() { SetPdfDocMaker({}); }

void CardsTest::setPref(const char* key, const QString& value) { SetSysPref(QString::fromLatin1(key), value); }

CustRecPtr Cust(int64_t id, int64_t no, const QString& password, const QString& eventname) {
  auto c = std::make_shared<CustRec>();
  c->id = id;
  c->no = no;
  c->password = password;
  c->eventname = eventname;
  return c;
}

GalRecPtr Gal(int64_t id, int64_t no, int64_t custId, const QString& password, const QString& application) {
  auto g = std::make_shared<GalRec>();
  g->id = id;
  g->no = no;
  g->cust_id = custId;
  g->password = password;
  g->application = application;
  return g;
}
