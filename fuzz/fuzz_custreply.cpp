// Fuzz target: the gallery server's answers to the customers-and-galleries
// window, after the client has deciphered them into JSON: the check of each
// "create_custgals" reply, the reading of the created customers with the
// number list and the failure paths of a creation, and the reading of a
// "cust_gal_data" reply with the split into found and unknown numbers and the
// spreadsheet written from it.
//
// Input: the first byte chooses how the last creation request ends (0: it
// answers like the others; else one of the client's failures); the rest holds
// sections separated by the byte 0x1E: every section but the last two is
// the JSON of one "create_custgals" reply, the second to last is the JSON of
// the "cust_gal_data" reply, the last the customer numbers asked for.
//
// Checked: the creation and the fetch end without a crash; the records are
// unique by id; the number list of the created customers names exactly their
// numbers; the fetch splits the numbers asked for into found and unknown ones
// without loss or overlap; the spreadsheet is well-formed XML with one row a
// gallery (plus the heading) and seven or three cells a row.

#include "customers/cggenmanager.h"
#include "customers/excel_xml.h"
#include "server/gvasynccomm.h"
#include "base/commutil.h"
#include "base/custnolists.h"
#include "base/seams.h"

#include <QCoreApplication>
#include <QSet>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

class QuietUi : public Seams::Ui {
public:
  void errorBox(const QString&) override {}
  int messageBox(const QString&, int, const QString&) override { return Seams::kBtnOk; }
  int execDialog(QDialog*) override { return 0; }
  QString chooseFolder(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  QString chooseSaveFile(QWidget*, const QString&, const QString&, const QString&, const QString&,
                         const QString&, const QString&) override {
    return {};
  }
  QString chooseOpenFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  void beep() override {}
};

class QuietLog : public Seams::SysLog {
public:
  void write(const QString&) override {}
};

// Nothing here may end the program.
class AbortingFatal : public Seams::Fatal {
public:
  void stop(const QString& msg, bool) override {
    std::fprintf(stderr, "fatal stop: %s\n", msg.toUtf8().constData());
    std::abort();
  }
};

// The exchanges without a server: a request is only counted, its answer is
// handed in by the target.
class OfflineManager : public CGGenManager {
public:
  OfflineManager() { SetRequestData(DefaultRequestData()); }
  void CreateCommRequest() override { ++mRequests; }
  void AskToCreate(int32_t count) { SetCGCreateCustNum(count); }
  void MarkBadNos(const QString& csv) { SetBadNosCSV(csv); }
  int mRequests = 0;
};

[[noreturn]] void Fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, detail.toUtf8().constData());
  std::abort();
}

QSet<qint64> NumbersOf(const QString& csv) {
  QSet<qint64> out;
  for (const QString& n : PruneCsv(csv).split(QLatin1Char(','), Qt::SkipEmptyParts)) out.insert(n.toLongLong());
  return out;
}

template <typename Rec>
void CheckUniqueIds(const std::vector<Rec>& recs, const char* what) {
  QSet<int64_t> ids;
  for (const Rec& r : recs) {
    if (!r || ids.contains(r->id)) Fail(what);
    ids.insert(r->id);
  }
}

void CheckUniqueIds(const CGGenManager& m) {
  CheckUniqueIds(m.CustRecs(), "customer listed twice or missing");
  CheckUniqueIds(m.GalRecs(), "gallery listed twice or missing");
}

void CheckSpreadsheet(const CGGenManager& m) {
  const std::vector<QStringList> rows = m.ExcelRows();
  size_t galleries = 0;
  for (const CustRecPtr& c : m.CustRecs())
    for (const GalRecPtr& g : m.GalRecs()) galleries += g->cust_id == c->id;
  if (rows.size() != galleries + 1) Fail("spreadsheet rows do not match the galleries");
  Excel_xml xls(QStringLiteral("CnG"));
  for (const QStringList& row : rows) {
    if (row.size() != 7 && row.size() != 3) Fail("spreadsheet row of odd width");
    xls.addRow(row);
  }
  QXmlStreamReader r(xls.Document());
  int rowCount = 0;
  while (!r.atEnd())
    if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("Row")) ++rowCount;
  if (r.hasError()) Fail("spreadsheet is not well-formed:", r.errorString());
  if (size_t(rowCount) != rows.size()) Fail("spreadsheet lost rows");
}

