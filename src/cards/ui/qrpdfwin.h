#pragma once
// The card dialog used with a gallery server: a customer-number list (typed,
// or one of the lists remembered by the customers window) and the card
// choices. "generate" stores the choices, fetches those customers and their
// galleries through a validation handler of its own under the please-wait
// window, notes which numbers the server did not know, and closes; the print
// command reads the results.

#include "cards/ui/qrpdfchoices.h"
#include "server/custrec.h"

#include <QString>

#include <memory>
#include <vector>

class MruCombo;

class QrPdfWin : public QrPdfChoices {
  Q_OBJECT
public:
  explicit QrPdfWin(QWidget* parent = nullptr);
  ~QrPdfWin() override;

  MruCombo* custNosCombo() const { return mCustNosCombo; }

  void cancelBtn_Action() override;
  void genBtn_Action() override;
  void Event_Open();

  // What the dialog found: given up, the request failed, the requested
  // numbers the server did not return (ascending, ", " between), and the
  // records of those it did.
  bool Cancelled() const { return mCancelled; }
  bool GenFailed() const { return mGenFailed; }
  const QString& BadNosCSV() const { return mBadNosCSV; }
  const std::vector<CustRecPtr>& CustRecs() const { return mCustRecs; }
  const std::vector<GalRecPtr>& GalRecs() const { return mGalRecs; }
  // The outcome as a run of the dialog would leave it (a stand-in for the server).
  void SetOutcome(bool cancelled, bool genFailed, const QString& badNos, std::vector<CustRecPtr> custs,
                  std::vector<GalRecPtr> gals) {
    mCancelled = cancelled;
    mGenFailed = genFailed;
    mBadNosCSV = badNos;
    mCustRecs = std::move(custs);
    mGalRecs = std::move(gals);
  }

private:
  std::vector<CustRecPtr> mCustRecs;
  std::vector<GalRecPtr> mGalRecs;
  QString mBadNosCSV;
  bool mCancelled = false;
  bool mGenFailed = false;
  void DoGen(const QString& custCsv);
  void BadCustNos(const QString& custCsv);

  MruCombo* mCustNosCombo = nullptr;
};
