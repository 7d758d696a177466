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
class QrCodeHdl;

class QrPdfWin : public QrPdfChoices {
  Q_OBJECT
public:
  explicit QrPdfWin(QWidget* parent = nullptr);
  ~QrPdfWin() override;

  MruCombo* custNosCombo() const { return mCustNosCombo; }

  void cancelBtn_Action() override;
  void genBtn_Action() override;
  void Event_Open();

  std::unique_ptr<QrCodeHdl> mQrCodeHdl;
  std::vector<CustRecPtr> mCustRecs;
  std::vector<GalRecPtr> mGalRecs;
  QString mBadNosCSV;  // requested numbers the server did not return, ascending, ", " between
  bool mCancelled = false;
  bool mGenFailed = false;

private:
  void DoGen(const QString& custCsv);
  void BadCustNos(const QString& custCsv);

  MruCombo* mCustNosCombo = nullptr;
};