// How the last creation request fails, by the first byte.
struct Failure {
  int32_t code;
  const char* detail;
};
constexpr Failure kFailures[] = {
    {GvAsyncComm::kInvalidReply, "Invalid content in HTTP response."},
    {GvAsyncComm::kEmptyReply, "Empty HTTP response."},
    {33, "disk full"},
    {-1001, "time-out"},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  static QuietUi ui;
  static QuietLog log;
  static AbortingFatal fatal;
  Seams::setUi(&ui);
  Seams::setSysLog(&log);
  Seams::setFatal(&fatal);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const QList<QByteArray> sections = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1))
                                         .split('\x1e');
  // A creation asks for a handful of customers; more only repeat the same steps.
  if (sections.size() > 64) return 0;
  const qsizetype creates = std::max<qsizetype>(1, sections.size() - 2);
  const auto json = [&](qsizetype i) {
    return CommUtil::JsonString2Dict(i >= 0 && i < sections.size() ? QString::fromUtf8(sections[i]) : QString());
  };

  auto m = std::make_shared<OfflineManager>();
  // The creation: the connect has succeeded, then one reply per customer.
  m->AskToCreate(int32_t(creates));
  m->CreateConnectResponse(true);
  const uint8_t how = data[0] % (std::size(kFailures) + 1);
  int answered = 0;
  while (m->CGCreateCounter() <= m->CGCreateCustNum() && answered < m->mRequests) {
    const bool last = m->CGCreateCounter() == m->CGCreateCustNum();
    ++answered;
    if (last && how > 0) {
      const Failure& f = kFailures[how - 1];
      m->SetError(f.code, QStringLiteral("Error, no customers and galleries could be created."),
                  QString::fromLatin1(f.detail));
      m->CreateCommResponse(false, Dict::create());
      break;
    }
    m->ClearError();
    m->CreateCommResponse(true, json(answered - 1));
  }
  if (m->mRequests > creates) Fail("more requests than customers asked for");
  if (m->RequestData()->str(QStringLiteral("cust_num")) != QString::number(creates))
    Fail("the number asked for is not back in the form");
  CheckUniqueIds(*m);
  if (!m->CustRecs().empty() && !m->CustNosCSV().isEmpty()) {
    QSet<qint64> created;
    for (const CustRecPtr& c : m->CustRecs()) created.insert(c->no);
    if (NumbersOf(m->CustNosCSV()) != created) Fail("the number list is not the created customers':", m->CustNosCSV());
  }

  // The fetch by numbers.
  const QString asked = PruneCsv(sections.size() >= 2 ? QString::fromUtf8(sections.last()) : QString());
  m->SetCustNosCSV(asked);
  // Replaced by a successful fetch, kept by one whose reply cannot be read.
  const QString notFetched = QStringLiteral("not fetched");
  m->MarkBadNos(notFetched);
  m->ClearError();
  m->CGDataCommResponse(true, json(sections.size() - 2));
  CheckUniqueIds(*m);
  CheckSpreadsheet(*m);
  if (m->BadNosCSV() != notFetched) {
    const QSet<qint64> found = NumbersOf(m->CustNosCSV()), unknown = NumbersOf(m->BadNosCSV());
    if (found.intersects(unknown)) Fail("a number both found and unknown");
    if (found + unknown != NumbersOf(asked)) Fail("numbers lost in the fetch:", asked);
    for (qint64 n : found) {
      bool known = false;
      for (const CustRecPtr& c : m->CustRecs()) known = known || c->no == n;
      if (!known) Fail("a number found without its customer");
    }
  }
  return 0;
}
