#pragma once
// A callback object for gallery-server requests that records every call it
// gets, for tests that drive the client against the fake gallery server.

#include "server/gvasynccomm.h"
#include "server/gvcommresponsebase.h"
#include "server/httprequest.h"

#include <QString>
#include <QStringList>
#include <QtTest/QTest>

#include <functional>
#include <memory>

class RecordingGvCallback : public GvCommResponseBase {
public:
  struct Outcome {
    bool error = false;
    int32_t code = 0;
    QString msg;
    QString detail;
    DictPtr reply;
  };

  // "ResponseHandler(0)", "ErrorHandler(919)", ...
  QStringList calls;
  QList<Outcome> outcomes;
  // Run after a reply or an error has been recorded (e.g. to send the next command).
  std::function<void(const Outcome&)> then;

  void ErrorHandler(int32_t code, const QString& msg, const QString& detail) override {
    calls << QStringLiteral("ErrorHandler(%1)").arg(code);
    outcomes.append({true, code, msg, detail, nullptr});
    runThen();
  }
  void ResponseHandler(int32_t code, const DictPtr& reply) override {
    calls << QStringLiteral("ResponseHandler(%1)").arg(code);
    outcomes.append({false, code, QString(), QString(), reply});
    runThen();
  }

  // Runs the event loop until n outcomes have arrived (false after timeoutMs).
  bool waitForOutcomes(int n = 1, int timeoutMs = 10000) {
    return QTest::qWaitFor([&] { return outcomes.size() >= n; }, timeoutMs);
  }
  const Outcome& last() const { return outcomes.last(); }

private:
  // A copy runs, so that the function may replace or clear itself.
  void runThen() {
    if (!then) return;
    const auto f = then;
    const Outcome o = outcomes.last();
    f(o);
  }
};

// Sets client up from prefs and attaches a new recorder to it. Replies are
// handed on at the poll ticks; a short period keeps the suite fast.
inline std::shared_ptr<RecordingGvCallback> AttachRecorder(GvAsyncComm& client, const DictPtr& prefs) {
  client.SetParams(prefs);
  client.request().SetPollInterval(10);
  auto rec = std::make_shared<RecordingGvCallback>();
  client.SetGvResponseObject(rec);
  return rec;
}
